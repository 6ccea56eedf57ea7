/*
 * Unit tests for the elementwise helpers in SignalProcessing and for the small stages built on
 * them: PanStage's balance law, Gain's decibel conversion and RingBuffer's wrap callback. Each
 * test feeds short hand-made arrays and compares every output with values worked out by hand or
 * with standard-library double-precision results. Several helpers take arguments in an order that
 * is easy to get wrong: pow reads exponents before bases, and minMax writes the maximum first. The
 * cases pin those orders down.
 */
#include "dsp/Gain.h"
#include "dsp/PanStage.h"
#include "dsp/RingBuffer.h"
#include "dsp/SignalProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tonra;

namespace
{
using SP = SignalProcessing;

TEST(SignalProcessing, TableReadClampsAndInterpolates)
{
    const std::vector<float> table { 1.0f, 3.0f, 7.0f, 15.0f };
    struct Case
    {
        const char* name;
        float position;
        float expected;
    } cases[] = {
        { "before the start", -3.0f, 1.0f },
        { "first entry", 0.0f, 1.0f },
        { "a quarter from entry 2 to 3", 2.25f, 7.0f + 0.25f * 8.0f },
        { "half way from 0 to 1", 0.5f, 2.0f },
        { "last entry", 3.0f, 15.0f },
        { "beyond the end", 11.5f, 15.0f },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };
    for (const auto& c : cases)
    {
        float out = -99.0f;
        // One position goes in and one value comes out. out starts at -99, so a call that writes
        // nothing fails the check. NaN is expected to read as the first entry.
        SP::tableRead(&c.position, table.data(), table.size(), &out, 1);
        EXPECT_FLOAT_EQ(out, c.expected) << c.name;
    }
}

TEST(SignalProcessing, FracKeepsTheSignAndWholeNumbers)
{
    std::vector<float> a { -1.25f, 2.75f, 0.0f, -3.0f, 1.0e9f, -0.5f };
    // The fractional part keeps the input's sign, as truncation toward zero does: -1.25 gives
    // -0.25, not 0.75. 1e9 is a whole number in float, so its part is 0.
    SP::frac(a.data(), a.size());
    const std::vector<float> expected { -0.25f, 0.75f, 0.0f, 0.0f, 0.0f, -0.5f };
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_FLOAT_EQ(a[i], expected[i]) << "at " << i;
}

TEST(SignalProcessing, SineAndCosineMatchTheLibraryOverTheUsedRange)
{
    // Window phases lie in [0, pi], oscillator phases in [0, 2 pi); a wider
    // span checks the argument reduction.
    std::vector<float> x(20001);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = -200.0f + 0.02f * float(i);
    std::vector<float> s(x.size());
    std::vector<float> c(x.size());
    SP::sin(x.data(), s.data(), x.size());
    SP::cos(x.data(), c.data(), x.size());
    // Tracks the worst absolute error of both functions against double-precision std::sin and
    // std::cos. The 5e-7 bound is a few float steps near 1.
    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        worst = std::max(worst, std::fabs(double(s[i]) - std::sin(double(x[i]))));
        worst = std::max(worst, std::fabs(double(c[i]) - std::cos(double(x[i]))));
    }
    EXPECT_LT(worst, 5e-7);

    // The window form over its half turn.
    std::vector<float> phase(10001);
    for (size_t i = 0; i < phase.size(); ++i)
        phase[i] = 3.14159265f * float(i) / 10000.0f;
    std::vector<float> w(phase.size());
    SP::sinSquared(phase.data(), w.data(), phase.size());
    double worstWindow = 0.0;
    for (size_t i = 0; i < phase.size(); ++i)
        worstWindow = std::max(worstWindow, std::fabs(double(w[i]) - std::pow(std::sin(double(phase[i])), 2.0)));
    EXPECT_LT(worstWindow, 5e-7);
}

