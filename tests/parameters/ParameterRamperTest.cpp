/*
 * Exercises ParameterRamper directly and through Parameter: linear ramps over a given frame count,
 * restarting from the middle of a ramp, the changed flag on constant blocks, rounded integer
 * goals, deferred requests applied by prepare, and changes made from a second thread while blocks
 * are checked out.
 */
#include "parameters/ParameterList.h"
#include "parameters/ParameterRamper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tonra;

namespace
{
TEST(ParameterRamper, LinearRampOverTheSmoothingLength)
{
    ParameterRamper r(0.0f);
    // Frame i of the ramp holds i / 881, so the goal of 1 is reached at frame 881 and held for the
    // rest of the 1024-frame block.
    r.startRamp(1.0f, 881, false);
    bool changed = false;
    float* b = r.getAndStep(1024, changed);
    EXPECT_TRUE(changed);
    for (int i = 0; i < 881; ++i)
        ASSERT_NEAR(b[i], float(i) / 881.0f, 1e-5f) << i;
    for (int i = 881; i < 1024; ++i)
        ASSERT_EQ(b[i], 1.0f) << i;
}

TEST(ParameterRamper, SecondChangeContinuesFromWhereTheRampStands)
{
    ParameterRamper r(0.0f);
    r.startRamp(1.0f, 800, false);
    bool changed = false;
    float* b = r.getAndStep(400, changed);
    // After 400 of 800 frames the ramp stands at 0.5; the new ramp toward 0 must begin there, not
    // at the old goal.
    const float reached = b[399] + 1.0f / 800.0f; // the value of the next frame
    r.startRamp(0.0f, 800, false);
    b = r.getAndStep(1, changed);
    EXPECT_NEAR(b[0], reached, 1e-5f);
}

// A constant block counts as changed the first time and again whenever the block length differs
// from the previous one.
TEST(ParameterRamper, ConstantBlocksReportChangeOnlyWhenLengthChanges)
{
    ParameterRamper r(0.5f);
    bool changed = false;
    r.getAndStep(512, changed);
    EXPECT_TRUE(changed);
    changed = false;
    r.getAndStep(512, changed);
    EXPECT_FALSE(changed);
    r.getAndStep(256, changed);
    EXPECT_TRUE(changed);
}

TEST(ParameterRamper, IntegerGoalsPassThroughFractions)
{
    Parameter p(0, "Note", 36, 84, 60, ParameterUnit::Integer, {}, 1.0f);
    // The goal 59.6 rounds to 60 for an Integer unit, yet the frames along the way keep fractional
    // values.
    p.setValue(59.6f, 100);
    bool changed = false;
    p.checkoutValue(50, &changed);
    const float* b = p.checkoutValue(100, &changed);
    EXPECT_GT(b[0], 0.0f);
    EXPECT_NE(b[0], std::round(b[0]));
    EXPECT_EQ(b[99], 60.0f);
}

TEST(ParameterRamper, RequestValueRestartsTheRampOnPrepare)
{
    Parameter p(0, "Amount", 0, 1, 0, ParameterUnit::Generic, {}, 1.0f);
    // requestValue only records the goal; prepare(10) starts a 10-frame ramp, so frame 5 is
    // halfway at 0.5 and frame 19 has reached 1.
    p.value.getRamper()->requestValue(1.0f);
    p.prepare(10);
    bool changed = false;
    const float* b = p.checkoutValue(20, &changed);
    EXPECT_NEAR(b[0], 0.0f, 1e-6f);
    EXPECT_NEAR(b[5], 0.5f, 1e-6f);
    EXPECT_EQ(b[19], 1.0f);
}

// A change from another thread lands between checkouts: every block is either
// entirely the old constant, a ramp that starts exactly at the old value, or
// the new constant; never a torn mixture.
TEST(ParameterRamper, ChangesFromAnotherThreadLandBetweenBlocks)
{
    ParameterRamper r(0.0f);
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            r.startRamp(float(i % 2), 0, false);
        done = true;
    });
    bool changed = false;
    while (!done)
    {
        const float* b = r.getAndStep(64, changed);
        for (int i = 1; i < 64; ++i)
            ASSERT_EQ(b[i], b[0]);
        ASSERT_TRUE(b[0] == 0.0f || b[0] == 1.0f);
    }
    writer.join();
}
} // namespace
