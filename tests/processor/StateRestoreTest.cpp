// What a host may hand setStateInformation when it opens a project: the
// plug-in's own state, damaged, foreign or hostile. A state is taken whole
// or not at all; values that are not numbers never reach the parameters.
#include "presets/PresetManager.h"
#include "processor/TonraProcessor.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tonra;

namespace
{
using hostile::Disguise;

// A new instance per case, so a state wrongly taken in one case cannot shape what the next case
// sees.
std::unique_ptr<TonraProcessor> makeProcessor()
{
    return std::unique_ptr<TonraProcessor>(TonraProcessor::create());
}

// Takes the value in the parameter's own units, such as -3 for OutputGain in decibels, and
// converts it to the host's 0 to 1 range before setting it; the id must name an existing
// parameter.
void setHostValue(TonraProcessor& p, const char* id, float value)
{
    auto* param = p.getTreeState().getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(value));
}

// Reads back in the parameter's own units, so it compares directly with the values passed to
// setHostValue.
float hostValue(TonraProcessor& p, const char* id)
{
    return p.getTreeState().getRawParameterValue(id)->load();
}

// Returns the saved text of one PARAM's value attribute, or a marker: "no state" when the block
// does not parse, "no value" when that PARAM has no value attribute, and "not named" when no PARAM
// has the id.
juce::String valueInState(const juce::MemoryBlock& state, const char* id)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return "no state";
    for (auto* child : xml->getChildWithTagNameIterator("PARAM"))
        if (child->getStringAttribute("id") == id)
            return child->hasAttribute("value") ? child->getStringAttribute("value") : juce::String("no value");
    return "not named";
}

// Every refused block must fail in parseState with a reason that contains the expected phrase, and
// a processor whose Key was 3 must then save exactly the same block as before.
TEST(StateRestore, RefusedStatesChangeNothing)
{
    const auto text = [](const juce::String& t) { return hostile::stateBlock(t); };
    juce::MemoryBlock lyingLength = text("<Parameters><PARAM id=\"Key\" value=\"7\"/></Parameters>");
    lyingLength.removeSection(lyingLength.getSize() - 20, 20); // the length field promises more than there is
    juce::MemoryBlock wrongMagic = text("<Parameters><PARAM id=\"Key\" value=\"7\"/></Parameters>");
    // Changing the first byte spoils the signature the block begins with, while the XML after it
    // stays valid.
    wrongMagic[0] = 'X';

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
        const char* problem;
    };
    // Reasons are matched as substrings, so "nested deeper" accepts the longer message; the three
    // disguised nestings hide their depth among comments, attributes or CDATA.
    const std::vector<Case> cases = {
        { "nested 100,000 deep", text(hostile::nestedState(100000)), "nested deeper than 32 levels" },
        { "nested behind comments", text(hostile::nestedState(40000, Disguise::comments)), "nested deeper" },
        { "nested behind attributes", text(hostile::nestedState(40000, Disguise::attributes)), "nested deeper" },
        { "nested behind CDATA", text(hostile::nestedState(40000, Disguise::cdata)), "nested deeper" },
        { "entities", text("<!DOCTYPE p [<!ENTITY k \"7\">]><Parameters><PARAM id=\"Key\" value=\"&k;\"/></Parameters>"),
          "document type" },
        { "larger than 1 MB",
          text("<Parameters x=\"" + juce::String::repeatedString("x", 1 << 20) + "\"><PARAM id=\"Key\" value=\"7\"/></Parameters>"),
          "larger than 1 MB" },
        { "cut short", lyingLength, "XML" },
        { "not a state block", wrongMagic, "does not start like a state" },
        { "too short", juce::MemoryBlock("\x56\x43\x32", 3), "too short" },
        { "another plug-in's", text("<Other><PARAM id=\"Key\" value=\"7\"/></Other>"), "not a state of this plug-in" },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        // Several blocks name Key as 7, so any partial load would show up as 7 instead of 3.
        setHostValue(*p, "Key", 3.0f);
        juce::MemoryBlock before;
        p->getStateInformation(before);

        juce::String problem;
        // parseState is asked directly because setStateInformation returns nothing to check.
        EXPECT_EQ(PluginProcessor::parseState(c.block.getData(), (int) c.block.getSize(), &problem), nullptr) << c.name;
        EXPECT_TRUE(problem.contains(c.problem)) << c.name << ": " << problem;

        p->setStateInformation(c.block.getData(), (int) c.block.getSize());
        juce::MemoryBlock after;
        p->getStateInformation(after);
        // Comparing the whole saved block shows that no parameter moved, not only Key.
        EXPECT_EQ(after, before) << c.name;
        EXPECT_EQ(hostValue(*p, "Key"), 3.0f) << c.name;
    }
}

