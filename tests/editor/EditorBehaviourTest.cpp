/*
 * Checks the plugin editor against its processor through EditorFixture: most tests write a
 * parameter with automate, call tick so the editor takes the change up, and then inspect the
 * containers. They cover greying and swapping of sections by mode, the LINK switch carrying pitch
 * into formant as one undo step, every parameter's control following automation, controls writing
 * their parameters, the right-click typed-value overlay, repeated reopening, the header and its
 * preset actions, and an idle editor repainting nothing. Some automation runs on a joined
 * std::thread to stand for host automation arriving off the message thread.
 */
#include "EditorFixture.h"

#include "editor/containers/DropdownListContainer.h"
#include "editor/containers/NoteKeyboardContainer.h"
#include "editor/containers/OnOffContainer.h"
#include "editor/containers/RadioContainer.h"
#include "editor/containers/SliderContainer.h"
#include "parameters/TonraParameterList.h"
#include "ui/overlays/ControlEditorOverlay.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "presets/Preset.h"
#include "presets/PresetManager.h"
#include "ui/header/PluginHeader.h"

#include <algorithm>

#include <thread>

using namespace tonra;

using namespace TonraParam;

namespace
{
// Builds a synthetic single click at (2, 2) in the component's own space with the given modifiers,
// aimed at the component as both event and original target.
juce::MouseEvent press(juce::Component& c, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p(2.0f, 2.0f);
    return juce::MouseEvent(source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p,
                            juce::Time::getCurrentTime(), 1, false);
}

// Shared modifier set for every right click below.
const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST_F(EditorFixture, TuneSectionGreysWhileSwitchedOff)
{
    // The four controls the tune switch governs; the switch itself stays live and is a state
    // button.
    const int tuneControls[] = { Key, Scale, TuneCorrection, CorrectionSpeed };
    // TuneState starts off.
    for (int i : tuneControls)
        EXPECT_TRUE(editor->getContainer(i)->getIsGrey()) << i;
    EXPECT_FALSE(editor->getContainer(TuneState)->getIsGrey());
    EXPECT_TRUE(container<OnOffContainer>(TuneState)->getIsStateButton());

    automate(TuneState, 1);
    tick();
    for (int i : tuneControls)
        EXPECT_FALSE(editor->getContainer(i)->getIsGrey()) << i;
    automate(TuneState, 0);
    tick();
    for (int i : tuneControls)
        EXPECT_TRUE(editor->getContainer(i)->getIsGrey()) << i;
}

TEST_F(EditorFixture, UnisonSpreadGreysWithASingleVoice)
{
    struct Case
    {
        float voices;
        bool grey;
    };
    // Returning to one voice after ten checks that the greying comes back, not only that it starts
    // right.
    for (auto c : { Case { 2, false }, Case { 1, true }, Case { 10, false }, Case { 1, true } })
    {
        automate(UnisonVoiceCount, c.voices);
        tick();
        EXPECT_EQ(editor->getContainer(UnisonDetune)->getIsGrey(), c.grey) << c.voices;
        EXPECT_EQ(editor->getContainer(UnisonStereo)->getIsGrey(), c.grey) << c.voices;
        EXPECT_FALSE(editor->getContainer(UnisonVoiceCount)->getIsGrey());
    }
}

TEST_F(EditorFixture, FlattenModeSwapsPitchControlsForTheNote)
{
    const auto shown = [this](int i) { return editor->getContainer(i)->isVisible(); };
    EXPECT_TRUE(shown(Pitch) && shown(Fine) && shown(Link));
    EXPECT_FALSE(shown(FlattenNote));
    // From another thread, as host automation may arrive.
    std::thread([this] { automate(PitchShiftingMode, 1); }).join();
    tick();
    EXPECT_FALSE(shown(Pitch) || shown(Fine) || shown(Link));
    EXPECT_TRUE(shown(FlattenNote));
    // The radio button for mode 1 must reflect the change made on the other thread.
    EXPECT_TRUE(container<RadioContainer>(PitchShiftingMode)->getButton(1)->getToggleState());
    automate(PitchShiftingMode, 0);
    tick();
    EXPECT_TRUE(shown(Pitch) && shown(Fine) && shown(Link));
    EXPECT_FALSE(shown(FlattenNote));
}

TEST_F(EditorFixture, LinkCopiesPitchIntoFormant)
{
    automate(Pitch, -3);
    processor->getCurrentTreeState(); // the automation is history of its own
    // Switching LINK on copies the pitch at once.
    container<OnOffContainer>(Link)->getButton().onClick();
    tick();
    EXPECT_EQ(value(Link), 1.0f);
    EXPECT_FLOAT_EQ(value(Formant), -3.0f);

    // Later pitch moves follow, from the editor's knob and from automation on another thread.
    auto& knob = container<KnobContainer>(Pitch)->getSlider();
    processor->getCurrentTreeState();
    processor->getUndoManager().beginNewTransaction(); // as the knob's attachment does when a drag starts
    knob.setValue(5.0, juce::sendNotificationSync);
    tick();
    EXPECT_FLOAT_EQ(value(Formant), 5.0f);
    // One undo takes back the knob's move and the formant it carried.
    processor->getCurrentTreeState();
    // Undo and redo must treat the pitch and the formant it carried as one step, and LINK stays on
    // through both.
    processor->undo();
    tick();
    EXPECT_FLOAT_EQ(value(Pitch), -3.0f);
    EXPECT_FLOAT_EQ(value(Formant), -3.0f);
    EXPECT_EQ(value(Link), 1.0f);
    processor->redo();
    tick();
    EXPECT_FLOAT_EQ(value(Pitch), 5.0f);
    EXPECT_FLOAT_EQ(value(Formant), 5.0f);
    // The thread is joined before tick, so the write has finished before the formant is checked.
    std::thread([this] { automate(Pitch, -7); }).join();
    tick();
    EXPECT_FLOAT_EQ(value(Formant), -7.0f);

    // Switching LINK off leaves the formant where it is.
    automate(Link, 0);
    tick();
    automate(Pitch, 2);
    tick();
    EXPECT_FLOAT_EQ(value(Formant), -7.0f);
}

TEST_F(EditorFixture, ControlsFollowAutomationOfEveryParameter)
{
    auto* list = processor->getKernel()->getParameters();
    for (auto* p : list->dspParameters)
    {
        // A value away from the default, within the range.
        const float target = p->defaultValue == p->maxValue ? p->minValue : p->maxValue;
        // Picks the maximum, or the minimum when the maximum is the default; each parameter stays
        // at its target, so later iterations run with all earlier ones moved.
        automate(p->index, target);
        tick();
        // The check depends on the container's type; a type not listed falls to ADD_FAILURE, so a
        // new container kind needs a branch here. Note switches NoteC to NoteB map to keys 0 to 11
        // of the one keyboard found at NoteC.
        auto* c = editor->getContainer(p->index);
        if (p->index >= NoteC && p->index <= NoteB)
        {
            // The note switches share the keyboard.
            auto* keyboard = dynamic_cast<NoteKeyboardContainer*>(editor->getContainer(NoteC));
            ASSERT_NE(keyboard, nullptr);
            EXPECT_EQ(keyboard->isOn(p->index - NoteC), target != 0.0f) << p->id;
        }
        else if (auto* slider = dynamic_cast<SliderContainer*>(c))
            EXPECT_NEAR(slider->getSlider().getValue(), target, 1e-3) << p->id;
        else if (auto* toggle = dynamic_cast<OnOffContainer*>(c))
            EXPECT_EQ(toggle->getButton().getToggleState(), target != 0.0f) << p->id;
        else if (auto* radio = dynamic_cast<RadioContainer*>(c))
            EXPECT_TRUE(radio->getButton((int) target)->getToggleState()) << p->id;
        else if (auto* dropdown = dynamic_cast<DropdownListContainer*>(c))
            EXPECT_EQ(dropdown->getTextLabel().getText(), juce::String(p->textFunction((int) target))) << p->id;
        else
            ADD_FAILURE() << p->id;
    }
}

TEST_F(EditorFixture, ControlsWriteTheirParameters)
{
    // A toggle writes exactly 0 or 1.
    auto* fine = container<OnOffContainer>(Fine);
    fine->getButton().onClick();
    EXPECT_EQ(value(Fine), 1.0f);
    // Host values round: 0.4 is off, 0.5 is on.
    fine->parameterChanged("Fine", 0.4f);
    // Each parameterChanged call is followed by update() before the toggle state is checked.
    fine->update();
    EXPECT_FALSE(fine->getButton().getToggleState());
    fine->parameterChanged("Fine", 0.5f);
    fine->update();
    EXPECT_TRUE(fine->getButton().getToggleState());

    auto* mode = container<RadioContainer>(PitchShiftingMode);
    // updateState writes the index of the chosen button, so button 1 writes 1.
    mode->updateState(mode->getButton(1), 1);
    EXPECT_EQ(value(PitchShiftingMode), 1.0f);
    // A value beyond the last button leaves the buttons as they were.
    tick();
    // 5 has no button, so the radio keeps button 1 on and button 0 off rather than clearing them
    // all.
    mode->parameterChanged("PitchShiftingMode", 5.0f);
    mode->update();
    EXPECT_TRUE(mode->getButton(1)->getToggleState());
    EXPECT_FALSE(mode->getButton(0)->getToggleState());

    // Arrows wrap around; picking the chosen item again records nothing.
    auto* key = container<DropdownListContainer>(Key);
    // From 0, previous wraps to the last key, 11; next from 11 then wraps back to 0.
    key->onPreviousClick();
    EXPECT_EQ(value(Key), 11.0f);
    tick();
    key->onNextClick();
    EXPECT_EQ(value(Key), 0.0f);
    tick();
    // Counts every write of Key, so a reselection that records nothing shows as zero.
    struct Counter : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged(const juce::String&, float) override { ++writes; }
        int writes = 0;
    } counter;
    processor->getTreeState().addParameterListener("Key", &counter);
    // Combo ids are one-based: id 1 is the current value 0 and must record nothing, while id 4 is
    // value 3 and records once.
    key->getComboBox().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(counter.writes, 0);
    key->getComboBox().setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(value(Key), 3.0f);
    EXPECT_EQ(counter.writes, 1);
    // Removed before the local counter goes out of scope, so the tree state keeps no pointer to
    // it.
    processor->getTreeState().removeParameterListener("Key", &counter);
}

