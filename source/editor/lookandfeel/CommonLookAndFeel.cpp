#include "editor/lookandfeel/CommonLookAndFeel.h"

#include "parameters/Parameter.h"

#include <algorithm>

float CommonLookAndFeel::initialWindowHeight = 1.0f;
float CommonLookAndFeel::currentWindowHeight = 1.0f;
float CommonLookAndFeel::initialLineWidth = 1.0f;
float CommonLookAndFeel::initialFontHeight = 1.0f;
float CommonLookAndFeel::initialMargin = 1.0f;
float CommonLookAndFeel::initialHeaderHeight = 1.0f;
float CommonLookAndFeel::initialPageSelectorHeight = 1.0f;
float CommonLookAndFeel::initialKeyboardHeight = 1.0f;
float CommonLookAndFeel::initialPluginRatio = 1.0f;

namespace
{
// Every size is designed for a window this many pixels high.
constexpr float referenceHeight = 360.0f;
} // namespace

CommonLookAndFeel::CommonLookAndFeel()
{
    setColour(juce::PopupMenu::backgroundColourId, Quarvo::background);
}

void CommonLookAndFeel::initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector)
{
    const float a = windowHeight / referenceHeight;
    initialWindowHeight = windowHeight;
    currentWindowHeight = windowHeight;
    initialLineWidth = 1.5f * a;
    initialFontHeight = 20.0f * a;
    initialMargin = 2.2f * a;
    initialHeaderHeight = 35.0f * a;
    initialPageSelectorHeight = hasPageSelector ? 25.0f * a : 0.0f;
    initialKeyboardHeight = hasKeyboard ? 50.0f * a : 0.0f;
    initialPluginRatio =
        (windowHeight - initialHeaderHeight - initialPageSelectorHeight - initialKeyboardHeight) / windowHeight;
}

void CommonLookAndFeel::setCurrentWindowHeight(float h)
{
    currentWindowHeight = h;
}

float CommonLookAndFeel::getCurrentRatio()
{
    return currentWindowHeight / initialWindowHeight;
}

juce::Font CommonLookAndFeel::getValueFont()
{
    return Quarvo::getFontLight(getCurrentRatio() * initialFontHeight * initialPluginRatio);
}

juce::Font CommonLookAndFeel::getTitleFont()
{
    const auto value = getValueFont();
    return value.withHeight(value.getHeight() * 1.5f);
}

float CommonLookAndFeel::getLineWidth()
{
    return std::max(1.0f, getCurrentRatio() * initialLineWidth * initialPluginRatio);
}

float CommonLookAndFeel::getRectLineWidth()
{
    return getLineWidth() * 0.5f;
}

float CommonLookAndFeel::getHorizontalMargin()
{
    return std::max(1.0f, getCurrentRatio() * initialMargin * initialPluginRatio);
}

float CommonLookAndFeel::getVerticalMargin()
{
    return 2.0f * getHorizontalMargin();
}

float CommonLookAndFeel::getHeaderHeight()
{
    return getCurrentRatio() * initialHeaderHeight;
}

float CommonLookAndFeel::getPageSelectorHeight()
{
    return getCurrentRatio() * initialPageSelectorHeight;
}

float CommonLookAndFeel::getKeyboardHeight()
{
    return getCurrentRatio() * initialKeyboardHeight;
}

std::string CommonLookAndFeel::updateValueText(float value) const
{
    return parameter != nullptr ? parameter->stringFromValue(value) : std::string();
}
