/*
 * Declares the drop-down look and feel, whose box draws nothing and whose popup menu it styles,
 * with public settings for the popup's colour and text size.
 */
#pragma once

#include "editor/lookandfeel/CommonLookAndFeel.h"

namespace tonra
{
// Drop-down lists: the box itself is drawn by its container; this draws the
// popup menu.
class ComboBoxLookAndFeel : public CommonLookAndFeel
{
public:
    ComboBoxLookAndFeel();

    // Returns a fixed size rather than one scaled with the window like the other fonts.
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label) override;

    bool isGrey = false;
    // Tints the popup background and colours every item that carries no colour of its own.
    juce::Colour textColour { Quarvo::blue };
    // Switches the popup font from height 22 to height 46.
    bool largeMenu = false;
};
} // namespace tonra
