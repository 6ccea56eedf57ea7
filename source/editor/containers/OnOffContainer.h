/*
 * Declares the switch container, which listens to its host parameter through ListeningContainer.
 * The atomic `state` is written by host reports on any thread and read on the message thread by
 * update() and updateState(). The button draws itself through the owned lookAndFeel, whose texts
 * and icon mode the setters change.
 */
#pragma once

#include "editor/lookandfeel/ButtonLookAndFeel.h"
#include "editor/containers/CustomToggleButton.h"
#include "editor/containers/ListeningContainer.h"

#include <atomic>

namespace tonra
{
// A switch: writes exactly 0 or 1; host values round to the nearest integer.
class OnOffContainer : public ListeningContainer
{
public:
    OnOffContainer(Parameter* parameter, std::string title, std::vector<std::string> labels);
    ~OnOffContainer() override;

    void setStringValues(const std::vector<std::string>& labels);
    void setForceSmall(bool b);
    void setForceSquare(bool b);
    void setIsStateButton();

    void parameterChanged(const juce::String& id, float value) override;
    // Run by the button's click; it writes the opposite of the stored state to the host.
    virtual void updateState();

    void setMainColor(juce::Colour c) override;
    void setIsGrey(bool grey) override;
    void update() override;
    void resized() override;

    juce::ToggleButton& getButton() { return button; }
    bool getIsStateButton() const { return isStateButton; }

private:
    CustomToggleButton button;
    std::atomic<bool> state { false };
    bool forceSmall = false;
    bool isStateButton = false;
    // Declared after the button, so it is destroyed before it; the destructor clears the button's
    // pointer to it.
    ButtonLookAndFeel lookAndFeel;
};
} // namespace tonra
