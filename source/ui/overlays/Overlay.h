#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonra
{
// A panel laid over the editor's controls. A press outside its content
// closes it.
class Overlay : public juce::Component
{
public:
    Overlay();
    ~Overlay() override = default;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

    juce::Rectangle<int> contentBounds;
    float backgroundAlpha = 0.85f;
};
} // namespace tonra
