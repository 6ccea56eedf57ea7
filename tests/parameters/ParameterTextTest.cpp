/*
 * Checks the text side of parameters: formatting by unit and flag, value lists, reading names
 * back, and parsing typed text with units, suffixes and names. The parameterized suites run one
 * Parameter or one table entry per case, and PrintTo gives each case a readable label in failure
 * output. The round-trip test walks every parameter of TonraParameterList across its host travel,
 * using the same curve mapping the host sees.
 */
#include "parameters/GenericTemplates.h"
#include "parameters/Parameter.h"
#include "parameters/TonraParameterList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace tonra;

namespace
{
// One formatting case: a parameter of this unit, range and flags, and the text expected for value.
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
    // The minimum doubles as the default; flags are set afterwards because this constructor takes
    // none of them.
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

// Each entry is shown with only the decimals it needs, and an index past the three entries throws.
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

// Unknown text yields 0 rather than an error, which is indistinguishable from a name whose value
// is 0.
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

// The value on the host's control travel at position t (0..1), as the host sees it.
float valueAtTravel(const Parameter& p, float t)
{
    // With a curve, travel goes through GenericTemplates::map; otherwise it is linear between the
    // minimum and the maximum.
    float v = p.curve != nullptr ? GenericTemplates::map(p.curve, p.minValue, p.maxValue, t)
                                 : p.minValue + t * (p.maxValue - p.minValue);
    // Whole-valued units are rounded, as the host would show only whole steps.
    if (p.unit == ParameterUnit::Integer || p.unit == ParameterUnit::OnOff)
        v = std::round(v);
    return v;
}

// Every parameter of the table, at many points of its range: the text it
// shows reads back as a value that shows the same text and lies within what
// that text's precision allows.
TEST(ParameterText, EveryParameterReadsBackWhatItShows)
{
    TonraParameterList list;
    for (const auto* p : list.dspParameters)
    {
        // Whole units must read back exactly; other units may be off by 2% of their range, the
        // precision lost to the shown text.
        const bool whole = p->unit == ParameterUnit::Integer || p->unit == ParameterUnit::OnOff;
        const float tolerance = whole ? 0.0f : 0.02f * (p->maxValue - p->minValue);
        // 401 positions from 0 to 1 inclusive, in steps of 1/400.
        for (int step = 0; step <= 400; ++step)
        {
            const float v = valueAtTravel(*p, float(step) / 400.0f);
            const std::string shown = p->stringFromValue(v);
            const auto back = p->valueFromString(shown);
            ASSERT_TRUE(back.has_value()) << p->id << " \"" << shown << "\"";
            EXPECT_EQ(p->stringFromValue(*back), shown) << p->id << " at " << v;
            EXPECT_NEAR(*back, v, tolerance) << p->id << " \"" << shown << "\"";
        }
    }
}

struct TypedCase
{
    int index;
    const char* text;
    float expected; // NaN: the text names no value
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.index << " \"" << c.text << "\"";
}

class TypedValue : public ::testing::TestWithParam<TypedCase>
{
};

// When expected is NaN the text must be refused; otherwise the value must match within 0.1% of it,
// or 0.001 for values below 1 in size.
TEST_P(TypedValue, ReadsUnitsSuffixesAndNames)
{
    const auto& c = GetParam();
    TonraParameterList list;
    const auto value = list.getDSPParameter(c.index)->valueFromString(c.text);
    if (std::isnan(c.expected))
    {
        EXPECT_FALSE(value.has_value()) << *value;
        return;
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.expected, 1.0e-3f * std::max(1.0f, std::fabs(c.expected)));
}

using namespace TonraParam;
const float unreadable = std::nanf("");

// Out-of-range input clamps instead of failing: CorrectionSpeed 1.5 s gives 200, -4 ms gives 0,
// and OutputGain 40 gives 20. A period typed in ms becomes hertz, 1 / 0.962 ≈ 1.0395, and 0 ms
// lands on 20. A comma is read as a decimal point, 6.6 voices round to 7, and a unit that does not
// belong to the parameter is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedValue,
    ::testing::Values(
        // Times shown in seconds, typed in either unit; plain numbers are in the unit.
        TypedCase { VibratoAttack, "2.0s", 2000.0f }, TypedCase { VibratoAttack, "10.0s", 10000.0f },
        TypedCase { VibratoAttack, "2 sec", 2000.0f }, TypedCase { VibratoAttack, "350 ms", 350.0f },
        TypedCase { VibratoAttack, "2000", 2000.0f }, TypedCase { CorrectionSpeed, "0.1s", 100.0f },
        TypedCase { CorrectionSpeed, "1.5s", 200.0f }, TypedCase { CorrectionSpeed, "-4ms", 0.0f },
        // A rate shown as its period reads back as the period, not as hertz.
        TypedCase { VibratoSpeed, "4.0s", 0.25f }, TypedCase { VibratoSpeed, "962ms", 1.0395f },
        TypedCase { VibratoSpeed, "193ms", 5.1813f }, TypedCase { VibratoSpeed, "8 Hz", 8.0f },
        TypedCase { VibratoSpeed, "8", 8.0f }, TypedCase { VibratoSpeed, "0ms", 20.0f },
        TypedCase { OutputGain, "-3dB", -3.0f }, TypedCase { OutputGain, "-inf dB", -20.0f },
        TypedCase { OutputGain, "40", 20.0f }, TypedCase { Stereo, "90\xC2\xB0", 90.0f },
        TypedCase { Stereo, "-45 deg", -45.0f }, TypedCase { DryWet, "50 %", 50.0f },
        TypedCase { Pitch, "-2.5", -2.5f }, TypedCase { Formant, "+1,5", 1.5f }, TypedCase { Formant, ".5", 0.5f },
        // Names, their alternatives, any case; numbers for the whole values behind them.
        TypedCase { Key, "A#/Bb", 10.0f }, TypedCase { Key, "Bb", 10.0f }, TypedCase { Key, "c#", 1.0f },
        TypedCase { Scale, "natural minor", 2.0f }, TypedCase { Scale, "2", 2.0f },
        TypedCase { PitchShiftingMode, "Flatten", 1.0f }, TypedCase { FlattenNote, "C4", 60.0f },
        TypedCase { FlattenNote, "61", 61.0f }, TypedCase { TuneState, "On", 1.0f },
        TypedCase { TuneState, "off", 0.0f }, TypedCase { TuneState, "1", 1.0f },
        TypedCase { UnisonVoiceCount, "7", 7.0f }, TypedCase { UnisonVoiceCount, "6.6", 7.0f },
        // Texts that name no value.
        TypedCase { VibratoSpeed, "fast", unreadable }, TypedCase { OutputGain, "3 Hz", unreadable },
        TypedCase { Key, "H", unreadable }, TypedCase { Pitch, "", unreadable },
        TypedCase { Pitch, "- ", unreadable }, TypedCase { TuneState, "maybe", unreadable },
        TypedCase { DryWet, "50 dB", unreadable }));

// Without fine, snap rounds to the nearest whole semitone; with it, the value passes through
// unchanged.
TEST(PitchParameter, SnapsToSemitonesUnlessFine)
{
    PitchParameter p;
    EXPECT_EQ(p.snap(-12, 12, 3.4f), 3.0f);
    p.fine = true;
    EXPECT_FLOAT_EQ(p.snap(-12, 12, 3.4f), 3.4f);
}

// A NoRamp parameter has no frame buffer, so checkoutValue returns null and getDSPValue carries
// the value instead.
TEST(ParameterValue, NoRampHasNoBufferAndKeepsLastValue)
{
    Parameter p(0, "Switch", 0, 1, 0, ParameterUnit::OnOff, { NoRamp }, 1.0f);
    p.setValue(1.0f, 100);
    bool changed = false;
    EXPECT_EQ(p.checkoutValue(64, &changed), nullptr);
    EXPECT_EQ(p.getDSPValue(), 1.0f);
}
} // namespace
