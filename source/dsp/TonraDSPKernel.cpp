/*
 * Runs the plug-in's audio path one sub-block at a time. Settings arrive as atomics through
 * updateParameter() and are applied by applySettings() at the start of each sub-block. Each
 * channel's input is sanitised into its own copy, which feeds the vibrato envelope and a dry delay
 * line before the shifter overwrites that copy with the shifted signal. The shifted signal is then
 * crossfaded with the dry delay's window and passed through the output gain. The lead voice's
 * pitch records go to pitchFeed after every sub-block.
 */
#include "dsp/TonraDSPKernel.h"

#include "dsp/MusicUtils.h"
#include "dsp/ScopedNoDenormals.h"
#include "dsp/SignalProcessing.h"
#include "parameters/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tonra
{
namespace
{
using namespace TonraParam;

// A setting's whole-number value within its range. A value that is not a
// number counts as the top of the range, as the parameter stores it, so the
// kernel and what the host reads back agree.
int wholeIn(float value, int lo, int hi)
{
    // NaN maps to the top of the range. Any other value is rounded and then clamped: wholeIn(2.6,
    // 0, 2) rounds to 3, which is at or above hi, so it gives 2.
    if (std::isnan(value))
        return hi;
    const float r = std::round(value);
    if (r <= float(lo))
        return lo;
    if (r >= float(hi))
        return hi;
    return int(r);
}

// Each sub-block reads its parameters' ramps and fills the input copies.
static_assert(ParameterRamper::bufferLength >= TonraDSPKernel::maxBlockFrames, "ramps shorter than a sub-block");
static_assert(ProcessBlock::maxFrames >= TonraDSPKernel::maxBlockFrames, "DSP blocks shorter than a sub-block");

// The line holds two windows of analysis delay plus a full block and never fewer than 16384
// samples, so the move back to the front in processSubBlock() always leaves room for the next
// write.
uint64_t dryDelayLength(uint64_t analysisLength)
{
    return std::max<uint64_t>(16384, 2 * (analysisLength + ProcessBlock::maxFrames));
}
} // namespace

TonraDSPKernel::TonraDSPKernel()
{
    allocParameters(new TonraParameterList());

    // A scale name with no entry in scalesIntervals leaves that slot as an empty degree list.
    for (int s = 0; s < int(scaleTable.size()); ++s)
    {
        const auto found = MusicUtils::scalesIntervals.find(scaleIndexToString(s));
        if (found != MusicUtils::scalesIntervals.end())
            scaleTable[size_t(s)] = found->second;
    }

    shifter.init(channelCount, sampleRate);
    dryWet.init(channelCount, sampleRate);
    follower.init(1, sampleRate);
    vibratoOscillator.init(1, sampleRate);
    // Sized here as well as in setup(), so the vectors are non-empty before the first setup().
    for (int c = 0; c < channelCount; ++c)
    {
        dryDelay.emplace_back(dryDelayLength(shifter.analysisLength));
        inputCopies.emplace_back(maxBlockFrames);
    }

    for (auto* v : shifter.voices)
    {
        // Only voice 0 starts active, matching appliedUnisonCount of 1.
        v->setActive(v->index == 0);
        // A voice's detune is its spread position in -1..1 times the unison detune ramp at the
        // current sample.
        v->detuneSource = [this](uint64_t i, int position) {
            return unisonSpread(i) * unisonDetuneInput.at(size_t(position));
        };
        v->postProcess = [this](float* buffer, unsigned long frames, unsigned long channel, uint64_t i) {
            // Reads the count applySettings() put in force for this block, so pan and level follow
            // the same count as the active voices.
            const uint64_t n = appliedUnisonCount;
            const float pan = n < 2 ? 0.0f : std::clamp(unisonSpread(i) * unisonStereoInput.first(), -1.0f, 1.0f);
            unisonPan.process(buffer, frames, channel, pan);
            if (n > 1)
            {
                // -3 dB and 1.3 dB more for every further voice.
                const float level = float(std::exp((double(float(97.0 - 1.3 * double(n - 1))) - 100.0) * Units::lnTenOverTwenty));
                SignalProcessing::mul_s(buffer, level, buffer, frames);
            }
        };
    }
    // Only the lead voice records pitch, and pushPitch() reads the lead voice's records.
    if (!shifter.voices.empty())
        shifter.voices[0]->recordsPitch = true;

    // Runs after the voices and tables above exist.
    initParameters();
}

float TonraDSPKernel::unisonSpread(uint64_t voiceIndex) const
{
    const uint64_t n = appliedUnisonCount;
    if (n < 2)
        return 0.0f;
    // Spreads the voices evenly from -1 to 1. With n = 5, voice 1 gives 2 * 1 / 4 - 1 = -0.5 and
    // voice 4 gives 1.
    return 2.0f * float(voiceIndex) / float(n - 1) - 1.0f;
}

void TonraDSPKernel::setup()
{
    FilterDSPKernel::setup();
    shifter.init(channelCount, sampleRate);
    dryWet.init(channelCount, sampleRate);
    follower.init(1, sampleRate);
    vibratoOscillator.init(1, sampleRate);
    // The buffered chunk belongs to the old sample rate, so it restarts from silence.
    clearVibrato();

    pitchFeedRate.store(sampleRate, std::memory_order_release);

    // A negative channel count yields no channels.
    const size_t channels = size_t(std::max(channelCount, 0));
    const uint64_t length = dryDelayLength(shifter.analysisLength);
    dryDelay.clear();
    inputCopies.clear();
    for (size_t c = 0; c < channels; ++c)
    {
        dryDelay.emplace_back(length);
        inputCopies.emplace_back(maxBlockFrames);
    }
    // Puts the stored settings in force before the first block, including the real-time mode that
    // sets the dry delay.
    applySettings();
}

void TonraDSPKernel::handleMIDIEvent(unsigned char* data, long long, long long)
{
    if (data == nullptr)
        return;
    // The event belongs to the input sample the coming sub-block starts at
    // (the processor cuts blocks at notes).
    shifter.midi().event(shifter.nextBlockStart(), data[0], data[1], data[2]);
}

void TonraDSPKernel::midiPanic()
{
    shifter.midi().panic(shifter.nextBlockStart());
}

void TonraDSPKernel::clear()
{
    // Back to a fresh kernel's state: the shifter (histories, detector,
    // marks, voices, the MIDI notes held), the vibrato's envelope and
    // phase, and the dry path.
    shifter.midi().clear();
    shifter.clear();
    follower.clear();
    vibratoOscillator.clear();
    clearVibrato();
    // Same reset as on a real-time switch: the window restarts at the front, and nothing from
    // before is heard.
    for (auto& d : dryDelay)
    {
        d.data.zero();
        d.count = 0;
        d.start = 0;
    }
}

void TonraDSPKernel::clearVibrato()
{
    // Dropping the partial chunk and the buffered previous chunk makes the next sample start a
    // fresh chunk.
    vibratoChunk.filled = 0;
    std::fill(vibratoChunk.previous.begin(), vibratoChunk.previous.end(), 0.0f);
}

void TonraDSPKernel::vibrato(const float* input, unsigned long frames)
{
    // The follower decides its envelope once per block it is given, and the
    // oscillator's phase rounds differently over different block lengths:
    // both run on whole chunks of the sample clock instead, so the vibrato
    // is the same whatever blocks the host sends. A chunk is computed once
    // it is complete and heard one chunk later (0.7 ms at 48 kHz).
    VibratoChunk& v = vibratoChunk;
    const float* speed = parameterBuffers[VibratoSpeed];
    const float* attack = parameterBuffers[VibratoAttack];
    const float* amount = parameterBuffers[VibratoAmount];
    for (unsigned long i = 0; i < frames; ++i)
    {
        // Output lags by one chunk: this sample hears the previous complete chunk's value at the
        // same position.
        vibratoBuffer.data[i] = v.previous[v.filled];
        if (v.filled == 0)
            v.attack = attack != nullptr ? attack[i] : 0.0f;
        // The envelope input is the input times vibratoEnvelopeGain, clamped to -1..1 before the
        // follower sees it.
        v.envelope[v.filled] = std::clamp(vibratoEnvelopeGain * input[i], -1.0f, 1.0f);
        v.speed[v.filled] = speed != nullptr ? speed[i] : 0.0f;
        v.amount[v.filled] = amount != nullptr ? amount[i] : 0.0f;
        if (++v.filled < VibratoChunk::length)
            continue;
        // The chunk is complete: compute it now, to be heard over the next one.
        v.filled = 0;

        QuarvoDSP::OscillatorParameters lfo;
        lfo.frequency = ParameterInput(static_cast<const float*>(v.speed.data()));
        bool silent = true;
        for (float a : v.amount)
            silent = silent && a == 0.0f;
        // Without depth only the phase needs to move on.
        if (silent)
            vibratoOscillator.phasor.process(v.previous.data(), VibratoChunk::length, 0, QuarvoDSP::PhasorParameters { lfo.frequency });
        else
            vibratoOscillator.process(v.previous.data(), VibratoChunk::length, 0, lfo);
        EnvelopeFollowerParameters env;
        env.attack = ParameterInput(v.attack);
        env.release = ParameterInput(vibratoRelease);
        env.outputScale = ParameterInput(1.0f);
        env.inputGain = ParameterInput(0.0f);
        follower.process(v.envelope.data(), VibratoChunk::length, 0, env);
        for (size_t j = 0; j < VibratoChunk::length; ++j)
            v.previous[j] *= v.envelope[j] * v.amount[j];
    }
}

int TonraDSPKernel::getLatency()
{
    // The wet path is delayed by analysisLength only outside real time. The dry path uses the same
    // delay, so the reported latency covers both.
    return realTimeRequested.load(std::memory_order_acquire) ? 0 : int(shifter.analysisLength);
}

void TonraDSPKernel::updateParameter(unsigned long index, float value)
{
    switch (index)
    {
        case RealTime:
            // Only stored here; shifter.setRealTime() runs on the audio thread in applySettings().
            realTimeRequested.store(wholeIn(value, 0, 1) != 0, std::memory_order_release);
            break;
        case PitchShiftingMode:
            shiftingMode.store(wholeIn(value, 0, 1), std::memory_order_relaxed);
            break;
        case Fine:
            static_cast<TonraParameterList*>(parameters)->pitchParameter->fine.store(wholeIn(value, 0, 1) != 0);
            break;
        case Link:
            link.store(wholeIn(value, 0, 1) != 0, std::memory_order_relaxed);
            break;
        case UnisonVoiceCount:
            // Clamped to 1..voiceCount, so applySettings() can compare it directly with voice
            // indices.
            unisonVoiceCount.store(uint64_t(wholeIn(value, 1, int(voiceCount))), std::memory_order_relaxed);
            break;
        case TuneState:
            tuneOn.store(wholeIn(value, 0, 1) != 0, std::memory_order_relaxed);
            break;
        case TuneCorrection:
            // Percent to fraction, for example 75 becomes 0.75. NaN means full correction.
            tuneCorrection.store(std::isnan(value) ? 1.0f : std::clamp(value / 100.0f, 0.0f, 1.0f),
                                 std::memory_order_relaxed);
            break;
        case Scale:
            // Bounds the index to scaleTable, which applySettings() indexes without a further
            // check.
            scaleIndex.store(wholeIn(value, 0, int(scaleTable.size()) - 1), std::memory_order_relaxed);
            break;
        case Key:
            keyIndex.store(wholeIn(value, 0, 11), std::memory_order_relaxed);
            break;
        case MidiNotes:
            midiMode.store(wholeIn(value, 0, 2), std::memory_order_relaxed);
            break;
        case MidiChannel:
            midiChannel.store(wholeIn(value, 0, 16), std::memory_order_relaxed);
            break;
        case MidiBendRange:
            midiBendRange.store(wholeIn(value, 0, 12), std::memory_order_relaxed);
            break;
        case Reference:
            // NaN falls back to the quantiser's default reference, and any other value is held to
            // 400..480 Hz.
            referenceHz.store(std::isnan(value) ? ScaleQuantiser::defaultReference : std::clamp(value, 400.0f, 480.0f),
                              std::memory_order_relaxed);
            break;
        case NoteC:
        case NoteCSharp:
        case NoteD:
        case NoteDSharp:
        case NoteE:
        case NoteF:
        case NoteFSharp:
        case NoteG:
        case NoteGSharp:
        case NoteA:
        case NoteASharp:
        case NoteB:
        {
            // Each note toggles its own bit, at its distance from NoteC, in the enabled
            // pitch-class mask.
            const uint32_t bit = 1u << (index - NoteC);
            if (wholeIn(value, 0, 1) != 0)
                enabledNotes.fetch_or(bit, std::memory_order_relaxed);
            else
                enabledNotes.fetch_and(~bit, std::memory_order_relaxed);
            break;
        }
        default:
            break; // smoothed parameters arrive through their buffers
    }
}

void TonraDSPKernel::applySettings()
{
    const bool realTime = realTimeRequested.load(std::memory_order_acquire);
    // Switching modes changes the dry delay between 0 and analysisLength, so the old contents no
    // longer line up.
    if (realTime != shifter.realTime)
    {
        shifter.setRealTime(realTime);
        // The dry path restarts from silence along with the wet one, rather
        // than replaying whatever the delay line held from before.
        for (auto& d : dryDelay)
        {
            d.data.zero();
            d.count = 0;
            d.start = 0;
        }
    }

    const uint64_t count = unisonVoiceCount.load(std::memory_order_relaxed);
    // Voices are switched only on a change: voice i is active exactly when i < count.
    if (count != appliedUnisonCount)
    {
        appliedUnisonCount = count;
        for (auto* v : shifter.voices)
            v->setActive(v->index < count);
    }

    bool quantiserChanged = false;
    const int scale = scaleIndex.load(std::memory_order_relaxed);
    // appliedScale starts at -1, so the first call always loads the degrees.
    if (scale != appliedScale)
    {
        appliedScale = scale;
        const auto& degrees = scaleTable[size_t(scale)];
        quantiser.setDegrees(degrees.data(), degrees.size());
        quantiserChanged = true;
    }
    const int key = keyIndex.load(std::memory_order_relaxed);
    if (key != quantiser.getKey())
    {
        quantiser.setKey(key);
        quantiserChanged = true;
    }
    const uint32_t notes = enabledNotes.load(std::memory_order_relaxed);
    if (notes != quantiser.getEnabledPitchClasses())
    {
        quantiser.setEnabledPitchClasses(notes);
        quantiserChanged = true;
    }
    const float reference = referenceHz.load(std::memory_order_relaxed);
    if (reference != quantiser.getReference())
    {
        quantiser.setReference(reference);
        quantiserChanged = true;
    }

    // MIDI mode, channel and bend range are pushed every block without a change check.
    shifter.setMidiMode(midiMode.load(std::memory_order_relaxed));
    shifter.midi().setChannel(midiChannel.load(std::memory_order_relaxed));
    shifter.midi().setBendRange(float(midiBendRange.load(std::memory_order_relaxed)));
    // exchange() clears the flag, so each request releases the notes once.
    if (panicRequested.exchange(false, std::memory_order_acq_rel))
        shifter.midi().panic(shifter.nextBlockStart());

    const int mode = shiftingMode.load(std::memory_order_relaxed);
    // With tuning off, each voice gets a correction amount of 0 whatever the correction setting
    // holds.
    const float amount = tuneOn.load(std::memory_order_relaxed) ? tuneCorrection.load(std::memory_order_relaxed) : 0.0f;
    for (auto* v : shifter.voices)
    {
        v->mode = mode;
        v->correctionAmount = amount;
        // Voices receive the quantiser only when something changed, not every block.
        if (quantiserChanged)
            v->quantiser = quantiser;
    }
    if (quantiserChanged)
        shifter.setQuantiser(quantiser);
}

void TonraDSPKernel::pushPitch()
{
    // Every output mark the lead voice laid in this block: the input note
    // its correction read, the note it sang and the note it aimed at, at
    // the mark's output time.
    if (shifter.voices.empty())
        return;
    auto* lead = shifter.voices[0];
    for (const auto& r : lead->getPitchRecords())
        pitchFeed.push({ uint64_t(std::max(0.0, r.time)), r.inputNote, r.outputNote, r.targetNote });
    // Emptying the records means the next block pushes only new marks.
    lead->clearPitchRecords();
}

void TonraDSPKernel::process(unsigned long frameCount, unsigned long startSample, long bus)
{
    ScopedNoDenormals noDenormals;
    while (frameCount > 0)
    {
        // Caps each pass so the ramps and scratch buffers, sized for maxBlockFrames, hold it. Two
        // and a half maxBlockFrames become two full passes and one half pass.
        const unsigned long frames = std::min(frameCount, maxBlockFrames);
        processSubBlock(frames, startSample, bus);
        startSample += frames;
        frameCount -= frames;
    }
}

void TonraDSPKernel::mix(const float* dry, float* wet, unsigned long frames)
{
    const float* dryWetValues = parameterBuffers[DryWet];
    // A constant or missing setting uses scalar gains for the whole block. Missing means 100 %,
    // which is wet only.
    if (dryWetValues == nullptr || SignalProcessing::isConstant(dryWetValues, frames))
    {
        const float m = std::clamp((dryWetValues != nullptr ? dryWetValues[0] : 100.0f) * 0.01f, 0.0f, 1.0f);
        // Both gains are 1 at 50 %. At 25 % wet is 0.5^1.5 ≈ 0.35 while dry stays 1; at 100 % dry
        // is 0.
        const float wetGain = std::pow(std::clamp(2.0f * m, 0.0f, 1.0f), 1.5f);
        const float dryGain = std::pow(std::clamp(2.0f - 2.0f * m, 0.0f, 1.0f), 1.5f);
        for (unsigned long i = 0; i < frames; ++i)
            wet[i] = dry[i] * dryGain + wet[i] * wetGain;
        return;
    }

    // Per-sample version of the same curves, with the exponents taken from dryWet.exponent.
    float* m = dryWet.mix.data;
    float* dg = dryWet.dryGain.data;
    float* wg = dryWet.wetGain.data;
    SignalProcessing::mul_s(dryWetValues, 0.01f, m, frames);
    SignalProcessing::clip(m, 0.0f, 1.0f, m, frames);
    SignalProcessing::mul_s(m, 2.0f, wg, frames);
    SignalProcessing::clip(wg, 0.0f, 1.0f, wg, frames);
    SignalProcessing::pow(wg, dryWet.exponent.data, wg, frames);
    SignalProcessing::mul_s_add_s(m, -2.0f, 2.0f, dg, frames);
    SignalProcessing::clip(dg, 0.0f, 1.0f, dg, frames);
    SignalProcessing::pow(dg, dryWet.exponent.data, dg, frames);
    SignalProcessing::mul(dry, dg, dg, frames);
    SignalProcessing::mul(wet, wg, wg, frames);
    // The sum is written over wet.
    SignalProcessing::add(dg, wg, wet, frames);
}

void TonraDSPKernel::processSubBlock(unsigned long frames, unsigned long startSample, long bus)
{
    // MIDI handling runs for every bus, and only the rest of the sub-block is limited to bus 0.
    MidiKernel::process(frames, startSample, bus);
    if (bus != 0)
        return; // one bus: the shifter's histories belong to it
    // Parameter ramps are checked out before applySettings() so both describe the same sub-block.
    parameters->checkOutBuffers(frames, &parameterBuffers);
    applySettings();

    // Never reads past the copies that setup() allocated, even if channelCount has grown since.
    const size_t channels = std::min(size_t(std::max(channelCount, 0)), inputCopies.size());
    if (channels == 0 || inputBuffers.empty() || outputBuffers.empty())
        return;
    BufferList* in = inputBuffers[0];
    BufferList* out = outputBuffers[0];

    // A non-finite sample from upstream would stay in the histories and the
    // envelope for ever: it enters as silence.
    for (size_t c = 0; c < channels; ++c)
    {
        const float* source = (in != nullptr && c < size_t(BufferList::maxChannels)) ? (*in)[int(c)] : nullptr;
        if (source != nullptr)
            SignalProcessing::sanitize(source + startSample, inputLimit, inputCopies[c].data, frames);
        else
            SignalProcessing::clear(inputCopies[c].data, frames);
    }

    // Vibrato: LFO x squared envelope x amount, in semitones.
    vibrato(inputCopies[0].data, frames);

    PitchShifterPSOLA::Parameters set;
    set.count = 1;
    auto& voiceSet = set.sets[0];
    // Any mode other than Transpose reads the pitch from FlattenNote instead of Pitch.
    const bool flatten = !shifter.voices.empty() && shifter.voices[0]->mode != PitchShifterPSOLAVoice::Transpose;
    voiceSet.pitch() = ParameterInput(parameterBuffers[flatten ? FlattenNote : Pitch]);
    voiceSet.formant = ParameterInput(parameterBuffers[Formant]);
    voiceSet.stereo = ParameterInput(parameterBuffers[Stereo]);
    voiceSet.correctionSpeed = ParameterInput(parameterBuffers[CorrectionSpeed]);
    voiceSet.vibrato = ParameterInput(static_cast<const float*>(vibratoBuffer.data));
    voiceSet.humanize = ParameterInput(parameterBuffers[Humanize]);
    voiceSet.naturalVibrato = ParameterInput(parameterBuffers[NaturalVibrato]);
    // Kept in members because the voices' detuneSource and postProcess callbacks read them during
    // processChannels().
    unisonDetuneInput = ParameterInput(parameterBuffers[UnisonDetune]);
    unisonStereoInput = ParameterInput(parameterBuffers[UnisonStereo]);

    // After this, data[start, start + frames) is the input delayed by d
    // samples, and the d samples after it are the newest input.
    const uint64_t delay = shifter.realTime ? 0 : shifter.analysisLength;
    for (size_t c = 0; c < channels; ++c)
    {
        ChannelData& d = dryDelay[c];
        // Skips the frames the previous block read.
        d.start += uint64_t(d.count);
        if (d.start + delay + frames > d.capacity)
        {
            // The delay samples not yet heard move to the front. The capacity from
            // dryDelayLength() guarantees that they fit with the write.
            std::memmove(d.data.data, d.data.data + d.start, size_t(delay) * sizeof(float));
            d.start = 0;
        }
        std::memcpy(d.data.data + d.start + delay, inputCopies[c].data, frames * sizeof(float));
        d.count = int(frames);
    }

    // The wet path: every channel's copy of the input becomes its shifted
    // signal, all channels in one pass.
    float* wet[PitchShifterPSOLAVoice::maxRenderChannels];
    const size_t wetChannels = std::min<size_t>(channels, PitchShifterPSOLAVoice::maxRenderChannels);
    for (size_t c = 0; c < wetChannels; ++c)
        wet[c] = inputCopies[c].data;
    // Processes the channels in place, up to maxRenderChannels of them.
    shifter.processChannels(wet, wetChannels, frames, set);
    pushPitch();

    for (size_t c = 0; c < channels; ++c)
    {
        float* signal = inputCopies[c].data;
        // Channels beyond the shifter's render limit carry no wet signal and get only the dry part
        // of the mix.
        if (c >= wetChannels)
            SignalProcessing::clear(signal, frames);
        mix(dryDelay[c].data.data + dryDelay[c].start, signal, frames);
        outputGain.process(signal, frames, parameterBuffers[OutputGain]);

        float* target = (out != nullptr && c < size_t(BufferList::maxChannels)) ? (*out)[int(c)] : nullptr;
        if (target != nullptr)
            std::memcpy(target + startSample, signal, frames * sizeof(float));
    }
}

float TonraDSPKernel::getFineTunedRandomize(std::map<int, float>, int index, float value)
{
    using namespace TonraParam;
    switch (index)
    {
        case DryWet:
            // One in three draws gives fully wet; the others give 30 plus 70 times randomUnit().
            return (random() % 3) == 0 ? 100.0f : 30.0f + 70.0f * randomUnit();
        case OutputGain:
            return -3.0f + 3.0f * randomUnit();
        case PitchShiftingMode:
            // Mode 1 comes out only when the two low bits of the draw are both zero.
            return (random() & 3) != 0 ? 0.0f : 1.0f;
        case Pitch:
        case Stereo:
            // Pitch and stereo are reset to 0 on odd draws and otherwise keep the chosen value.
            return (random() & 1) == 1 ? 0.0f : value;
        case Fine:
            return (random() % 6) == 0 ? 1.0f : 0.0f;
        case Formant:
        case VibratoAmount:
            return (random() % 3) == 0 ? value : 0.0f;
        case UnisonVoiceCount:
            return (random() % 3) == 0 ? value : 1.0f;
        default:
            return value;
    }
}
} // namespace tonra
