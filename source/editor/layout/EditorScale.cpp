/*
 * Turns one window height into every size the editor draws. initValues fixes each size at the
 * reference design times the first height, and each getter multiplies it by how far the current
 * height has moved from that first one. Fonts, line widths and margins also shrink by the share of
 * the window left to the plug-in area after header, page selector and keyboard; the bar heights do
 * not.
 */
#include "editor/layout/EditorScale.h"

#include <algorithm>

namespace
{
// Everything starts at 1 so that a layout before initValues is tiny, not a crash.
float initialWindowHeight = 1.0f;
float currentWindowHeight = 1.0f;
float initialLineWidth = 1.0f;
float initialFontHeight = 1.0f;
float initialMargin = 1.0f;
float initialHeaderHeight = 1.0f;
float initialPageSelectorHeight = 1.0f;
float initialKeyboardHeight = 1.0f;
float initialPluginRatio = 1.0f;
} // namespace

namespace EditorScale
{
void initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector)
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
    // At 720 pixels with both bars, a is 2, so the header is 70, the selector 50 and the keyboard
    // 100; the ratio is (720 - 70 - 50 - 100) / 720, about 0.69, and the value font starts near 40
    // * 0.69 = 27.8.
    initialPluginRatio =
        (windowHeight - initialHeaderHeight - initialPageSelectorHeight - initialKeyboardHeight) / windowHeight;
}

void setCurrentWindowHeight(float height)
{
    currentWindowHeight = height;
}

float getCurrentRatio()
{
    return currentWindowHeight / initialWindowHeight;
}

juce::Font getValueFont()
{
    return juce::Font(getCurrentRatio() * initialFontHeight * initialPluginRatio);
}

juce::Font getTitleFont()
{
    return getValueFont().withHeight(getValueFont().getHeight() * 1.5f);
}

float getLineWidth()
{
    // Floored at 1 so that a tiny window never draws invisible lines; the margins below are
    // floored the same way.
    return std::max(1.0f, getCurrentRatio() * initialLineWidth * initialPluginRatio);
}

float getRectLineWidth()
{
    return getLineWidth() * 0.5f;
}

float getHorizontalMargin()
{
    return std::max(1.0f, getCurrentRatio() * initialMargin * initialPluginRatio);
}

float getVerticalMargin()
{
    return 2.0f * getHorizontalMargin();
}

float getHeaderHeight()
{
    return getCurrentRatio() * initialHeaderHeight;
}

float getPageSelectorHeight()
{
    return getCurrentRatio() * initialPageSelectorHeight;
}

float getKeyboardHeight()
{
    return getCurrentRatio() * initialKeyboardHeight;
}
} // namespace EditorScale
