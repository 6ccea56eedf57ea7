/*
 * Draws knobs as a rotated ring and bar sliders as a gradient-filled rectangle, each with an
 * optional darker mark from the value to a modulated value and the value text on top. The geometry
 * is rebuilt into cached paths only when cacheIsStale sees a new value or new bounds, and
 * setModulatedValue forces a rebuild by resetting the cached width. Sizes come from the scale of
 * the editor holding the slider.
 */
#include "editor/lookandfeel/SliderLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float greyAlpha = 0.4f;
} // namespace

juce::Slider::SliderLayout SliderLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The whole component is the track, with no text-box area, so the draw methods receive the
    // full bounds.
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

std::string SliderLookAndFeel::textValue(juce::Slider& slider)
{
    if (valueText.isNotEmpty())
        return valueText.toStdString();
    const double value = slider.getValue();
    // Example: three labels and a value of 1.7 give floor 1 and label 1; a value of 5 clamps to
    // index 2, and −0.5 to index 0.
    if (!labels.empty())
    {
        // A label list covers every integer of the range; clamp anyway so a
        // value outside it never reads past the list.
        const auto index = std::clamp<long>(long(std::floor(value)), 0L, long(labels.size()) - 1);
        return labels[size_t(index)];
    }
    return updateValueText(float(value));
}

void SliderLookAndFeel::setModulatedValue(float value, bool active)
{
    modulatedValue = value;
    modulationActive = active;
    // No real width is −1, so the next draw finds the cache stale and rebuilds the modulation path
    // with the new value.
    lastWidth = -1;
}

bool SliderLookAndFeel::cacheIsStale(double value, int x, int y, int width, int height)
{
    // Written as !(a == b) so the NaN that lastValue starts with makes the first call stale; the
    // new values are stored on every call, so the same inputs twice give true and then false.
    const bool stale = !(value == lastValue) || x != lastX || y != lastY || width != lastWidth || height != lastHeight;
    lastValue = value;
    lastX = x;
    lastY = y;
    lastWidth = width;
    lastHeight = height;
    return stale;
}

void SliderLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    const float cx = float(x) + float(width) * 0.5f;
    const float cy = float(y) + float(height) * 0.5f;
    // Half the smaller side, halved as integers: 101 by 80 gives 40.
    const float base = float(std::min(height / 2, width / 2));
    const auto& scale = scaleOf(slider);
    const float verticalMargin = scale.getVerticalMargin();
    const float r = base - verticalMargin;
    const float angle = startAngle + position * (endAngle - startAngle);

    if (cacheIsStale(slider.getValue(), x, y, width, height))
    {
        valuePath.clear();
        // An arc of 0.9π either side of the top leaves a 0.2π gap at the bottom, with a dot of
        // diameter 0.18r inside it; rotating by angle − π turns the gap and dot towards the value.
        valuePath.addCentredArc(cx, cy, r, r, 0.0f, -0.9f * pi, 0.9f * pi, true);
        valuePath.addEllipse(cx - 0.09f * r, cy + r - 0.36f * r, 0.18f * r, 0.18f * r);
        valuePath.applyTransform(juce::AffineTransform::rotation(angle - pi, cx, cy));

        modulationPath.clear();
        // d is the signed distance from the position to the modulated value as a proportion, so
        // the arc spans from the value's angle towards the modulated one. Example: position 0.5,
        // modulated 0.75 and a 1.5π sweep give an arc from 0 to 0.375π, then rotated to start at
        // the value's angle.
        const float d = modulatedValue - position;
        // A larger radius than the value ring, so the modulation ring lies outside it.
        const float mr = base - 0.4f * verticalMargin;
        modulationPath.addCentredArc(cx, cy, mr, mr, 0.0f, std::min(d, 0.0f) * (endAngle - startAngle),
                                     std::max(d, 0.0f) * (endAngle - startAngle), true);
        modulationPath.applyTransform(juce::AffineTransform::rotation(angle, cx, cy));
    }

    if (!isGrey && modulationActive)
    {
        g.setColour(mainColour.darker(1.0f));
        g.strokePath(modulationPath, juce::PathStrokeType(verticalMargin * 0.8f));
    }

    g.setColour(isGrey ? mainColour.withAlpha(greyAlpha) : mainColour);
    g.strokePath(valuePath, juce::PathStrokeType(scale.getLineWidth()));

    auto font = scale.getValueFont();
    // Capped at 40% of the height so the text fits inside the ring of small knobs.
    font.setHeight(std::min(font.getHeight(), 0.4f * float(height)));
    g.setFont(font);
    g.setColour(juce::Colours::white.withAlpha(isGrey ? greyAlpha : 1.0f));
    const float fh = font.getHeight();
    // The text sits in the middle half of the width, centred on cy, on at most two lines.
    g.drawFittedText(textValue(slider),
                     juce::Rectangle<float>(0.25f * float(width), cy - fh / 2.0f, 0.5f * float(width), fh)
                         .toNearestInt(),
                     juce::Justification::centred, 2);
}

void SliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                         float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto& scale = scaleOf(slider);
    const bool vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
    const float fx = float(x), fy = float(y), fw = float(width), fh = float(height);

    if (cacheIsStale(slider.getValue(), x, y, width, height))
    {
        valuePath.clear();
        if (vertical)
            valuePath.addRectangle(fx, position, fw, fy + fh - position);
        else if (fromCentre)
        {
            // From the centre: the bar spans between the middle and the thumb on whichever side it
            // lies; x 0, width 100 and position 30 give a rectangle from 30 to 50.
            const float centre = float(x + width / 2);
            valuePath.addRectangle(std::min(centre, position), fy, std::abs(position - centre), fh);
        }
        else
            valuePath.addRectangle(fx, fy, position - fx, fh);

        modulationPath.clear();
        if (vertical)
        {
            // modulatedValue is a 0–1 proportion turned into pixels, 1 at the top; a strip a tenth
            // of the width, centred, spans between it and the thumb.
            const float target = fh * (1.0f - modulatedValue);
            modulationPath.addRectangle(fx + fw * 0.45f, std::min(position, target), fw * 0.1f,
                                        std::abs(target - position));
        }
        else
        {
            const float target = modulatedValue * fw;
            modulationPath.addRectangle(std::min(position, target), fy + fh * 0.45f, std::abs(target - position),
                                        fh * 0.1f);
        }
    }

    // Full colour from the top down to half the height, fading to 60% alpha at the bottom (10%
    // when grey).
    g.setGradientFill(juce::ColourGradient(isGrey ? mainColour.withAlpha(greyAlpha) : mainColour, 0.0f,
                                           float(height / 2), mainColour.withAlpha(isGrey ? 0.1f : 0.6f), 0.0f, fh,
                                           false));
    g.fillPath(valuePath);

    if (!isGrey && modulationActive)
    {
        g.setColour(mainColour.darker(1.0f));
        g.fillPath(modulationPath);
    }

    const auto outline = juce::Colours::white.withAlpha(isGrey ? greyAlpha : 1.0f);
    g.setColour(outline);
    g.drawRect(juce::Rectangle<float>(fx, fy, fw, fh), scale.getRectLineWidth());

    // From-centre bars get a rounded tick at the thumb (horizontal only) and no value text.
    if (fromCentre)
    {
        if (!vertical)
        {
            const float lineWidth = scale.getLineWidth();
            g.fillRoundedRectangle(position - lineWidth, fy + fh * 0.15f, 2.0f * lineWidth, 0.7f * fh,
                                   0.8f * lineWidth);
        }
        return;
    }

    auto font = scale.getValueFont();
    const float unlimited = font.getHeight();
    // Capped at 45% of the width; unlimited keeps the uncapped height for the edge tests below.
    font.setHeight(std::min(unlimited, 0.45f * fw));
    const float f = font.getHeight();
    g.setFont(font);
    juce::Rectangle<float> box;
    // The box follows the thumb: for vertical bars below it while less than a font height lies
    // above, else just above it; for horizontal bars to its right near the left end, else to its
    // left. Example: unlimited 20 and position 30 give 30 < 40, so the box starts at 30.
    if (vertical)
        box = unlimited > position ? juce::Rectangle<float>(0.0f, position, fw, f)
                                   : juce::Rectangle<float>(0.0f, position - f, fw, f);
    else
        box = position < 2.0f * unlimited ? juce::Rectangle<float>(position, 0.0f, 2.0f * f, fh)
                                          : juce::Rectangle<float>(position - 2.0f * f, 0.0f, 2.0f * f, fh);
    g.drawFittedText(textValue(slider), box.toNearestInt(), juce::Justification::centred, 2);
}
} // namespace tonra
