/*
 * Shows one centred message over the editor. setMessage makes the overlay visible, and any press
 * on the overlay or on its text hides it again.
 */
#include "ui/overlays/AlertOverlay.h"

#include "editor/lookandfeel/Quarvo.h"

namespace tonra
{
AlertOverlay::AlertOverlay()
{
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    // A label takes its own mouse presses. Listening to it routes those presses to mouseDown, so a
    // press on the text also closes the alert.
    label.addMouseListener(this, false);
    addAndMakeVisible(label);
}

AlertOverlay::~AlertOverlay()
{
    label.removeMouseListener(this);
}

void AlertOverlay::setMessage(const juce::String& message)
{
    label.setText(message, juce::dontSendNotification);
    setVisible(true);
}

void AlertOverlay::resized()
{
    Overlay::resized();
    label.setBounds(contentBounds);
    label.setFont(Quarvo::getFontLight(0.08f * float(getHeight())));
}

void AlertOverlay::mouseDown(const juce::MouseEvent&)
{
    // Replaces Overlay::mouseDown, so presses inside the content close the alert too, not only
    // presses outside it.
    setVisible(false);
}
} // namespace tonra
