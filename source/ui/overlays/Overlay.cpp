/*
 * Base for the overlays: it starts hidden, treats its whole area as content unless a subclass
 * narrows contentBounds in resized, paints a rounded background there at backgroundAlpha, and
 * hides on a press outside that area.
 */
#include "ui/overlays/Overlay.h"

#include "editor/lookandfeel/Quarvo.h"

namespace tonra
{
Overlay::Overlay()
{
    setVisible(false);
}

void Overlay::resized()
{
    contentBounds = getLocalBounds();
}

void Overlay::paint(juce::Graphics& g)
{
    const auto area = contentBounds.toFloat();
    g.setColour(Quarvo::background.withAlpha(backgroundAlpha));
    g.fillRoundedRectangle(area, 0.015f * area.getHeight());
}

void Overlay::mouseDown(const juce::MouseEvent& e)
{
    // Presses consumed by child components never reach this method, so only presses on the overlay
    // itself are tested.
    if (!contentBounds.contains(e.getPosition()))
        setVisible(false);
}
} // namespace tonra
