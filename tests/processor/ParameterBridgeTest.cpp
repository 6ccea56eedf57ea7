/*
 * Checks the bridge between the host-facing parameters of the processor's tree state and the
 * parameter list its DSP kernel reads. Tests move values from the host side with
 * setValueNotifyingHost on normalised values, then read them back from the tree's raw values, from
 * the kernel and from the displayed texts. Editor requests go through setParameterValue instead
 * and reach the host only on a timer tick or when pending messages run. Several tests call
 * getCurrentTreeState or timerCallback by hand, because those calls pass changes on to the undo
 * history and push pending values to the host. State is saved and restored through the host's
 * binary blob.
 */
#include "dsp/TonraDSPKernel.h"
#include "parameters/TonraParameterList.h"
#include "presets/PresetManager.h"
#include "processor/TonraProcessor.h"
#include "support/TextRoundTrip.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace tonra;

namespace
{
// Built through create(), so each test gets a whole processor with its kernel, tree state and
// preset manager.
std::unique_ptr<TonraProcessor> makeProcessor()
{
    return std::unique_ptr<TonraProcessor>(TonraProcessor::create());
}

juce::RangedAudioParameter* hostParameter(TonraProcessor& p, const char* id)
{
    auto* param = p.getTreeState().getParameter(id);
    // EXPECT_NE only records the failure; the caller still receives the null pointer.
    EXPECT_NE(param, nullptr) << id;
    return param;
}

void setHostValue(TonraProcessor& p, const char* id, float value)
{
    auto* param = hostParameter(p, id);
    // Takes a value in the parameter's own range and sends its 0–1 form, as a host automating it
    // would.
    param->setValueNotifyingHost(param->convertTo0to1(value));
}

float hostValue(TonraProcessor& p, const char* id)
{
    // Reads the tree's atomic raw value, which is in the parameter's own range rather than
    // normalised.
    return p.getTreeState().getRawParameterValue(id)->load();
}

TEST(ParameterBridge, HostParametersFollowTheTable)
{
    auto p = makeProcessor();
    const auto& params = static_cast<juce::AudioProcessor&>(*p).getParameters();
    auto* list = p->getKernel()->getParameters();
    // Host parameters must match the DSP table one to one and in the same order, since index i is
    // compared with dspParameters[i].
    ASSERT_EQ(params.size(), TonraParam::Count);
    for (int i = 0; i < params.size(); ++i)
    {
        auto* host = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        const auto* dsp = list->dspParameters[(size_t) i];
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->getParameterID(), juce::String(dsp->id));
        // The display name is the id itself, asked for with a 100-character limit.
        EXPECT_EQ(host->getName(100), juce::String(dsp->id));
        // Curved ranges land on the nearest thousandth of their travel.
        EXPECT_NEAR(host->convertFrom0to1(host->getDefaultValue()), dsp->defaultValue,
                    2e-3f * (dsp->maxValue - dsp->minValue)) << dsp->id;
    }

    struct Text
    {
        const char* id;
        const char* text;
    };
    // Defaults as the host shows them, with units and note names included.
    for (auto t : { Text { "DryWet", "100%" }, Text { "CorrectionSpeed", "20ms" }, Text { "VibratoSpeed", "125ms" },
                    Text { "Scale", "Major" }, Text { "Key", "C" }, Text { "FlattenNote", "C4" },
                    Text { "PitchShiftingMode", "Transpose" }, Text { "UnisonVoiceCount", "1" },
                    Text { "OutputGain", "0dB" }, Text { "Reference", "440.0Hz" }, Text { "NoteC", "On" },
                    Text { "NoteFSharp", "On" } })
        EXPECT_EQ(hostParameter(*p, t.id)->getCurrentValueAsText(), t.text) << t.id;

    EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(hostParameter(*p, "TuneState")), nullptr);
    // TuneState starts switched off.
    EXPECT_EQ(hostValue(*p, "TuneState"), 0.0f);
    // Key is an integer parameter even though it shows note names such as C.
    EXPECT_NE(dynamic_cast<juce::AudioParameterInt*>(hostParameter(*p, "Key")), nullptr);
    // Choices read back from their text.
    EXPECT_EQ(hostParameter(*p, "Scale")->getValueForText("Natural Minor"), hostParameter(*p, "Scale")->convertTo0to1(2));
}

TEST(ParameterBridge, HostsReadBackTheTextsTheyShow)
{
    auto p = makeProcessor();
    // A shared check over every parameter; the cases below add texts a user might type that the
    // host never showed.
    expectShownTextsReadBack(*p);

    struct Typed
    {
        const char* id;
        const char* text;
        float value;
    };
    // VibratoSpeed is typed as a duration but stored as its reciprocal: 4.0 s gives 0.25 and 962
    // ms gives 1/0.962 ≈ 1.0395. Units may follow a space, and Key reads flat names, with Eb as 3.
    for (auto t : { Typed { "VibratoAttack", "2.0s", 2000.0f }, Typed { "VibratoSpeed", "4.0s", 0.25f },
                    Typed { "VibratoSpeed", "962ms", 1.0395f }, Typed { "OutputGain", "-6 dB", -6.0f },
                    Typed { "Key", "Eb", 3.0f }, Typed { "TuneState", "On", 1.0f } })
    {
        auto* param = hostParameter(*p, t.id);
        // The tolerance is 0.2 % of the value, or 0.002 for values below 1.
        EXPECT_NEAR(param->convertFrom0to1(param->getValueForText(t.text)), t.value, 2e-3f * std::max(1.0f, t.value))
            << t.id << " \"" << t.text << "\"";
    }

    // A text that names no value leaves the parameter where it is.
    setHostValue(*p, "OutputGain", 5.0f);
    auto* gain = hostParameter(*p, "OutputGain");
    // An unreadable text returns the current normalised value, so the 5 dB set above stays.
    EXPECT_EQ(gain->getValueForText("loud"), gain->getValue());
}

TEST(ParameterBridge, TheReferenceAndTheNoteSwitchesReadBackTheirTexts)
{
    auto p = makeProcessor();
    auto* reference = hostParameter(*p, "Reference");
    for (float hz : { 400.0f, 415.3f, 432.0f, 440.0f, 442.5f, 466.2f, 480.0f })
    {
        // Shown texts carry one decimal, as in 440.0Hz, so each round trip must land within half a
        // tenth of a hertz.
        const auto text = reference->getText(reference->convertTo0to1(hz), 100);
        EXPECT_NEAR(reference->convertFrom0to1(reference->getValueForText(text)), hz, 0.05f) << text;
    }
    struct Typed
    {
        const char* text;
        float hz;
    };
    // Bare numbers and numbers with Hz are both read; values outside the range clamp, 500 to 480
    // and 12 to 400.
    for (auto t : { Typed { "432", 432.0f }, Typed { "432 Hz", 432.0f }, Typed { "415.3Hz", 415.3f },
                    Typed { "500", 480.0f }, Typed { "12", 400.0f } })
        EXPECT_NEAR(reference->convertFrom0to1(reference->getValueForText(t.text)), t.hz, 0.01f) << t.text;

    // Relies on NoteC through NoteB being consecutive indices in the table.
    for (int index = TonraParam::NoteC; index <= TonraParam::NoteB; ++index)
    {
        auto* note = p->getTreeState().getParameter(p->getKernel()->getParameters()->getDSPParameter(index)->id);
        ASSERT_NE(dynamic_cast<juce::AudioParameterBool*>(note), nullptr) << index;
        for (float v : { 0.0f, 1.0f })
            EXPECT_EQ(note->getValueForText(note->getText(v, 100)), v) << index;
        EXPECT_EQ(note->getValueForText("Off"), 0.0f);
        // Lowercase on is accepted too.
        EXPECT_EQ(note->getValueForText("on"), 1.0f);
    }
}

