/*
 * Checks the static sizes CommonLookAndFeel derives from the window height, and draws toggles,
 * knobs, bars and combo-box menus through their looks, reading pixels from snapshots rendered at
 * scale 1. The sizes are static state shared across the process, so tests call initValues(590,
 * false, false) before relying on them and put the design height back after changing it. Each test
 * that sets a look on a component removes it again before the component is destroyed.
 */
#include "editor/lookandfeel/ButtonLookAndFeel.h"
#include "editor/lookandfeel/ComboBoxLookAndFeel.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/lookandfeel/SliderLookAndFeel.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace tonra;

namespace
{
// One expected set of pixel sizes per window height.
struct ScaleCase
{
    float height;
    float header, valueFont, titleFont, lineWidth, rectLineWidth, hMargin, vMargin;
};

// Designed at 590 pixels; the window then shown at other heights.
class ScalingModel : public ::testing::TestWithParam<ScaleCase>
{
};

// Designed at 590 without page selector or keyboard, so both of those heights are zero and every
// other size is its design value times the ratio, with floors. At 100 the ratio is 0.1695: header
// 57.36 → 9.72, but line width 2.219 → 0.376 stops at 1, rect line width at 0.5, horizontal margin
// 0.55 at 1 and vertical margin 1.10 at 2.
TEST_P(ScalingModel, SizesFollowTheWindowHeightWithFloorsForThinLines)
{
    const auto c = GetParam();
    CommonLookAndFeel::initValues(590.0f, false, false);
    CommonLookAndFeel::setCurrentWindowHeight(c.height);

    EXPECT_NEAR(CommonLookAndFeel::getCurrentRatio(), c.height / 590.0f, 1e-6);
    EXPECT_NEAR(CommonLookAndFeel::getHeaderHeight(), c.header, 0.01);
    EXPECT_NEAR(CommonLookAndFeel::getValueFont().getHeight(), c.valueFont, 0.05);
    EXPECT_NEAR(CommonLookAndFeel::getTitleFont().getHeight(), c.titleFont, 0.05);
    EXPECT_NEAR(CommonLookAndFeel::getLineWidth(), c.lineWidth, 0.01);
    EXPECT_NEAR(CommonLookAndFeel::getRectLineWidth(), c.rectLineWidth, 0.01);
    EXPECT_NEAR(CommonLookAndFeel::getHorizontalMargin(), c.hMargin, 0.01);
    EXPECT_NEAR(CommonLookAndFeel::getVerticalMargin(), c.vMargin, 0.01);
    EXPECT_EQ(CommonLookAndFeel::getPageSelectorHeight(), 0.0f);
    EXPECT_EQ(CommonLookAndFeel::getKeyboardHeight(), 0.0f);
    EXPECT_EQ(CommonLookAndFeel::getValueFont().getTypefacePtr(), Quarvo::getTypefaceLight());
}

INSTANTIATE_TEST_SUITE_P(
    Heights, ScalingModel,
    ::testing::Values(
        // Design size.
        ScaleCase { 590.0f, 57.36f, 29.59f, 44.39f, 2.219f, 1.110f, 3.255f, 6.510f },
        // Half: everything halves; the line width is still above its floor.
        ScaleCase { 295.0f, 28.68f, 14.80f, 22.19f, 1.110f, 0.555f, 1.628f, 3.255f },
        // Tiny: lines and margins stop at 1 (0.5, 2) while fonts keep shrinking.
        ScaleCase { 100.0f, 9.72f, 5.02f, 7.53f, 1.0f, 0.5f, 1.0f, 2.0f }));

// At a design height of 360 with both parts on, the page selector takes 25 and the keyboard 50,
// and the initial plugin ratio is the remaining 250 of 360, about 0.694.
TEST(ScalingModel, PageSelectorAndKeyboardTakeTheirShareOfTheHeight)
{
    CommonLookAndFeel::initValues(360.0f, true, true);
    EXPECT_FLOAT_EQ(CommonLookAndFeel::getPageSelectorHeight(), 25.0f);
    EXPECT_FLOAT_EQ(CommonLookAndFeel::getKeyboardHeight(), 50.0f);
    EXPECT_NEAR(CommonLookAndFeel::standaloneScale().initialPluginRatio, (360.0f - 35.0f - 25.0f - 50.0f) / 360.0f, 1e-6);
    CommonLookAndFeel::initValues(590.0f, false, false);
}

// Renders the whole component, children included, at scale 1 and returns one pixel's colour.
juce::Colour pixelAt(juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f).getPixelAt(x, y);
}

