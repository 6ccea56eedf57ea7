/*
 * Converts between preset documents laid out as property lists (a root, a first child holding
 * alternating key and value elements) and copies of the parameter state tree, and reads pack
 * descriptions and category lists from the same layout. valueTreeFromPreset and
 * categoriesFromPreset take documents whose text has already passed readDocumentText or
 * acceptDocumentText, which bound the size and the XML accepted. presetFromValueTree writes named
 * integer parameters as their value names in "string" elements and everything else as "real"
 * numbers. valueTreeFromPreset reads both forms, so a saved preset loads back the same values.
 */
#include "presets/PresetParser.h"

#include "files/FileReading.h"
#include "files/NumberText.h"
#include "parameters/ParameterList.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tonra
{
namespace
{
// The first child of the root holds the key/value pairs; neither tag is
// examined, so any property-list-like document is walked the same way.
std::unique_ptr<juce::XmlElement> openRoot(juce::XmlDocument* document)
{
    // Every walker below relies on this: a non-null result always has a first child, so callers
    // dereference it without checking.
    if (document == nullptr)
        return nullptr;
    auto root = document->getDocumentElement();
    if (root == nullptr || root->getFirstChildElement() == nullptr)
        return nullptr;
    return root;
}

// Linear search by exact id; a null list or an unknown id gives null, which callers treat as "not
// a named integer".
Parameter* findParameter(ParameterList* parameters, const juce::String& id)
{
    if (parameters == nullptr)
        return nullptr;
    const auto wanted = id.toStdString();
    for (auto* p : parameters->dspParameters)
        if (p->id == wanted)
            return p;
    return nullptr;
}

// The first child whose "id" property equals `id`; an invalid tree when none does, which callers
// check before writing.
juce::ValueTree findChildWithId(juce::ValueTree& tree, const juce::String& id)
{
    for (auto child : tree)
        if (child.getProperty("id").toString() == id)
            return child;
    return {};
}

// Only plain finite decimal numbers reach the parameter state: a "nan" or
// "inf" written by some other tool would otherwise travel into the host's
// normalised ranges, and "5-3" would quietly read as 5.
bool isFiniteNumberText(const juce::String& text)
{
    return Files::parseDecimal(text).has_value();
}

std::string textOfInteger(const Parameter& p, float value)
{
    // The value is truncated as stored, but kept inside the range so that a
    // stray value never asks a text function for a name it does not have.
    const auto lo = std::ceil(p.minValue);
    const auto hi = std::floor(p.maxValue);
    const auto v = juce::jlimit(lo, hi, std::isfinite(value) ? std::trunc(value) : lo);
    try
    {
        return p.stringFromValue(v);
    }
    catch (const std::out_of_range&)
    {
        // A name lookup that still fails writes an empty "string" element; reading it back skips
        // it, so that parameter keeps its default.
        return {};
    }
}
} // namespace

juce::String PresetParser::formatNumber(float value)
{
    char text[64];
    // %g keeps six significant digits: 0.1f prints as "0.1", 1234567 as "1.23457e+06".
    std::snprintf(text, sizeof(text), "%g", double(value));
    return juce::String(text);
}

juce::String PresetParser::readDocumentText(const juce::File& file, juce::String* problem)
{
    auto read = Files::readRegularFile(file, size_t(maximumDocumentSize));
    if (!read.ok)
    {
        // On a refused read the reader's own explanation is passed on, and the empty result loads
        // as the default state.
        if (problem != nullptr)
            *problem = read.problem;
        return {};
    }
    return acceptDocumentText(Files::textFromBytes(read.data), problem);
}

juce::String PresetParser::acceptDocumentText(juce::String text, juce::String* problem)
{
    const auto refusal = Files::checkXmlText(text);
    if (refusal.isEmpty())
        return text;
    if (problem != nullptr)
        *problem = "is not a readable XML document (" + refusal + ")";
    return {};
}

PresetParser::PresetData PresetParser::valueTreeFromPreset(juce::ValueTree state, juce::XmlDocument* document,
                                                           ParameterList* parameters)
{
    PresetData data;
    // Works on a copy, so the caller's state is never changed whatever the document holds.
    data.tree = state.createCopy();

    auto root = openRoot(document);
    if (root == nullptr)
        return data;

    // The last key seen applies to each following value element; a value with no key before it
    // looks up the empty id.
    juce::String key;
    for (auto* element : root->getFirstChildElement()->getChildIterator())
    {
        const auto& tag = element->getTagName();
        if (tag == "key")
        {
            key = element->getAllSubText();
        }
        else if (tag == "real" || tag == "integer")
        {
            const auto text = element->getAllSubText();
            auto child = findChildWithId(data.tree, key);
            if (child.isValid() && isFiniteNumberText(text))
                child.setProperty("value", text.trim(), nullptr);
        }
        else if (tag == "string")
        {
            const auto text = element->getAllSubText();
            if (text.isEmpty())
                continue;
            if (std::find(stringKeys.begin(), stringKeys.end(), key) != stringKeys.end())
                data.extraStrings[key] = text;

            auto* parameter = findParameter(parameters, key);
            if (parameter == nullptr || !parameter->hasFlag(NamedInteger))
                continue;

            // A name no value renders to gives 0, kept inside the range so
            // that, say, a note parameter starting at 36 gets a legal value.
            auto value = parameter->stringToIntValue(text.toRawUTF8());
            value = juce::jlimit(std::ceil(parameter->minValue), std::floor(parameter->maxValue), value);
            auto child = findChildWithId(data.tree, key);
            if (child.isValid())
                child.setProperty("value", juce::String(int(value)), nullptr);
        }
    }
    return data;
}

std::unique_ptr<juce::XmlElement> PresetParser::presetFromValueTree(juce::ValueTree tree, ParameterList* parameters,
                                                                    std::vector<juce::String> categories)
{
    auto root = std::make_unique<juce::XmlElement>("plist");
    root->setAttribute("version", "1.0");
    auto* dict = root->createNewChildElement("dict");

    // With no categories the "Categories" key and its array are left out entirely; categories are
    // lower-cased so they compare equal to what categoriesFromPreset returns.
    if (!categories.empty())
    {
        dict->createNewChildElement("key")->addTextElement("Categories");
        auto* array = dict->createNewChildElement("array");
        for (const auto& category : categories)
            array->createNewChildElement("string")->addTextElement(category.toLowerCase());
    }

    addExtraElementsToPreset(dict);

    // One key element per tree child, immediately followed by its value element, matching the
    // key-then-value order the readers expect.
    for (auto child : tree)
    {
        const auto id = child.getProperty("id").toString();
        const auto value = float(double(child.getProperty("value")));
        auto* parameter = findParameter(parameters, id);

        dict->createNewChildElement("key")->addTextElement(id);
        if (parameter != nullptr && parameter->hasFlag(NamedInteger))
            dict->createNewChildElement("string")->addTextElement(juce::String(textOfInteger(*parameter, value)));
        else
            dict->createNewChildElement("real")->addTextElement(formatNumber(value));
    }
    return root;
}

// Hook for derived parsers to add their own key/value pairs before the parameters; the base adds
// nothing.
void PresetParser::addExtraElementsToPreset(juce::XmlElement*)
{
}

PackInfo PresetParser::packInfoFromPlist(juce::XmlDocument* document)
{
    PackInfo info;
    // The defaults are returned unchanged for a null document or an empty root.
    info.directoryType = PackInfo::pack;

    auto root = openRoot(document);
    if (root == nullptr)
        return info;

    juce::String key;
    bool desktopDescriptionSeen = false;
    for (auto* element : root->getFirstChildElement()->getChildIterator())
    {
        if (element->getTagName() == "key")
        {
            key = element->getAllSubText();
            continue;
        }
        if (element->getTagName() != "string")
            continue;

        const auto text = element->getAllSubText();
        if (key == "PackName")
        {
            info.packName = text;
        }
        else if (key == "PackDescription_desktop")
        {
            info.packDescription = text;
            desktopDescriptionSeen = true;
        }
        else if (key == "PackDescription")
        {
            // The desktop text wins in either order: read first, it blocks this one; read later,
            // it overwrites it.
            if (!desktopDescriptionSeen)
                info.packDescription = text;
        }
        else if (key == "WebURL")
        {
            info.webUrl = juce::URL(text);
        }
    }
    return info;
}

void PresetParser::getExtraStateInformation(juce::ValueTree&)
{
}

void PresetParser::setExtraStateInformation(juce::XmlElement*)
{
}

std::vector<juce::String> PresetParser::categoriesFromPreset(juce::XmlDocument* document)
{
    std::vector<juce::String> categories;
    auto root = openRoot(document);
    if (root == nullptr)
        return categories;

    juce::String key;
    for (auto* element : root->getFirstChildElement()->getChildIterator())
    {
        if (element->getTagName() == "key")
        {
            key = element->getAllSubText();
        }
        else if (element->getTagName() == "array" && key == "Categories")
        {
            // Any child element counts as an entry, whatever its tag; empty entries are dropped.
            for (auto* entry : element->getChildIterator())
            {
                const auto text = entry->getAllSubText();
                if (text.isNotEmpty())
                    categories.push_back(text.toLowerCase());
            }
            // Only the first "Categories" array is read; later ones are ignored.
            break;
        }
    }
    return categories;
}
} // namespace tonra