TEST(ParameterBridge, CurvedRangesMoveInThousandths)
{
    auto p = makeProcessor();
    auto* speed = hostParameter(*p, "CorrectionSpeed");
    // The midpoint of the travel is 25 ms, and 20 ms maps to exactly 0.464. Reading 0.464 back
    // gives 19.9795 rather than 20, because the normalised value is held to thousandths.
    EXPECT_FLOAT_EQ(speed->convertFrom0to1(0.5f), 25.0f);
    EXPECT_FLOAT_EQ(speed->convertTo0to1(20.0f), 0.464f);
    EXPECT_NEAR(speed->convertFrom0to1(speed->convertTo0to1(20.0f)), 19.9795f, 1e-3f);
    auto* vibrato = hostParameter(*p, "VibratoSpeed");
    // The same rounding takes 8 to about 7.99 on the vibrato speed.
    EXPECT_NEAR(vibrato->convertFrom0to1(vibrato->convertTo0to1(8.0f)), 7.98955f, 1e-3f);
}

TEST(ParameterBridge, PitchSnapsToSemitonesUnlessFine)
{
    auto p = makeProcessor();
    auto* pitch = hostParameter(*p, "Pitch");
    // With Fine off the pitch snaps to whole semitones, so 3.4 becomes 3.
    EXPECT_FLOAT_EQ(pitch->convertFrom0to1(pitch->convertTo0to1(3.4f)), 3.0f);
    setHostValue(*p, "Fine", 1.0f);
    // Fine switches the snapping off, so 3.4 survives the round trip.
    EXPECT_NEAR(pitch->convertFrom0to1(pitch->convertTo0to1(3.4f)), 3.4f, 1e-4f);
}

TEST(ParameterBridge, HostChangesReachTheKernel)
{
    auto p = makeProcessor();
    auto* kernel = p->getKernel();
    setHostValue(*p, "Formant", 5.0f);
    // Formant reaches the kernel in its own units.
    EXPECT_NEAR(kernel->getParameter(TonraParam::Formant), 5.0f, 1e-4f);
    setHostValue(*p, "VibratoAmount", 50.0f);
    // VibratoAmount is a percentage on the host and a 0–1 fraction in the kernel, so 50 becomes
    // 0.5.
    EXPECT_NEAR(kernel->getParameters()->getDSPParameter(TonraParam::VibratoAmount)->getDSPValue(), 0.5f, 1e-4f);
    setHostValue(*p, "Scale", 4.0f);
    EXPECT_EQ(kernel->getParameters()->getDSPParameter(TonraParam::Scale)->getDSPValue(), 4.0f);
    // Any host change marks the loaded preset as modified.
    EXPECT_TRUE(p->getPresetManager()->isModified.load());
}

TEST(ParameterBridge, EditorRequestsReachTheHostOnceSynced)
{
    auto p = makeProcessor();
    // Formant was never reported by the host: the first request only marks it.
    p->setParameterValue(TonraParam::Formant, 4.0f, -1);
    // The tick after that first request still leaves the host at the default 0.
    p->timerCallback();
    EXPECT_EQ(hostValue(*p, "Formant"), 0.0f);
    p->setParameterValue(TonraParam::Formant, 4.0f, -1);
    EXPECT_EQ(hostValue(*p, "Formant"), 0.0f); // nothing moves before the timer
    p->timerCallback();
    EXPECT_NEAR(hostValue(*p, "Formant"), 4.0f, 1e-4f);
    EXPECT_NEAR(p->getParameterValue(TonraParam::Formant), 4.0f, 1e-4f);
    // idMatchesParameter compares a host id with the id at a table index.
    EXPECT_TRUE(p->idMatchesParameter("Formant", TonraParam::Formant));
    EXPECT_FALSE(p->idMatchesParameter("Pitch", TonraParam::Formant));

    // A parameter the host already reported is pushed at the next tick.
    setHostValue(*p, "Stereo", 10.0f);
    p->setParameterValue(TonraParam::Stereo, -90.0f, -1);
    p->timerCallback();
    EXPECT_NEAR(hostValue(*p, "Stereo"), -90.0f, 1e-3f);
    // An index beyond the table throws std::out_of_range rather than being ignored.
    EXPECT_THROW(p->setParameterValue(99, 0.0f, -1), std::out_of_range);

    // A control moved in the editor does not wait for the (slow) timer: the
    // value reaches the host as soon as the message thread is free again.
    p->stopTimer();
    p->setParameterValue(TonraParam::Stereo, 45.0f, -1);
    EXPECT_NEAR(hostValue(*p, "Stereo"), -90.0f, 1e-3f);
    // Runs the messages posted by setParameterValue; this alone moves Stereo to 45.
    testsupport::handlePendingMessages();
    EXPECT_NEAR(hostValue(*p, "Stereo"), 45.0f, 1e-3f);
}

