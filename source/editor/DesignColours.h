#pragma once

#include <juce_graphics/juce_graphics.h>

// The accent colours the editor's sections and controls are drawn in.
namespace TonraColours
{
const juce::Colour blue { 0xFF00B8F8 };
const juce::Colour orange { 0xFFFFA600 };
const juce::Colour green { 0xFF54BD61 };
const juce::Colour red { 0xFFFF6759 };
const juce::Colour background { 0xFF1D1D1D };
const juce::Colour white { 0xFFEEE2DF };
const juce::Colour neutral { 0xFF808080 };
} // namespace TonraColours
