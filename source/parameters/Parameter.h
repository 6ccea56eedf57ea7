#pragma once

#include "parameters/ParameterRamper.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tonra
{
// Threads: a Parameter's description (range, unit, flags, lists, curves, text)
// is fixed after construction and may be read from any thread. Its value state
// lives in ParameterValue: a change may arrive on any thread (host automation,
// the message thread); the audio thread reads it through checkoutValue().
// The ramper handles that hand-off (see ParameterRamper.h); a NoRamp value is
// a single atomic float.

enum class ParameterUnit : int
{
    Generic = 0,
    Integer = 1,
    OnOff = 2,
    Percent = 3,
    Seconds = 4,
    Milliseconds = 5,
    Degrees = 6,
    Rate = 7,
    Frequency = 8,
    Decibels = 10,
};

enum ParameterFlags : int
{
    NoFlags = 0,
    NoRamp = 0x02,
    LinearFrequency = 0x04,
    RateAsFrequency = 0x10,
    NamedInteger = 0x20,
};

// In-place block mapping between the host's 0..1 control travel and a range.
using CurveFunction = void (*)(float minValue, float maxValue, float* values, unsigned long count);
using SnapFunction = std::function<float(float start, float end, float value)>;
using TextFunction = std::function<std::string(int)>;

struct ParameterTemplate
{
    float minValue = 0.0f;
    float maxValue = 1.0f;
    ParameterUnit unit = ParameterUnit::Generic;
    int flags = 0;
    float scale = 1.0f;
    std::vector<float> values;
    std::vector<std::string> valueNames;
    void* reserved = nullptr;
    CurveFunction curve = nullptr;
    CurveFunction inverseCurve = nullptr;
    TextFunction textFunction;
};

class ParameterBase
{
public:
    ParameterBase(int index_, std::string id_) : index(index_), id(std::move(id_)) {}
    virtual ~ParameterBase() = default;

    int index;
    std::string id;
};

class ParameterValue
{
public:
    ParameterValue(bool hasRamper, bool roundToInteger);

    float setValue(float v, unsigned long frames);
    float getDSPValue();
    void prepare(unsigned long frames);
    void init();
    float* checkoutValue(unsigned long frames, bool* changed);

    ParameterRamper* getRamper() { return ramper.get(); }

private:
    std::unique_ptr<ParameterRamper> ramper;
    std::atomic<float> storedValue { 0.0f };
    bool roundToInteger;
};

class Parameter : public ParameterBase
{
public:
    Parameter(int index, std::string id, float minValue, float maxValue, float defaultValue, ParameterUnit unit,
              std::vector<ParameterFlags> flags, float scale);
    Parameter(int index, std::string id, const ParameterTemplate& t, float defaultValue,
              unsigned long feedbackLength);
    ~Parameter() override = default;

    virtual std::string stringFromValue(float v) const;
    std::string stringWithDecimals(float v, int decimals) const;
    float stringToIntValue(const char* text) const;
    // The host value a typed text stands for, within the range: what
    // stringFromValue() shows (units and the period form included), a plain
    // number in the parameter's unit, or a number with a usual unit suffix
    // ("1.5s" or "1500ms", "8Hz", "-3 dB"). Nothing when the text names no
    // value of this parameter.
    std::optional<float> valueFromString(const std::string& text) const;

    float setValue(float v, unsigned long frames) { return value.setValue(v, frames); }
    float getDSPValue() { return value.getDSPValue(); }
    float getUIValue();
    void prepare(unsigned long frames) { value.prepare(frames); }
    float* checkoutValue(unsigned long frames, bool* changed) { return value.checkoutValue(frames, changed); }
    void init() { value.init(); }

    float valueToIndex(float x, float hint) const;
    float convertValueForUI(float kernelValue) const;

    bool hasFlag(int flag) const { return (flags & flag) != 0; }

    unsigned int feedbackLength = 0;
    float minValue;
    float maxValue;
    float defaultValue;
    ParameterUnit unit;
    int flags = 0;
    float scale = 1.0f;
    std::vector<float> values;
    std::vector<std::string> valueNames;
    std::atomic<float> currentIndex { 0.0f };
    CurveFunction curve = nullptr;
    CurveFunction inverseCurve = nullptr;
    SnapFunction snap;
    TextFunction textFunction;
    ParameterValue value;
    float lastFoundIndex = 0.0f;
};

// The transposition control: moves in whole semitones unless "fine" is on.
class PitchParameter : public Parameter
{
public:
    PitchParameter();

    std::atomic<bool> fine { false };
};
} // namespace tonra
