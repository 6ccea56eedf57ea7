/*
 * Declares the drop-down list container. Its index state is atomic so the parameter callback can
 * set it while the component updates are deferred to update().
 */
#pragma once

#include "editor/lookandfeel/ComboBoxLookAndFeel.h"
#include "editor/containers/CustomArrowButton.h"
#include "editor/containers/ListeningContainer.h"

#include <atomic>

namespace tonra
{
// A drop-down list over the named values of a choice parameter, with
// optional previous/next arrows that wrap around.
class DropdownListContainer : public ListeningContainer
{
public:
    DropdownListContainer(ParameterBase* parameter, std::string title, std::vector<std::string> labels,
                          std::vector<juce::Colour> colours);
    ~DropdownListContainer() override;

    void useArrows(bool b);
    void setIndex(int i);
    void onPreviousClick();
    void onNextClick();
    void onDropdownItemSelected();

    void parameterChanged(const juce::String& id, float value) override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour c) override;
    void setIsGrey(bool grey) override;
    void update() override;
    void resized() override;

    const juce::StringArray& getItems() const { return items; }
    juce::ComboBox& getComboBox() { return comboBox; }
    juce::Label& getTextLabel() { return textLabel; }

private:
    void rebuildMenu();
    void select(int index);

    // Null when the parameter is not a Parameter. In that case, attach does not listen and the
    // labels supply the items.
    Parameter* valueParameter = nullptr;
    bool arrows = true;
    std::vector<juce::Colour> itemColours;
    ComboBoxLookAndFeel lookAndFeel;
    // Item i has menu id i + 1 and is shown for selectedIndex i.
    juce::StringArray items;
    // Written by the parameter callback and the arrows, and read by update, hence atomic.
    std::atomic<int> selectedIndex { 0 };
    juce::Label textLabel;
    juce::ComboBox comboBox;
    CustomArrowButton previousButton { "previous", 0.5f, juce::Colours::white };
    CustomArrowButton nextButton { "next", 0.0f, juce::Colours::white };
};
} // namespace tonra
