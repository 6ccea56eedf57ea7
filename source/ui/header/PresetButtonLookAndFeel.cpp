/*
 * Draws the header's text buttons, toggle tags and the application-name button in rounded,
 * outlined shapes. Button fonts scale with the button's height and label fonts with the label's
 * height. Fill and outline colours come from each button's own colour IDs, so the setColour calls
 * on a button decide its look.
 */
#include "ui/header/PresetButtonLookAndFeel.h"

#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "ui/header/PluginHeader.h"

#include <algorithm>

namespace tonra
{
juce::Font PresetButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return Quarvo::getFontLight(0.7f * float(buttonHeight));
}

juce::Font PresetButtonLookAndFeel::getLabelFont(juce::Label& label)
{
    return Quarvo::getFontLight(0.8f * float(label.getHeight()));
}

void PresetButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                   const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    // A pressed button uses its buttonOnColourId fill, and hovering brightens whichever fill
    // applies.
    auto fill = down ? button.findColour(juce::TextButton::buttonOnColourId) : backgroundColour;
    if (highlighted)
        fill = fill.brighter(0.08f);
    const auto bounds = button.getLocalBounds().toFloat();
    // The division is on integers, so a button 30 high gets a corner radius of 7.
    const float corner = float(button.getHeight() / 4);
    g.setColour(fill);
    g.fillRoundedRectangle(bounds, corner);
    // The outline is drawn in textColourOnId, and in a darker shade when the button is disabled.
    auto outline = button.findColour(juce::TextButton::textColourOnId);
    if (!button.isEnabled())
        outline = outline.darker(0.4f);
    g.setColour(outline);
    // Inset by half the line so the outline stays inside the button.
    g.drawRoundedRectangle(bounds.reduced(1.0f), corner, 2.0f);
}

void PresetButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    auto fill = button.findColour(button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                          : juce::TextButton::buttonColourId);
    if (highlighted)
        fill = fill.brighter(0.08f);
    // Tags are inset 2 pixels at each side and 1 at top and bottom. A corner radius of half the
    // height makes them pill-shaped.
    const auto area = juce::Rectangle<float>(2.0f, 1.0f, std::max(0.0f, float(button.getWidth()) - 4.0f),
                                             std::max(0.0f, float(button.getHeight()) - 2.0f));
    const float corner = area.getHeight() / 2.0f;
    g.setColour(fill);
    g.fillRoundedRectangle(area, corner);
    const auto outline = button.findColour(juce::TextButton::textColourOffId);
    // A transparent-black textColourOffId turns the outline off completely.
    if (outline != juce::Colours::transparentBlack)
    {
        g.setColour(outline);
        g.drawRoundedRectangle(area, corner, 0.04f * area.getHeight());
    }
    auto font = CommonLookAndFeel::scaleOf(button).getValueFont();
    // The shared value font is capped at 60% of the tag height, so short tags still fit their
    // text.
    font.setHeight(std::min(font.getHeight(), 0.6f * area.getHeight()));
    g.setFont(font);
    g.setColour(juce::Colours::white);
    g.drawFittedText(button.getButtonText(), area.toNearestInt(), juce::Justification::centred, 2);
}

// The button's own text is never drawn. The name goes top-left and the version bottom-left in the
// same box, 2 pixels inside the bounds.
void AppNameButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds();
    const int c = std::max(0, bounds.getHeight() - 4);
    const juce::Rectangle<int> box(bounds.getX() + 2, bounds.getY() + 2, bounds.getWidth() - 4, c);
    // For a 40-pixel button, c is 36, giving a name font of about 25.9 and a version font of about
    // 15.1.
    g.setFont(Quarvo::getFontLight(0.72f * float(c)));
    g.setColour(juce::Colours::white);
    g.drawFittedText("QUARVO Tonra", box, juce::Justification::topLeft, 2);
    g.setFont(Quarvo::getFontLight(0.42f * float(c)));
    g.setColour(Quarvo::blue);
    g.drawFittedText(juce::String("v") + PluginHeader::version, box, juce::Justification::bottomLeft, 2);
}
} // namespace tonra
