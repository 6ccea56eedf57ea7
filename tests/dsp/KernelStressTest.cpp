// Everything a host may do to the kernel at once: every common sample rate,
// random block lengths, random automation of all 21 parameters through
// setParameter (in range, out of range, not a number), and hostile input:
// silence, noise, full-scale squares, denormal-range signals and NaN/Inf
// bursts. The output must stay finite and bounded, and the latency reported
// must be the one the dry path really has.

#include "KernelRig.h"

#include "dsp/PitchTracking.h"
#include "dsp/SyntheticVoice.h"
#include "dsp/TonraDSPKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;

// The kinds of input the stress loop switches between. Count is the number of kinds: it is the
// upper bound of the random pick and is never passed to fill.
enum class Input
{
    Silence,
    Noise,
    Square,
    Denormal,
    NonFinite,
    Voice,
    Count
};

// Produces the chosen input kind block after block. t counts samples across all fill calls, so
// squares, denormal patterns and the voice carry on across block and kind changes instead of
// restarting. The generator is shared with the test, so one seed fixes the whole run.
class InputSource
{
public:
    InputSource(double rate, std::mt19937& rng_) : rng(rng_), sampleRate(rate)
    {
        SyntheticVoice v;
        // The voice is rendered once and then read cyclically by t.
        v.sustain(55.5, 0.3).glide(55.5, 67.2, 0.2).vibrato(62.0, 0.7, 6.0, 0.4).silence(0.1);
        voice = v.render(rate);
    }

    void fill(Input kind, float* left, float* right, size_t n)
    {
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        for (size_t i = 0; i < n; ++i, ++t)
        {
            float l = 0.0f;
            float r = 0.0f;
            switch (kind)
            {
                case Input::Silence:
                    break;
                case Input::Noise:
                    l = noise(rng);
                    r = noise(rng);
                    break;
                case Input::Square:
                    // The sign flips every size_t(rate / 110) samples. At 48000 Hz that is every
                    // 436 samples, a full cycle of 872.
                    l = r = (t / size_t(sampleRate / 110.0)) % 2 == 0 ? 1.0f : -1.0f;
                    break;
                case Input::Denormal:
                    // 1.0e-39 lies below the smallest normal float (about 1.18e-38). Left is
                    // therefore a subnormal square flipping every 32 samples, and right a constant
                    // subnormal.
                    l = 1.0e-39f * float((t % 64) < 32 ? 1 : -1);
                    r = 3.0e-42f;
                    break;
                case Input::NonFinite:
                {
                    // A seven-sample cycle: the left channel gets NaN, +Inf, -Inf and the largest
                    // float for picks 0 to 3, and the voice for picks 4 to 6. Right follows left
                    // except for a NaN at pick 4, so the channels disagree.
                    const int pick = int(t % 7);
                    l = pick == 0 ? std::numeric_limits<float>::quiet_NaN()
                        : pick == 1 ? std::numeric_limits<float>::infinity()
                        : pick == 2 ? -std::numeric_limits<float>::infinity()
                        : pick == 3 ? std::numeric_limits<float>::max()
                                    : voice[t % voice.size()];
                    r = pick == 4 ? std::numeric_limits<float>::quiet_NaN() : l;
                    break;
                }
                // Input::Voice lands here.
                default:
                    l = r = voice[t % voice.size()];
                    break;
            }
            left[i] = l;
            // Mono runs pass no right buffer.
            if (right != nullptr)
                right[i] = r;
        }
    }

private:
    std::mt19937& rng;
    double sampleRate;
    std::vector<float> voice;
    size_t t = 0;
};

// Makes zero to three changes per block on uniformly chosen parameter indices. It uses
// setParameter alone, without init, so the changes pass through whatever ramp the kernel applies.
void automate(TonraDSPKernel& kernel, std::mt19937& rng)
{
    std::uniform_int_distribution<int> index(0, Count - 1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int changes = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int c = 0; c < changes; ++c)
    {
        const int i = index(rng);
        const Parameter* p = kernel.getParameters()->getDSPParameter(i);
        // About 5 % of changes send NaN, 5 % send plus or minus a million, and the rest send a
        // value in the parameter's range, rounded for integer and on/off parameters. The in-range
        // draw is made on every change, so the random sequence does not depend on which branch is
        // taken.
        const float roll = unit(rng);
        float value = p->minValue + unit(rng) * (p->maxValue - p->minValue);
        if (roll < 0.05f)
            value = std::numeric_limits<float>::quiet_NaN();
        else if (roll < 0.10f)
            value = (unit(rng) < 0.5f ? -1.0f : 1.0f) * 1.0e6f;
        else if (p->unit == ParameterUnit::Integer || p->unit == ParameterUnit::OnOff)
            value = std::round(value);
        kernel.setParameter((unsigned long) i, value);
    }
}

bool realTimeOn(TonraDSPKernel& kernel)
{
    return kernel.getParameters()->getDSPParameter(RealTime)->getDSPValue() != 0.0f;
}

