/*
 * Runs this product's editor on top of the framework Editor. The constructor sets per-control
 * options, finds the pitch page and the kernel, caches each parameter's raw value pointer and
 * wires the MIDI panel's buttons to setLearning, findKey and panic. Each tick refreshes the pitch
 * page from the kernel's pitch feed and the tuning read back through those pointers, then
 * updateMidi polls the kernel's MIDI atomics. Every value change goes through setHostValue, and
 * settleHistory plus fresh undo transactions group each action into one undo step.
 */
#include "editor/TonraEditor.h"

#include "dsp/TonraDSPKernel.h"
#include "editor/TonraDesign.h"
#include "editor/containers/DropdownListContainer.h"
#include "editor/containers/NoteKeyboardContainer.h"
#include "editor/containers/OnOffContainer.h"
#include "editor/containers/RadioContainer.h"
#include "editor/containers/SliderContainer.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace tonra
{
TonraEditor::TonraEditor(PluginProcessor& processor_, PluginDesign* design_, ContainerBuilder* builder_)
    : Editor(processor_, design_, builder_)
{
    // Runs first so the containers built by Editor have their options before anything else touches
    // them.
    configureControls();

    if (auto* tonraDesign = dynamic_cast<TonraDesign*>(getDesign()))
        pitchPage = tonraDesign->getPitchPage();
    kernel = dynamic_cast<TonraDSPKernel*>(processor->getKernel());
    // values is filled by index: slot i holds the raw value of the list's i-th DSP parameter,
    // looked up by its id. A slot stays null when the tree has no parameter with that id, which is
    // why currentTuning checks for null.
    auto* list = processor->getKernel()->getParameters();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor->getTreeState().getRawParameterValue(juce::String(list->getDSPParameter(int(i))->id));
    if (pitchPage != nullptr)
    {
        auto& panel = pitchPage->getMidiPanel();
        panel.onLearn = [this](bool on) { setLearning(on); };
        panel.onFindKey = [this] { findKey(); };
        panel.onPanic = [this] { panic(); };
    }
    // Starting from the current count means messages that arrived before the editor opened do not
    // light the activity light.
    if (kernel != nullptr)
        lastMessages = kernel->midiTargets().received.load(std::memory_order_relaxed);
}

// Moves a host parameter to a plain value and wraps the change in a begin/end gesture so the host
// records it as one edit. convertTo0to1 turns the plain value into the normalised range, so
// callers pass key numbers, scale indices or 0/1. An id missing from the tree does nothing.
void TonraEditor::setHostValue(int index, float value)
{
    auto* list = processor->getKernel()->getParameters();
    auto* host = processor->getTreeState().getParameter(juce::String(list->getDSPParameter(index)->id));
    if (host == nullptr)
        return;
    host->beginChangeGesture();
    host->setValueNotifyingHost(host->convertTo0to1(value));
    host->endChangeGesture();
}

void TonraEditor::settleHistory()
{
    // The host values reach the state (and so the undo history) on the
    // state's timer; copying the state hands them over now, so that they
    // land in the transaction they belong to.
    processor->getCurrentTreeState();
}

// Clearing learnedAny makes the first note after LEARN is switched on wipe the switches again.
// settleHistory runs before the transaction starts so earlier pending values land in the previous
// step.
void TonraEditor::setLearning(bool on)
{
    learning = on;
    learnedAny = false;
    if (pitchPage != nullptr)
        pitchPage->getMidiPanel().setLearning(on);
    settleHistory();
    if (on)
    {
        // What was played before LEARN is not learned; what follows is one
        // undo step.
        if (kernel != nullptr)
            kernel->midiTargets().playedClasses.exchange(0, std::memory_order_relaxed);
        processor->getUndoManager().beginNewTransaction("Learn a scale from MIDI");
    }
    else
    {
        // Closes the learn step, so later edits do not join it.
        processor->getUndoManager().beginNewTransaction();
    }
}

void TonraEditor::findKey()
{
    if (pitchPage == nullptr)
        return;
    const auto& finder = pitchPage->getKeyFinder();
    // These are the same two tests updateMidi uses for the proposal, so a click acts only when a
    // key is being shown.
    if (finder.heard() < KeyFinder::enoughSeconds)
        return;
    const auto best = finder.rank().front();
    if (best.score < KeyFinder::clearFit)
        return;
    settleHistory();
    processor->getUndoManager().beginNewTransaction("Find the key");
    setHostValue(TonraParam::Key, float(best.key));
    setHostValue(TonraParam::Scale, float(KeyFinder::scaleIndexOf(best)));
    // Settling again before the next transaction keeps both values inside the "Find the key" step.
    settleHistory();
    processor->getUndoManager().beginNewTransaction();
}

void TonraEditor::panic()
{
    if (kernel != nullptr)
        kernel->requestMidiPanic();
}

void TonraEditor::updateMidi()
{
    using namespace TonraParam;
    if (kernel == nullptr || pitchPage == nullptr)
        return;
    auto& midi = kernel->midiTargets();

    const uint32_t held = midi.heldNow.load(std::memory_order_relaxed);
    pitchPage->setHeldNotes(held);
    // The keyboard container is registered under the NoteC index. If that container is not a
    // NoteKeyboardContainer, the cast fails and only the graph gets the held notes.
    if (auto* keyboard = dynamic_cast<NoteKeyboardContainer*>(getContainer(NoteC)))
        keyboard->setHeldClasses(held);

    // The light stays on for a quarter of a second after a message.
    const uint32_t messages = midi.received.load(std::memory_order_relaxed);
    if (messages != lastMessages)
    {
        lastMessages = messages;
        // Lit ticks are counted before the decrement, so values from 15 down to 1 give 15 lit
        // ticks after each new message.
        lightTicks = 15;
    }
    pitchPage->getMidiPanel().setActivity(lightTicks > 0);
    lightTicks = std::max(0, lightTicks - 1);

    if (learning)
    {
        // exchange(0) takes the bits and clears them in one step, so each played pitch class is
        // handled once even if the audio side sets bits in the meantime.
        const uint32_t played = midi.playedClasses.exchange(0, std::memory_order_relaxed);
        if (played != 0)
        {
            if (!learnedAny)
            {
                // The first note: a clean slate in the chromatic scale.
                learnedAny = true;
                setHostValue(Scale, 0.0f);
                for (int pc = 0; pc < 12; ++pc)
                    setHostValue(noteSwitch(pc), 0.0f);
            }
            // Switches are only turned on: later notes add to the scale and never remove from it.
            // For example, played = 0b101 turns on pitch classes 0 and 2.
            for (int pc = 0; pc < 12; ++pc)
                if ((played >> pc) & 1u)
                    setHostValue(noteSwitch(pc), 1.0f);
            // Hands the new values to the state now, so they join the learn transaction opened in
            // setLearning.
            settleHistory();
        }
    }

    // FIND KEY's proposal, twice a second.
    if (keyTicks++ % 30 == 0)
    {
        const auto& finder = pitchPage->getKeyFinder();
        juce::String proposal;
        if (finder.heard() >= KeyFinder::enoughSeconds)
        {
            const auto best = finder.rank().front();
            if (best.score >= KeyFinder::clearFit)
                proposal = best.name();
        }
        pitchPage->getMidiPanel().setProposal(proposal);
    }
}

PitchPage::Tuning TonraEditor::currentTuning() const
{
    using namespace TonraParam;
    // A parameter the tree did not have reads as 0, so a missing note switch counts as off and a
    // missing key as 0.
    const auto value = [this](int i) { return values[(size_t) i] != nullptr ? values[(size_t) i]->load() : 0.0f; };
    PitchPage::Tuning t;
    t.key = (int) std::lround(value(Key));
    t.scale = (int) std::lround(value(Scale));
    t.notes = 0;
    // Builds a 12-bit mask, bit pc set when that switch rounds to non-zero. For example, switches
    // on for pitch classes 0, 4 and 7 give notes = 1 + 16 + 128 = 145.
    for (int pc = 0; pc < 12; ++pc)
        if (std::lround(value(noteSwitch(pc))) != 0)
            t.notes |= 1u << pc;
    t.reference = value(Reference);
    // Correction counts as active only when the tune stage is on and its amount is above zero.
    t.correcting = std::lround(value(TuneState)) != 0 && value(TuneCorrection) > 0.0f;
    return t;
}

void TonraEditor::tick()
{
    Editor::tick();
    if (pitchPage != nullptr && kernel != nullptr)
        pitchPage->refresh(kernel->pitchFeed, currentTuning(), kernel->pitchFeedRate.load(std::memory_order_acquire));
    updateMidi();
}

// Each lookup is guarded: a container that is absent or of another type is skipped and does not
// fail.
void TonraEditor::configureControls()
{
    using namespace TonraParam;
    for (int i : { Fine, RealTime, Link })
        if (auto* c = getContainer(i))
            c->setDisplayTitle(false);
    if (auto* radio = dynamic_cast<RadioContainer*>(getContainer(PitchShiftingMode)))
    {
        radio->setIsHorizontal(true);
        radio->setDisplayTitle(false);
    }
    if (auto* stereo = dynamic_cast<SliderContainer*>(getContainer(Stereo)))
        stereo->setIsHorizontal(true, true);
    if (auto* dryWet = dynamic_cast<SliderContainer*>(getContainer(DryWet)))
        dryWet->setForceAdapt(true);
    for (int i : { Scale, Key })
        if (auto* list = dynamic_cast<DropdownListContainer*>(getContainer(i)))
            list->useArrows(false);
    if (auto* link = dynamic_cast<OnOffContainer*>(getContainer(Link)))
        link->setForceSquare(true);
    if (auto* midiNotes = dynamic_cast<RadioContainer*>(getContainer(MidiNotes)))
    {
        midiNotes->setIsHorizontal(true);
    }
    if (auto* channel = dynamic_cast<DropdownListContainer*>(getContainer(MidiChannel)))
        channel->useArrows(false);
}
} // namespace tonra
