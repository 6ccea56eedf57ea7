#include "dsp/PitchShifterPSOLAVoice.h"

#include "dsp/MusicUtils.h"
#include "dsp/PitchTracking.h"
#include "dsp/SignalProcessing.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float halfPi = 1.57079632679489662f;
// Lowest fundamental the shifter accepts (MIDI 20 is about 25.96 Hz); it
// bounds the longest input period and so the life of a grain.
constexpr double lowestAcceptedHz = 25.9;
} // namespace

PitchShifterPSOLAVoice::PitchShifterPSOLAVoice(uint64_t index_) : index(index_)
{
    for (size_t d = 0; d < 12; ++d)
        scaleDegrees[d] = float(d);
    scaleDegreeCount = 12;
    leaderNextMark = &nextMark;
}

void PitchShifterPSOLAVoice::init(int channels, double rate)
{
    ProcessBlock::init(channels, rate);
    if (ownsOutputBuffers)
    {
        ownBuffers.resize(size_t(std::max(channels, 0)));
        outputBuffers = &ownBuffers;
    }

    // Grains are laid at least minimumOutputPeriod apart and live at most two
    // input periods, so this many can be alive at once: the pool never has
    // to grow on the audio thread.
    analysisLengthAtInit = PitchTracking::analysisLengthFor(rate);
    const uint64_t longestPeriod = uint64_t(std::ceil(rate / lowestAcceptedHz)) + 2;
    const uint64_t span = 2 * std::max(longestPeriod, analysisLengthAtInit);
    const size_t capacity = size_t((ProcessBlock::maxFrames + span) / minimumOutputPeriod + 16);
    grains.clear();
    grains.shrink_to_fit();
    grains.reserve(capacity);
    lastGrain = nullptr;
    needsClear = true;
}

void PitchShifterPSOLAVoice::clear()
{
    nextMark = 0;
    lastGrain = nullptr;
    grains.clear();
    outputPeriodFraction = 0.0f;
    outputPeriod = 200;
    correction.reset(0.0f);
    correctionCurve = nullptr; // no previous block to take a correction from
    correctionCurveLength = 0;
    needsClear = false;
}

void PitchShifterPSOLAVoice::setScaleDegrees(const float* degrees, size_t count)
{
    scaleDegreeCount = std::min(count, maxScaleDegrees);
    std::copy(degrees, degrees + scaleDegreeCount, scaleDegrees.begin());
    // Ties between equally distant degrees go to the lower one, which the
    // ascending scan in processPitchCorrection relies on.
    std::sort(scaleDegrees.begin(), scaleDegrees.begin() + long(scaleDegreeCount));
}

void PitchShifterPSOLAVoice::retireFinishedGrains()
{
    const bool lastRetires = lastGrain != nullptr && lastGrain->played >= lastGrain->totalLength();
    grains.erase(std::remove_if(grains.begin(), grains.end(),
                                [](const PSOLA::OutputGrainData& g) { return g.played >= g.totalLength(); }),
                 grains.end());
    // The newest grain is always the last one kept.
    lastGrain = (lastGrain == nullptr || lastRetires || grains.empty()) ? nullptr : &grains.back();
}

float PitchShifterPSOLAVoice::processPitchCorrection(float x, const Parameters& set, int position)
{
    if (correctionCurve == nullptr || !(correctionAmount > 0.0f))
        return 0.0f;

    const float r = std::round(x);
    // The pitch class above the key, 0 to 11 also for notes below the key.
    float rel = std::fmod(std::trunc(r - float(key)), 12.0f);
    if (rel < 0.0f)
        rel += 12.0f;
    const float t = (x - r) + rel;

    // Degrees are searched in this octave and its two neighbours, so that a
    // note just under the octave reaches the key above it (and one just over
    // the key the top degree below). Ascending scan, strictly smaller
    // distance: of two equally distant degrees the lower wins.
    float nearest = t;
    if (scaleDegreeCount > 0)
    {
        float bestDistance = INFINITY;
        for (float octave : { -12.0f, 0.0f, 12.0f })
        {
            for (size_t d = 0; d < scaleDegreeCount; ++d)
            {
                const float candidate = scaleDegrees[d] + octave;
                const float distance = std::fabs(candidate - t);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    nearest = candidate;
                }
            }
        }
    }
    const float target = ((r - rel) + nearest) - x;

    if (target != correction.getRequestedValue())
        correction.requestValue(target);

    float speed = set.correctionSpeed.at(size_t(position));
    if (!(speed > 0.0f))
        speed = 0.0f;
    const double length = std::min(std::trunc(sampleRate * double(speed)), double(1 << 30));
    correction.prepareIfChanged((unsigned long) length);

    // The curve covers the previous block; a longer block holds its last value.
    const size_t at = std::min<size_t>(size_t(position), correctionCurveLength - 1);
    return correctionCurve[at] * correctionAmount;
}

