#pragma once

#include "ui/overlays/Overlay.h"

namespace tonra
{
// One message over the editor; any press closes it.
class AlertOverlay : public Overlay
{
public:
    AlertOverlay();
    ~AlertOverlay() override;

    void setMessage(const juce::String& message);
    juce::String getMessage() const { return label.getText(); }

    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    juce::Label label;
};
} // namespace tonra