// The left edge at (0, 20) carries the outline in mainColour; (5, 5) is transparent while off and
// mainColour while on.
TEST(ButtonLook, PlainToggleIsOutlinedWhenOffAndFilledWhenOn)
{
    CommonLookAndFeel::initValues(590.0f, false, false);
    ButtonLookAndFeel look;
    look.mainColour = Quarvo::green;
    look.onText = look.offText = "FINE";
    juce::ToggleButton toggle;
    toggle.setLookAndFeel(&look);
    toggle.setBounds(0, 0, 120, 40);

    toggle.setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(look.textFor(toggle), "FINE");
    EXPECT_EQ(pixelAt(toggle, 0, 20), Quarvo::green);       // outline
    EXPECT_EQ(pixelAt(toggle, 5, 5).getAlpha(), 0);         // nothing inside but the word

    toggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(pixelAt(toggle, 5, 5), Quarvo::green);        // filled
    toggle.setLookAndFeel(nullptr);
}

// With no text set, the on state reads "ON"; a set text is cut to maxTextCharacterCount, so
// "STEREO" shows as "STE".
TEST(ButtonLook, ToggleTextIsCutToItsCharacterLimit)
{
    ButtonLookAndFeel look;
    look.maxTextCharacterCount = 3;
    juce::ToggleButton toggle;
    toggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(look.textFor(toggle), "ON");
    toggle.setButtonText("STEREO");
    EXPECT_EQ(look.textFor(toggle), "STE");
}
} // namespace

