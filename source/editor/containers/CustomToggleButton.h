#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonra
{
// A toggle that leaves right clicks to its container: a right click opens the
// typed-value editor and must not switch the control as well.
class CustomToggleButton : public juce::ToggleButton
{
public:
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::ToggleButton::mouseDown(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::ToggleButton::mouseUp(e);
    }
};
} // namespace tonra
