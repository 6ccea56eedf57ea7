#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonra
{
// Rounded, outlined buttons and tags of the header, browser and dialogs.
class PresetButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    juce::Font getLabelFont(juce::Label& label) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
};

// The application name with the version below it.
class AppNameButtonLookAndFeel : public PresetButtonLookAndFeel
{
public:
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};
} // namespace tonra