void PitchShifterPSOLAVoice::schedule(unsigned long frames, const std::vector<PSOLA::InputGrainData>& marks,
                                      bool realTime, uint64_t analysisLength, const Parameters& set)
{
    if (!enabled || !active)
        return;

    retireFinishedGrains();

    if (marks.empty())
    {
        nextMark = std::max(0, nextMark - int(frames));
    }
    else
    {
        const int blockEnd = int(frames);
        const float longestOutput = float(4 * analysisLength);
        size_t cursor = 0;
        int w = nextMark;
        while (w < blockEnd)
        {
            while (cursor + 1 < marks.size() && marks[cursor + 1].position <= w)
                ++cursor;
            size_t chosen = cursor;
            if (!realTime && cursor + 1 < marks.size() && marks[cursor].position <= w &&
                std::abs(marks[cursor + 1].position - w) < std::abs(w - marks[cursor].position))
                chosen = cursor + 1;
            const PSOLA::InputGrainData& mark = marks[chosen];
            const int inPeriod = std::max(mark.period, 1);
            const size_t at = size_t(w);

            int outPeriod;
            if (mark.voiced)
            {
                float vib = set.vibrato.at(at);
                if (detuneSource)
                    vib += detuneSource(index, w);
                const float p = set.pitch().at(at);
                float outF;
                if (mode == Flatten)
                {
                    const float corr = processPitchCorrection(p, set, w);
                    const float target = vib + (corr + p);
                    const float hz = MusicUtils::noteToFrequency(target);
                    outF = float(sampleRate / double(hz));
                }
                else
                {
                    const float inHz = float(sampleRate / double(inPeriod));
                    const float inNote = MusicUtils::frequencyToNote(inHz);
                    const float corr = processPitchCorrection(inNote + p, set, w);
                    const float shift = vib + (corr + p);
                    outF = float(inPeriod) / float(std::pow(2.0, double(shift) / 12.0));
                }

                if (!std::isfinite(outF))
                {
                    outPeriod = minimumOutputPeriod;
                    outputPeriodFraction = 0.0f;
                }
                else
                {
                    const float x = outputPeriodFraction + std::min(outF, longestOutput);
                    outPeriod = int(std::round(x));
                    outputPeriodFraction = x - float(outPeriod);
                    if (outPeriod < minimumOutputPeriod)
                    {
                        outPeriod = minimumOutputPeriod;
                        outputPeriodFraction = 0.0f;
                    }
                }
            }
            else
            {
                outPeriod = inPeriod;
                outputPeriodFraction = 0.0f;
            }
            outputPeriod = outPeriod;

            if (grains.size() < grains.capacity())
            {
                PSOLA::OutputGrainData g;
                g.voiced = mark.voiced;
                g.inputPosition = mark.position;
                g.inputPeriod = inPeriod;
                g.outputPosition = w;
                g.played = 0;
                if (mark.voiced)
                {
                    const float limit = float(2 * analysisLength) / float(2 * inPeriod);
                    const float fr = float(std::pow(2.0, double(set.formant.at(at)) / 12.0));
                    g.ratio = std::isnan(fr) ? limit : std::min(limit, fr);
                    g.stereoOffset = int(std::round(float(inPeriod) * set.stereo.at(at) * 0.5f));
                    g.riseLength = outPeriod;
                    g.fallLength = outPeriod;
                }
                else
                {
                    g.ratio = 1.0f;
                    g.stereoOffset = 0;
                    g.riseLength = inPeriod;
                    g.fallLength = inPeriod;
                }
                if (lastGrain != nullptr)
                    lastGrain->fallLength = outPeriod;
                grains.push_back(g);
                lastGrain = &grains.back();
            }

            nextMark += outputPeriod;
            w = nextMark;
        }
        nextMark = w - blockEnd;
    }

    bool changed = false;
    correctionCurve = correction.getAndStep(frames, changed);
    correctionCurveLength = std::max(frames, 1ul);
}

