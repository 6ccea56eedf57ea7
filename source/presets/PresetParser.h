#pragma once

#include "files/XmlReading.h"
#include "presets/PackInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <vector>

namespace tonra
{
class ParameterList;

// Turns preset documents (property lists) into parameter state trees and
// back, and reads pack descriptions. Stateless apart from `stringKeys`, so it
// may be used from any thread as long as `stringKeys` is not changed.
class PresetParser
{
public:
    struct PresetData
    {
        juce::ValueTree tree;
        std::map<juce::String, juce::String> extraStrings;
    };

    PresetParser() = default;
    virtual ~PresetParser() = default;

    // A copy of `state` with the values the document names; everything else
    // keeps the value it has in `state`. A null or unreadable document gives
    // the unchanged copy.
    virtual PresetData valueTreeFromPreset(juce::ValueTree state, juce::XmlDocument* document,
                                           ParameterList* parameters);
    // The "plist" root of a preset document for `tree`.
    virtual std::unique_ptr<juce::XmlElement> presetFromValueTree(juce::ValueTree tree, ParameterList* parameters,
                                                                  std::vector<juce::String> categories);
    virtual void addExtraElementsToPreset(juce::XmlElement* dict);
    virtual PackInfo packInfoFromPlist(juce::XmlDocument* document);
    virtual void getExtraStateInformation(juce::ValueTree& state);
    virtual void setExtraStateInformation(juce::XmlElement* state);

    std::vector<juce::String> categoriesFromPreset(juce::XmlDocument* document);

    // A number as preset files write it: a float with at most six significant digits.
    static juce::String formatNumber(float value);

    // Preset files come from anywhere (downloads, other machines, a broken
    // disk). They are read through the project's bounded XML path (see
    // files/XmlReading.h): only regular files, at most maximumDocumentSize
    // bytes actually read, no document type or entities, a nesting limit
    // enforced token by token. A refused file reads as an empty text and so
    // loads as the default state; `problem` (when given) says why.
    static constexpr juce::int64 maximumDocumentSize = juce::int64(Files::maximumXmlBytes);
    static juce::String readDocumentText(const juce::File& file, juce::String* problem = nullptr);
    static juce::String acceptDocumentText(juce::String text, juce::String* problem = nullptr);

    std::vector<juce::String> stringKeys;
};
} // namespace tonra
