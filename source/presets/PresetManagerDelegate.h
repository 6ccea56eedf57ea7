#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tonra
{
class ParameterList;

// What the preset library needs from its owner, the processor.
class PresetManagerDelegate
{
public:
    virtual ~PresetManagerDelegate() = default;

    // Every parameter takes its value from `tree` ("value" may be given as text).
    virtual void replaceTreeState(juce::ValueTree tree) = 0;
    // Stores the favourites text persistently.
    virtual void saveFavoritePresets(juce::String text) = 0;
    // Reads the stored favourites and, when there are any, hands them to
    // PresetManager::retrieveFavoritePresets(text).
    virtual void retrieveFavoritePresets() = 0;
    virtual ParameterList* getParameters() = 0;
    virtual juce::ValueTree getCurrentTreeState() = 0;
};
} // namespace tonra
