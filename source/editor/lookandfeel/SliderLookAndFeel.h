#pragma once

#include "editor/lookandfeel/CommonLookAndFeel.h"

#include <string>
#include <vector>

namespace tonra
{
// Knobs and bar sliders: a ring open towards the value, or a filled bar,
// with the value text inside.
class SliderLookAndFeel : public CommonLookAndFeel
{
public:
    SliderLookAndFeel() = default;

    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // valueText when set, else the label of the value's integer part, else
    // the parameter's text for the value.
    std::string textValue(juce::Slider& slider);
    void setModulatedValue(float value, bool active);

    bool isGrey = false;
    juce::String valueText;
    std::vector<std::string> labels;
    bool pictureMode = false;
    bool fromCentre = false;
    bool modulationActive = false;
    float modulatedValue = 0.0f;

private:
    bool cacheIsStale(double value, int x, int y, int width, int height);

    double lastValue = std::numeric_limits<double>::quiet_NaN();
    int lastX = 0, lastY = 0, lastWidth = -1, lastHeight = -1;
    juce::Path valuePath, sparePath, modulationPath;
};
} // namespace tonra
