#pragma once

#include "editor/lookandfeel/Quarvo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class Parameter;

// Base of the editor's look-and-feels and home of its scaling model: every
// line width, margin, font size and bar height follows the window height,
// so the whole editor scales as the window is resized.
//
// Threads: message thread only. The scaling values are process-wide: every
// editor of every plug-in instance in the process shares them.
class CommonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CommonLookAndFeel();
    ~CommonLookAndFeel() override = default;

    // Sets the reference sizes for a window of height `windowHeight`; the
    // current height becomes the same value.
    static void initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector);
    static void setCurrentWindowHeight(float h);
    static float getCurrentRatio();

    static juce::Font getValueFont();
    static juce::Font getTitleFont();

    static float getLineWidth();
    static float getRectLineWidth();
    static float getHorizontalMargin();
    static float getVerticalMargin();
    static float getHeaderHeight();
    static float getPageSelectorHeight();
    static float getKeyboardHeight();

    // The parameter's own text for `value`, or "" without a parameter.
    std::string updateValueText(float value) const;

    juce::Colour mainColour { Quarvo::blue };
    Parameter* parameter = nullptr;

    // All start at 1 so that sizes are tiny but valid before initValues().
    static float initialWindowHeight;
    static float currentWindowHeight;
    static float initialLineWidth;
    static float initialFontHeight;
    static float initialMargin;
    static float initialHeaderHeight;
    static float initialPageSelectorHeight;
    static float initialKeyboardHeight;
    static float initialPluginRatio;
};
