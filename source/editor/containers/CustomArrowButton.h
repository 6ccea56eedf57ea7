#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonra
{
// A triangle pointing along a fraction of a full turn (0 right, 0.5 left),
// in a colour that follows the list's greying.
class CustomArrowButton : public juce::Button
{
public:
    CustomArrowButton(const juce::String& name, float direction_, juce::Colour colour_)
        : juce::Button(name), direction(direction_), colour(colour_)
    {
    }

    void setColor(juce::Colour c)
    {
        colour = c;
        repaint();
    }

    void paintButton(juce::Graphics& g, bool, bool down) override
    {
        const float s = (float) getWidth() - 10.0f;
        if (s <= 0.0f)
            return;
        const float d = down ? 1.0f : 0.0f;
        juce::Path p;
        p.addTriangle(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
        p.applyTransform(juce::AffineTransform::rotation(direction * juce::MathConstants<float>::twoPi, 0.5f, 0.5f));
        p.applyTransform(p.getTransformToScaleToFit(5.0f + d, (getHeight() - s) * 0.5f + d, s, s, true));
        g.setColour(colour);
        g.fillPath(p);
    }

private:
    float direction;
    juce::Colour colour;
};
} // namespace tonra
