/*
 * Binds a slider to its host parameter with a JUCE SliderAttachment, which is created in attach()
 * and carries values both ways. Labels, the parameter and colours are handed to the slider's own
 * look-and-feel for drawing. KnobContainer is the same control switched to a rotary style, and
 * resized() lays knobs out without margins.
 */
#include "editor/containers/SliderContainer.h"

namespace tonra
{
SliderContainer::SliderContainer(Parameter* parameter_, std::string title_, bool, std::vector<std::string> labels)
    : UIContainer(parameter_, std::move(title_))
{
    slider.setSliderStyle(juce::Slider::LinearVertical);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 78, 30);
    lookAndFeel.mainColour = mainColour;
    lookAndFeel.labels = std::move(labels);
    lookAndFeel.parameter = parameter_;
    slider.setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(slider);
}

SliderContainer::~SliderContainer()
{
    // The look-and-feel is declared after the slider and destroyed before it, so the slider must
    // drop its pointer first; the attachment is released while the slider it drives still exists.
    slider.setLookAndFeel(nullptr);
    attachment.reset();
}

void SliderContainer::setIsHorizontal(bool horizontal, bool fromCentre)
{
    slider.setSliderStyle(horizontal ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    lookAndFeel.fromCentre = fromCentre;
    resized();
}

void SliderContainer::setForceAdapt(bool force)
{
    forceAdapt = force;
    resized();
}

void SliderContainer::setParameter(ParameterBase* p)
{
    UIContainer::setParameter(p);
    // The cast yields null when p is not a Parameter.
    lookAndFeel.parameter = dynamic_cast<Parameter*>(p);
}

void SliderContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    if (parameter == nullptr)
        return;
    // Without a parameter no attachment is made; a second call replaces, and so destroys, the
    // previous attachment.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
        tree, juce::String(parameter->id), slider);
}

void SliderContainer::setMainColor(juce::Colour c)
{
    UIContainer::setMainColor(c);
    lookAndFeel.mainColour = c;
    repaint();
}

void SliderContainer::setIsGrey(bool grey)
{
    UIContainer::setIsGrey(grey);
    lookAndFeel.isGrey = grey;
    slider.repaint();
}

void SliderContainer::resized()
{
    UIContainer::resized();
    const bool knob = slider.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag;
    const float left = knob ? 0.0f : getLeftMargin();
    const float right = knob ? 0.0f : getRightMargin();
    const float top = knob ? 0.0f : getTopMargin();
    const float bottom = knob ? 0.0f : getBottomMargin();
    int w = (int) (getWidth() - (left + right));
    if (forceAdapt)
        w = (int) (w - labelHeight + 6);
    const int h = (int) ((float) (int) (getHeight() - (bottom + top)) - labelHeight);
    slider.setBounds((getWidth() - w) / 2, (int) (labelHeight + top), std::max(0, w), std::max(0, h));
}

KnobContainer::KnobContainer(Parameter* parameter_, std::string title_, bool reversed, std::vector<std::string> labels)
    : SliderContainer(parameter_, std::move(title_), reversed, std::move(labels))
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
}
} // namespace tonra
