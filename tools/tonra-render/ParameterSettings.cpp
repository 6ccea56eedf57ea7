/*
 * Parses "Id=Value" assignments against the DSP parameter list and formats that list as a table.
 * resolve finds the parameter by case-insensitive id. It tries the value first as one of the
 * parameter's value texts, then as a number with an optional unit suffix. It then checks the range
 * and, for integer and on/off parameters, that the number is whole. describe uses the same helpers
 * (unitName, valueTexts, number), so the texts and units it lists are the ones resolve accepts.
 */
#include "ParameterSettings.h"

#include "files/NumberText.h"

#include <cmath>

namespace tonra
{
namespace ParameterSettings
{
namespace
{
juce::String number(float v)
{
    // Four decimals, then trailing zeros and a bare point removed: 2.5 gives "2.5000" then "2.5";
    // 3.0 gives "3." then "3".
    return juce::String(v, 4).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

bool hasValueTexts(const Parameter& p)
{
    return p.textFunction != nullptr || !p.valueNames.empty() || p.unit == ParameterUnit::OnOff;
}

juce::StringArray valueTexts(const Parameter& p)
{
    juce::StringArray texts;
    if (p.unit == ParameterUnit::OnOff)
        return { "Off", "On" };
    // One text per whole value from min to max, so index i stands for minValue + i; for example
    // min 0 and max 11 give twelve texts.
    for (int v = int(p.minValue); v <= int(p.maxValue); ++v)
        texts.add(p.stringFromValue(float(v)));
    return texts;
}

// A plain decimal number, optionally followed by the parameter's unit.
std::optional<float> parseNumber(const Parameter& p, juce::String text)
{
    text = text.trim();
    const auto unit = unitName(p);
    // The unit is removed case-insensitively along with surrounding space: "250 ms" on a
    // milliseconds parameter parses as 250.
    if (unit.isNotEmpty() && text.endsWithIgnoreCase(unit))
        text = text.dropLastCharacters(unit.length()).trim();
    const auto value = Files::parseDecimal(text);
    if (!value)
        return std::nullopt;
    return float(*value);
}
} // namespace

juce::String unitName(const Parameter& p)
{
    switch (p.unit)
    {
        case ParameterUnit::Percent: return "%";
        case ParameterUnit::Seconds: return "s";
        case ParameterUnit::Milliseconds: return "ms";
        case ParameterUnit::Degrees: return juce::String::fromUTF8("\xC2\xB0");
        case ParameterUnit::Rate: return "Hz";
        case ParameterUnit::Frequency: return "Hz";
        case ParameterUnit::Decibels: return "dB";
        case ParameterUnit::Generic:
            // Generic parameters get a unit only for the ids Pitch and Formant.
            return (p.id == "Pitch" || p.id == "Formant") ? "st" : "";
        default: return "";
    }
}

std::optional<Resolved> resolve(const ParameterList& list, const juce::String& assignment, juce::String& error)
{
    const int equals = assignment.indexOfChar('=');
    // Rejects text with no '=' (index -1) and text with an empty id such as "=5" (index 0).
    if (equals <= 0)
    {
        error = "expected ID=VALUE, got \"" + assignment + "\"";
        return std::nullopt;
    }
    const auto id = assignment.substring(0, equals).trim();
    // Surrounding quotes are removed, so a quoted value text may contain spaces.
    const auto valueText = assignment.substring(equals + 1).trim().unquoted();

    const Parameter* p = nullptr;
    for (const auto* candidate : list.dspParameters)
        if (id.equalsIgnoreCase(juce::String(candidate->id)))
            p = candidate;
    if (p == nullptr)
    {
        error = "unknown parameter \"" + id + "\" (tonra-render --list-params lists them)";
        return std::nullopt;
    }

    if (hasValueTexts(*p))
    {
        const auto texts = valueTexts(*p);
        // The text match ignores case. For on/off the index is the value (Off 0, On 1); otherwise
        // it is the offset from minValue, so the third text of a range starting at 0 resolves to
        // 2.
        const int found = texts.indexOf(valueText, true);
        if (found >= 0)
            return Resolved { p, p->unit == ParameterUnit::OnOff ? float(found) : p->minValue + float(found) };
    }

    // Reached when no value text matched or the parameter has none; the value must then be
    // numeric.
    const auto value = parseNumber(*p, valueText);
    if (!value)
    {
        error = "\"" + valueText + "\" is not a value of " + juce::String(p->id);
        if (hasValueTexts(*p))
            error << " (one of: " << valueTexts(*p).joinIntoString(", ") << ")";
        return std::nullopt;
    }
    // Range is checked before wholeness, so 12.5 on a 0..11 integer parameter is reported as out
    // of range.
    if (*value < p->minValue || *value > p->maxValue)
    {
        error = juce::String(p->id) + " must be between " + number(p->minValue) + " and " + number(p->maxValue);
        if (unitName(*p).isNotEmpty())
            error << " " << unitName(*p);
        error << ", got " << number(*value);
        return std::nullopt;
    }
    // Switches and counted values take whole numbers; rounding 3.7 to a key
    // or 0.5 to a switch position would guess what was meant.
    const bool whole = p->unit == ParameterUnit::Integer || p->unit == ParameterUnit::OnOff;
    if (whole && *value != std::round(*value))
    {
        error = juce::String(p->id) + " takes a whole number";
        if (hasValueTexts(*p))
            error << " or one of: " << valueTexts(*p).joinIntoString(", ");
        error << ", got " << valueText;
        return std::nullopt;
    }
    return Resolved { p, *value };
}

juce::String describe(const ParameterList& list)
{
    juce::String out;
    // The header uses the same column widths (19, 16, 10 and 6 characters) as the rows below, so
    // the columns line up.
    out << juce::String("ID").paddedRight(' ', 19) << juce::String("RANGE").paddedRight(' ', 16)
        << juce::String("DEFAULT").paddedRight(' ', 10) << juce::String("UNIT").paddedRight(' ', 6) << "VALUES\n";
    for (const auto* p : list.dspParameters)
    {
        const auto unit = unitName(*p);
        juce::String values;
        if (hasValueTexts(*p))
            values = valueTexts(*p).joinIntoString(", ");
        // The default is shown as On/Off for switches, as its value text when the parameter has
        // texts, and as a number otherwise.
        juce::String defaultText = number(p->defaultValue);
        if (p->unit == ParameterUnit::OnOff)
            defaultText = p->defaultValue != 0.0f ? "On" : "Off";
        else if (hasValueTexts(*p))
            defaultText = p->stringFromValue(p->defaultValue);
        out << juce::String(p->id).paddedRight(' ', 19)
            << (number(p->minValue) + " .. " + number(p->maxValue)).paddedRight(' ', 16)
            << defaultText.paddedRight(' ', 10) << unit.paddedRight(' ', 6) << values << "\n";
    }
    return out;
}
} // namespace ParameterSettings
} // namespace tonra
