// The built VST3 and LV2, loaded through JUCE's plug-in hosting, meet
// hostile files as a user's machine may hold them: a project whose saved
// state is nested 100,000 deep (or made to fool a guard that counts tags),
// user presets and a settings file of the same kind. Opening must neither
// crash nor hang, and a refused state must leave the plug-in as it was.
#include "support/HostileXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

using namespace tonra;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const std::string& format, juce::String& error);

namespace
{
using hostile::Disguise;

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const char* id)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(100) == id)
            return p;
    return nullptr;
}

// The host's state of `plugin` with the plug-in's own state block replaced
// by `block`, in the host's own wrapping: the VST3 host keeps the
// component's state as base64 inside its XML, the LV2 host keeps a Turtle
// text in which JUCE's LV2 wrapper stores the block as a base64 literal.
juce::MemoryBlock hostStateWith(juce::AudioPluginInstance& plugin, const std::string& format,
                                const juce::MemoryBlock& block, juce::String& error)
{
    juce::MemoryBlock state;
    plugin.getStateInformation(state);
    if (format == "VST3")
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
        auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
        if (component == nullptr)
        {
            error = "no IComponent in the VST3 host state";
            return {};
        }
        component->deleteAllTextElements();
        component->addTextElement(block.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary(*xml, result);
        return result;
    }

    const auto turtle = state.toString();
    const int predicate = turtle.indexOf("StateString");
    const int open = predicate >= 0 ? turtle.indexOfChar(predicate, '"') : -1;
    const int close = open >= 0 ? turtle.indexOfChar(open + 1, '"') : -1;
    if (close < 0)
    {
        error = "no state literal in the LV2 host state: " + turtle;
        return {};
    }
    const auto replaced = turtle.substring(0, open + 1) + block.toBase64Encoding() + turtle.substring(close);
    return juce::MemoryBlock(replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
}

class HostileFilesInHost : public ::testing::TestWithParam<std::string>
{
protected:
    static void SetUpTestSuite()
    {
        // The hosted plug-in runs in this process, on the private folders
        // the test program set up: put hostile files where it will look.
        const juce::File documents(juce::SystemStats::getEnvironmentVariable("TONRA_DOCUMENTS_DIR", {}));
        const juce::File settings(juce::SystemStats::getEnvironmentVariable("TONRA_SETTINGS_DIR", {}));
        ASSERT_TRUE(documents.isDirectory() && settings.isDirectory());
        const auto presets = documents.getChildFile("QUARVO/QUARVO Tonra/Presets");
        presets.createDirectory();
        presets.getChildFile("Nested.tnprs").replaceWithText(hostile::preset(hostile::nested(100000)));
        presets.getChildFile("Behind Comments.tnprs")
            .replaceWithText(hostile::preset(hostile::nested(40000, Disguise::comments)));
        presets.getChildFile("Behind Attributes.tnprs")
            .replaceWithText(hostile::preset(hostile::nested(40000, Disguise::attributes)));
        settings.getChildFile("QUARVO Tonra.settings")
            .replaceWithText(hostile::settingsXml(hostile::nested(40000, Disguise::cdata)));
    }

    static void TearDownTestSuite()
    {
        const juce::File documents(juce::SystemStats::getEnvironmentVariable("TONRA_DOCUMENTS_DIR", {}));
        const juce::File settings(juce::SystemStats::getEnvironmentVariable("TONRA_SETTINGS_DIR", {}));
        documents.getChildFile("QUARVO").deleteRecursively();
        settings.getChildFile("QUARVO Tonra.settings").deleteFile();
    }
};

TEST_P(HostileFilesInHost, OpensAndRefusesAHostileProjectStateLeavingEverythingAsItWas)
{
    juce::String error;
    auto plugin = loadPlugin(GetParam(), error);
    ASSERT_NE(plugin, nullptr) << error;
    auto* key = findParameter(*plugin, "Key");
    ASSERT_NE(key, nullptr);
    key->setValueNotifyingHost(5.0f / 11.0f); // F, of C to B
    // The library read every user preset when the plug-in was made.

    plugin->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock(buffer, midi);
    juce::MemoryBlock before;
    plugin->getStateInformation(before);
    const float keyBefore = key->getValue();

    const juce::MemoryBlock states[] = {
        hostile::stateBlock(hostile::nestedState(100000)),
        hostile::stateBlock(hostile::nestedState(40000, Disguise::comments)),
        hostile::stateBlock(hostile::nestedState(40000, Disguise::attributes)),
        hostile::stateBlock(hostile::nestedState(40000, Disguise::cdata)),
    };
    for (const auto& block : states)
    {
        const auto hostState = hostStateWith(*plugin, GetParam(), block, error);
        ASSERT_FALSE(hostState.isEmpty()) << error;
        plugin->setStateInformation(hostState.getData(), (int) hostState.getSize());
        plugin->processBlock(buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(key->getValue(), keyBefore);
    }

    juce::MemoryBlock after;
    plugin->getStateInformation(after);
    EXPECT_EQ(after, before) << "a refused state changed the plug-in";

    // The same way in carries a good state to the plug-in.
    const auto good = hostStateWith(
        *plugin, GetParam(), hostile::stateBlock("<Parameters PresetName=\"Default\"><PARAM id=\"Key\" value=\"7\"/></Parameters>"),
        error);
    plugin->setStateInformation(good.getData(), (int) good.getSize());
    plugin->processBlock(buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_NEAR(key->getValue(), 7.0f / 11.0f, 1e-4f);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, HostileFilesInHost, ::testing::Values("VST3", "LV2"),
                         [](const ::testing::TestParamInfo<std::string>& format) { return format.param; });
} // namespace
