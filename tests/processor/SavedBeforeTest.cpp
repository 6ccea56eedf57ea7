// States and presets saved by version 1.0.5, before the reference pitch and
// the note switches existed, load with the same 21 values and the same sound:
// the parameters they do not name come back at their defaults, whatever the
// instance held before.

#include "presets/PresetTestSupport.h"

#include "dsp/SyntheticVoice.h"
#include "parameters/TonraParameterList.h"
#include "presets/PresetManager.h"
#include "processor/TonraProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace tonra;

namespace
{
using namespace TonraParam;

const juce::File dataFolder(TONRA_TEST_DATA_DIR);

juce::MemoryBlock landedState()
{
    juce::MemoryBlock state;
    EXPECT_TRUE(dataFolder.getChildFile("landed-1.0.5.state").loadFileAsData(state));
    return state;
}

// The values a document names, by id: a state's PARAM children, or a
// preset's key/value pairs as the parser reads them into a tree.
std::map<juce::String, float> valuesOf(const juce::ValueTree& tree)
{
    std::map<juce::String, float> values;
    for (const auto& child : tree)
        values[child.getProperty("id").toString()] = float(double(child.getProperty("value")));
    return values;
}

std::unique_ptr<TonraProcessor> makeProcessor()
{
    std::unique_ptr<TonraProcessor> p(TonraProcessor::create());
    p->setRateAndBufferSizeDetails(48000, 512);
    return p;
}

void setHost(TonraProcessor& p, int index, float plain)
{
    auto* host = p.getTreeState().getParameter(p.getKernel()->getParameters()->getDSPParameter(index)->id);
    host->setValueNotifyingHost(host->convertTo0to1(plain));
}

float hostValue(TonraProcessor& p, const juce::String& id)
{
    return p.getTreeState().getRawParameterValue(id)->load();
}

// Moves the later parameters away from their defaults, as a user of this
// version may have left them before loading an older state or preset.
void detune(TonraProcessor& p)
{
    setHost(p, Reference, 432.0f);
    setHost(p, noteSwitch(4), 0.0f);
    setHost(p, noteSwitch(9), 0.0f);
}

void expectLaterParametersAtDefaults(TonraProcessor& p)
{
    EXPECT_EQ(hostValue(p, "Reference"), 440.0f);
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ(hostValue(p, p.getKernel()->getParameters()->getDSPParameter(noteSwitch(pc))->id), 1.0f) << pc;
}

// A sung phrase in A minor territory through the processor, stereo, 48 kHz.
std::vector<float> render(TonraProcessor& p)
{
    SyntheticVoice voice;
    voice.sustain(57.3, 0.5).glide(57.3, 64.4, 0.2).sustain(64.4, 0.5).vibrato(60.8, 0.4, 5.0, 0.5);
    const auto in = voice.render(48000);
    p.prepareToPlay(48000, 512);
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (size_t pos = 0; pos < in.size(); pos += 512)
    {
        const int n = int(std::min<size_t>(512, in.size() - pos));
        juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), 2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                view.setSample(c, i, in[pos + size_t(i)]);
        p.processBlock(view, midi);
        for (int i = 0; i < n; ++i)
            out.push_back(view.getSample(0, i) + 0.5f * view.getSample(1, i));
    }
    return out;
}

// A fresh instance given the values one by one, as a user would set them.
std::unique_ptr<TonraProcessor> freshWith(const std::map<juce::String, float>& values)
{
    auto p = makeProcessor();
    for (const auto& [id, value] : values)
    {
        auto* host = p->getTreeState().getParameter(id);
        EXPECT_NE(host, nullptr) << id;
        if (host != nullptr)
            host->setValueNotifyingHost(host->convertTo0to1(value));
    }
    return p;
}

TEST(SavedBefore, AStateOf105KeepsItsValuesAndSound)
{
    const auto state = landedState();
    const auto xml = TonraProcessor::parseState(state.getData(), int(state.getSize()));
    ASSERT_NE(xml, nullptr);
    const auto stored = valuesOf(juce::ValueTree::fromXml(*xml));
    ASSERT_EQ(stored.size(), 21u);

    auto restored = makeProcessor();
    detune(*restored);
    restored->setStateInformation(state.getData(), int(state.getSize()));
    for (const auto& [id, value] : stored)
        EXPECT_EQ(hostValue(*restored, id), value) << id;
    expectLaterParametersAtDefaults(*restored);

    // The same sound as the same 21 values set on a fresh instance, and not
    // the sound of the reference this instance had before.
    const auto heard = render(*restored);
    auto fresh = freshWith(stored);
    EXPECT_EQ(heard, render(*fresh));
    auto at432 = freshWith(stored);
    setHost(*at432, Reference, 432.0f);
    EXPECT_NE(heard, render(*at432));

    // Saved again, it names every parameter, the later ones at their defaults.
    juce::MemoryBlock again;
    restored->getStateInformation(again);
    const auto resaved = TonraProcessor::parseState(again.getData(), int(again.getSize()));
    ASSERT_NE(resaved, nullptr);
    const auto values = valuesOf(juce::ValueTree::fromXml(*resaved));
    EXPECT_EQ(values.size(), size_t(Count));
    EXPECT_EQ(values.at("Reference"), 440.0f);
    EXPECT_EQ(values.at("NoteCSharp"), 1.0f);
}

