/*
 * Exercises the typed-value overlay over a real processor: text confirmed in a row must reach the
 * host parameter clamped to its range and finite, reset must write either the parameter's default
 * or a custom control's own default, and the overlay must show at most two rows, laid out and
 * labelled from the controls it is given. Each case builds its rows afresh with setControls, so
 * only the parameter values carry over from one case to the next.
 */
#include "EditorFixture.h"

#include "parameters/TonraParameterList.h"
#include "ui/overlays/ControlEditorOverlay.h"

#include <cmath>

using namespace tonra;

using namespace TonraParam;

namespace
{
struct OverlayFixture : EditorFixture
{
    ControlEditorOverlay overlay;

    // Pairs the host parameter at the index with a control wrapping the kernel's description of
    // the same index, shown under the given row name.
    EditableParameter editable(int index, const char* name = "ROW")
    {
        return EditableParameter(host(index),
                                 ControlParameter(name, processor->getKernel()->getParameters()->getDSPParameter(index)));
    }

    // Drives one edit end to end: a single row is shown, its field gets the text without firing
    // change callbacks, and only confirm() then writes the value.
    void type(int index, const juce::String& text)
    {
        overlay.setControls({ editable(index) });
        overlay.setVisible(true);
        overlay.getRow(0).getValueField().setText(text, juce::dontSendNotification);
        overlay.getRow(0).confirm();
    }
};

// A display mapping in whole tenths of the travel, as a custom control might offer.
void tenthsFromDisplay(float, float, float* v, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
        v[i] /= 10.0f;
}
// Paired with the function above, the expectations below show host 77 as 7.7 and turn a typed 2
// into 20, so the two mappings must stay exact inverses.
void tenthsToDisplay(float, float, float* v, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
        v[i] *= 10.0f;
}
} // namespace

TEST_F(OverlayFixture, TypedValuesReachTheHostClampedAndFinite)
{
    struct Case
    {
        int index;
        const char* text;
        float expected;
    };
    // VibratoSpeed is typed as a period in milliseconds, so 1e40 ms collapses to the slowest rate
    // of 0.25 Hz, while text with no number reads as 0 and gives the fastest rate.
    const Case cases[] = {
        { OutputGain, "6.5", 6.5f },
        { OutputGain, "99", 20.0f },           // above the maximum: the maximum
        { OutputGain, "-99 dB", -20.0f },      // the leading number counts, the unit is ignored
        { OutputGain, "loud", 0.0f },          // no leading number: 0
        { DryWet, "abc", 0.0f },
        { UnisonVoiceCount, "xyz", 1.0f },     // 0 clamped into 1..10
        { VibratoSpeed, "250", 4.0f },         // a period of 250 ms is 4 Hz
        { VibratoSpeed, "0", 20.0f },          // a period of 0: the fastest rate, never infinite
        { VibratoSpeed, "-10", 0.25f },
        { VibratoSpeed, "nonsense", 20.0f },
        { VibratoSpeed, "1e40", 0.25f },
    };
    for (const auto& c : cases)
    {
        type(c.index, c.text);
        const float v = value(c.index);
        EXPECT_TRUE(std::isfinite(v)) << c.index << " " << c.text;
        // Curved host ranges keep a thousandth of their travel.
        EXPECT_NEAR(v, c.expected, 0.02f) << c.index << " " << c.text;
        // Confirming closes the overlay whatever the text was, even text with no number in it.
        EXPECT_FALSE(overlay.isVisible());
    }
}

TEST_F(OverlayFixture, ResetWritesTheDefault)
{
    automate(UnisonDetune, 77);
    overlay.setControls({ editable(UnisonDetune) });
    // The plain row resets to UnisonDetune's own default of 20, whatever was automated before.
    overlay.getRow(0).resetToDefault();
    EXPECT_FLOAT_EQ(value(UnisonDetune), 20.0f);

    // A custom control resets to its own default, given in the host's travel.
    automate(UnisonDetune, 77);
    auto* p = processor->getKernel()->getParameters()->getDSPParameter(UnisonDetune);
    // Default 0.5 with a display range of 0 to 10: the reset below writes 50 host units, and a
    // typed 2 later writes 20.
    overlay.setControls({ EditableParameter(host(UnisonDetune), ControlParameter("D", p, 0.5f, "x", 0, 10,
                                                                                 tenthsFromDisplay, tenthsToDisplay)) });
    EXPECT_EQ(overlay.getRow(0).getUnitLabel().getText(), "x");
    EXPECT_NEAR(overlay.getRow(0).getValueField().getText().getFloatValue(), 7.7f, 1e-3f);
    overlay.getRow(0).resetToDefault();
    EXPECT_FLOAT_EQ(value(UnisonDetune), 50.0f);
    overlay.getRow(0).getValueField().setText("2");
    overlay.getRow(0).confirm();
    EXPECT_FLOAT_EQ(value(UnisonDetune), 20.0f);
}

TEST_F(OverlayFixture, RowsFollowTheControlsGivenUpToTwo)
{
    overlay.setSize(1000, 500);
    overlay.setControls({ editable(Pitch, "A") });
    EXPECT_TRUE(overlay.getRow(0).isVisible());
    EXPECT_FALSE(overlay.getRow(1).isVisible());
    // One row takes the middle fifth of the width.
    EXPECT_EQ(overlay.getContentArea(), juce::Rectangle<int>(400, 175, 200, 150));

    // A third control is dropped; two rows take the middle three fifths, 200 to 800 of the 1000
    // width, while the 150-high band stays centred at 175 in the 500 height.
    overlay.setControls({ editable(Pitch, "A"), editable(Formant, "B"), editable(Stereo, "C") });
    EXPECT_EQ(overlay.getControlCount(), 2);
    EXPECT_TRUE(overlay.getRow(1).isVisible());
    EXPECT_EQ(overlay.getRow(1).getNameLabel().getText(), "B");
    EXPECT_EQ(overlay.getContentArea(), juce::Rectangle<int>(200, 175, 600, 150));

    struct Unit
    {
        int index;
        const char* text;
    };
    for (auto u : { Unit { DryWet, "%" }, Unit { CorrectionSpeed, "ms" }, Unit { OutputGain, "dB" },
                    Unit { Stereo, "\xc2\xb0" }, Unit { Pitch, "" }, Unit { Key, "" } })
    {
        overlay.setControls({ editable(u.index) });
        // Units go through CharPointer_UTF8 so multi-byte unit text built from raw bytes matches
        // the label; Pitch and Key expect no unit at all.
        EXPECT_EQ(overlay.getRow(0).getUnitLabel().getText(), juce::String(juce::CharPointer_UTF8(u.text))) << u.index;
    }
}
