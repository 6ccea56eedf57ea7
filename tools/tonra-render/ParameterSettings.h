#pragma once

#include "parameters/ParameterList.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tonra
{
// Turns "--set Id=Value" texts into host values of the parameter table, and
// lists the table for "--list-params".
namespace ParameterSettings
{
struct Resolved
{
    const Parameter* parameter = nullptr;
    float hostValue = 0.0f;
};

// `error` explains what is wrong (unknown id, text no value has, out of range).
std::optional<Resolved> resolve(const ParameterList& list, const juce::String& assignment, juce::String& error);

// The id, range, default, unit and value texts of every parameter, in host order.
juce::String describe(const ParameterList& list);

juce::String unitName(const Parameter& p);
} // namespace ParameterSettings
} // namespace tonra
