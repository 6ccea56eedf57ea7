// The wet path's timing as a host and a user see it: the same samples
// whatever blocks the host sends, and an unshifted voice exactly at the
// latency the kernel reports.
#include "KernelRig.h"

#include "dsp/SyntheticVoice.h"
#include "dsp/TonraDSPKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;
using TestRig::KernelRig;

// Processes left/right with the given sequence of block lengths (repeated).
TestRig::Stereo runInBlocks(KernelRig& rig, const std::vector<float>& left, const std::vector<float>& right,
                            const std::vector<unsigned long>& blocks)
{
    // The output starts as copies of the input, because the kernel processes the bus in place.
    TestRig::Stereo out { left, right };
    BufferList bus;
    size_t pos = 0;
    // The schedule repeats, indexed by b modulo its length, and the last block is cut to what
    // remains.
    for (size_t b = 0; pos < left.size(); ++b)
    {
        const unsigned long frames = (unsigned long) std::min<size_t>(blocks[b % blocks.size()], left.size() - pos);
        bus.channels[0] = out.left.data() + pos;
        bus.channels[1] = out.right.data() + pos;
        // The pointers move every block, so the buffers are set again before each process call.
        rig.kernel->setBuffers(std::vector<BufferList*> { &bus }, std::vector<BufferList*> { &bus });
        rig.kernel->process(frames, 0, 0);
        pos += frames;
    }
    return out;
}

TEST(TonraDSPKernelTiming, SameSamplesWhateverTheHostBlocks)
{
    const double rate = 48000;
    SyntheticVoice voice;
    voice.setBreath(50.0).silence(0.05).vibrato(61.4, 0.3, 5.5, 0.5).glide(61.4, 65.3, 0.2).sustain(65.3, 0.3)
        .silence(0.1).sustain(52.6, 0.3);
    const auto left = voice.render(rate);
    std::vector<float> right(left.size());
    // Right is the left voice 17 samples later at 0.6 level, wrapping at the end, so the two
    // channels differ.
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = 0.6f * left[(i + 17) % left.size()];

    std::mt19937 random(7);
    std::vector<unsigned long> varying(200);
    for (auto& b : varying)
        b = 1 + random() % 8192;
    // Single frames, an odd length, two powers of two and the random mix; schedule 0 is the
    // reference.
    const std::vector<std::vector<unsigned long>> schedules = { { 1 }, { 37 }, { 256 }, { 4096 }, varying };

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> settings;
    } cases[] = {
        { "correction, vibrato, unison, formant, stereo, mix",
          { { TuneState, 1 }, { CorrectionSpeed, 15 }, { VibratoAmount, 60 }, { VibratoSpeed, 5 }, { VibratoAttack, 200 },
            { UnisonVoiceCount, 4 }, { UnisonDetune, 30 }, { Formant, 2 }, { Stereo, 40 }, { DryWet, 70 } } },
        { "real-time transposition", { { RealTime, 1 }, { Pitch, 5 }, { TuneState, 1 }, { Formant, -3 } } },
        { "flatten", { { PitchShiftingMode, 1 }, { FlattenNote, 57 }, { UnisonVoiceCount, 2 } } },
    };
    for (const auto& c : cases)
    {
        std::vector<TestRig::Stereo> outputs;
        for (const auto& schedule : schedules)
        {
            // A fresh rig for each schedule, so no state carries over between runs.
            KernelRig rig(rate);
            for (const auto& [index, value] : c.settings)
                rig.set(index, value);
            outputs.push_back(runInBlocks(rig, left, right, schedule));
        }
        for (size_t s = 1; s < outputs.size(); ++s)
        {
            // Compared bit for bit, so any dependence on block boundaries fails here.
            EXPECT_EQ(outputs[s].left, outputs[0].left) << c.name << ", schedule " << s;
            EXPECT_EQ(outputs[s].right, outputs[0].right) << c.name << ", schedule " << s;
        }
    }
}

TEST(TonraDSPKernelTiming, AnUnshiftedVoiceIsWetAtTheReportedLatency)
{
    // Nothing asked of the voice: the wet path is the input delayed by
    // exactly the reported latency, so a half-and-half mix is the input at
    // twice the level, with no comb filtering.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (bool realTime : { false, true })
        {
            SyntheticVoice voice;
            voice.setBreath(50.0).silence(0.02).vibrato(55.2, 0.3, 5.5, 0.4).silence(0.05).sustain(66.1, 0.3);
            const auto in = voice.render(rate);
            for (float mix : { 100.0f, 50.0f })
            {
                KernelRig rig(rate);
                rig.set(RealTime, realTime ? 1.0f : 0.0f);
                rig.set(DryWet, mix);
                // Runs in odd blocks of 333 frames; the mono input is copied to the right channel.
                const auto out = rig.run(in, nullptr, 333);
                const size_t latency = size_t(rig.kernel->getLatency());
                // 2048 below 88200 Hz, 4096 from 88200 Hz up to 176400 Hz, and 8192 from 176400 Hz
                // on. For example, 96000 Hz gives 4096 and 192000 Hz gives 8192.
                EXPECT_EQ(latency, realTime ? 0u : size_t(rate >= 176400 ? 8192 : rate >= 88200 ? 4096 : 2048));
                const double gain = mix == 50.0f ? 2.0 : 1.0;
                double worst = 0.0;
                for (size_t i = 0; i < in.size(); ++i)
                {
                    // Silence until the latency has passed, then the input shifted by it.
                    const double expected = i >= latency ? gain * in[i - latency] : 0.0;
                    worst = std::max(worst, std::fabs(out.left[i] - expected));
                }
                // 2e-6 leaves room for float rounding only, so any comb filtering or timing offset
                // fails.
                EXPECT_LT(worst, 2e-6) << rate << " Hz, mix " << mix << (realTime ? ", real-time" : "");
            }
        }
    }
}
} // namespace
