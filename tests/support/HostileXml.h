#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace tonra
{
// Hostile XML for the readers' tests: documents nested far deeper than any
// file of ours, some written so that a guard counting "<" and "</" in the
// raw text is fooled (each level hides a closing tag in a comment, an
// attribute value or a CDATA section, so the text's count never grows).
namespace hostile
{
enum class Disguise
{
    none,
    comments,
    attributes,
    cdata
};

inline juce::String nested(int depth, Disguise disguise = Disguise::none, const juce::String& inner = {})
{
    const char* opening = "<a>";
    switch (disguise)
    {
        case Disguise::none: break;
        case Disguise::comments: opening = "<a><!--</a>-->"; break;
        case Disguise::attributes: opening = "<a b=\"</a>\">"; break;
        case Disguise::cdata: opening = "<a><![CDATA[</a>]]>"; break;
    }
    // Built as a std::string: appending to a juce::String measures it each time.
    std::string text;
    text.reserve(size_t(depth) * 24 + inner.getNumBytesAsUTF8());
    for (int i = 0; i < depth; ++i)
        text += opening;
    text += inner.toStdString();
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return juce::String(text);
}

// A preset document with `body` inside its dict, after a setting it names.
inline juce::String preset(const juce::String& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>DryWet</key><real>5</real>"
           + body + "</dict></plist>\n";
}

// A plug-in state block (as copyXmlToBinary writes it) holding `text`.
inline juce::MemoryBlock stateBlock(const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt((int) text.getNumBytesAsUTF8());
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    out.flush();
    return block;
}

// A state nested `depth` deep inside its root.
inline juce::String nestedState(int depth, Disguise disguise = Disguise::none)
{
    return "<Parameters PresetName=\"Default\">" + nested(depth, disguise)
           + "<PARAM id=\"Key\" value=\"7\"/></Parameters>";
}

// A settings file in the XML layout JUCE's properties files also read.
inline juce::String settingsXml(const juce::String& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"favorites\" "
           "val=\"FACTORY/CHIPMUNK&#10;\"/>"
           + body + "</PROPERTIES>\n";
}
} // namespace hostile
} // namespace tonra