// LINK is the processor's rule: no editor is open here.
TEST(ParameterBridge, LinkMakesTheFormantFollowThePitchWithoutAnEditor)
{
    auto p = makeProcessor();
    auto* kernel = p->getKernel();
    // With Link off, the formant stays at 0.
    setHostValue(*p, "Pitch", -3.0f);
    EXPECT_EQ(hostValue(*p, "Formant"), 0.0f);

    // Switching LINK on copies the pitch at once; later pitch moves follow.
    setHostValue(*p, "Link", 1.0f);
    EXPECT_FLOAT_EQ(hostValue(*p, "Formant"), -3.0f);
    setHostValue(*p, "Pitch", 5.0f);
    EXPECT_FLOAT_EQ(hostValue(*p, "Formant"), 5.0f);
    EXPECT_NEAR(kernel->getParameter(TonraParam::Formant), 5.0f, 1e-4f);

    // Automation on another thread: the sound follows at once, the host
    // parameter at the next timer tick.
    std::thread([&] { setHostValue(*p, "Pitch", -7.0f); }).join();
    // The kernel already has the linked formant after the other thread's change, before any tick.
    EXPECT_NEAR(kernel->getParameter(TonraParam::Formant), -7.0f, 1e-4f);
    p->timerCallback();
    EXPECT_FLOAT_EQ(hostValue(*p, "Formant"), -7.0f);

    // The formant can still be moved on its own; switching LINK off leaves it.
    setHostValue(*p, "Formant", 2.0f);
    EXPECT_FLOAT_EQ(hostValue(*p, "Formant"), 2.0f);
    setHostValue(*p, "Link", 0.0f);
    setHostValue(*p, "Pitch", 9.0f);
    p->timerCallback();
    // The pitch moved to 9 after Link went off, and even after a tick the formant keeps its 2.
    EXPECT_FLOAT_EQ(hostValue(*p, "Formant"), 2.0f);
}

TEST(ParameterBridge, LinkLeavesARestoredStateAsItWasSaved)
{
    auto source = makeProcessor();
    setHostValue(*source, "Link", 1.0f);
    setHostValue(*source, "Pitch", 4.0f);
    setHostValue(*source, "Formant", -2.0f); // moved by hand after the pitch
    juce::MemoryBlock state;
    source->getStateInformation(state);

    auto restored = makeProcessor();
    // A pitch set before restoring must not carry through the restored Link.
    setHostValue(*restored, "Pitch", 11.0f);
    restored->setStateInformation(state.getData(), (int) state.getSize());
    // The tick must not apply Link again to the restored pitch: the formant keeps the saved -2,
    // not the pitch's 4.
    restored->timerCallback();
    EXPECT_FLOAT_EQ(hostValue(*restored, "Pitch"), 4.0f);
    EXPECT_FLOAT_EQ(hostValue(*restored, "Formant"), -2.0f);
    EXPECT_NEAR(restored->getKernel()->getParameter(TonraParam::Formant), -2.0f, 1e-4f);
}