TEST_F(EditorFixture, RightClickOpensTheTypedValueEditorWithoutMovingTheControl)
{
    editor->setSize(1100, 590);
    auto* speed = container<KnobContainer>(VibratoSpeed);
    const double before = speed->getSlider().getValue();
    auto& overlay = editor->getControlEditorOverlay();
    EXPECT_FALSE(overlay.isVisible());

    // Both the slider's own mouseDown and the container's handler run, and the knob must keep its
    // value.
    speed->getSlider().mouseDown(press(speed->getSlider(), rightButton));
    speed->handleMouseDown(press(speed->getSlider(), rightButton));
    EXPECT_EQ(speed->getSlider().getValue(), before);
    ASSERT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.getControlCount(), 1);
    EXPECT_EQ(overlay.getRow(0).getNameLabel().getText(), "SPEED");
    EXPECT_EQ(overlay.getRow(0).getUnitLabel().getText(), "ms");
    // 8 Hz shown as its period; the host range keeps a thousandth of its travel.
    EXPECT_NEAR(overlay.getRow(0).getValueField().getText().getFloatValue(), 125.0f, 0.5f);
    EXPECT_FALSE(overlay.getRow(1).isVisible());

    // The untitled section switch offers its id as words.
    overlay.setVisible(false);
    auto* state = editor->getContainer(TuneState);
    state->handleMouseDown(press(*state, rightButton));
    EXPECT_EQ(overlay.getRow(0).getNameLabel().getText(), "TUNE STATE");

    // A left click opens nothing; a container without a parameter does nothing.
    overlay.setVisible(false);
    speed->handleMouseDown(press(*speed, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE(overlay.isVisible());
    // A container with the editor as delegate but no parameter must open nothing on a right click.
    UIContainer bare("bare");
    bare.delegate = editor.get();
    bare.handleMouseDown(press(bare, rightButton));
    EXPECT_FALSE(overlay.isVisible());
}

TEST_F(EditorFixture, ReopeningTheEditorAgainAndAgainLeavesTheProcessorClean)
{
    for (int i = 0; i < 5; ++i)
    {
        // Each pass rebuilds the editor and moves UnisonVoiceCount to 1 through 5, so every new
        // editor must take the change up.
        reopen();
        automate(UnisonVoiceCount, (float) (1 + i));
        tick();
    }
    editor.reset();
    // With no editor listening any more, automation still reaches the kernel safely.
    automate(Pitch, 4);
    // timerCallback is called directly because no editor is left to tick; the value must still
    // read 4.
    processor->timerCallback();
    EXPECT_EQ(value(Pitch), 4.0f);
}

TEST_F(EditorFixture, HeaderSitsOnTopAndRelaysPresetRequests)
{
    editor->setSize(1100, 590);
    auto* header = editor->getHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getParentComponent(), editor.get());
    // The header spans the full width from the top, its height taken from the editor's scale.
    EXPECT_EQ(header->getBounds(), juce::Rectangle<int>(0, 0, 1100, (int) editor->getScale().getHeaderHeight()));
    // Its overlays are children of the editor rather than of the header, start hidden and sit
    // flush under the header.
    for (auto* overlay : header->getOverlays().overlays)
    {
        EXPECT_EQ(overlay->getParentComponent(), editor.get());
        EXPECT_FALSE(overlay->isVisible());
        EXPECT_EQ(overlay->getY(), header->getBottom());
    }

    auto* library = processor->getPresetManager();
    // Any gain change will do; saving must then select the new preset by its name.
    automate(OutputGain, 7);
    editor->savePresetAs("Editor Take", {});
    ASSERT_NE(library->selectedPreset, nullptr);
    EXPECT_TRUE(library->selectedPreset->name.equalsIgnoreCase("Editor Take"));
    // Names are matched with equalsIgnoreCase, so a change of case alone still finds the preset.
    auto presets = library->filterPresets();
    EXPECT_TRUE(std::any_of(presets.begin(), presets.end(),
                            [](Preset* p) { return p->name.equalsIgnoreCase("Editor Take"); }));
    // Deleting the selected preset removes it from the filtered list as well.
    editor->deletePreset(library->selectedPreset);
    presets = library->filterPresets();
    EXPECT_FALSE(std::any_of(presets.begin(), presets.end(),
                             [](Preset* p) { return p->name.equalsIgnoreCase("Editor Take"); }));
}

