#pragma once

#include "editor/lookandfeel/Quarvo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace tonra
{
class Parameter;

// The scaling model of one editor: every line width, margin, font size and
// bar height follows the window height, so the whole editor scales as its
// window is resized. Each editor has its own, so two windows of different
// sizes each draw with their own sizes.
//
// Threads: message thread only.
class EditorScale
{
public:
    // Sets the reference sizes for a window of height `windowHeight`; the
    // current height becomes the same value.
    void initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector);
    void setCurrentWindowHeight(float h) { currentWindowHeight = h; }
    float getCurrentRatio() const { return currentWindowHeight / initialWindowHeight; }

    juce::Font getValueFont() const;
    juce::Font getTitleFont() const;

    float getLineWidth() const;
    float getRectLineWidth() const { return getLineWidth() * 0.5f; }
    float getHorizontalMargin() const;
    float getVerticalMargin() const { return 2.0f * getHorizontalMargin(); }
    float getHeaderHeight() const { return getCurrentRatio() * initialHeaderHeight; }
    float getPageSelectorHeight() const { return getCurrentRatio() * initialPageSelectorHeight; }
    float getKeyboardHeight() const { return getCurrentRatio() * initialKeyboardHeight; }

    // All start at 1 so that sizes are tiny but valid before initValues().
    float initialWindowHeight = 1.0f;
    float currentWindowHeight = 1.0f;
    float initialLineWidth = 1.0f;
    float initialFontHeight = 1.0f;
    float initialMargin = 1.0f;
    float initialHeaderHeight = 1.0f;
    float initialPageSelectorHeight = 1.0f;
    float initialKeyboardHeight = 1.0f;
    float initialPluginRatio = 1.0f;
};

// A window that owns the scale its components draw with (the editor).
class ScaledWindow
{
public:
    virtual ~ScaledWindow() = default;
    virtual const EditorScale& getScale() const = 0;
};

// Base of the editor's look-and-feels and the way to an editor's scale.
//
// Threads: message thread only. Components inside an editor draw and lay out
// with that editor's scale (scaleOf); the static sizes are those of a
// stand-alone scale, for parts drawn outside any editor (the picture tool,
// tests of a single part).
class CommonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CommonLookAndFeel();
    ~CommonLookAndFeel() override = default;

    // The scale of the editor that holds `component` (or is it), or the
    // stand-alone scale when it is in no editor.
    static const EditorScale& scaleOf(const juce::Component& component);
    static EditorScale& standaloneScale();

    // The stand-alone scale.
    static void initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector)
    {
        standaloneScale().initValues(windowHeight, hasKeyboard, hasPageSelector);
    }
    static void setCurrentWindowHeight(float h) { standaloneScale().setCurrentWindowHeight(h); }
    static float getCurrentRatio() { return standaloneScale().getCurrentRatio(); }
    static juce::Font getValueFont() { return standaloneScale().getValueFont(); }
    static juce::Font getTitleFont() { return standaloneScale().getTitleFont(); }
    static float getLineWidth() { return standaloneScale().getLineWidth(); }
    static float getRectLineWidth() { return standaloneScale().getRectLineWidth(); }
    static float getHorizontalMargin() { return standaloneScale().getHorizontalMargin(); }
    static float getVerticalMargin() { return standaloneScale().getVerticalMargin(); }
    static float getHeaderHeight() { return standaloneScale().getHeaderHeight(); }
    static float getPageSelectorHeight() { return standaloneScale().getPageSelectorHeight(); }
    static float getKeyboardHeight() { return standaloneScale().getKeyboardHeight(); }

    // The parameter's own text for `value`, or "" without a parameter.
    std::string updateValueText(float value) const;

    juce::Colour mainColour { Quarvo::blue };
    Parameter* parameter = nullptr;
};
} // namespace tonra