namespace
{
// A knob's ring is open towards its value: the gap is where no ring pixel is
// drawn on the circle. Returns the angle (clockwise from 12 o'clock, in
// turns) of the middle of the widest run of empty samples.
float gapDirection(juce::Slider& knob)
{
    const auto image = knob.createComponentSnapshot(knob.getLocalBounds(), true, 1.0f);
    const float cx = float(knob.getWidth()) / 2.0f, cy = float(knob.getHeight()) / 2.0f;
    // Half the smaller side minus the vertical margin puts the samples on the ring: for a 120
    // pixel knob at design size, 60 − 6.51 = 53.49.
    const float r = float(std::min(knob.getWidth(), knob.getHeight()) / 2) - CommonLookAndFeel::getVerticalMargin();
    constexpr int steps = 360;
    std::vector<bool> empty(steps);
    for (int i = 0; i < steps; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * float(i) / float(steps);
        empty[size_t(i)] =
            image.getPixelAt(int(cx + r * std::sin(a)), int(cy - r * std::cos(a))).getAlpha() == 0;
    }
    int bestStart = 0, bestLength = 0;
    // Runs are counted with wrap-around, so a gap crossing 12 o'clock is one run; every start is
    // tried, and the first longest run wins.
    for (int start = 0; start < steps; ++start)
    {
        int length = 0;
        while (length < steps && empty[size_t((start + length) % steps)])
            ++length;
        if (length > bestLength)
        {
            bestLength = length;
            bestStart = start;
        }
    }
    // The run's middle in turns, wrapped below 1: a run starting at sample 350 with length 20
    // gives (350 + 10) / 360 = 1.0, reported as 0.
    return std::fmod((float(bestStart) + float(bestLength) / 2.0f) / float(steps), 1.0f);
}

TEST(SliderLook, KnobGapPointsAtTheValue)
{
    CommonLookAndFeel::initValues(590.0f, false, false);
    SliderLookAndFeel look;
    juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel(&look);
    look.valueText = " ";
    knob.setRange(0.0, 1.0);
    knob.setBounds(0, 0, 120, 120);

    // Default rotary range: 1.2π to 2.8π, i.e. 0.6 to 1.4 turns.
    struct Case
    {
        double value;
        float turns;
    };
    // A value of 0.5 sits halfway through the range, at 1.0 turns, which is 0, straight up.
    for (const auto& c : { Case { 0.0, 0.6f }, Case { 0.5, 0.0f }, Case { 1.0, 0.4f } })
    {
        knob.setValue(c.value, juce::dontSendNotification);
        const float found = gapDirection(knob);
        // Distance is taken the shorter way round the circle, so 0.99 and 0.01 count as 0.02
        // apart.
        const float distance = std::min(std::abs(found - c.turns), 1.0f - std::abs(found - c.turns));
        EXPECT_LT(distance, 0.02f) << "value " << c.value << " gap at " << found;
    }
    knob.setLookAndFeel(nullptr);
}

TEST(SliderLook, CentredBarFillsFromTheMiddleWithoutText)
{
    CommonLookAndFeel::initValues(590.0f, false, false);
    SliderLookAndFeel look;
    look.fromCentre = true;
    look.mainColour = Quarvo::blue;
    juce::Slider stereo(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    stereo.setLookAndFeel(&look);
    stereo.setRange(-1.0, 1.0);
    stereo.setBounds(0, 0, 200, 40);
    // With a range of −1 to 1 on 200 pixels, the centre is near x = 100 and 0.5 puts the thumb
    // near x = 150; so x = 60 lies left of the centre, 120 between centre and thumb, and 180 right
    // of the thumb.
    stereo.setValue(0.5, juce::dontSendNotification);

    const auto image = stereo.createComponentSnapshot(stereo.getLocalBounds(), true, 1.0f);
    const int y = 20 - 6; // in the bar's upper half, away from the marker
    EXPECT_EQ(image.getPixelAt(60, y).getAlpha(), 0);   // left of the centre: empty
    EXPECT_GT(image.getPixelAt(120, y).getAlpha(), 0);  // between centre and thumb: filled
    EXPECT_EQ(image.getPixelAt(180, y).getAlpha(), 0);  // right of the thumb: empty
    // A value text would sit just left of the thumb, in white over the fill.
    int whitePixels = 0;
    for (int py = 4; py < 36; ++py)
        for (int px = 90; px < 140; ++px)
        {
            const auto c = image.getPixelAt(px, py);
            whitePixels += c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200 ? 1 : 0;
        }
    // No near-white pixel in the band left of the thumb shows that no value text is drawn.
    EXPECT_EQ(whitePixels, 0);
    stereo.setLookAndFeel(nullptr);
}

TEST(ButtonLook, PowerSymbolIsFaintWhileOff)
{
    CommonLookAndFeel::initValues(590.0f, false, false);
    ButtonLookAndFeel look;
    look.mainColour = Quarvo::green;
    look.powerSymbol = look.iconMode = true;
    juce::ToggleButton power;
    power.setLookAndFeel(&look);
    power.setBounds(0, 0, 50, 50);
    auto strongestAlpha = [&] {
        const auto image = power.createComponentSnapshot(power.getLocalBounds(), true, 1.0f);
        juce::uint8 alpha = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                alpha = std::max(alpha, image.getPixelAt(x, y).getAlpha());
        return alpha;
    };
    power.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(strongestAlpha(), 255);
    power.setToggleState(false, juce::dontSendNotification);
    // While off, the strongest alpha is about 102 of 255, 40 % opacity, against full opacity while
    // on.
    EXPECT_NEAR(strongestAlpha(), 102, 3);
    power.setLookAndFeel(nullptr);
}
} // namespace

namespace
{
// Twelve items fit in one column, twenty take two and forty-five take three. The menu font is 22
// high, 46 with largeMenu, and always uses the light typeface.
TEST(ComboBoxLook, LongListsSpreadOverColumnsOfTwenty)
{
    ComboBoxLookAndFeel look;
    juce::Label label;
    for (const auto& [items, columns] : { std::pair { 12, 1 }, std::pair { 20, 2 }, std::pair { 45, 3 } })
    {
        juce::ComboBox box;
        for (int i = 1; i <= items; ++i)
            box.addItem(juce::String(i), i);
        EXPECT_EQ(look.getOptionsForComboBoxPopupMenu(box, label).getMinimumNumColumns(), columns) << items;
    }
    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), 22.0f);
    look.largeMenu = true;
    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), 46.0f);
    EXPECT_EQ(look.getPopupMenuFont().getTypefacePtr(), Quarvo::getTypefaceLight());
}
} // namespace
