#pragma once

#include "parameters/Parameter.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <string>
#include <vector>

namespace tonra
{
class UIContainer;
class Section;

// How one parameter is shown: the container kind (see ContainerType) and its texts.
struct ParameterUISettings
{
    ParameterUISettings() = default;
    ParameterUISettings(std::string title_, int type_, std::vector<int> linkedParameters_, bool,
                        std::vector<std::string> labels_, std::vector<bool> sideLines_,
                        std::vector<juce::Colour> colours_)
        : title(std::move(title_)),
          type(type_),
          linkedParameters(std::move(linkedParameters_)),
          labels(std::move(labels_)),
          sideLines(std::move(sideLines_)),
          colours(std::move(colours_))
    {
    }

    std::string title;
    int type = -1;
    std::vector<int> linkedParameters;
    std::vector<std::string> labels;
    std::vector<bool> sideLines { false, false };
    std::vector<juce::Colour> colours;
    juce::Colour colour { juce::Colours::black };
    UIContainer* customContainer = nullptr;
};

// The container kinds a design may ask for. The numbers are stored in the
// designs; kinds this product never shows build nothing here.
namespace ContainerType
{
enum : int
{
    None = -1,
    Slider = 0,
    Knob = 2,
    OnOff = 4,
    Radio = 13,
    DropdownList = 16,
    Last = 32
};
} // namespace ContainerType

// One slot of a column, measured in rows and in fractions of the column width.
struct UIParameter
{
    int index = -1;
    float height = 1.0f;
    float offset = 0.0f;
    float width = 1.0f;
    std::vector<int> sharedSlot;
};

struct UIColumn
{
    std::vector<UIParameter> parameters;
    float width = 1.0f;
};

// One placement of a section on a page.
struct UISection
{
    Section* section = nullptr;
    float width = 1.0f;
    int row = 0;
    float height = 1.0f;
    int anchor = 0;
};

// Greys its controls unless its state parameters are active. The values are
// written by parameter notifications on any thread and applied by the
// editor's tick, so they are atomics.
struct ParameterGroup
{
    struct StateParameter
    {
        StateParameter(int parameter_, std::vector<int> values_) : parameter(parameter_), values(std::move(values_)) {}
        StateParameter(const StateParameter& o) : parameter(o.parameter), values(o.values), value(o.value.load()) {}

        int parameter;
        std::vector<int> values;
        std::atomic<int> value { 0 };

        bool isActive() const;
    };

    ParameterGroup(std::vector<StateParameter> states_, std::vector<int> parameters_, bool anyState_)
        : states(std::move(states_)), parameters(std::move(parameters_)), anyState(anyState_)
    {
    }

    bool isActive() const;

    std::vector<StateParameter> states;
    std::vector<int> parameters;
    bool anyState = false;
    std::atomic<bool> dirty { false };
};

// Shows the controls of groups[value] and hides those of every other group.
struct MutableGroup
{
    MutableGroup(int parameter_, std::vector<std::vector<int>> groups_)
        : parameter(parameter_), groups(std::move(groups_))
    {
    }

    int parameter;
    std::vector<std::vector<int>> groups;
    std::atomic<bool> dirty { false };
    std::atomic<int> value { 0 };
};

// What a control offers for typing its value.
using DisplayFunction = void (*)(float minimum, float maximum, float* values, unsigned long count);

struct ControlParameter
{
    ControlParameter(juce::String name_, Parameter* parameter_) : name(std::move(name_)), parameter(parameter_) {}
    ControlParameter(juce::String name_, Parameter* parameter_, float defaultValue_, juce::String unit_,
                     float minimum_, float maximum_, DisplayFunction fromDisplay_, DisplayFunction toDisplay_)
        : name(std::move(name_)),
          parameter(parameter_),
          isCustom(true),
          defaultValue(defaultValue_),
          unit(std::move(unit_)),
          minimum(minimum_),
          maximum(maximum_),
          fromDisplay(fromDisplay_),
          toDisplay(toDisplay_)
    {
    }

    juce::String name;
    Parameter* parameter = nullptr;
    bool isCustom = false;
    float defaultValue = 0.0f;
    juce::String unit;
    float minimum = 0.0f;
    float maximum = 0.0f;
    DisplayFunction fromDisplay = nullptr;
    DisplayFunction toDisplay = nullptr;
};
} // namespace tonra