TEST(SavedBefore, APresetOf105KeepsItsValuesAndSound)
{
    presettest::ScopedFolders folders;
    const auto source = dataFolder.getChildFile("Landed Take.tnprs");
    ASSERT_TRUE(folders.userPresets().createDirectory());
    ASSERT_TRUE(source.copyFileTo(folders.userPresets().getChildFile(source.getFileName())));

    auto p = makeProcessor();
    detune(*p);
    auto* library = p->getPresetManager();
    Preset* landed = nullptr;
    for (auto* preset : library->presets)
        if (preset->name.equalsIgnoreCase("Landed Take"))
            landed = preset;
    ASSERT_NE(landed, nullptr);
    ASSERT_TRUE(library->setPreset(landed));

    // What the parser reads from the file, into a tree of defaults.
    PresetParser parser;
    juce::XmlDocument document(source);
    const auto read = valuesOf(parser.valueTreeFromPreset(presettest::makeDefaultState(*p->getKernel()->getParameters()),
                                                          &document, p->getKernel()->getParameters())
                                   .tree);
    const juce::StringArray named { "CorrectionSpeed", "DryWet", "Fine", "FlattenNote", "Formant", "Key", "Link",
                                    "OutputGain", "Pitch", "PitchShiftingMode", "RealTime", "Scale", "Stereo",
                                    "TuneCorrection", "TuneState", "UnisonDetune", "UnisonStereo", "UnisonVoiceCount",
                                    "VibratoAmount", "VibratoAttack", "VibratoSpeed" };
    for (const auto& id : named)
        EXPECT_NEAR(hostValue(*p, id), read.at(id), 1e-4f * std::max(1.0f, std::abs(read.at(id)))) << id;
    EXPECT_EQ(hostValue(*p, "Key"), 9.0f);
    EXPECT_EQ(hostValue(*p, "Scale"), 2.0f);
    expectLaterParametersAtDefaults(*p);

    std::map<juce::String, float> values;
    for (const auto& id : named)
        values[id] = hostValue(*p, id);
    auto fresh = freshWith(values);
    EXPECT_EQ(render(*p), render(*fresh));
}

TEST(SavedBefore, PresetsStoreAndLoadTheLaterParameters)
{
    presettest::ScopedFolders folders;
    auto p = makeProcessor();
    setHost(*p, TuneState, 1.0f);
    setHost(*p, Reference, 415.3f);
    setHost(*p, noteSwitch(1), 0.0f);
    setHost(*p, noteSwitch(11), 0.0f);
    auto* library = p->getPresetManager();
    ASSERT_TRUE(library->savePresetAs("Baroque", {}));
    const auto file = folders.userPresets().getChildFile("Baroque.tnprs");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.contains("<key>Reference</key>\r\n    <real>415.3</real>")) << text;
    EXPECT_TRUE(text.contains("<key>NoteB</key>\r\n    <real>0</real>"));
    EXPECT_TRUE(text.contains("<key>NoteC</key>\r\n    <real>1</real>"));

    auto other = makeProcessor();
    auto* otherLibrary = other->getPresetManager();
    ASSERT_TRUE(otherLibrary->setPreset("BAROQUE", true));
    EXPECT_NEAR(hostValue(*other, "Reference"), 415.3f, 1e-4f);
    EXPECT_EQ(hostValue(*other, "NoteCSharp"), 0.0f);
    EXPECT_EQ(hostValue(*other, "NoteB"), 0.0f);
    EXPECT_EQ(hostValue(*other, "NoteD"), 1.0f);

    // A factory preset names none of them: loading it brings the defaults back.
    ASSERT_TRUE(otherLibrary->setPreset("CHIPMUNK", true));
    expectLaterParametersAtDefaults(*other);
}
} // namespace
