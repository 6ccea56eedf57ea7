#include "parameters/Parameter.h"
#include "parameters/TonraParameterList.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
struct TextCase
{
    ParameterUnit unit;
    float lo, hi;
    int flags;
    float value;
    const char* expected;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << int(c.unit) << ":" << c.value << "->" << c.expected;
}

class ParameterText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ParameterText, FormatsByUnit)
{
    const auto& c = GetParam();
    Parameter p(0, "P", c.lo, c.hi, c.lo, c.unit, {}, 1.0f);
    p.flags = c.flags;
    EXPECT_EQ(p.stringFromValue(c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Units, ParameterText,
    ::testing::Values(TextCase { ParameterUnit::Percent, 0, 100, 0, 100.0f, "100%" },
                      TextCase { ParameterUnit::Decibels, -20, 20, 0, -3.4f, "-3dB" },
                      TextCase { ParameterUnit::Milliseconds, 0, 10000, 0, 20.0f, "20ms" },
                      TextCase { ParameterUnit::Milliseconds, 0, 10000, 0, 1500.0f, "1.5s" },
                      TextCase { ParameterUnit::Degrees, -180, 180, 0, 90.0f, "90\xC2\xB0" },
                      TextCase { ParameterUnit::Generic, -12, 12, 0, -2.5f, "-2.5" },
                      TextCase { ParameterUnit::OnOff, 0, 1, 0, 1.0f, "On" },
                      TextCase { ParameterUnit::OnOff, 0, 1, 0, 0.4f, "Off" },
                      TextCase { ParameterUnit::Rate, 0.25f, 20, 0, 8.0f, "125ms" },
                      TextCase { ParameterUnit::Rate, 0.25f, 20, 0, 0.25f, "4.0s" },
                      TextCase { ParameterUnit::Rate, 0.25f, 20, RateAsFrequency, 8.0f, "8.00Hz" },
                      TextCase { ParameterUnit::Frequency, 20, 20000, 0, 440.0f, "440Hz" },
                      TextCase { ParameterUnit::Frequency, 0, 20, 0, 2.5f, "2.5Hz" },
                      TextCase { ParameterUnit::Seconds, 0, 10, 0, 2.0f, "2.0s" },
                      TextCase { ParameterUnit::Integer, 1, 10, 0, 7.0f, "7" },
                      TextCase { ParameterUnit::Generic, -0.5f, 0.5f, 0, 0.25f, ".25" },
                      TextCase { ParameterUnit::Generic, -0.5f, 0.5f, 0, -0.5f, "-.50" }));

TEST(ParameterText, ValueListsShowSignificantDecimals)
{
    ParameterTemplate t;
    t.minValue = 0;
    t.maxValue = 2;
    t.values = { 0.5f, 2.0f, 0.125f };
    Parameter p(0, "List", t, 0, 0);
    EXPECT_EQ(p.stringFromValue(0), "0.5");
    EXPECT_EQ(p.stringFromValue(1), "2");
    EXPECT_EQ(p.stringFromValue(2), "0.125");
    EXPECT_THROW(p.stringFromValue(3), std::out_of_range);
}

TEST(ParameterText, NamedIntegersReadBackByText)
{
    TonraParameterList list;
    auto* flatten = list.getDSPParameter(TonraParam::FlattenNote);
    EXPECT_EQ(flatten->stringToIntValue("C4"), 60.0f);
    EXPECT_EQ(flatten->stringToIntValue("C2"), 36.0f);
    EXPECT_EQ(flatten->stringToIntValue("not a note"), 0.0f);
    EXPECT_EQ(list.getDSPParameter(TonraParam::Scale)->stringToIntValue("Natural Minor"), 2.0f);
    EXPECT_EQ(list.getDSPParameter(TonraParam::Key)->stringToIntValue("A#/Bb"), 10.0f);
}

TEST(PitchParameter, SnapsToSemitonesUnlessFine)
{
    PitchParameter p;
    EXPECT_EQ(p.snap(-12, 12, 3.4f), 3.0f);
    p.fine = true;
    EXPECT_FLOAT_EQ(p.snap(-12, 12, 3.4f), 3.4f);
}

TEST(ParameterValue, NoRampHasNoBufferAndKeepsLastValue)
{
    Parameter p(0, "Switch", 0, 1, 0, ParameterUnit::OnOff, { NoRamp }, 1.0f);
    p.setValue(1.0f, 100);
    bool changed = false;
    EXPECT_EQ(p.checkoutValue(64, &changed), nullptr);
    EXPECT_EQ(p.getDSPValue(), 1.0f);
}
} // namespace