void PitchShifterPSOLAVoice::render(const float* inputBase, float* output, unsigned long frames, unsigned long channel,
                                    const Parameters&, bool realTime, long readLimit, long historyBefore,
                                    long historyAfter)
{
    if (needsClear)
        clear();
    if (!enabled || !active || outputBuffers == nullptr || channel >= outputBuffers->size())
        return;

    float* target = (*outputBuffers)[channel].data;
    SignalProcessing::clear(target, frames);
    const long half = historyBefore / 2;
    const bool lastChannel = long(channel) + 1 >= long(channelCount);
    const int blockLength = int(frames);

    for (auto& g : grains)
    {
        const int L = std::max(g.riseActive(), 1);
        const int R = std::max(g.fallActive(), 1);
        const int total = L + R;
        const int n = std::max(std::min(blockLength, total - g.played), 0);
        const int count = g.outputPosition > 0 ? std::min(blockLength - g.outputPosition, n) : n;

        if (count > 0)
        {
            long ext = long(std::ceil(std::max(g.ratio - 1.0f, 0.0f) * 2.0f * float(g.inputPeriod)));
            float r = g.ratio;
            if (ext > half)
            {
                ext = 0;
                r = 1.0f;
            }

            float cf = float(channel);
            if (g.stereoOffset < 0)
                cf = float(channelCount) - cf;
            if (!realTime)
                cf -= 0.5f;
            const long shift = long(std::round(float(std::abs(g.stereoOffset)) * cf));

            const long start = std::max(-historyBefore, long(g.inputPosition) - ext - shift);
            long tableLength = long(total) + ext + std::labs(shift);
            tableLength = std::min(tableLength, historyAfter - start);

            float* pos = readPositions;
            float* win = window;
            const unsigned long c = (unsigned long) count;
            if (r == 1.0f && g.played >= 0 && long(g.played) + count - 1 <= std::min(long(readLimit), tableLength - 1))
            {
                // Reading at the input's own rate: every position is a whole
                // sample inside the table, so the interpolation is a copy.
                std::copy(inputBase + start + g.played, inputBase + start + g.played + count, pos);
            }
            else if (tableLength > 0)
            {
                SignalProcessing::ramp(float(g.played) * r, r, pos, c);
                SignalProcessing::clip(pos, 0.0f, float(readLimit), pos, c);
                SignalProcessing::tableRead(pos, inputBase + start, (unsigned long) tableLength, pos, c);
            }
            else
            {
                SignalProcessing::clear(pos, c);
            }

            if (L >= g.played)
            {
                const unsigned long split = (unsigned long) std::min(count, L - g.played);
                SignalProcessing::ramp(float(g.played) * (halfPi / float(L)), halfPi / float(L), win, split);
                SignalProcessing::ramp(halfPi, halfPi / float(R), win + split, c - split);
            }
            else
            {
                const float step = halfPi / float(R);
                SignalProcessing::ramp(float(g.played + R - L) * step, step, win, c);
            }
            SignalProcessing::sinSquared(win, win, c);
            SignalProcessing::mul(pos, win, pos, c);
            float* dest = target + std::max(g.outputPosition, 0);
            SignalProcessing::add(dest, pos, dest, c);
        }

        if (lastChannel)
        {
            g.inputPosition -= blockLength;
            g.outputPosition -= blockLength;
            g.played += std::max(count, 0);
        }
    }

    if (postProcess)
        postProcess(target, frames, channel, index);
    SignalProcessing::add(output, target, output, frames);
}
