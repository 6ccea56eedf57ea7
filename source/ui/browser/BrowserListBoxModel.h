/*
 * Declares a browser list's model, its row component and star button, and two callback interfaces.
 * Items report favourites to their model, and the model reports selections and favourites to its
 * owner.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tonra
{
class BrowserListBoxModel;
class Preset;
class PresetObject;

class BrowserListBoxModelDelegate
{
public:
    virtual ~BrowserListBoxModelDelegate() = default;
    // row is the object's index in the model's elements; BrowserListBoxModel never passes a
    // negative one.
    virtual void onItemSelected(BrowserListBoxModel* model, PresetObject* object, int row) = 0;
    virtual void onPresetFav(Preset* preset) = 0;
};

class BrowserListBoxItemDelegate
{
public:
    virtual ~BrowserListBoxItemDelegate() = default;
    virtual void onPresetFav(Preset* preset) = 0;
};

// The star of a preset row, or the icon of a directory row.
class BrowserItemButton : public juce::ToggleButton
{
public:
    BrowserItemButton();
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    // The object this button draws for; null draws nothing.
    PresetObject* object = nullptr;
};

// One visible row of a browser list.
class BrowserListBoxItem : public juce::Component
{
public:
    explicit BrowserListBoxItem(BrowserListBoxItemDelegate* delegate);

    void setObject(PresetObject* newObject);
    void paint(juce::Graphics& g) override;
    void resized() override;

    // May be null; the star's onClick checks before calling it.
    BrowserListBoxItemDelegate* delegate;
    PresetObject* object = nullptr;
    BrowserItemButton starButton;
};

// The rows of one browser list: directories or presets.
class BrowserListBoxModel : public juce::ListBoxModel, public BrowserListBoxItemDelegate
{
public:
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void onPresetFav(Preset* preset) override;

    // Row i shows elements[i]; after this changes, the list box needs updateContent.
    std::vector<PresetObject*> elements;
    BrowserListBoxModelDelegate* delegate = nullptr;
};
} // namespace tonra
