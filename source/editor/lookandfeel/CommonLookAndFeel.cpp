/*
 * Finds the scale a component draws with by walking up its parents to the first ScaledWindow,
 * falling back to one process-wide stand-alone scale. Every editor size is derived from the window
 * height: initValues fixes reference sizes in proportion to the height, and each getter multiplies
 * them by the ratio of the current height to the initial one, so initValues has to run before the
 * sizes fit a window.
 */
#include "editor/lookandfeel/CommonLookAndFeel.h"

#include "parameters/Parameter.h"

#include <algorithm>

namespace tonra
{
namespace
{
// Every size is designed for a window this many pixels high.
constexpr float referenceHeight = 360.0f;
} // namespace

CommonLookAndFeel::CommonLookAndFeel()
{
    setColour(juce::PopupMenu::backgroundColourId, Quarvo::background);
}

const EditorScale& CommonLookAndFeel::scaleOf(const juce::Component& component)
{
    // The walk starts at the component itself, so an editor that is a ScaledWindow finds its own
    // scale.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (auto* window = dynamic_cast<const ScaledWindow*>(c))
            return window->getScale();
    return standaloneScale();
}

EditorScale& CommonLookAndFeel::standaloneScale()
{
    static EditorScale scale;
    return scale;
}

void EditorScale::initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector)
{
    // Example: a 720-pixel window gives a = 2, so the font height is 40 and the header 70.
    const float a = windowHeight / referenceHeight;
    initialWindowHeight = windowHeight;
    currentWindowHeight = windowHeight;
    initialLineWidth = 1.5f * a;
    initialFontHeight = 20.0f * a;
    initialMargin = 2.2f * a;
    initialHeaderHeight = 35.0f * a;
    initialPageSelectorHeight = hasPageSelector ? 25.0f * a : 0.0f;
    initialKeyboardHeight = hasKeyboard ? 50.0f * a : 0.0f;
    // The share of the height left for the plugin area: 360 pixels with keyboard and page selector
    // gives (360 − 35 − 25 − 50) / 360 ≈ 0.69, which shrinks fonts, lines and margins.
    initialPluginRatio =
        (windowHeight - initialHeaderHeight - initialPageSelectorHeight - initialKeyboardHeight) / windowHeight;
}

juce::Font EditorScale::getValueFont() const
{
    return Quarvo::getFontLight(getCurrentRatio() * initialFontHeight * initialPluginRatio);
}

juce::Font EditorScale::getTitleFont() const
{
    const auto value = getValueFont();
    return value.withHeight(value.getHeight() * 1.5f);
}

float EditorScale::getLineWidth() const
{
    // Clamped to at least one pixel so lines stay visible in small windows.
    return std::max(1.0f, getCurrentRatio() * initialLineWidth * initialPluginRatio);
}

float EditorScale::getHorizontalMargin() const
{
    return std::max(1.0f, getCurrentRatio() * initialMargin * initialPluginRatio);
}

std::string CommonLookAndFeel::updateValueText(float value) const
{
    return parameter != nullptr ? parameter->stringFromValue(value) : std::string();
}
} // namespace tonra
