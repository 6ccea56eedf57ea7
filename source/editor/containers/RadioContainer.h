/*
 * Declares a container of exclusive choice buttons that listens to its host parameter through
 * ListeningContainer. Buttons are owned in order of creation, and a button's position is what
 * update() compares with the stored host value. selectedIndex is the one value shared between the
 * reporting thread and the message thread.
 */
#pragma once

#include "editor/lookandfeel/ButtonLookAndFeel.h"
#include "editor/containers/CustomToggleButton.h"
#include "editor/containers/ListeningContainer.h"

#include <atomic>
#include <memory>

namespace tonra
{
// A row (or column) of exclusive buttons, one per value of a choice parameter.
class RadioContainer : public ListeningContainer
{
public:
    RadioContainer(Parameter* parameter, std::string title, std::vector<std::string> labels);
    ~RadioContainer() override;

    void addButton(int value, const std::string& text);
    int buttonsCount() const { return (int) buttons.size(); }
    void setIsHorizontal(bool b);
    void setForceAdapt(bool b);

    void parameterChanged(const juce::String& id, float value) override;
    void updateState(juce::ToggleButton* button, int value);

    void setMainColor(juce::Colour c) override;
    void setIsGrey(bool grey) override;
    void update() override;
    void resized() override;

    // The index is not range-checked; it must lie in 0..buttonsCount()-1.
    juce::ToggleButton* getButton(int i) { return buttons[(size_t) i].get(); }

private:
    std::vector<std::unique_ptr<CustomToggleButton>> buttons;
    ButtonLookAndFeel lookAndFeel;
    bool forceAdapt = false;
    bool isHorizontal = false;
    // Position of the button to light, written by host reports on any thread.
    std::atomic<int> selectedIndex { 0 };
};
} // namespace tonra