TEST(StateRestore, ValuesThatAreNotNumbersKeepTheParametersValueAndAreNeverSavedAgain)
{
    struct Case
    {
        const char* value;
        float expected; // OutputGain afterwards; it was -3 before
    };
    // The cases show a gain range of -20 to 20 dB: "40" lands at 20 and "-1e9" at -20, while
    // "1e999" overflows a float and counts as not a number, keeping -3.
    const Case cases[] = {
        { "nan", -3.0f }, { "inf", -3.0f }, { "-inf", -3.0f }, { "5-3", -3.0f }, { "e5", -3.0f },
        { "1.2.3", -3.0f }, { "", -3.0f }, { "loud", -3.0f }, { "1e999", -3.0f },
        // Numbers outside the range are clamped, as the range would anyway.
        { "40", 20.0f }, { "-1e9", -20.0f }, { "6", 6.0f },
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        setHostValue(*p, "OutputGain", -3.0f);
        // Key=7 follows the bad value, so the test also sees whether one bad value drops the rest
        // of the state.
        const auto block = hostile::stateBlock(
            juce::String("<Parameters PresetName=\"Default\"><PARAM id=\"OutputGain\" value=\"") + c.value
            + "\"/><PARAM id=\"Key\" value=\"7\"/></Parameters>");
        p->setStateInformation(block.getData(), (int) block.getSize());

        EXPECT_EQ(hostValue(*p, "OutputGain"), c.expected) << c.value;
        EXPECT_EQ(hostValue(*p, "Key"), 7.0f) << c.value; // the rest of the state is taken
        juce::MemoryBlock saved;
        p->getStateInformation(saved);
        const auto written = valueInState(saved, "OutputGain");
        // A saved value must be a plain decimal, finite and made only of digits, point and minus,
        // so neither "nan", "inf" nor an exponent is ever written back.
        EXPECT_TRUE(std::isfinite(written.getDoubleValue()) && written.containsOnly("0123456789.-"))
            << c.value << " saved as " << written;
        EXPECT_FLOAT_EQ(written.getFloatValue(), c.expected) << c.value;
    }
}

TEST(StateRestore, AParameterTheStateDoesNotNameKeepsItsValueThroughTheNextSave)
{
    auto p = makeProcessor();
    setHostValue(*p, "Formant", 4.0f);
    // The block names only Key; Formant, set to 4 just before, is absent from it.
    const auto block = hostile::stateBlock("<Parameters PresetName=\"Default\"><PARAM id=\"Key\" value=\"7\"/></Parameters>");
    p->setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_EQ(hostValue(*p, "Formant"), 4.0f);

    juce::MemoryBlock saved;
    p->getStateInformation(saved);
    // The next save must write Formant's kept 4 rather than leave it out, so a reopened instance
    // gets 4 from the state itself.
    EXPECT_EQ(valueInState(saved, "Formant").getFloatValue(), 4.0f) << valueInState(saved, "Formant");
    auto reopened = makeProcessor();
    reopened->setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(hostValue(*reopened, "Formant"), 4.0f);
    EXPECT_EQ(hostValue(*reopened, "Key"), 7.0f);
}
} // namespace
