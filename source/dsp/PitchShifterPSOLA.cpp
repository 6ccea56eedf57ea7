/*
 * Drives the overlap-add engine block by block. begin() moves the clock and retires played-out
 * grains and old marks, and each channel's input is written to its history. decide() walks the
 * decision grid, running the detector, cycle tracker, note chooser and every voice's scheduler.
 * render() then lets the voices write their grains into cleared outputs. Only channel 0's history
 * is analysed, and the shifter owns the voices and the detector.
 */
#include "dsp/PitchShifterPSOLA.h"

#include "dsp/SignalProcessing.h"
#include "parameters/Units.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace
{
// Direct grains are laid on a grid of this many analysis lengths (N / 8:
// 256 samples, 5.3 ms, at 48 kHz): any spacing passes the input through,
// a shared one keeps the voices aligned.
constexpr uint64_t unvoicedGridDivisor = 8;
// Formant ratios stay within an octave either way (the Formant range).
constexpr double formantRateLimit = 2.0;
// The voices' scratch arrays are filled for a whole block.
static_assert(Buffer<float>::defaultSize >= ProcessBlock::maxFrames, "scratch arrays shorter than a block");
} // namespace

PitchShifterPSOLA::PitchShifterPSOLA(size_t voiceCount, bool perVoiceBuffers_)
    : detector(new PitchTracking()), perVoiceBuffers(perVoiceBuffers_)
{
    // Every voice is given the shifter's window, offsets and weights arrays instead of its own.
    // Without per-voice buffers, it also writes through the shared outputBuffers, which init()
    // sizes.
    for (size_t i = 0; i < voiceCount; ++i)
    {
        auto* v = new PitchShifterPSOLAVoice(i);
        v->scratch.window = window.data;
        v->scratch.offsets = offsets.data;
        for (int k = 0; k < 4; ++k)
            v->scratch.weights[k] = weights[k].data;
        v->ownsOutputBuffers = perVoiceBuffers;
        if (!perVoiceBuffers)
            v->outputBuffers = &outputBuffers;
        voices.push_back(v);
    }
}

PitchShifterPSOLA::~PitchShifterPSOLA()
{
    for (auto* v : voices)
        delete v;
    delete detector;
}

void PitchShifterPSOLA::init(int channelCount_, double rate)
{
    ProcessBlock::init(channelCount_, rate);
    analysisLength = PitchTracking::analysisLengthFor(rate);
    detector->init(1, rate);

    // The history reaches back over the longest block, the latency, and the
    // longest grain read at the largest formant ratio with room to spare.
    const double longestPeriod = std::ceil(rate / Units::noteToHz(CycleTracker::lowestVoicedNote));
    // Room for a block, twice the analysis length (the latency plus the detector's window), eight
    // of the longest voiced periods that begin() keeps marks for, and 64 spare samples.
    const uint64_t capacity = ProcessBlock::maxFrames + 2 * analysisLength + uint64_t(8.0 * longestPeriod) + 64;
    // At least one history exists even for zero channels, since decide() always reads
    // histories[0].
    histories.resize(size_t(std::max(channelCount_, 1)));
    for (auto& h : histories)
        h.resize(capacity);
    tracker.init(rate, histories[0].capacity());
    notes.init(rate, std::max<int64_t>(int64_t(analysisLength) / decisionsPerFrame, 1), int64_t(analysisLength));

    if (!perVoiceBuffers)
        outputBuffers.resize(size_t(std::max(channelCount_, 0)));
    for (auto* v : voices)
        v->init(channelCount_, rate);
    // The first process() call then runs clear(), which sets the hop and look-ahead for the
    // current mode.
    needsClear = true;
}

void PitchShifterPSOLA::clear()
{
    // With a 4096-sample analysis length, the hop is 256 samples, or 64 in real-time mode.
    hop = std::max<int64_t>(int64_t(analysisLength) / (realTime ? realTimeDecisionsPerFrame : decisionsPerFrame), 1);
    detector->clear();
    for (auto& h : histories)
        h.clear();
    tracker.clear();
    tracker.setCentred(!realTime);
    notes.setLookAhead(realTime ? 0 : int64_t(analysisLength));
    notes.clear();
    midiTargets.flush(); // the time line starts again; notes held stay held
    for (auto* v : voices)
        v->clear();
    clock = 0;
    pendingFrames = 0;
    needsClear = false;
}

