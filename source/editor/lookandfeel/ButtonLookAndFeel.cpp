/*
 * Draws the editor's buttons from one set of public flags. Button backgrounds are rounded pills in
 * the main colour, white while pressed and brighter under the mouse. Toggles are drawn as a power
 * symbol, skipped for other symbols and icons, or as a filled or outlined box with text. With
 * customColours set, the colours array replaces the main colour for toggles, and isGrey fades
 * fills to 40% opacity.
 */
#include "editor/lookandfeel/ButtonLookAndFeel.h"

#include <algorithm>

namespace tonra
{
namespace
{
constexpr float greyAlpha = 0.4f;
constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

ButtonLookAndFeel::ButtonLookAndFeel()
{
    mainColour = Quarvo::blue;
}

void ButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    auto colour = mainColour;
    if (down)
        colour = juce::Colours::white;
    else if (highlighted)
        colour = colour.brighter(0.4f);
    if (isGrey)
        colour = colour.withAlpha(greyAlpha);
    const auto bounds = button.getLocalBounds().toFloat();
    g.setColour(colour);
    g.fillRoundedRectangle(bounds, bounds.getHeight() * 0.5f);
}

juce::Font ButtonLookAndFeel::getTextButtonFont(juce::TextButton& button, int buttonHeight)
{
    const auto font = scaleOf(button).getValueFont();
    return largeText ? font.withHeight(0.9f * float(buttonHeight)) : font;
}

void ButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float h = float(button.getHeight());
    auto font = getTextButtonFont(button, button.getHeight());
    // The font follows the window scale but is clamped to 10-80% of the button height, so a
    // 30-pixel button draws text between 3 and 24 pixels.
    font.setHeight(juce::jlimit(0.1f * h, 0.8f * h, font.getHeight()));
    g.setFont(font);
    g.setColour(juce::Colours::black);
    const int fh = juce::roundToInt(font.getHeight());
    g.drawFittedText(button.getButtonText(), 0, (button.getHeight() - fh) / 2, button.getWidth(), fh,
                     juce::Justification::centred, 2);
}

juce::String ButtonLookAndFeel::textFor(const juce::Button& button) const
{
    auto text = button.getButtonText();
    // An empty label falls back to onText or offText by state; the result is then cut to
    // maxTextCharacterCount characters when that is positive.
    if (text.isEmpty())
        text = button.getToggleState() ? onText : offText;
    if (maxTextCharacterCount > 0)
        text = text.substring(0, maxTextCharacterCount);
    return text;
}

void ButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto& scale = scaleOf(button);
    const bool on = button.getToggleState();
    auto fill = customColours ? colours[on ? 2 : 3] : mainColour;
    if (isGrey)
        fill = fill.withAlpha(greyAlpha);

    const float w = float(button.getWidth()), h = float(button.getHeight());
    const float s = std::min(w, h);
    auto area = button.getLocalBounds().toFloat();
    // A power symbol fills 60% of the shorter side (30% when it is also a record symbol), a record
    // symbol 50%, and forceSquare makes the box a square of the shorter side.
    if (powerSymbol)
        area = area.withSizeKeepingCentre(recordSymbol ? 0.3f * s : 0.6f * s, recordSymbol ? 0.3f * s : 0.6f * s);
    else if (recordSymbol)
        area = area.withSizeKeepingCentre(0.5f * s, 0.5f * s);
    else if (forceSquare)
        area = area.withSizeKeepingCentre(s, s);

    if (powerSymbol && iconMode)
    {
        juce::Path power;
        const auto centre = area.getCentre();
        const float radius = area.getWidth() * 0.5f;
        power.startNewSubPath(centre);
        power.lineTo(centre.x, area.getY());
        // The arc runs from 0.2π to 1.8π, leaving an opening at the top through which the stroke
        // from the centre rises.
        power.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, 0.2f * pi, 1.8f * pi, true);
        // Off is shown only by fading the main colour; customColours does not apply here.
        g.setColour(on ? mainColour : mainColour.withAlpha(greyAlpha));
        g.strokePath(power, juce::PathStrokeType(scale.getLineWidth() * 1.5f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
        return;
    }
    if (powerSymbol || recordSymbol || iconMode)
        return; // symbols and icons of other plug-ins' containers

    juce::Colour textColour;
    if (on)
    {
        g.setColour(fill);
        g.fillRect(area);
        // When on, the box is filled and the text takes colours[0], or black without custom
        // colours.
        textColour = customColours ? colours[0] : juce::Colours::black;
    }
    else
    {
        // The off gradient reads colours[3] even when customColours is off.
        if (drawGradient)
        {
            g.setGradientFill(juce::ColourGradient(colours[3].darker(1.5f).withAlpha(0.2f), 0.0f, area.getY(),
                                                   colours[3].withAlpha(0.2f), 0.0f, area.getBottom(), false));
            g.fillRect(area);
        }
        if (drawOutline)
        {
            g.setColour(fill);
            g.drawRect(area, scale.getRectLineWidth());
        }
        textColour = customColours ? colours[1] : fill;
    }

    auto font = scale.getValueFont();
    // Toggle text is capped at 90% of the height, or 60% with largeText. getTextButtonFont's
    // largeText asks for 90% instead, which drawButtonText then caps at 80%.
    font.setHeight(juce::jlimit(0.1f * h, (largeText ? 0.6f : 0.9f) * h, font.getHeight()));
    g.setFont(font);
    g.setColour(textColour);
    const int fh = juce::roundToInt(font.getHeight());
    g.drawFittedText(textFor(button), 0, (button.getHeight() - fh) / 2, button.getWidth(), fh,
                     juce::Justification::centred, 2);
}
} // namespace tonra
