/*
 * Draws the controls in a flat style: rotary knobs as an open ring with a centred value, linear
 * sliders as a gradient bar in an outlined box, toggles as filled or outlined boxes or a power
 * symbol, and popup menus on a tinted background. All of it reads the public fields per draw call.
 * mainColour and isGrey set the accent and the 0.4 greyed alpha, and textValue supplies the value
 * text for both slider kinds. Sizes come from EditorScale, apart from the popup font, which is
 * fixed.
 */
#include "editor/containers/ContainerLookAndFeel.h"

#include "editor/DesignColours.h"
#include "editor/layout/EditorScale.h"

#include <cmath>

ContainerLookAndFeel::ContainerLookAndFeel() : mainColour(TonraColours::blue)
{
    setColour(juce::PopupMenu::textColourId, juce::Colours::white);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, TonraColours::blue.withAlpha(0.5f));
}

// Labels win over the parameter. The value is floored to an index, and negatives are clamped to 0.
// For example, 2.7 shows labels[2], and an index past the end shows nothing. With no labels, it
// uses the parameter's own text. With neither, the text is empty.
std::string ContainerLookAndFeel::textValue(juce::Slider& slider) const
{
    const double v = slider.getValue();
    if (!labels.empty())
    {
        const auto i = (size_t) std::max(0.0, std::floor(v));
        return i < labels.size() ? labels[i] : std::string();
    }
    return parameter != nullptr ? parameter->stringFromValue((float) v) : std::string();
}

// The slider gets its whole bounds and no text-box area, because the draw functions paint the
// value text themselves.
juce::Slider::SliderLayout ContainerLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}

void ContainerLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                            float startAngle, float endAngle, juce::Slider& slider)
{
    const float cx = x + width * 0.5f;
    const float cy = y + height * 0.5f;
    // Integer halves of the smaller side, less the margin. For example, 80 by 60 gives base 30,
    // and a margin of 4 gives r = 26. A knob too small for the margin draws nothing.
    const float base = (float) std::min(height / 2, width / 2);
    const float r = base - EditorScale::getVerticalMargin();
    if (r <= 0.0f)
        return;
    const float angle = startAngle + position * (endAngle - startAngle);

    // A ring open at the bottom with a small dot above the gap, turned so that
    // the gap points at the value.
    juce::Path knob;
    // The arc runs from -0.9 pi to 0.9 pi, measured clockwise from twelve o'clock. That leaves a
    // 0.2 pi gap centred at the bottom. The dot's centre sits at 0.73 r below the centre, just
    // inside that gap.
    knob.addCentredArc(cx, cy, r, r, 0.0f, -0.9f * juce::MathConstants<float>::pi,
                       0.9f * juce::MathConstants<float>::pi, true);
    knob.addEllipse(cx - 0.09f * r, cy + r - 0.36f * r, 0.18f * r, 0.18f * r);
    // The gap is drawn at pi, so rotating by angle minus pi moves it onto the value angle. When
    // angle equals pi, the knob is not turned.
    knob.applyTransform(juce::AffineTransform::rotation(angle - juce::MathConstants<float>::pi, cx, cy));

    g.setColour(mainColour.withAlpha(isGrey ? 0.4f : 1.0f));
    g.strokePath(knob, juce::PathStrokeType(EditorScale::getLineWidth()));

    // The font shrinks so the text never exceeds 0.4 of the knob height. It is centred in the
    // middle half of the width.
    const float fontHeight = std::min(EditorScale::getValueFont().getHeight(), 0.4f * height);
    g.setColour(juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f));
    g.setFont(EditorScale::getValueFont().withHeight(fontHeight));
    g.drawFittedText(textValue(slider), juce::Rectangle<float>(x + 0.25f * width, cy - fontHeight / 2, 0.5f * width, fontHeight).toNearestInt(),
                     juce::Justification::centred, 2);
}

void ContainerLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                            float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // position is the pixel coordinate of the value along the track, not a 0 to 1 fraction.
    const bool horizontal = style == juce::Slider::LinearHorizontal;
    juce::Rectangle<float> bar;
    if (horizontal)
    {
        const float start = fromCentre ? (float) (x + width / 2) : (float) x;
        // min and abs let the bar grow to either side of its start. For example, x = 0, width 100
        // and fromCentre with position 30 give start 50 and a bar from 30, 20 wide.
        bar = { std::min(start, position), (float) y, std::abs(position - start), (float) height };
    }
    else
    {
        // A vertical bar always fills from the value down to the bottom edge.
        bar = { (float) x, position, (float) width, (float) (y + height) - position };
    }
    const auto fill = mainColour.withAlpha(isGrey ? 0.4f : 1.0f);
    // The gradient coordinates are local: it fades from half the height to the full height
    // regardless of y.
    g.setGradientFill(juce::ColourGradient(fill, 0.0f, (float) (height / 2), mainColour.withAlpha(isGrey ? 0.1f : 0.6f),
                                           0.0f, (float) height, false));
    g.fillRect(bar);

    const auto outline = juce::Colours::white.withAlpha(isGrey ? 0.4f : 1.0f);
    g.setColour(outline);
    g.drawRect(juce::Rectangle<float>((float) x, (float) y, (float) width, (float) height), EditorScale::getRectLineWidth());

    // A bipolar slider shows a pill at the value instead of text. A vertical bipolar slider gets
    // neither.
    if (fromCentre)
    {
        if (horizontal)
        {
            const float lw = EditorScale::getLineWidth();
            g.fillRoundedRectangle(position - lw, y + 0.15f * height, 2.0f * lw, 0.7f * height, 0.8f * lw);
        }
        return;
    }

    const auto font = EditorScale::getValueFont();
    const float f = std::min(font.getHeight(), 0.45f * width);
    g.setFont(font.withHeight(f));
    juce::Rectangle<float> box;
    if (horizontal)
        box = position < 2.0f * font.getHeight() ? juce::Rectangle<float>(position, (float) y, 2.0f * f, (float) height)
                                                 : juce::Rectangle<float>(position - 2.0f * f, (float) y, 2.0f * f, (float) height);
    else
        box = font.getHeight() > position - y ? juce::Rectangle<float>((float) x, position, (float) width, f)
                                              : juce::Rectangle<float>((float) x, position - f, (float) width, f);
    g.drawFittedText(textValue(slider), box.toNearestInt(), juce::Justification::centred, 2);
}

void ContainerLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const bool on = button.getToggleState();
    const float alpha = isGrey ? 0.4f : 1.0f;
    // With customColours, the fill uses index 2 when on and 3 when off. Index 0 and 1 are the on
    // and off text colours. Index 3 also seeds the off gradient.
    const juce::Colour fill =
        (customColours ? customColour[on ? 2 : 3] : mainColour).withMultipliedAlpha(alpha);
    const float w = (float) button.getWidth();
    const float h = (float) button.getHeight();
    const float s = std::min(w, h);

    if (powerSymbol)
    {
        // The power symbol uses 0.6 of the smaller side: a stroke from the centre up to the top,
        // and an arc from 0.2 pi to 1.8 pi leaving the gap at the top. Its alpha follows the on
        // state only, not isGrey or custom colours.
        const float side = 0.6f * s;
        const auto area = juce::Rectangle<float>(side, side).withCentre({ w * 0.5f, h * 0.5f });
        juce::Path p;
        p.startNewSubPath(area.getCentre());
        p.lineTo(area.getCentreX(), area.getY());
        p.addCentredArc(area.getCentreX(), area.getCentreY(), side * 0.5f, side * 0.5f, 0.0f,
                        0.2f * juce::MathConstants<float>::pi, 1.8f * juce::MathConstants<float>::pi, true);
        g.setColour(mainColour.withAlpha(on ? 1.0f : 0.4f));
        g.strokePath(p, juce::PathStrokeType(EditorScale::getLineWidth() * 1.5f, juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
        return;
    }

    auto area = juce::Rectangle<float>(0.0f, 0.0f, w, h);
    if (forceSquare)
        area = juce::Rectangle<float>(s, s).withCentre(area.getCentre());
    juce::Colour textColour;
    if (on)
    {
        g.setColour(fill);
        g.fillRect(area);
        textColour = customColours ? customColour[0] : juce::Colours::black;
    }
    else
    {
        if (drawGradient)
        {
            g.setGradientFill(juce::ColourGradient(customColour[3].darker(1.5f).withAlpha(0.2f), 0.0f, area.getY(),
                                                   customColour[3].withAlpha(0.2f), 0.0f, area.getBottom(), false));
            g.fillRect(area);
        }
        if (drawOutline)
        {
            g.setColour(fill);
            g.drawRect(area, EditorScale::getRectLineWidth());
        }
        textColour = customColours ? customColour[1] : fill;
    }
    juce::String text = button.getButtonText();
    // Button text wins. onText and offText are used only when the button has none.
    if (text.isEmpty())
        text = on ? onText : offText;
    // The font height is clamped between 0.1 and 0.9 of the button height, or 0.6 with largeText.
    // For example, h = 30 keeps it between 3 and 27.
    const float fontHeight = juce::jlimit(0.1f * h, (largeText ? 0.6f : 0.9f) * h, EditorScale::getValueFont().getHeight());
    g.setColour(textColour);
    g.setFont(EditorScale::getValueFont().withHeight(fontHeight));
    g.drawFittedText(text, area.toNearestInt(), juce::Justification::centred, 2);
}

// A fixed size that does not follow EditorScale.
juce::Font ContainerLookAndFeel::getPopupMenuFont()
{
    return juce::Font(22.0f);
}

void ContainerLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(TonraColours::background);
    // The accent is layered over the plain background, fading from 0.25 alpha at the top to 0.05
    // at the bottom.
    g.setGradientFill(juce::ColourGradient(mainColour.withAlpha(0.25f), 0.0f, 0.0f, mainColour.withAlpha(0.05f), 0.0f,
                                           (float) height, false));
    g.fillRect(0, 0, width, height);
}
