#pragma once

#include "editor/lookandfeel/SliderLookAndFeel.h"
#include "editor/containers/UIContainer.h"

#include <memory>

namespace tonra
{
// A slider that leaves right clicks to its container (they open the typed-value editor).
class CustomSlider : public juce::Slider
{
public:
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::Slider::mouseDown(e);
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::Slider::mouseDrag(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::Slider::mouseUp(e);
    }
};

// A linear slider bound to its host parameter through a JUCE attachment,
// which carries the value both ways, the host gestures and the double click
// to the default. It has nothing to poll, so the editor's tick never visits it.
class SliderContainer : public UIContainer
{
public:
    SliderContainer(Parameter* parameter, std::string title, bool reversed, std::vector<std::string> labels);
    ~SliderContainer() override;

    void setIsHorizontal(bool horizontal, bool fromCentre);
    void setForceAdapt(bool force);

    void setParameter(ParameterBase* p) override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour c) override;
    void setIsGrey(bool grey) override;
    void update() override {}
    void resized() override;

    juce::Slider& getSlider() { return slider; }

protected:
    CustomSlider slider;
    SliderLookAndFeel lookAndFeel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool forceAdapt = false;
};

class KnobContainer : public SliderContainer
{
public:
    KnobContainer(Parameter* parameter, std::string title, bool reversed, std::vector<std::string> labels);
};
} // namespace tonra
