/*
 * Pins down the shape of TonraParameterList: the host order of its parameters; the ranges,
 * defaults, flags and default texts of groups of them; the favourite and unrandomizable index
 * lists; and the curves GenericTemplates maps between travel and value. Each test builds its own
 * list. Lookups go by id through getParameter or by index through getDSPParameter, which throws on
 * an index past the end.
 */
#include "parameters/GenericTemplates.h"
#include "parameters/TonraParameterList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tonra;

namespace
{
TEST(TonraParameterList, HostOrderIsTheOrderOfAddition)
{
    TonraParameterList list;
    const std::vector<std::string> expected = { "TuneState",        "TuneCorrection", "Scale",        "Key",
                                                "CorrectionSpeed",  "VibratoAttack",  "VibratoSpeed", "VibratoAmount",
                                                "PitchShiftingMode", "Formant",       "Pitch",        "Fine",
                                                "FlattenNote",      "Link",           "Stereo",       "UnisonVoiceCount",
                                                "UnisonDetune",     "UnisonStereo",   "OutputGain",   "DryWet",
                                                "RealTime",
                                                // added later, after the first 21
                                                "Reference",        "NoteC",          "NoteCSharp",   "NoteD",
                                                "NoteDSharp",       "NoteE",          "NoteF",        "NoteFSharp",
                                                "NoteG",            "NoteGSharp",     "NoteA",        "NoteASharp",
                                                "NoteB",
                                                // and after the note switches
                                                "Humanize",         "NaturalVibrato",
                                                // and where the notes come from
                                                "MidiNotes",        "MidiChannel",    "MidiBendRange" };
    // The host sees parameters in the order they were added, so each id must sit at its position
    // and be found by name as that same object.
    ASSERT_EQ(list.dspParameters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(list.dspParameters[i]->id, expected[i]);
        EXPECT_EQ(list.getParameter(expected[i]), list.dspParameters[i]);
    }
    EXPECT_EQ(list.getParameter("Nope"), nullptr);
    // Count is one past the last index, so the lookup must throw instead of returning null.
    EXPECT_THROW(list.getDSPParameter(TonraParam::Count), std::out_of_range);
}

TEST(TonraParameterList, ReferenceAndNoteSwitches)
{
    TonraParameterList list;
    auto* reference = list.getDSPParameter(TonraParam::Reference);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->minValue, 400.0f);
    EXPECT_EQ(reference->maxValue, 480.0f);
    EXPECT_EQ(reference->defaultValue, 440.0f);
    EXPECT_EQ(reference->unit, ParameterUnit::Frequency);
    EXPECT_TRUE(reference->hasFlag(NoRamp));
    struct Text
    {
        float value;
        const char* text;
    };
    // The reference shows one decimal in hertz, so 479.96 rounds up to 480.0Hz.
    for (auto t : { Text { 440.0f, "440.0Hz" }, Text { 432.0f, "432.0Hz" }, Text { 415.3f, "415.3Hz" },
                    Text { 400.0f, "400.0Hz" }, Text { 479.96f, "480.0Hz" } })
        EXPECT_EQ(reference->stringFromValue(t.value), t.text) << t.value;

    // noteSwitch maps pitch classes 0..11, C to B, to unramped OnOff parameters that start
    // switched on.
    for (int pc = 0; pc < 12; ++pc)
    {
        auto* note = list.getDSPParameter(TonraParam::noteSwitch(pc));
        ASSERT_NE(note, nullptr) << pc;
        EXPECT_EQ(note->unit, ParameterUnit::OnOff) << pc;
        EXPECT_TRUE(note->hasFlag(NoRamp)) << pc;
        EXPECT_EQ(note->defaultValue, 1.0f) << note->id;
        EXPECT_EQ(note->stringFromValue(1.0f), "On");
        EXPECT_EQ(note->stringFromValue(0.0f), "Off");
    }
    EXPECT_EQ(list.getDSPParameter(TonraParam::noteSwitch(1))->id, "NoteCSharp");
    EXPECT_EQ(list.getDSPParameter(TonraParam::noteSwitch(11))->id, "NoteB");
}

TEST(TonraParameterList, HumanizeAndNaturalVibrato)
{
    TonraParameterList list;
    struct Range
    {
        int index;
        float lo, hi, fallback;
    };
    // Unlike the other additions, these two percent parameters are ramped, and NaturalVibrato also
    // spans negative values.
    for (auto r : { Range { TonraParam::Humanize, 0.0f, 100.0f, 0.0f }, Range { TonraParam::NaturalVibrato, -100.0f, 100.0f, 0.0f } })
    {
        auto* p = list.getDSPParameter((unsigned long) r.index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->minValue, r.lo) << p->id;
        EXPECT_EQ(p->maxValue, r.hi) << p->id;
        EXPECT_EQ(p->defaultValue, r.fallback) << p->id;
        EXPECT_EQ(p->unit, ParameterUnit::Percent) << p->id;
        EXPECT_FALSE(p->hasFlag(NoRamp)) << p->id; // smoothed: automation glides
    }
    auto* natural = list.getDSPParameter(TonraParam::NaturalVibrato);
    EXPECT_EQ(natural->stringFromValue(-50.0f), "-50%");
    EXPECT_EQ(natural->stringFromValue(100.0f), "100%");
}