TEST(SignalProcessing, MaxIndexFindsTheFirstOfTheLargest)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        float max;
        unsigned long index;
    } cases[] = {
        { "single", { 2.0f }, 2.0f, 0 },
        { "tie goes to the earlier", { 0, 5, 1, 5, 5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 5 }, 5.0f, 1 },
        { "negative values", { -3, -1, -2, -1, -7, -9, -10, -11, -1 }, -1.0f, 1 },
        { "largest last in a long run", std::vector<float>(37, 1.0f), 1.0f, 0 },
    };
    // A vector(37, 1) cannot set a single element, so the last entry is raised to 2 after
    // construction. The expected maximum and index then move to 2 and 36.
    cases[3].values.back() = 2.0f;
    cases[3].index = 36;
    cases[3].max = 2.0f;
    for (const auto& c : cases)
    {
        float m = 0.0f;
        unsigned long at = 99;
        // Arguments are source, maximum out, index out, count. m and at start at values no case
        // expects, so an output left unwritten fails.
        SP::max_index(c.values.data(), &m, &at, c.values.size());
        EXPECT_EQ(m, c.max) << c.name;
        EXPECT_EQ(at, c.index) << c.name;
    }
}

TEST(SignalProcessing, ElementwiseOperations)
{
    const std::vector<float> a { 1, -2, 3, 0.5f };
    const std::vector<float> b { 4, 5, -6, 2 };
    std::vector<float> out(4);
    auto expect = [&](const char* name, const std::vector<float>& want) {
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], want[i]) << name << " at " << i;
    };
    // mul_s_add computes a * s + b: 1 * 2 + 4 = 6.
    SP::mul_s_add(a.data(), 2.0f, b.data(), out.data(), 4);
    expect("mul_s_add", { 6, 1, 0, 3 });
    // mul_s_add_s adds a scalar instead: 1 * -2 + 1 = -1.
    SP::mul_s_add_s(a.data(), -2.0f, 1.0f, out.data(), 4);
    expect("mul_s_add_s", { -1, 5, -5, 0 });
    // s_div divides the scalar by each element: 1 / 4 = 0.25.
    SP::s_div(1.0f, b.data(), out.data(), 4);
    expect("s_div", { 0.25f, 0.2f, -1.0f / 6.0f, 0.5f });
    // Each element of b is bounded to [-1, 4.5].
    SP::clip(b.data(), -1.0f, 4.5f, out.data(), 4);
    expect("clip", { 4, 4.5f, -1, 2 });
    // Elementwise maximum of a and b, which becomes out's contents before pow overwrites them.
    SP::max_compare(a.data(), b.data(), out.data(), 4);
    expect("max_compare", { 4, 5, 3, 2 });
    const std::vector<float> e { 3, 0.5f, 2, 2 };
    // The first argument receives the result, the second holds exponents and the third bases: 4^3
    // = 64 and (-6)^2 = 36.
    SP::pow(out.data(), e.data(), b.data(), 4);
    expect("pow (exponents second, bases third)", { 64, std::sqrt(5.0f), 36, 4 });
    // Starts at 1 and adds 0.5 per sample.
    SP::ramp(1.0f, 0.5f, out.data(), 4);
    expect("ramp", { 1, 1.5f, 2, 2.5f });

    float peak = 0.0f;
    SP::peak(a.data(), &peak, 4);
    EXPECT_FLOAT_EQ(peak, 3.0f);
    float hi = 0.0f;
    float lo = 0.0f;
    // The maximum goes into the second argument and the minimum into the third.
    SP::minMax(b.data(), &hi, &lo, 4);
    EXPECT_FLOAT_EQ(hi, 5.0f);
    EXPECT_FLOAT_EQ(lo, -6.0f);
}

TEST(SignalProcessing, SanitizeSilencesNonFiniteSamples)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> in { 0.5f, std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e-40f, 3e30f };
    std::vector<float> out(in.size());
    // Non-finite samples become 0 and finite ones are bounded at 1e9, so 3e30 becomes 1e9. The
    // subnormal 1e-40 passes through untouched. Infinities turn to 0, not to the limit.
    SP::sanitize(in.data(), 1e9f, out.data(), in.size());
    const std::vector<float> want { 0.5f, 0.0f, 0.0f, 0.0f, 1e-40f, 1e9f };
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(out[i], want[i]) << "at " << i;
}