// With the mix set to dry, an impulse comes out exactly getLatency() samples later.
void expectLatencyAsReported(TonraDSPKernel& kernel, int channels, double rate)
{
    // DryWet 0 leaves only the dry path. Each setting is landed with init, so no ramp smears the
    // impulse.
    kernel.setParameter(DryWet, 0.0f);
    kernel.getParameters()->getDSPParameter(DryWet)->init();
    kernel.setParameter(OutputGain, 0.0f);
    kernel.getParameters()->getDSPParameter(OutputGain)->init();

    const unsigned latency = unsigned(kernel.getLatency());
    // The rule checked here: no latency in real-time mode, otherwise the pitch analysis length for
    // the rate.
    const unsigned expected = realTimeOn(kernel) ? 0u : unsigned(PitchTracking::analysisLengthFor(rate));
    ASSERT_EQ(latency, expected);

    // latency + 600 samples is enough to hold the delay line's contents on the flush pass, and the
    // impulse at 5 with its delayed copy at latency + 5.
    std::vector<float> left(latency + 600, 0.0f);
    std::vector<float> right(left.size(), 0.0f);
    // Flush what the dry line holds, then send the impulse.
    BufferList bus;
    bus.channels[0] = left.data();
    bus.channels[1] = channels > 1 ? right.data() : nullptr;
    kernel.setBuffers({ &bus }, { &bus });
    // The flush pass writes whatever the dry line held into the buffers in place, so both channels
    // are zeroed again before the impulse pass.
    kernel.process((unsigned long) left.size(), 0, 0);
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
    left[5] = 1.0f;
    kernel.process((unsigned long) left.size(), 0, 0);
    // Exact equality: the dry path must be a pure integer delay, giving one 1.0 at latency + 5 and
    // zeros everywhere else.
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], i == latency + 5 ? 1.0f : 0.0f) << "sample " << i << " latency " << latency;
}

TEST(TonraDSPKernelStress, HostileHostsAndInputs)
{
    // A fixed seed, so any failure reproduces.
    std::mt19937 rng(20261212);
    const double rates[] = { 22050, 44100, 48000, 88200, 96000, 176400, 192000 };
    std::vector<float> left(8192);
    std::vector<float> right(8192);

    for (double rate : rates)
    {
        for (int channels : { 2, 1 })
        {
            TonraDSPKernel kernel;
            kernel.init(channels, rate);
            kernel.setup();
            InputSource source(rate, rng);
            BufferList bus;
            bus.channels[0] = left.data();
            bus.channels[1] = channels > 1 ? right.data() : nullptr;
            kernel.setBuffers({ &bus }, { &bus });

            // Two seconds of audio per stereo run, and 0.6 s per mono run.
            const size_t total = size_t((channels == 2 ? 2.0 : 0.6) * rate);
            size_t done = 0;
            Input kind = Input::Voice;
            while (done < total)
            {
                // One block in six switches the input kind.
                if (std::uniform_int_distribution<int>(0, 5)(rng) == 0)
                    kind = Input(std::uniform_int_distribution<int>(0, int(Input::Count) - 1)(rng));
                // Mostly host-sized blocks, sometimes a single frame or one
                // longer than the kernel's sub-block.
                const int shape = std::uniform_int_distribution<int>(0, 9)(rng);
                // Shape 0 (one in ten) is a single frame. Shape 1 is a block of 4097 to 8192
                // frames, which still fits the 8192-sample buffers. The rest are 2 to 2048 frames.
                const unsigned long frames = shape == 0 ? 1ul
                                             : shape == 1 ? (unsigned long) std::uniform_int_distribution<int>(4097, 8192)(rng)
                                                          : (unsigned long) std::uniform_int_distribution<int>(2, 2048)(rng);
                automate(kernel, rng);
                // Roughly one block in 201 asks the kernel to clear.
                if (std::uniform_int_distribution<int>(0, 200)(rng) == 0)
                    kernel.requestClear();
                source.fill(kind, left.data(), channels > 1 ? right.data() : nullptr, frames);
                kernel.process(frames, 0, 0);

                // Checked on every block, because automation may have toggled RealTime.
                ASSERT_EQ(kernel.getLatency(), realTimeOn(kernel) ? 0 : int(PitchTracking::analysisLengthFor(rate)));
                for (unsigned long i = 0; i < frames; ++i)
                {
                    // The loose 1e12 bound asks only for finite output that has not run away.
                    ASSERT_TRUE(std::isfinite(left[i]) && std::fabs(left[i]) < 1.0e12f)
                        << "left " << left[i] << " at " << rate << " Hz, input " << int(kind);
                    if (channels > 1)
                    {
                        ASSERT_TRUE(std::isfinite(right[i]) && std::fabs(right[i]) < 1.0e12f)
                            << "right " << right[i] << " at " << rate << " Hz, input " << int(kind);
                    }
                }
                done += frames;
            }

            // After all that, the kernel still measures and corrects normally:
            // the latency it reports is the delay of its dry path.
            expectLatencyAsReported(kernel, channels, rate);
            // Flips real-time mode and checks again, so the other mode's latency is tested on the
            // same kernel.
            kernel.setParameter(RealTime, realTimeOn(kernel) ? 0.0f : 1.0f);
            expectLatencyAsReported(kernel, channels, rate);
        }
    }
}

TEST(TonraDSPKernelStress, RepeatedSetupAtChangingRates)
{
    // One kernel is re-initialised at five rates in turn. The buffers are processed in place, so
    // each block's input is the previous block's output, starting from a constant 0.25 and -0.25.
    TonraDSPKernel kernel;
    std::vector<float> left(1024, 0.25f);
    std::vector<float> right(1024, -0.25f);
    BufferList bus;
    bus.channels[0] = left.data();
    bus.channels[1] = right.data();
    for (double rate : { 48000.0, 192000.0, 22050.0, 96000.0, 44100.0 })
    {
        kernel.init(2, rate);
        kernel.setup();
        kernel.setBuffers({ &bus }, { &bus });
        for (int b = 0; b < 20; ++b)
        {
            kernel.process(1024, 0, 0);
            for (float v : left)
                ASSERT_TRUE(std::isfinite(v));
        }
        // The reported latency must follow the newest rate's analysis length, not a value left
        // over from the previous setup.
        EXPECT_EQ(kernel.getLatency(), int(PitchTracking::analysisLengthFor(rate)));
    }
}
} // namespace
