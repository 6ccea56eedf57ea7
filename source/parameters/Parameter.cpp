#include "parameters/Parameter.h"

#include <cmath>
#include <iomanip>
#include <sstream>

ParameterValue::ParameterValue(bool hasRamper, bool roundToInteger_)
    : ramper(hasRamper ? new ParameterRamper() : nullptr), roundToInteger(roundToInteger_)
{
}

float ParameterValue::setValue(float v, unsigned long frames)
{
    if (ramper)
        return ramper->startRamp(v, frames, roundToInteger);
    storedValue.store(v, std::memory_order_relaxed);
    return v;
}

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

float* ParameterValue::checkoutValue(unsigned long frames, bool* changed)
{
    if (!ramper)
        return nullptr;
    return ramper->getAndStep(frames, *changed);
}

namespace
{
int flagsFromList(const std::vector<ParameterFlags>& list)
{
    int f = 0;
    for (auto flag : list)
        f |= flag;
    return f;
}
} // namespace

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
    const float x = getDSPValue();
    if (!values.empty())
        return valueToIndex(x, 0.0f);
    return x;
}

float Parameter::valueToIndex(float x, float hint) const
{
    if (values.empty())
        return 0.0f;
    const long h = std::lround(hint);
    if (h >= 0 && h < (long) values.size() && values[(size_t) h] == x)
        return hint;

    size_t best = 0;
    float bestDistance = std::fabs(values[0] - x);
    if (bestDistance == 0.0f)
        return 0.0f;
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
    float v = kernelValue / scale;
    if (v < minValue)
        v = minValue;
    if (v > maxValue)
        v = maxValue;
    return v;
}

std::string Parameter::stringWithDecimals(float v, int decimals) const
{
    const bool dropLeadingZero = std::fabs(minValue) < 1.0f && std::fabs(maxValue) < 1.0f;
    if (dropLeadingZero)
        decimals = 2;
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    std::string text = s.str();
    if (dropLeadingZero && text.size() > 1)
        text.erase(v < 0.0f ? 1 : 0, 1);
    return text;
}

std::string Parameter::stringFromValue(float v) const
{
    const long r = std::lround(v);
    if (!valueNames.empty())
        return valueNames.at((size_t) r);
    if (textFunction)
        return textFunction(int(r));
    if (!values.empty())
    {
        const float entry = values.at((size_t) r);
        const std::string s = stringWithDecimals(entry, 6);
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
            const float period = float(1000.0 / double(v));
            if (period >= 1000.0f)
                return stringWithDecimals(period / 1000.0f, 1) + "s";
            return stringWithDecimals(period, 0) + "ms";
        }
        case ParameterUnit::Frequency:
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
    snap = [this](float, float, float v) { return fine.load(std::memory_order_relaxed) ? v : std::round(v); };
}
