#include "dsp/PitchShifterPSOLA.h"

#include "dsp/MusicUtils.h"
#include "dsp/SignalProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PitchShifterPSOLA::PitchShifterPSOLA(size_t voiceCount, bool perVoiceBuffers_)
    : tracker(new PitchTracking()), inputPitch(new ParameterRamper(initialInputPitch)), perVoiceBuffers(perVoiceBuffers_)
{
    for (size_t i = 0; i < voiceCount; ++i)
    {
        auto* v = new PitchShifterPSOLAVoice(i);
        v->readPositions = readPositions.data;
        v->window = window.data;
        v->ownsOutputBuffers = perVoiceBuffers;
        if (!perVoiceBuffers)
            v->outputBuffers = &outputBuffers;
        voices.push_back(v);
    }
    for (auto* v : voices)
        v->leaderNextMark = &voices[0]->nextMark;
    analysisRing.onWrap = [this] { analyse(); };
}

PitchShifterPSOLA::~PitchShifterPSOLA()
{
    for (auto* v : voices)
        delete v;
    delete tracker;
    delete inputPitch;
}

void PitchShifterPSOLA::init(int channelCount_, double rate)
{
    ProcessBlock::init(channelCount_, rate);
    analysisLength = PitchTracking::analysisLengthFor(rate);
    const uint64_t N = analysisLength;

    analysisRing.writePosition = 0;
    analysisRing.readPosition = 0.0;
    analysisRing.resize(N);
    tracker->init(1, rate);

    if (!perVoiceBuffers)
        outputBuffers.resize(size_t(std::max(channelCount_, 0)));
    for (auto* v : voices)
        v->init(channelCount_, rate);

    // Head room, the 2N samples kept between blocks, the longest block, and
    // as much again as 2N so that grain reads past the newest input still
    // fall inside (they are clamped to the array in any case).
    historyLength = uint64_t(headRoom) + 4 * N + ProcessBlock::maxFrames;
    const uint64_t arrayLength = historyLength + std::max<uint64_t>(16384, 4 * N);
    for (auto& c : channels)
        if (c->size != arrayLength)
            c = std::make_unique<ChannelData>(arrayLength);
    while (channels.size() < size_t(std::max(channelCount_, 0)))
        channels.push_back(std::make_unique<ChannelData>(arrayLength));

    // Input marks are at least the shortest accepted period apart and span
    // from -2N to the end of the look-ahead.
    const double shortestPeriod = std::max(1.0, std::floor(rate / double(MusicUtils::noteToFrequency(highestAcceptedNote))) - 1.0);
    const size_t markCapacity = size_t(double(3 * N + ProcessBlock::maxFrames) / shortestPeriod) + 16;
    inputMarks.clear();
    inputMarks.shrink_to_fit();
    inputMarks.reserve(markCapacity);

    needsClear = true;
}

void PitchShifterPSOLA::clear()
{
    // Everything that carries from one block to the next goes back to where a
    // new shifter starts: the analysis ring and its position, the detector's
    // last pitch, the smoothed input pitch, the period and voicing of the
    // marks, the voices and the histories.
    tracker->clear();
    analysisRing.buffer->zero();
    analysisRing.writePosition = 0;
    analysisRing.readPosition = 0.0;
    inputPitch->reset(initialInputPitch);
    period = initialPeriod;
    periodFraction = 0.0f;
    voiced = false;
    silenceArmed = false;
    for (auto* v : voices)
        v->clear();
    for (auto& c : channels)
    {
        c->data.zero();
        c->start = 0;
    }
    inputMarks.clear();
    needsClear = false;
}

void PitchShifterPSOLA::alignVoices()
{
    const int leader = voices.empty() ? 0 : voices[0]->nextMark;
    for (auto* v : voices)
        v->nextMark = leader;
}

