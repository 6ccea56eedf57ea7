#include "EditorFixture.h"

#include "dsp/TonraDSPKernel.h"
#include "editor/containers/NoteKeyboardContainer.h"
#include "editor/pitch/PitchPage.h"
#include "parameters/TonraParameterList.h"

#include <initializer_list>

using namespace tonra;
using namespace TonraParam;

namespace
{
struct MidiSection : EditorFixture
{
    MidiSection()
    {
        processor->prepareToPlay(48000.0, 256);
        editor->setSize(1100, 590);
        editor->onPageSelected(1);
    }

    TonraDSPKernel& kernel() { return dynamic_cast<TonraDSPKernel&>(*processor->getKernel()); }
    PitchPage& page() { return *editor->getPitchPage(); }
    MidiPanel& panel() { return page().getMidiPanel(); }

    // One block of silence with these messages at its start, then an editor tick.
    void play(std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent(m, 0);
        processor->processBlock(buffer, midi);
        tick();
    }

    uint32_t keyboardHeld()
    {
        auto* keyboard = container<NoteKeyboardContainer>(NoteC);
        uint32_t held = 0;
        for (int pc = 0; pc < 12; ++pc)
            held |= keyboard->isHeld(pc) ? 1u << pc : 0u;
        return held;
    }

    uint32_t switchedOn()
    {
        uint32_t on = 0;
        for (int pc = 0; pc < 12; ++pc)
            on |= value(noteSwitch(pc)) > 0.5f ? 1u << pc : 0u;
        return on;
    }

    // Sung notes pushed into the kernel's pitch feed, as the audio thread
    // does, a point per 5 ms, with the editor ticking along.
    void sing(std::initializer_list<float> notes, double secondsEach)
    {
        const double rate = kernel().pitchFeedRate.load();
        const uint64_t step = uint64_t(rate * 0.005);
        for (float note : notes)
        {
            const uint64_t end = clock + uint64_t(secondsEach * rate);
            for (; clock < end; clock += step)
                kernel().pitchFeed.push({ clock, note, note, note });
            tick();
        }
    }

    uint64_t clock = 0;
};

constexpr uint32_t bit(int pc)
{
    return 1u << pc;
}

TEST_F(MidiSection, HeldNotesAreLitAndTheLightShowsMidiArriving)
{
    EXPECT_FALSE(panel().getActivity());
    // Notes in the first block after the host resets the plug-in count.
    processor->reset();
    play({ juce::MidiMessage::noteOn(1, 60, 0.8f), juce::MidiMessage::noteOn(1, 76, 0.8f) });
    // Held in the input's time line: they land once the latency has passed.
    for (int i = 0; i < 20 && keyboardHeld() == 0; ++i)
        play({});
    EXPECT_EQ(keyboardHeld(), bit(0) | bit(4));
    EXPECT_EQ(page().getGraph().getHeldClasses(), bit(0) | bit(4));
    EXPECT_TRUE(panel().getActivity());

    play({ juce::MidiMessage::noteOff(1, 60) });
    for (int i = 0; i < 20 && keyboardHeld() != bit(4); ++i)
        play({});
    EXPECT_EQ(keyboardHeld(), bit(4));

    // The light goes out a quarter of a second after the last message.
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_FALSE(panel().getActivity());

    // PANIC releases what is held.
    panel().getPanicButton().onClick();
    for (int i = 0; i < 20 && keyboardHeld() != 0; ++i)
        play({});
    EXPECT_EQ(keyboardHeld(), 0u);
    EXPECT_EQ(page().getGraph().getHeldClasses(), 0u);
}

TEST_F(MidiSection, LearnSetsTheNotesPlayedAsOneUndoStep)
{
    automate(Key, 2.0f);
    automate(Scale, 1.0f); // D major
    processor->getCurrentTreeState();
    processor->getUndoManager().beginNewTransaction();
    const uint32_t before = switchedOn();

    // Played before LEARN: not learned.
    play({ juce::MidiMessage::noteOn(1, 61, 0.8f) });

    auto& learn = panel().getLearnButton();
    learn.setToggleState(true, juce::dontSendNotification);
    learn.onClick();
    EXPECT_EQ(value(Scale), 1.0f); // nothing changes until a note is played
    play({ juce::MidiMessage::noteOn(1, 57, 0.8f), juce::MidiMessage::noteOn(1, 60, 0.8f) });
    EXPECT_EQ(value(Scale), 0.0f); // chromatic: the switches say it all
    EXPECT_EQ(switchedOn(), bit(9) | bit(0));
    play({ juce::MidiMessage::noteOff(1, 57), juce::MidiMessage::noteOn(1, 76, 0.8f),
           juce::MidiMessage::noteOn(2, 71, 0.8f) });
    EXPECT_EQ(switchedOn(), bit(9) | bit(0) | bit(4) | bit(11));
    learn.setToggleState(false, juce::dontSendNotification);
    learn.onClick();

    // Off: what is played now is not learned.
    play({ juce::MidiMessage::noteOn(1, 66, 0.8f) });
    tick();
    EXPECT_EQ(switchedOn(), bit(9) | bit(0) | bit(4) | bit(11));

    // One undo brings back the scale and every switch.
    processor->undo();
    EXPECT_EQ(value(Scale), 1.0f);
    EXPECT_EQ(value(Key), 2.0f);
    EXPECT_EQ(switchedOn(), before);
}

TEST_F(MidiSection, LearnHearsOnlyTheChosenChannel)
{
    automate(MidiChannel, 3.0f);
    play({});
    editor->setLearning(true);
    play({ juce::MidiMessage::noteOn(1, 62, 0.8f) });
    EXPECT_EQ(value(Scale), 1.0f);
    play({ juce::MidiMessage::noteOn(3, 67, 0.8f) });
    EXPECT_EQ(switchedOn(), bit(7));
    editor->setLearning(false);
}

TEST_F(MidiSection, FindKeyProposesWhatWasSungAndSetsItAsOneUndoStep)
{
    automate(Key, 5.0f);
    automate(Scale, 3.0f);
    processor->getCurrentTreeState();
    processor->getUndoManager().beginNewTransaction();

    // Too little sung: nothing to propose.
    sing({ 62.0f, 66.0f }, 0.4);
    for (int i = 0; i < 31; ++i)
        tick();
    EXPECT_TRUE(panel().getProposal().isEmpty());
    EXPECT_FALSE(panel().getFindKeyButton().isEnabled());
    panel().getFindKeyButton().onClick();
    EXPECT_EQ(value(Key), 5.0f);

    // A tune in D major, slightly sharp and with a gap: D major it is.
    sing({ 62.1f, 66.1f, 69.1f, 74.1f, 69.1f, 66.1f, 62.1f, 64.1f, 66.1f, 67.1f, 69.1f, 62.1f }, 0.45);
    sing({ -1500.0f }, 0.3);
    sing({ 71.1f, 69.1f, 67.1f, 66.1f, 64.1f, 62.1f }, 0.45);
    for (int i = 0; i < 31; ++i)
        tick();
    EXPECT_EQ(panel().getProposal(), "D Major");
    EXPECT_EQ(panel().getFindKeyButton().getButtonText(), "KEY: D MAJOR");
    EXPECT_TRUE(panel().getFindKeyButton().isEnabled());

    panel().getFindKeyButton().onClick();
    EXPECT_EQ(value(Key), 2.0f);
    EXPECT_EQ(value(Scale), 1.0f);
    processor->undo();
    EXPECT_EQ(value(Key), 5.0f);
    EXPECT_EQ(value(Scale), 3.0f);
}
} // namespace