// One gesture on the pitch is one step of the history, the formant it moved included.
TEST(ParameterBridge, ALinkedPitchMoveIsOneUndoStep)
{
    auto p = makeProcessor();
    auto& undo = p->getUndoManager();
    undo.beginNewTransaction();
    setHostValue(*p, "Link", 1.0f);
    // Each getCurrentTreeState closes the changes made so far into the transaction begun before
    // them.
    p->getCurrentTreeState();
    undo.beginNewTransaction();
    setHostValue(*p, "Pitch", 6.0f);
    p->getCurrentTreeState();
    ASSERT_FLOAT_EQ(hostValue(*p, "Formant"), 6.0f);

    // One undo takes back both the pitch and the formant that Link moved with it, but not Link
    // itself, which sits in the earlier transaction.
    p->undo();
    EXPECT_FLOAT_EQ(hostValue(*p, "Pitch"), 0.0f);
    EXPECT_FLOAT_EQ(hostValue(*p, "Formant"), 0.0f);
    EXPECT_FLOAT_EQ(hostValue(*p, "Link"), 1.0f);
    // Called after the undo as well, and the redo step must still be there.
    p->getCurrentTreeState();
    EXPECT_TRUE(undo.canRedo());
    p->redo();
    EXPECT_FLOAT_EQ(hostValue(*p, "Pitch"), 6.0f);
    EXPECT_FLOAT_EQ(hostValue(*p, "Formant"), 6.0f);
}

TEST(ParameterBridge, StateRoundTrip)
{
    auto source = makeProcessor();
    setHostValue(*source, "Key", 9.0f);
    setHostValue(*source, "Scale", 2.0f);
    setHostValue(*source, "CorrectionSpeed", 50.0f);
    setHostValue(*source, "RealTime", 1.0f);
    setHostValue(*source, "Pitch", -5.0f);
    setHostValue(*source, "UnisonVoiceCount", 4.0f);

    juce::MemoryBlock state;
    source->getStateInformation(state);
    auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Parameters");
    EXPECT_EQ(xml->getStringAttribute("PresetName"), "DEFAULT"); // the built-in preset loaded at start
    // 1 because the host changes above modified the loaded preset.
    EXPECT_EQ(xml->getIntAttribute("HasPresetBeenModified"), 1);

    auto restored = makeProcessor();
    restored->setStateInformation(state.getData(), (int) state.getSize());
    // Walks every host parameter of the source and compares raw values.
    for (auto* param : static_cast<juce::AudioProcessor&>(*source).getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
        const auto id = ranged->getParameterID();
        EXPECT_NEAR(hostValue(*restored, id.toRawUTF8()), hostValue(*source, id.toRawUTF8()), 1e-4f) << id;
    }
    // The modified flag travels with the state.
    EXPECT_TRUE(restored->getPresetManager()->isModified.load());
    EXPECT_EQ(restored->getKernel()->getParameter(TonraParam::Key), 9.0f);

    // A second save is byte-identical to the first.
    juce::MemoryBlock again;
    restored->getStateInformation(again);
    EXPECT_EQ(again, state);
}

TEST(ParameterBridge, ForeignOrBrokenStateIsIgnored)
{
    auto p = makeProcessor();
    setHostValue(*p, "Key", 3.0f);

    // Unreadable bytes, a null block, a state with another root tag and a truncated real state
    // must each be ignored, so the Key set above survives all four.
    const char garbage[] = "definitely not a state";
    p->setStateInformation(garbage, (int) sizeof garbage);
    p->setStateInformation(nullptr, 0);

    juce::XmlElement foreign("SomethingElse");
    auto* child = foreign.createNewChildElement("PARAM");
    child->setAttribute("id", "Key");
    child->setAttribute("value", 7);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(foreign, block);
    p->setStateInformation(block.getData(), (int) block.getSize());

    // Truncated copy of a real state.
    juce::MemoryBlock real;
    p->getStateInformation(real);
    // Only the first half of a valid blob.
    p->setStateInformation(real.getData(), (int) real.getSize() / 2);

    EXPECT_EQ(hostValue(*p, "Key"), 3.0f);
}

