#pragma once

#include "ui/header/PresetButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonra
{
// A panel shown inside an overlay; it darkens the overlay and draws its
// panel behind `panelBounds`.
class Dialog : public juce::Component
{
public:
    Dialog() = default;
    ~Dialog() override = default;

    void paint(juce::Graphics& g) override;

    juce::Rectangle<float> panelBounds;

protected:
    static void setButtonColours(juce::TextButton& button, juce::Colour textOn);

    PresetButtonLookAndFeel lookAndFeel;
};
} // namespace tonra