void PitchShifterPSOLA::decide(int64_t from, int64_t to, const Parameters& parameters)
{
    const InputHistory& input = histories[0];
    const int64_t detections = realTime ? realTimeDetectionsPerFrame : detectionsPerFrame;
    // At N = 4096 this is 4096 samples normally and 2048 in real-time mode. Because g steps by the
    // hop, a detection runs only where g is a multiple of both.
    const int64_t detectionStep = std::max<int64_t>(int64_t(analysisLength) / detections, hop);
    const long delay = latency();

    PitchShifterPSOLAVoice::Context context;
    context.tracker = &tracker;
    context.notes = &notes;
    const bool transposing = voices.empty() || voices[0]->mode == PitchShifterPSOLAVoice::Transpose;
    // Every voice corrects alike; without correction no note is chosen.
    const bool choosing = !voices.empty() && voices[0]->correctionAmount > 0.0f;
    context.delay = delay;
    context.realTime = realTime;
    context.unvoicedPeriod = double(std::max<uint64_t>(analysisLength / unvoicedGridDivisor, 8));
    context.rateLimit = formantRateLimit;

    // The first grid point is the first multiple of the hop at or after from. For example, from =
    // 1000 with hop 256 starts at 1024, so points in the previous block are not repeated.
    for (int64_t g = ((from + hop - 1) / hop) * hop; g < to; g += hop)
    {
        tracker.extend(input, g);
        if (g % detectionStep == 0)
        {
            // The detector sees only the N samples ending at g, and its result is dated g minus
            // the latency for the tracker.
            const float note = detector->analyse(input.span(g - int64_t(analysisLength)), (unsigned long) analysisLength);
            tracker.detected(input, g, note, double(g - delay));
            tracker.extend(input, g);
        }
        context.now = g;
        context.horizon = g + hop;
        context.at = size_t(g - from);
        notes.update(tracker, g, transposing ? parameters.forVoice(0).pitch().at(context.at) : 0.0f, choosing,
                     &midiTargets, midiMode);
        context.step = hop;
        for (size_t i = 0; i < voices.size(); ++i)
            voices[i]->schedule(context, parameters.forVoice(i));
    }
}

void PitchShifterPSOLA::begin(unsigned long frames)
{
    clock += pendingFrames;
    pendingFrames = int64_t(frames);
    for (auto* v : voices)
        v->retire(clock);
    // Marks older than eight longest periods before the output's read position are dropped,
    // matching the room the history keeps for them.
    tracker.forget(double(clock - latency()) - 8.0 * tracker.longestPeriod());
}

void PitchShifterPSOLA::render(float* const* buffers, unsigned long firstChannel, unsigned long count,
                               unsigned long frames)
{
    // Outputs are cleared first because each voice writes its grains into them.
    for (unsigned long c = 0; c < count; ++c)
        SignalProcessing::clear(buffers[c], frames);
    for (auto* v : voices)
        v->render(histories.data() + firstChannel, buffers, firstChannel, count, clock, frames, latency(), realTime);
}

void PitchShifterPSOLA::process(float* buffer, unsigned long frames, unsigned long channel, Parameters parameters)
{
    if (needsClear)
        clear();
    frames = std::min(frames, ProcessBlock::maxFrames);
    if (channel >= histories.size() || frames == 0)
        return;

    // Only channel 0 advances the clock and makes decisions. It must therefore come first in each
    // block, so the other channels render against the same clock and grains.
    if (channel == 0)
        begin(frames);
    histories[channel].write(clock, buffer, frames);
    if (channel == 0)
        decide(clock, clock + int64_t(frames), parameters);
    render(&buffer, channel, 1, frames);
}

void PitchShifterPSOLA::processChannels(float* const* buffers, unsigned long channels, unsigned long frames,
                                        const Parameters& parameters)
{
    if (needsClear)
        clear();
    frames = std::min(frames, ProcessBlock::maxFrames);
    // Channels beyond the histories or the voices' render limit are left untouched.
    channels = std::min<unsigned long>(channels, std::min<unsigned long>(histories.size(), PitchShifterPSOLAVoice::maxRenderChannels));
    if (channels == 0 || frames == 0)
        return;

    begin(frames);
    for (unsigned long c = 0; c < channels; ++c)
        histories[c].write(clock, buffers[c], frames);
    decide(clock, clock + int64_t(frames), parameters);
    render(buffers, 0, channels, frames);
}
} // namespace tonra