TEST(PanStage, BalanceLaw)
{
    struct Case
    {
        const char* name;
        float pan;
        float left;
        float right;
    } cases[] = {
        { "centre leaves both", 0.0f, 1.0f, 1.0f },
        { "full right silences the left", 1.0f, 0.0f, 1.0f },
        { "half left halves the right", -0.5f, 1.0f, 0.5f },
        { "beyond full left", -3.0f, 1.0f, 0.0f },
    };
    // One stage serves both channels. The third argument picks the channel, 0 for left and 1 for
    // right.
    PanStage pan;
    for (const auto& c : cases)
    {
        std::vector<float> l { 0.8f, -0.3f };
        std::vector<float> r { 0.8f, -0.3f };
        // Per the cases, the side the pan points to keeps full level, and the other is scaled by 1
        // - |pan| down to 0. So -0.5 leaves the right at 0.5 and -3 silences it.
        pan.process(l.data(), 2, 0, c.pan);
        pan.process(r.data(), 2, 1, c.pan);
        EXPECT_FLOAT_EQ(l[0], 0.8f * c.left) << c.name;
        EXPECT_FLOAT_EQ(r[1], -0.3f * c.right) << c.name;
    }
}

TEST(Gain, DecibelsToLinear)
{
    struct Case
    {
        const char* name;
        float decibels;
        bool perSample;
        float factor;
    } cases[] = {
        { "0 dB constant", 0.0f, false, 1.0f },
        { "-6 dB constant", -6.0f, false, 0.501187f },
        { "-20 dB buffer", -20.0f, true, 0.1f },
        { "+20 dB buffer", 20.0f, true, 10.0f },
    };
    Gain gain;
    for (const auto& c : cases)
    {
        std::vector<float> x(64, 0.5f);
        std::vector<float> g(64, c.decibels);
        // The per-sample path reads one decibel value per sample from a buffer. The constant path
        // takes it from GainParameters.
        if (c.perSample)
            gain.process(x.data(), x.size(), g.data());
        else
        {
            GainParameters p;
            p.gain = ParameterInput(c.decibels);
            gain.process(x.data(), x.size(), p);
        }
        // The tolerance scales with the factor, so factors of 10 and 0.1 are held to the same
        // relative error. -6 dB gives 10^(-6/20) ≈ 0.501187.
        EXPECT_NEAR(x[10], 0.5f * c.factor, 1e-5f * c.factor) << c.name;
    }

    // A ramping gain follows its buffer sample by sample.
    std::vector<float> x(3, 1.0f);
    std::vector<float> g { 0.0f, -20.0f, 20.0f };
    // 0, -20 and +20 dB map to factors 1, 0.1 and 10, one per sample.
    gain.process(x.data(), 3, g.data());
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_NEAR(x[1], 0.1f, 1e-6f);
    EXPECT_NEAR(x[2], 10.0f, 1e-5f);
}

TEST(RingBuffer, WrapsOncePerTurnWithTheLatestSamplesInOrder)
{
    RingBuffer<float> ring;
    ring.resize(8);
    std::vector<std::vector<float>> turns;
    // Snapshots all eight slots each time a turn completes.
    ring.onWrap = [&] { turns.emplace_back(ring.data(), ring.data() + 8); };

    std::vector<float> source(30);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = float(i);

    // Exactly the rest of the ring: one turn, back at the start.
    ring.write(source.data(), 8);
    EXPECT_EQ(turns.size(), 1u);
    EXPECT_EQ(ring.writePosition, 0u);

    // Three samples, then a write longer than the ring: one wrap per completed
    // turn, each seeing the latest eight samples oldest first.
    turns.clear();
    ring.write(source.data() + 8, 3);
    EXPECT_TRUE(turns.empty());
    // From position 3, five samples finish the first turn (8..15 in the ring). Eight more finish
    // the second (16..23), and six remain, so two wraps occur, with turn t holding 8(t+1) up to
    // 8(t+1) + 7.
    ring.write(source.data() + 11, 19);
    ASSERT_EQ(turns.size(), 2u);
    for (size_t t = 0; t < turns.size(); ++t)
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(turns[t][i], float(8 * (t + 1) + i)) << "turn " << t << " sample " << i;
    EXPECT_EQ(ring.writePosition, (8u + 3u + 19u) % 8u);
    // The samples after the last turn were consumed in order, once each.
    EXPECT_EQ(ring.data()[0], 24.0f);
    EXPECT_EQ(ring.data()[5], 29.0f);
}
} // namespace
