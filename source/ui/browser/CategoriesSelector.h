#pragma once

#include "ui/header/PresetButtonLookAndFeel.h"

#include <memory>
#include <vector>

namespace tonra
{
class CategoriesSelectorDelegate
{
public:
    virtual ~CategoriesSelectorDelegate() = default;
    virtual void onSelectedCategoriesChanged(std::vector<juce::String> categories) = 0;
};

// A set of category tags, on or off, laid out in rows.
class CategoriesSelector : public juce::Component
{
public:
    CategoriesSelector();
    ~CategoriesSelector() override;

    void setCategories(const std::vector<juce::String>& categories);
    // Sets each tag on exactly when its lower-case name is listed (no notification).
    void selectCategories(const std::vector<juce::String>& categories);
    // White outline around the listed tags, none around the others.
    void highlightCategories(const std::vector<juce::String>& categories);
    // Lays the tags out for `width`; returns the number of rows.
    int processButtonPositions(float width);

    void resized() override;

    CategoriesSelectorDelegate* delegate = nullptr;
    bool singleRow = false;
    std::vector<juce::String> selected;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;

private:
    void onTagClicked(juce::ToggleButton* button);

    // Per row, the tags' x positions and widths as proportions of the laid-out width.
    struct Slot
    {
        juce::ToggleButton* button;
        float x, width;
    };
    std::vector<std::vector<Slot>> rows;
    float laidOutWidth = 1.0f;
    PresetButtonLookAndFeel lookAndFeel;
};
} // namespace tonra