TEST_F(EditorFixture, AnIdleEditorRepaintsNothing)
{
    auto* counter = countRepaints();

    // Sixty idle ticks must cause no repaint at all.
    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_EQ(counter->count, 0);

    // A change is drawn within one tick and then left alone: VOICES moves and
    // DETUNE and STEREO stop being grey.
    automate(UnisonVoiceCount, 4);
    tick();
    const int afterChange = counter->count;
    EXPECT_GT(afterChange, 0);
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(counter->count, afterChange);
    EXPECT_FALSE(editor->getContainer(UnisonDetune)->getIsGrey());

    // A change that leaves the greying as it was redraws only the knob that moved.
    counter->areas.clear();
    // Going from four to six voices keeps DETUNE and STEREO live, so only the VOICES knob should
    // redraw.
    automate(UnisonVoiceCount, 6);
    for (int i = 0; i < 10; ++i)
        tick();
    // The knob's bounds in the editor's coordinates: its place in its parent, plus the parent's
    // screen position, minus the editor's.
    const auto knob = editor->getContainer(UnisonVoiceCount)->getBoundsInParent() +
                      editor->getContainer(UnisonVoiceCount)->getParentComponent()->getScreenPosition() -
                      editor->getScreenPosition();
    ASSERT_FALSE(counter->areas.empty());
    for (const auto& area : counter->areas)
        EXPECT_TRUE(knob.contains(area)) << area.toString() << " outside " << knob.toString();
    // JUCE components own their cached image, so this destroys whatever image the editor held
    // before teardown.
    editor->setCachedComponentImage(nullptr);
}
