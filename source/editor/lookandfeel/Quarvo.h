#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tonra
{
// The maker's palette and typeface, shared by every part of the editor so a
// colour or font means the same thing wherever it appears.
namespace Quarvo
{
inline const juce::Colour blue { 0xFF00B8F8 };
inline const juce::Colour orange { 0xFFFFA600 };
inline const juce::Colour yellow { 0xFFFFCC00 };
inline const juce::Colour green { 0xFF54BD61 };
inline const juce::Colour red { 0xFFFF6759 };
inline const juce::Colour mauve { 0xFF977BE4 };
inline const juce::Colour background { 0xFF1D1D1D };
inline const juce::Colour white { 0xFFEEE2DF };
inline const juce::Colour blackScreen { 0xFF000000 };

// Outlines and value texts are pure white; the warm `white` above is for fills.
inline const juce::Colour pureWhite { 0xFFFFFFFF };
inline const juce::Colour outputGrey { 0xFF808080 };

// Oswald Light, the editor's text face. The typeface is made once from the
// embedded bytes; each call returns a font of the given height on it.
juce::Font getFontLight(float height = 20.0f);
// Oswald Bold, used for the product name of the about overlay.
juce::Font getFontBold(float height = 20.0f);

juce::Typeface::Ptr getTypefaceLight();
juce::Typeface::Ptr getTypefaceBold();
} // namespace Quarvo
} // namespace tonra
