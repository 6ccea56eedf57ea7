/*
 * Shared drawing for the preset dialogs: a half-transparent wash over the whole component and a
 * darker panel around panelBounds, which subclasses set in resized. It also has a helper that
 * gives dialog buttons one colour scheme.
 */
#include "ui/overlays/Dialog.h"

#include "editor/lookandfeel/Quarvo.h"

namespace tonra
{
void Dialog::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float corner = 0.015f * bounds.getHeight();
    g.setColour(Quarvo::background.withAlpha(0.5f));
    g.fillRoundedRectangle(bounds, corner);
    g.setColour(Quarvo::blue.darker(2.0f));
    // The panel grows by 10% of its own size on each side; for example, 400×100 becomes 480×120,
    // framing the children placed inside panelBounds.
    g.fillRoundedRectangle(panelBounds.expanded(0.1f * panelBounds.getWidth(), 0.1f * panelBounds.getHeight()),
                           corner);
}

void Dialog::setButtonColours(juce::TextButton& button, juce::Colour textOn)
{
    button.setColour(juce::TextButton::buttonColourId, Quarvo::background.brighter(0.04f));
    button.setColour(juce::TextButton::buttonOnColourId, Quarvo::background);
    button.setColour(juce::TextButton::textColourOnId, textOn);
    // The same text colour on and off keeps the label from changing when the button toggles.
    button.setColour(juce::TextButton::textColourOffId, textOn);
}
} // namespace tonra