void PitchShifterPSOLA::analyse()
{
    const uint64_t N = analysisRing.size();
    tracker->process(analysisRing.data(), (unsigned long) N, ProcessBlockParameters());
    const float p = tracker->pitch;

    if (p > lowestAcceptedNote && p < highestAcceptedNote && p != inputPitch->getRequestedValue())
        inputPitch->requestValue(p);

    if (silenceArmed && p < 0.0f)
    {
        float level = 0.0f;
        SignalProcessing::peak(analysisRing.data(), &level, (unsigned long) N);
        if (level < silenceLevel)
        {
            if (syncVoices)
                alignVoices();
            silenceArmed = false;
        }
        return;
    }
    silenceArmed = true;
}

void PitchShifterPSOLA::layInputMarks(unsigned long frames)
{
    inputPitch->prepareIfChanged((unsigned long) std::trunc(sampleRate * double(0.015f)));
    bool changed = false;
    const float* pitch = inputPitch->getAndStep(frames, changed);

    const long N = long(analysisLength);
    const long blockLength = long(frames);
    // Normal mode looks N samples ahead; a block longer than N still needs
    // marks over all of its length.
    const long limit = realTime ? blockLength : std::max(N, blockLength);
    long pos = inputMarks.empty() ? -N : long(inputMarks.back().position);
    const float longestPeriod = float(4 * N);

    while (inputMarks.size() < inputMarks.capacity())
    {
        pos += period;
        if (pos >= 0 && pos < blockLength)
        {
            const float f = pitch[pos];
            voiced = f >= voicedFromNote;
            const float hz = MusicUtils::noteToFrequency(f);
            float x = float(double(periodFraction) + sampleRate / double(hz));
            if (!(x >= 1.0f))
                x = 1.0f;
            x = std::min(x, longestPeriod);
            period = int(std::round(x));
            periodFraction = x - float(period);
        }
        else if (pos >= limit)
        {
            break;
        }
        PSOLA::InputGrainData mark;
        mark.voiced = voiced;
        mark.position = int(pos);
        mark.period = period;
        inputMarks.push_back(mark);
    }
}

void PitchShifterPSOLA::ageInputMarks(unsigned long frames)
{
    const int lowest = -2 * int(analysisLength);
    size_t kept = 0;
    for (auto& m : inputMarks)
    {
        m.position -= int(frames);
        if (m.position <= 0 && m.position >= lowest)
            inputMarks[kept++] = m;
    }
    inputMarks.resize(kept);
}

void PitchShifterPSOLA::process(float* buffer, unsigned long frames, unsigned long channel, Parameters parameters)
{
    if (needsClear)
        clear();
    frames = std::min(frames, ProcessBlock::maxFrames);
    if (channel >= channels.size() || frames == 0)
        return;

    const long N = long(analysisLength);
    ChannelData& ch = *channels[channel];
    if (ch.start + historyLength > ch.size)
    {
        std::memmove(ch.data.data, ch.data.data + ch.start, size_t(headRoom + 2 * N) * sizeof(float));
        ch.start = 0;
    }
    float* history = ch.data.data + ch.start;
    std::memcpy(history + headRoom + 2 * N, buffer, frames * sizeof(float));

    if (channel == 0)
    {
        analysisRing.write(buffer, frames);
        layInputMarks(frames);
        for (size_t i = 0; i < voices.size(); ++i)
            voices[i]->schedule(frames, inputMarks, realTime, analysisLength, parameters.forVoice(i));
        ageInputMarks(frames);
    }

    SignalProcessing::clear(buffer, frames);
    const long base = realTime ? headRoom + 2 * N : headRoom + N;
    const long readLimit = long(frames) + 2 * N;
    for (size_t i = 0; i < voices.size(); ++i)
        voices[i]->render(history + base, buffer, frames, channel, parameters.forVoice(i), realTime, readLimit, base,
                          long(ch.size - ch.start) - base);

    // The 2N samples before the next block now begin at head room again.
    ch.start += frames;
}
