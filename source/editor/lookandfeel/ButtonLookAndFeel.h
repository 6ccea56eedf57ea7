#pragma once

#include "editor/lookandfeel/CommonLookAndFeel.h"

namespace tonra
{
// Toggles (plain, power symbol) and text buttons of the controls.
class ButtonLookAndFeel : public CommonLookAndFeel
{
public:
    ButtonLookAndFeel();

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

    // The words a plain toggle shows for its state (its own text when it has one).
    juce::String textFor(const juce::Button& button) const;

    bool isGrey = false;
    juce::String onText { "ON" };
    juce::String offText { "OFF" };
    bool customColours = false;
    // [0] text when on, [1] text when off, [2] fill when on, [3] fill when off.
    juce::Colour colours[4] { juce::Colours::black, juce::Colours::black, juce::Colours::black,
                              juce::Colours::black };
    bool forceSquare = false;
    bool powerSymbol = false;
    bool recordSymbol = false;
    bool iconMode = false;
    bool drawOutline = true;
    bool drawGradient = false;
    bool largeText = false;
    int maxTextCharacterCount = -1;
};
} // namespace tonra
