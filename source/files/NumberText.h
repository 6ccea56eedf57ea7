#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tonra
{
namespace Files
{
// A plain decimal number as people and programs write one: an optional
// sign, digits with at most one decimal point, an optional exponent
// ("-3", "19.9795", ".5", "1e-05"), white space around it allowed. Anything
// else ("5-3", "e5", "1.2.3", "nan", "inf", "0x10", "") gives nothing, as
// does a number too large for a double.
std::optional<double> parseDecimal(const juce::String& text);
} // namespace Files
} // namespace tonra
