/*
 * Builds each embedded typeface once, on first use, through function-local statics, and wraps it
 * in fonts of the requested height.
 */
#include "editor/lookandfeel/Quarvo.h"

#include "FontData.h"

namespace tonra
{
namespace Quarvo
{
juce::Typeface::Ptr getTypefaceLight()
{
    // Initialised on the first call only, so later calls share the same typeface pointer.
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor(FontData::OswaldLight_ttf, size_t(FontData::OswaldLight_ttfSize));
    return typeface;
}

juce::Typeface::Ptr getTypefaceBold()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor(FontData::OswaldBold_ttf, size_t(FontData::OswaldBold_ttfSize));
    return typeface;
}

juce::Font getFontLight(float height)
{
    return juce::Font(getTypefaceLight()).withHeight(height);
}

juce::Font getFontBold(float height)
{
    return juce::Font(getTypefaceBold()).withHeight(height);
}
} // namespace Quarvo
} // namespace tonra
