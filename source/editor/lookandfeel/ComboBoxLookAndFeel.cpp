/*
 * Styles drop-down lists: the box itself draws no text or frame, and the popup gets a background
 * tinted by textColour, items shaded by their state and white captions. Popup text uses the light
 * font at a fixed size, larger with largeMenu, and long lists spread over extra columns.
 */
#include "editor/lookandfeel/ComboBoxLookAndFeel.h"

namespace tonra
{
ComboBoxLookAndFeel::ComboBoxLookAndFeel()
{
    mainColour = Quarvo::blue;
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return Quarvo::getFontLight(20.0f);
}

// The drop-down container shows its own label: the box draws nothing.
void ComboBoxLookAndFeel::positionComboBoxText(juce::ComboBox&, juce::Label&) {}

void ComboBoxLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font ComboBoxLookAndFeel::getPopupMenuFont()
{
    return Quarvo::getFontLight(largeMenu ? 46.0f : 22.0f);
}

void ComboBoxLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(Quarvo::background);
    g.setGradientFill(juce::ColourGradient(textColour.withAlpha(0.25f), 0.0f, 0.0f, textColour.withAlpha(0.05f), 0.0f,
                                           float(height), false));
    g.fillRect(0, 0, width, height);
}

void ComboBoxLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                            bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                            const juce::String&, const juce::Drawable* icon,
                                            const juce::Colour* itemColour)
{
    auto colour = itemColour != nullptr ? *itemColour : textColour;
    // Ticked items keep their colour, highlighted ones brighten slightly and the rest darken, all
    // drawn at 70% opacity.
    if (!isTicked)
        colour = isHighlighted ? colour.brighter(0.2f) : colour.darker(1.0f);
    g.setColour(colour.withAlpha(0.7f));
    g.fillRect(area);

    // An item with an icon shows only the icon, scaled into the item's area, without its text.
    if (icon != nullptr)
    {
        icon->drawWithin(g, area.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        return;
    }
    g.setColour(juce::Colours::white);
    g.setFont(getPopupMenuFont());
    g.drawText(text, area, juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    g.setFont(getPopupMenuFont());
    g.setColour(juce::Colours::white);
    g.drawText(sectionName, area, juce::Justification::centredLeft, true);
}

juce::PopupMenu::Options ComboBoxLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    // Asks for one column per started block of 20 items: 45 items ask for at least 3 columns, 19
    // for 1.
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu(box, label)
        .withMinimumNumColumns(box.getNumItems() / 20 + 1);
}
} // namespace tonra
