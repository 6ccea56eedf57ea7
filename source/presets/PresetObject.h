#pragma once

#include <juce_core/juce_core.h>

namespace tonra
{
// Common base of what the preset browser lists: presets and directories.
class PresetObject
{
public:
    enum ObjectKind : int
    {
        presetKind = 0,
        directoryKind = 1,
    };

    PresetObject() = default;
    PresetObject(juce::String name_, int kind_, juce::File file_ = {})
        : name(std::move(name_)), kind(kind_), file(std::move(file_))
    {
    }
    virtual ~PresetObject() = default;

    PresetObject(const PresetObject&) = delete;
    PresetObject& operator=(const PresetObject&) = delete;

    juce::String name;
    int kind = presetKind;
    juce::File file;
};
} // namespace tonra