TEST(TonraParameterList, MidiSettings)
{
    TonraParameterList list;
    struct Text
    {
        int index;
        float value;
        const char* text;
    };
    // MidiNotes names its values 0..2, MidiChannel names 0 as Omni and shows 1..16 as numbers, and
    // all three MIDI settings are unramped.
    for (auto t : { Text { TonraParam::MidiNotes, 0, "Off" }, Text { TonraParam::MidiNotes, 1, "Auto" },
                    Text { TonraParam::MidiNotes, 2, "Only" }, Text { TonraParam::MidiChannel, 0, "Omni" },
                    Text { TonraParam::MidiChannel, 1, "1" }, Text { TonraParam::MidiChannel, 16, "16" },
                    Text { TonraParam::MidiBendRange, 2, "2" }, Text { TonraParam::MidiBendRange, 12, "12" } })
    {
        auto* p = list.getDSPParameter((unsigned long) t.index);
        EXPECT_EQ(p->stringFromValue(t.value), t.text) << p->id;
        EXPECT_TRUE(p->hasFlag(NoRamp)) << p->id;
    }
    EXPECT_EQ(list.getDSPParameter(TonraParam::MidiNotes)->defaultValue, 0.0f);
    EXPECT_EQ(list.getDSPParameter(TonraParam::MidiChannel)->defaultValue, 0.0f);
    EXPECT_EQ(list.getDSPParameter(TonraParam::MidiBendRange)->defaultValue, 2.0f);
    EXPECT_EQ(list.getDSPParameter(TonraParam::MidiBendRange)->maxValue, 12.0f);
}

TEST(TonraParameterList, DefaultTexts)
{
    TonraParameterList list;
    struct Case
    {
        const char* id;
        const char* text;
    };
    for (auto c : { Case { "DryWet", "100%" }, Case { "OutputGain", "0dB" }, Case { "CorrectionSpeed", "20ms" },
                    Case { "VibratoSpeed", "125ms" }, Case { "Scale", "Major" }, Case { "Key", "C" },
                    Case { "FlattenNote", "C4" }, Case { "PitchShiftingMode", "Transpose" },
                    Case { "Stereo", "0\xC2\xB0" }, Case { "UnisonVoiceCount", "1" } })
    {
        // getParameter returns the base type, so the cast is needed to reach stringFromValue and
        // defaultValue.
        auto* p = static_cast<Parameter*>(list.getParameter(c.id));
        EXPECT_EQ(p->stringFromValue(p->defaultValue), c.text) << c.id;
    }
}

TEST(TonraParameterList, FavouritesAndUnrandomizable)
{
    TonraParameterList list;
    EXPECT_EQ(list.getFavourites(), (std::vector<uint64_t> { 4, 7, 9, 0 }));
    // Key, Scale, TuneState, TuneCorrection, CorrectionSpeed, RealTime, the
    // reference, Humanize, NaturalVibrato, the MIDI settings, then the twelve
    // note switches.
    EXPECT_EQ(list.getUnrandomizable(),
              (std::vector<uint64_t> { 19, 18, 16, 17, 20, 2, 21, 34, 35, 36, 37, 38, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                       31, 32, 33 }));
    EXPECT_TRUE(list.displayModulations());
}

TEST(GenericTemplates, CurvesMapBothWays)
{
    using namespace GenericTemplates;
    // powThree gives min + (max - min) * t^3, 200 * 0.5^3 = 25; invertPowThree undoes it, cbrt(20
    // / 200) ≈ 0.4641589.
    EXPECT_FLOAT_EQ(map(powThree, 0, 200, 0.5f), 25.0f);
    EXPECT_NEAR(map(invertPowThree, 0, 200, 20.0f), 0.4641589f, 1e-6f);
    EXPECT_FLOAT_EQ(map(powTwo, 0.25f, 20, 1.0f), 20.0f);
    // The inverse removes the minimum first: sqrt((8 - 0.25) / 19.75) ≈ 0.6264.
    EXPECT_NEAR(map(invertPowTwo, 0.25f, 20, 8.0f), 0.6264f, 1e-3f);
    EXPECT_NEAR(map(ratioToFrequencies, 20, 20000, 0.0f), 20.0f, 1e-3f);
    EXPECT_NEAR(map(ratioToFrequencies, 20, 20000, 1.0f), 20000.0f, 2.0f);
    // The frequency curve is exponential, 20 * 1000^t, so halfway gives 20 * sqrt(1000) ≈ 632.5.
    EXPECT_NEAR(map(ratioToFrequencies, 20, 20000, 0.5f), 632.5f, 0.5f);
    EXPECT_NEAR(map(frequenciesToRatio, 20, 20000, 632.5f), 0.5f, 1e-4f);
    // Out-of-range positions clip.
    EXPECT_FLOAT_EQ(map(powThree, 0, 200, 2.0f), 200.0f);
    EXPECT_FLOAT_EQ(map(invertPowThree, 0, 200, -5.0f), 0.0f);
}
} // namespace
