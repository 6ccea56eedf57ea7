#include "editor/lookandfeel/ButtonLookAndFeel.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
struct ScaleCase
{
    float height;
    float header, valueFont, titleFont, lineWidth, rectLineWidth, hMargin, vMargin;
};

// Designed at 590 pixels; the window then shown at other heights.
class ScalingModel : public ::testing::TestWithParam<ScaleCase>
{
};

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

TEST(ScalingModel, PageSelectorAndKeyboardTakeTheirShareOfTheHeight)
{
    CommonLookAndFeel::initValues(360.0f, true, true);
    EXPECT_FLOAT_EQ(CommonLookAndFeel::getPageSelectorHeight(), 25.0f);
    EXPECT_FLOAT_EQ(CommonLookAndFeel::getKeyboardHeight(), 50.0f);
    EXPECT_NEAR(CommonLookAndFeel::initialPluginRatio, (360.0f - 35.0f - 25.0f - 50.0f) / 360.0f, 1e-6);
    CommonLookAndFeel::initValues(590.0f, false, false);
}

juce::Colour pixelAt(juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f).getPixelAt(x, y);
}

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
