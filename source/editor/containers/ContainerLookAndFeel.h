#pragma once

#include "parameters/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

// The flat drawing of the editor's controls: thin outlines and fills in the
// section's accent colour, white value texts, everything sized from the
// window height. One instance per container (or per button row), so each
// carries its own colour and greyed state.
class ContainerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ContainerLookAndFeel();

    std::string textValue(juce::Slider& slider) const;

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                          float endAngle, juce::Slider&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float position, float minPosition,
                          float maxPosition, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider&) override;

    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    void positionComboBoxText(juce::ComboBox&, juce::Label& label) override { label.setBounds({}); }
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;

    juce::Colour mainColour;
    bool isGrey = false;
    Parameter* parameter = nullptr;
    std::vector<std::string> labels;
    bool fromCentre = false;

    juce::String onText { "ON" };
    juce::String offText { "OFF" };
    bool forceSquare = false;
    bool powerSymbol = false;
    bool customColours = false;
    juce::Colour customColour[4];
    bool drawOutline = true;
    bool drawGradient = false;
    bool largeText = false;
};
