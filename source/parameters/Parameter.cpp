/*
 * Describes a parameter's range, unit and display rules and converts between kernel values, host
 * values and text. ParameterValue sends writes to a ParameterRamper for smoothing, or keeps them
 * in an atomic for NoRamp parameters. stringFromValue formats a value for display. valueFromString
 * parses typed text by first matching the shown text of whole values, then splitting a number from
 * its suffix and converting, clamping and rounding it. For list parameters the host sees indices
 * into values, while the DSP value holds the entry itself.
 */
#include "parameters/Parameter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <iomanip>
#include <sstream>

namespace tonra
{
// Every method below checks for the ramper and otherwise uses storedValue.
ParameterValue::ParameterValue(bool hasRamper, bool roundToInteger_)
    : ramper(hasRamper ? new ParameterRamper() : nullptr), roundToInteger(roundToInteger_)
{
}

// Returns the value that took effect: the ramper's result, rounded when roundToInteger, or v
// unchanged.
float ParameterValue::setValue(float v, unsigned long frames)
{
    if (ramper)
        return ramper->startRamp(v, frames, roundToInteger);
    storedValue.store(v, std::memory_order_relaxed);
    return v;
}

// With a ramper, storedValue mirrors its requested target, so both paths report the latest
// requested value.
float ParameterValue::getDSPValue()
{
    if (ramper)
    {
        const float v = ramper->getRequestedValue();
        storedValue.store(v, std::memory_order_relaxed);
        return v;
    }
    return storedValue.load(std::memory_order_relaxed);
}

void ParameterValue::prepare(unsigned long frames)
{
    if (ramper)
        ramper->prepareIfChanged(frames);
}

void ParameterValue::init()
{
    if (ramper)
        ramper->init();
}

// nullptr tells the caller there is no per-sample ramp. changed is written only when a ramper
// exists.
float* ParameterValue::checkoutValue(unsigned long frames, bool* changed)
{
    if (!ramper)
        return nullptr;
    return ramper->getAndStep(frames, *changed);
}

namespace
{
// ORs the list into one mask, so repeated flags have no further effect.
int flagsFromList(const std::vector<ParameterFlags>& list)
{
    int f = 0;
    for (auto flag : list)
        f |= flag;
    return f;
}
} // namespace

// The value ramps unless NoRamp is set, and Integer parameters round their ramp targets.
Parameter::Parameter(int index_, std::string id_, float minValue_, float maxValue_, float defaultValue_,
                     ParameterUnit unit_, std::vector<ParameterFlags> flagList, float scale_)
    : ParameterBase(index_, std::move(id_)),
      minValue(minValue_),
      maxValue(maxValue_),
      defaultValue(defaultValue_),
      unit(unit_),
      flags(flagsFromList(flagList)),
      scale(scale_),
      value((flags & NoRamp) == 0, unit_ == ParameterUnit::Integer)
{
}

// A template with a non-empty values list is never rounded, because its DSP value is an entry, not
// an index.
Parameter::Parameter(int index_, std::string id_, const ParameterTemplate& t, float defaultValue_,
                     unsigned long feedbackLength_)
    : ParameterBase(index_, std::move(id_)),
      feedbackLength((unsigned int) feedbackLength_),
      minValue(t.minValue),
      maxValue(t.maxValue),
      defaultValue(defaultValue_),
      unit(t.unit),
      flags(t.flags),
      scale(t.scale),
      values(t.values),
      valueNames(t.valueNames),
      curve(t.curve),
      inverseCurve(t.inverseCurve),
      textFunction(t.textFunction),
      value((t.flags & NoRamp) == 0, t.unit == ParameterUnit::Integer && t.values.empty())
{
}

float Parameter::getUIValue()
{
    // List parameters report the index of the entry nearest the DSP value.
    const float x = getDSPValue();
    if (!values.empty())
        return valueToIndex(x, 0.0f);
    return x;
}

float Parameter::valueToIndex(float x, float hint) const
{
    if (values.empty())
        return 0.0f;
    // A hint that already names an exact match is returned without searching.
    const long h = std::lround(hint);
    if (h >= 0 && h < (long) values.size() && values[(size_t) h] == x)
        return hint;

    size_t best = 0;
    float bestDistance = std::fabs(values[0] - x);
    if (bestDistance == 0.0f)
        return 0.0f;
    // The scan stops at the first entry no closer than the best so far, so it finds the nearest
    // only when values is ordered; ties keep the earlier entry. For {1,2,4,8} and x=3 the
    // distances are 2, 1, 1, and the result is index 1.
    for (size_t i = 1; i < values.size(); ++i)
    {
        const float d = std::fabs(values[i] - x);
        if (d == 0.0f)
            return float(i);
        if (d >= bestDistance)
            break;
        bestDistance = d;
        best = i;
    }
    return float(best);
}

float Parameter::convertValueForUI(float kernelValue) const
{
    if (!values.empty())
        return valueToIndex(kernelValue, 0.0f);
    // Converts to UI units by dividing by scale, then clamps into minValue..maxValue.
    float v = kernelValue / scale;
    if (v < minValue)
        v = minValue;
    if (v > maxValue)
        v = maxValue;
    return v;
}

std::string Parameter::stringWithDecimals(float v, int decimals) const
{
    // When the whole range lies inside (-1, 1), two decimals are always used and the leading zero
    // is dropped: 0.25 becomes ".25" and -0.5 becomes "-.50".
    const bool dropLeadingZero = std::fabs(minValue) < 1.0f && std::fabs(maxValue) < 1.0f;
    if (dropLeadingZero)
        decimals = 2;
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    std::string text = s.str();
    // A small negative value rounds to zero: shown without a sign ("0dB", not "-0dB").
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    if (dropLeadingZero && text.size() > 1)
        text.erase(text[0] == '-' ? 1 : 0, 1);
    return text;
}

std::string Parameter::stringFromValue(float v) const
{
    // r is the index for names, text functions and list entries. .at throws std::out_of_range for
    // an index outside the list, a negative one included.
    const long r = std::lround(v);
    if (!valueNames.empty())
        return valueNames.at((size_t) r);
    if (textFunction)
        return textFunction(int(r));
    if (!values.empty())
    {
        const float entry = values.at((size_t) r);
        const std::string s = stringWithDecimals(entry, 6);
        // Counts fractional digits from the last nonzero one back to the point. 1.5 gives
        // "1.500000", so 1 decimal and "1.5"; 1.05 gives 2 decimals; 2.0 gives 0 decimals and "2".
        int significant = 0;
        const auto point = s.find('.');
        if (point != std::string::npos)
        {
            bool counting = false;
            for (size_t i = s.size(); i-- > point + 1;)
            {
                if (s[i] != '0')
                    counting = true;
                if (counting)
                    ++significant;
            }
        }
        return stringWithDecimals(entry, significant);
    }

    switch (unit)
    {
        case ParameterUnit::Integer:
            return stringWithDecimals(v, 0);
        case ParameterUnit::OnOff:
            return r == 1 ? "On" : "Off";
        case ParameterUnit::Percent:
            return stringWithDecimals(v, 0) + "%";
        case ParameterUnit::Seconds:
            return stringWithDecimals(v, 1) + "s";
        case ParameterUnit::Milliseconds:
            if (v >= 1000.0f)
                return stringWithDecimals(v / 1000.0f, 1) + "s";
            return stringWithDecimals(v, 0) + "ms";
        case ParameterUnit::Degrees:
            return stringWithDecimals(v, 0) + "\xC2\xB0";
        case ParameterUnit::Rate:
        {
            if (hasFlag(RateAsFrequency))
                return stringWithDecimals(v, 2) + "Hz";
            // A rate is stored as a frequency and shown as its period: 4 gives "250ms", and 0.5
            // gives 2000 ms, shown as "2.0s".
            const float period = float(1000.0 / double(v));
            if (period >= 1000.0f)
                return stringWithDecimals(period / 1000.0f, 1) + "s";
            return stringWithDecimals(period, 0) + "ms";
        }
        case ParameterUnit::Frequency:
            // Magnitudes below 10 get one decimal ("2.5Hz"); larger ones get none ("440Hz").
            if (v >= 10.0f || v <= -10.0f)
                return stringWithDecimals(v, 0) + "Hz";
            return stringWithDecimals(v, 1) + "Hz";
        case ParameterUnit::Decibels:
            return stringWithDecimals(v, 0) + "dB";
        case ParameterUnit::Generic:
        default:
            return stringWithDecimals(v, 1);
    }
}

// Returns the first whole value in the range whose shown text matches exactly, or 0 when nothing
// matches or text is null.
float Parameter::stringToIntValue(const char* text) const
{
    const std::string wanted(text != nullptr ? text : "");
    for (int i = int(minValue); i <= int(maxValue); ++i)
        if (stringFromValue(float(i)) == wanted)
            return float(i);
    return 0.0f;
}

PitchParameter::PitchParameter()
    : Parameter(4, "Pitch", -12.0f, 12.0f, 0.0f, ParameterUnit::Generic, {}, 1.0f)
{
    // Pitch snaps to whole semitones unless fine is set; fine is read with relaxed ordering.
    snap = [this](float, float, float v) { return fine.load(std::memory_order_relaxed) ? v : std::round(v); };
}

namespace
{
std::string lowered(std::string s)
{
    for (auto& c : s)
        c = char(std::tolower((unsigned char) c));
    return s;
}

std::string trimmed(const std::string& s)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0;
    size_t end = s.size();
    // Only space, tab, newline and carriage return count as blanks.
    while (begin < end && isSpace(s[begin]))
        ++begin;
    while (end > begin && isSpace(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// A leading decimal number ("-2.5", "+3", ".25", "1,5", "-inf") and what
// follows it, spaces removed and in lower case. The parse ignores the C
// locale, which a host may have changed.
bool splitNumber(const std::string& text, double& number, std::string& rest)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const std::string tail = lowered(text.substr(i));
    // After an optional sign, "inf" or "infinity" gives ±HUGE_VAL. Any other word that starts with
    // "inf" consumes only three letters, and the remainder becomes the suffix.
    if (tail.compare(0, 3, "inf") == 0)
    {
        number = negative ? -HUGE_VAL : HUGE_VAL;
        i += tail.compare(0, 8, "infinity") == 0 ? 8 : 3;
    }
    else
    {
        double whole = 0.0;
        double fraction = 0.0;
        double scale = 1.0;
        bool digits = false;
        bool point = false;
        for (; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c >= '0' && c <= '9')
            {
                digits = true;
                if (point)
                    fraction += (c - '0') * (scale *= 0.1);
                else
                    whole = whole * 10.0 + (c - '0');
            }
            else if ((c == '.' || c == ',') && !point)
            {
                point = true;
            }
            else
            {
                break;
            }
        }
        // Text with no digit, such as "-", "." or "abc", is not a number.
        if (!digits)
            return false;
        number = (whole + fraction) * (negative ? -1.0 : 1.0);
    }

    // The suffix is everything after the number, lowercased, with spaces and tabs removed.
    rest.clear();
    for (; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\t')
            rest += char(std::tolower((unsigned char) text[i]));
    return true;
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> choices)
{
    for (const char* c : choices)
        if (word == c)
            return true;
    return false;
}

// The number with its suffix in the unit's own terms, or NaN when the suffix
// is not one of the unit's.
double inUnit(ParameterUnit unit, double v, const std::string& suffix)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    const bool plain = suffix.empty();
    switch (unit)
    {
        case ParameterUnit::Percent:
            return plain || suffix == "%" ? v : none;
        case ParameterUnit::Seconds:
            if (plain || isOneOf(suffix, { "s", "sec", "secs", "second", "seconds" }))
                return v;
            // Seconds also accept milliseconds: "500ms" gives 0.5.
            return isOneOf(suffix, { "ms", "msec", "millisecond", "milliseconds" }) ? v / 1000.0 : none;
        case ParameterUnit::Milliseconds:
            if (plain || isOneOf(suffix, { "ms", "msec", "millisecond", "milliseconds" }))
                return v;
            return isOneOf(suffix, { "s", "sec", "secs", "second", "seconds" }) ? v * 1000.0 : none;
        case ParameterUnit::Rate:
            // A rate reads as a frequency, or as the period it is shown as.
            if (plain || suffix == "hz")
                return v;
            if (suffix == "khz")
                return v * 1000.0;
            // A period is converted to a frequency: "250ms" gives 4 Hz. A zero or negative period
            // gives HUGE_VAL, which valueFromString clamps to maxValue.
            if (isOneOf(suffix, { "ms", "msec", "millisecond", "milliseconds" }))
                return v > 0.0 ? 1000.0 / v : HUGE_VAL;
            if (isOneOf(suffix, { "s", "sec", "secs", "second", "seconds" }))
                return v > 0.0 ? 1.0 / v : HUGE_VAL;
            return none;
        case ParameterUnit::Frequency:
            if (plain || suffix == "hz")
                return v;
            return suffix == "khz" ? v * 1000.0 : none;
        case ParameterUnit::Degrees:
            return plain || isOneOf(suffix, { "\xC2\xB0", "deg", "degree", "degrees" }) ? v : none;
        case ParameterUnit::Decibels:
            return plain || suffix == "db" ? v : none;
        case ParameterUnit::Generic:
        case ParameterUnit::Integer:
        case ParameterUnit::OnOff:
        default:
            // Generic, Integer and OnOff take bare numbers only.
            return plain ? v : none;
    }
}
} // namespace

std::optional<float> Parameter::valueFromString(const std::string& input) const
{
    const std::string text = trimmed(input);
    const std::string lower = lowered(text);
    if (text.empty())
        return std::nullopt;

    // Whole parameters try text matching first, and their parsed numbers end rounded to an
    // integer.
    const bool whole = unit == ParameterUnit::Integer || unit == ParameterUnit::OnOff || !values.empty()
                       || !valueNames.empty() || textFunction;

    // What the parameter shows for one of its whole values (a name, "On"), or
    // one of the alternatives of a shown "C#/Db".
    if (whole && maxValue - minValue < 1000.0f)
    {
        // Matching is tried only when the range spans fewer than 1000 values. Indices outside a
        // name or value list throw and are skipped.
        for (int i = int(std::ceil(minValue)); float(i) <= maxValue; ++i)
        {
            std::string shown;
            try
            {
                shown = lowered(stringFromValue(float(i)));
            }
            catch (const std::out_of_range&)
            {
                continue;
            }
            if (shown == lower)
                return float(i);
            // Each slash-separated part of a shown text also matches on its own, so "C#/Db"
            // accepts "c#" or "db".
            for (size_t from = 0, slash = 0; slash != std::string::npos; from = slash + 1)
            {
                slash = shown.find('/', from);
                if (shown.find('/') != std::string::npos && shown.substr(from, slash - from) == lower)
                    return float(i);
            }
        }
    }
    if (unit == ParameterUnit::OnOff)
    {
        // Word answers are clamped into the range, so a range without 1 or 0 gets its nearest end.
        if (isOneOf(lower, { "on", "true", "yes" }))
            return std::clamp(1.0f, minValue, maxValue);
        if (isOneOf(lower, { "off", "false", "no" }))
            return std::clamp(0.0f, minValue, maxValue);
    }

    double number = 0.0;
    std::string suffix;
    if (!splitNumber(text, number, suffix))
        return std::nullopt;

    double v;
    // For a list, the typed number is an entry value and becomes the index of its nearest entry;
    // any suffix is rejected.
    if (!values.empty())
    {
        // A list parameter's host value is the index of its nearest entry.
        if (!suffix.empty() || std::isnan(number))
            return std::nullopt;
        v = valueToIndex(float(number), 0.0f);
    }
    else
    {
        v = inUnit(unit, number, suffix);
    }
    if (std::isnan(v))
        return std::nullopt;
    // The value is clamped first, then whole values are rounded within ceil(min)..floor(max). With
    // Integer 0..10, "3.6" gives 4 and "inf" gives 10.
    v = std::clamp(v, double(minValue), double(maxValue));
    if (whole)
        v = std::clamp(std::round(v), std::ceil(double(minValue)), std::floor(double(maxValue)));
    return float(v);
}
} // namespace tonra
