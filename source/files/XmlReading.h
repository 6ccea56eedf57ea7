#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tonra
{
// The one way the project reads XML it did not just write itself: plug-in
// states from hosts, preset and pack files, the settings file.
//
// JUCE's XmlDocument descends one C++ call per element level, so a document
// nested tens of thousands deep overflows the stack, and it expands entities
// declared in a document type definition. Before JUCE sees a text, an
// iterative scanner reads it token by token (comments, CDATA sections,
// processing instructions, tags and their quoted attribute values) and
// refuses it when elements nest deeper than the limit, when it declares a
// document type or uses an entity other than the five predefined ones and
// character references, or when its tags are malformed or unbalanced.
// Only texts that pass reach JUCE's parser.
//
// Threads: no shared state; any thread but the audio thread.
namespace Files
{
// Nothing the project stores nests deeper than four levels (a preset's
// plist/dict/array/string); the margin is for other writers' habits.
constexpr int maximumXmlDepth = 32;
// The largest XML file or state text the project reads. Presets and states
// are a few kilobytes; the settings file a few more per favourite.
constexpr size_t maximumXmlBytes = size_t(1) << 20;

// Empty when `text` is safe to give to JUCE's parser, else why it is not
// ("elements nested deeper than 32 levels", "a document type declaration", ...).
juce::String checkXmlText(const juce::String& text, int maximumDepth = maximumXmlDepth);

// The document element of `text`, or null (with `problem` set when given)
// when the text fails the check or does not parse.
std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text, juce::String* problem = nullptr,
                                           int maximumDepth = maximumXmlDepth);

// Reads `file` (a regular file of at most maximumXmlBytes) and parses it
// as above. `problem` follows the file's name: "is larger than 1 MB",
// "is not well-formed XML", ...
std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file, juce::String* problem = nullptr);
} // namespace Files
} // namespace tonra
