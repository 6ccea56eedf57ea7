/*
 * Draws one tuner: the name in its colour across the top, the note large on the left, and on the
 * right the signed cents over a bar from -50 to +50. It repaints only when the reading changes,
 * and two unvoiced readings count as equal whatever their note and cents.
 */
#include "editor/pitch/TuningMeter.h"

#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/lookandfeel/Quarvo.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
TuningMeter::TuningMeter(juce::String name_, juce::Colour colour_) : name(std::move(name_)), colour(colour_)
{
    // Neither the meter nor any child takes mouse clicks.
    setInterceptsMouseClicks(false, false);
}

void TuningMeter::setReading(const Reading& r)
{
    if (r == reading)
        return;
    reading = r;
    repaint();
}

void TuningMeter::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float h = bounds.getHeight();
    const float w = bounds.getWidth();
    const float line = CommonLookAndFeel::scaleOf(*this).getLineWidth();
    // The name's font is capped at 30% of the height, so a short meter still has room for the note
    // and the bar.
    const float fontHeight = std::min(CommonLookAndFeel::scaleOf(*this).getValueFont().getHeight(), h * 0.3f);

    // The name above, the note at the left, the cents and the bar at the right.
    g.setColour(colour);
    g.setFont(Quarvo::getFontLight(fontHeight * 0.8f));
    g.drawText(name, bounds.withHeight(fontHeight), juce::Justification::centredLeft, false);

    const auto body = bounds.withTrimmedTop(fontHeight);
    const auto noteArea = body.withWidth(w * 0.34f);
    const auto right = body.withTrimmedLeft(w * 0.38f);
    g.setColour(juce::Colours::white.withAlpha(reading.voiced ? 1.0f : 0.35f));
    g.setFont(Quarvo::getFontLight(std::min(body.getHeight() * 0.85f, noteArea.getWidth() * 0.6f)));
    g.drawText(reading.voiced ? reading.note : juce::String("-"), noteArea, juce::Justification::centred, false);

    const auto textArea = right.withHeight(right.getHeight() * 0.5f);
    // 55% of the right side is trimmed from the top, then 5% comes off the top and bottom, so the
    // bar is 35% of its height.
    const auto barArea = right.withTrimmedTop(right.getHeight() * 0.55f).reduced(0.0f, right.getHeight() * 0.05f);
    g.setFont(Quarvo::getFontLight(std::min(textArea.getHeight() * 0.9f, fontHeight)));
    if (reading.voiced)
    {
        const int c = reading.cents;
        // 12 cents shows as +12 CT; zero and negative values get no added sign.
        const juce::String text = (c > 0 ? "+" : "") + juce::String(c) + " CT";
        g.drawText(text, textArea, juce::Justification::centred, false);
    }

    // The bar: ticks at -50, -25, 0, +25 and +50 cents; the reading fills
    // from the middle towards its side.
    const float mid = barArea.getCentreX();
    const float half = barArea.getWidth() * 0.5f;
    g.setColour(juce::Colours::white.withAlpha(0.4f));
    g.drawRect(barArea, std::max(1.0f, line * 0.5f));
    // Only the ±25 ticks are drawn here; the outline marks ±50, and the white line drawn last
    // marks 0.
    for (int tick : { -25, 25 })
    {
        const float x = mid + half * float(tick) / 50.0f;
        g.fillRect(juce::Rectangle<float>(x - 0.5f, barArea.getY() + barArea.getHeight() * 0.6f, 1.0f,
                                          barArea.getHeight() * 0.4f));
    }
    if (reading.voiced)
    {
        // Readings beyond ±50 stop at the ends: +80 cents fills the whole right half.
        const float at = float(std::clamp(reading.cents, -50, 50)) / 50.0f;
        const float x = mid + half * at;
        const auto fill = juce::Rectangle<float>::leftTopRightBottom(std::min(mid, x), barArea.getY(), std::max(mid, x),
                                                                     barArea.getBottom());
        // In tune within five cents: the bar lights up fully.
        g.setColour(colour.withAlpha(std::abs(reading.cents) <= 5 ? 1.0f : 0.6f));
        g.fillRect(fill);
        // A marker two lines wide, overhanging the bar by one line above and below, shows where
        // the reading ends.
        g.fillRect(juce::Rectangle<float>(x - line, barArea.getY() - line, 2.0f * line, barArea.getHeight() + 2.0f * line));
    }
    g.setColour(juce::Colours::white);
    g.fillRect(juce::Rectangle<float>(mid - 0.5f * line, barArea.getY(), line, barArea.getHeight()));
}
} // namespace tonra
