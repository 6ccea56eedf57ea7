/*
 * Turns category names into toggle tags and keeps selected as the lower-case names of the tags
 * that are on, telling the delegate on each click. Layout takes two steps. First,
 * processButtonPositions splits the tags into rows of proportional slots. Then resized scales
 * those slots to the component's size. setCategories drops the old rows, so positions must be
 * processed again before the new tags get bounds.
 */
#include "ui/browser/CategoriesSelector.h"

#include "editor/lookandfeel/Quarvo.h"

#include <algorithm>

namespace tonra
{
namespace
{
bool isListed(const std::vector<juce::String>& list, const juce::String& name)
{
    // This is an exact, case-sensitive match, so callers lower-case both sides first.
    return std::find(list.begin(), list.end(), name) != list.end();
}
} // namespace

CategoriesSelector::CategoriesSelector() = default;

CategoriesSelector::~CategoriesSelector()
{
    // lookAndFeel is declared after buttons, so it is destroyed first; detaching here stops the
    // buttons from referring to it once it is gone.
    for (auto& button : buttons)
        button->setLookAndFeel(nullptr);
}

void CategoriesSelector::setCategories(const std::vector<juce::String>& categories)
{
    for (auto& button : buttons)
        button->setLookAndFeel(nullptr);
    buttons.clear();
    rows.clear();
    for (const auto& category : categories)
    {
        // Tags are shown in upper case, and every lookup lower-cases the text again to compare
        // names.
        auto button = std::make_unique<juce::ToggleButton>(category.toUpperCase());
        button->setClickingTogglesState(true);
        button->setColour(juce::TextButton::buttonColourId, Quarvo::background.brighter(0.04f));
        button->setColour(juce::TextButton::buttonOnColourId, Quarvo::blue);
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        button->setLookAndFeel(&lookAndFeel);
        auto* raw = button.get();
        // The raw pointer stays valid as long as the button stays in buttons, because the
        // unique_ptr there owns it.
        button->onClick = [this, raw] { onTagClicked(raw); };
        addAndMakeVisible(*button);
        buttons.push_back(std::move(button));
    }
}

void CategoriesSelector::onTagClicked(juce::ToggleButton* button)
{
    const auto name = button->getButtonText().toLowerCase();
    if (button->getToggleState())
        selected.push_back(name);
    else
        selected.erase(std::remove(selected.begin(), selected.end(), name), selected.end());
    if (delegate != nullptr)
        delegate->onSelectedCategoriesChanged(selected);
}

void CategoriesSelector::selectCategories(const std::vector<juce::String>& categories)
{
    std::vector<juce::String> lower;
    for (const auto& c : categories)
        lower.push_back(c.toLowerCase());
    for (auto& button : buttons)
        button->setToggleState(isListed(lower, button->getButtonText().toLowerCase()), juce::dontSendNotification);
    // The names are stored as given, without lower-casing.
    selected = categories;
}

void CategoriesSelector::highlightCategories(const std::vector<juce::String>& categories)
{
    std::vector<juce::String> lower;
    for (const auto& c : categories)
        lower.push_back(c.toLowerCase());
    for (auto& button : buttons)
    {
        const bool listed = isListed(lower, button->getButtonText().toLowerCase());
        button->setColour(juce::TextButton::textColourOffId,
                          listed ? juce::Colours::white : juce::Colours::transparentBlack);
        button->repaint();
    }
}

int CategoriesSelector::processButtonPositions(float width)
{
    rows.clear();
    laidOutWidth = std::max(1.0f, width);
    if (buttons.empty())
        return 0;

    if (singleRow)
    {
        float total = 0.0f;
        for (auto& button : buttons)
            total += float(button->getButtonText().length() + 1);
        std::vector<Slot> row;
        float x = 0.0f;
        for (auto& button : buttons)
        {
            // Widths are proportional to text length plus one and add up to 1. For example, "BASS"
            // and "LEAD VOX" get 5/14 and 9/14.
            const float w = float(button->getButtonText().length() + 1) / total;
            row.push_back({ button.get(), x, w });
            x += w;
        }
        rows.push_back(std::move(row));
        return 1;
    }

    auto centre = [](std::vector<Slot>& row, float used) {
        // A row is shifted by half its unused share, so a row that fills 0.98 moves right by 0.01.
        const float shift = (1.0f - used) / 2.0f;
        for (auto& slot : row)
            slot.x += shift;
    };
    std::vector<Slot> row;
    float x = 0.0f;
    for (auto& button : buttons)
    {
        // Each tag takes (length + 1) / 25.5 of a row. For example, "KEYS" takes 5/25.5 ≈ 0.196,
        // so five such tags fit (0.98) and a sixth starts a new row.
        const float w = float(button->getButtonText().length() + 1) / 8.5f / 3.0f;
        // The empty-row check lets a tag wider than a whole row still sit alone on a row.
        if (!row.empty() && x + w > 1.0f)
        {
            centre(row, x);
            rows.push_back(std::move(row));
            row = {};
            x = 0.0f;
        }
        row.push_back({ button.get(), x, w });
        x += w;
    }
    centre(row, x);
    rows.push_back(std::move(row));
    return int(rows.size());
}

void CategoriesSelector::resized()
{
    if (rows.empty())
        return;
    const float w = float(getWidth());
    // Rows share the height equally, and each slot's proportions are scaled by the current width.
    const float rowHeight = float(getHeight()) / float(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (const auto& slot : rows[r])
            slot.button->setBounds(
                juce::Rectangle<float>(slot.x * w, float(r) * rowHeight, slot.width * w, rowHeight).toNearestInt());
}
} // namespace tonra