TEST(ParameterBridge, RandomizeLeavesTheProtectedParametersAlone)
{
    auto p = makeProcessor();
    p->prepareToPlay(48000, 512);
    // Randomising must never touch key, scale or the correction settings.
    const char* protectedIds[] = { "Key", "Scale", "TuneState", "TuneCorrection", "CorrectionSpeed", "RealTime" };
    float before[6];
    for (int i = 0; i < 6; ++i)
        before[i] = hostValue(*p, protectedIds[i]);
    int changedSomething = 0;
    for (int run = 0; run < 50; ++run)
    {
        const float formantBefore = hostValue(*p, "Formant");
        const float stereoBefore = hostValue(*p, "Stereo");
        p->randomize();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(hostValue(*p, protectedIds[i]), before[i]) << protectedIds[i];
        // Randomised DryWet stays at 30 or above and OutputGain at 0 or below, within a small
        // tolerance.
        EXPECT_GE(hostValue(*p, "DryWet"), 30.0f - 1e-3f);
        EXPECT_LE(hostValue(*p, "OutputGain"), 0.0f + 1e-3f);
        // Counts the runs that moved Formant or Stereo; more than 10 of 50 shows that the values
        // really change.
        changedSomething += (formantBefore != hostValue(*p, "Formant") || stereoBefore != hostValue(*p, "Stereo"));
    }
    EXPECT_GT(changedSomething, 10);
}

TEST(ParameterBridge, UndoAndRedoWalkTheHistory)
{
    auto p = makeProcessor();
    auto& undo = p->getUndoManager();
    undo.beginNewTransaction();
    setHostValue(*p, "Formant", 3.0f);
    p->getCurrentTreeState(); // hands the change to the tree and its history
    undo.beginNewTransaction();
    setHostValue(*p, "Formant", -6.0f);
    p->getCurrentTreeState();

    // Undo restores the host value and the kernel together.
    p->undo();
    EXPECT_NEAR(hostValue(*p, "Formant"), 3.0f, 1e-4f);
    EXPECT_NEAR(p->getKernel()->getParameter(TonraParam::Formant), 3.0f, 1e-4f);
    p->undo();
    EXPECT_NEAR(hostValue(*p, "Formant"), 0.0f, 1e-4f);
    p->redo();
    EXPECT_NEAR(hostValue(*p, "Formant"), 3.0f, 1e-4f);

    // Randomise is one step of the history.
    p->randomize();
    p->getCurrentTreeState();
    // One undo after randomize returns to the 3 that redo left.
    p->undo();
    EXPECT_NEAR(hostValue(*p, "Formant"), 3.0f, 1e-4f);
}
} // namespace

namespace
{
// Restores a state into a fresh processor before prepareToPlay, then inspects the per-sample
// parameter buffers of the first block.
TEST(ParameterBridge, PlaybackStartsOnTheRestoredValues)
{
    auto source = makeProcessor();
    setHostValue(*source, "Formant", 5.0f);
    setHostValue(*source, "DryWet", 30.0f);
    juce::MemoryBlock state;
    source->getStateInformation(state);

    auto p = makeProcessor();
    p->setStateInformation(state.getData(), (int) state.getSize());
    p->prepareToPlay(48000, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    p->processBlock(buffer, midi);

    auto* kernel = static_cast<TonraDSPKernel*>(p->getKernel());
    // No glide from the defaults: the first sample already has the value.
    EXPECT_FLOAT_EQ(kernel->parameterBuffers[TonraParam::Formant][0], 5.0f);
    EXPECT_FLOAT_EQ(kernel->parameterBuffers[TonraParam::DryWet][0], 30.0f);

    // Later changes still glide.
    setHostValue(*p, "Formant", -5.0f);
    p->processBlock(buffer, midi);
    // After Formant is set to -5, the next block starts from 5 and ends between 5 and -5: the
    // kernel glides instead of jumping.
    EXPECT_FLOAT_EQ(kernel->parameterBuffers[TonraParam::Formant][0], 5.0f);
    EXPECT_LT(kernel->parameterBuffers[TonraParam::Formant][255], 5.0f);
    EXPECT_GT(kernel->parameterBuffers[TonraParam::Formant][255], -5.0f);
}
} // namespace
