/*
 * Tests the PITCH page, the editor's second page, by pushing synthetic points into the kernel's
 * pitch feed and ticking the editor as the message thread would. The tests cover choosing the page
 * and keeping it across a reopen, and the split into graph, MIDI strip, tuners and tuning at three
 * sizes. They also cover the note keyboard that stands for twelve switch parameters, and redraws
 * kept to the plot and tuners and made only while the page shows. The rest check the tuners' note
 * and cents readings, the graph's row range, and the PitchHistory buffer on its own.
 */
#include "EditorFixture.h"

#include "dsp/TonraDSPKernel.h"
#include "editor/TonraDesign.h"
#include "editor/containers/NoteKeyboardContainer.h"
#include "editor/containers/SliderContainer.h"
#include "editor/layout/Section.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/pitch/PitchPage.h"
#include "parameters/TonraParameterList.h"
#include "ui/header/PluginHeader.h"
#include "ui/overlays/ControlEditorOverlay.h"

#include <cmath>

using namespace tonra;

using namespace TonraParam;

namespace
{
// Adds feed helpers to the editor fixture; clock is the feed's time line, shared by every sing
// call in a test so that point times only grow, even across a reopen.
struct PitchPageEditor : EditorFixture
{
    TonraDSPKernel& kernel() { return dynamic_cast<TonraDSPKernel&>(*processor->getKernel()); }
    PitchPage& page() { return *editor->getPitchPage(); }
    // The kernel's feed rate, read with load(), sets how many clock units make one second.
    double rate() { return kernel().pitchFeedRate.load(); }

    // Pushes `seconds` of a steady note into the kernel's feed, as the audio
    // thread does, one point per period of a 220 Hz voice.
    void sing(double seconds, float input, float output, float target)
    {
        // One point is pushed per 1/220 s, truncated; e.g. at a rate of 48000 the step is 218, so
        // one second gives 221 points. The rate must be at least 220, or the step is zero and the
        // loop never ends.
        const uint64_t step = uint64_t(rate() / 220.0);
        // The end is counted from the current clock, and the loop leaves clock at the first time
        // at or past it, so consecutive calls join without gaps.
        const uint64_t end = clock + uint64_t(seconds * rate());
        for (; clock < end; clock += step)
            kernel().pitchFeed.push({ clock, input, output, target });
    }

    // Editor ticks enough for the graph and the tuners to draw once.
    void frame()
    {
        // ticksPerTunerFrame ticks make one full redraw cycle of the graph and the tuners.
        for (int i = 0; i < PitchPage::ticksPerTunerFrame; ++i)
            tick();
    }

    juce::Rectangle<int> inEditor(juce::Component& c)
    {
        // Maps a component's own area into editor coordinates, the space in which the repaint
        // counter records its areas.
        return editor->getLocalArea(&c, c.getLocalBounds());
    }

    uint64_t clock = 0;
};

TEST_F(PitchPageEditor, TwoPagesChosenByTheSelector)
{
    const auto& stack = editor->getDesign()->uiStack;
    // TONRA comes first and the pitch page second, the latter being the same object that page()
    // returns; only the first is shown on opening.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0]->getName(), "TONRA");
    EXPECT_EQ(stack[1]->getName(), "PITCH");
    EXPECT_EQ(stack[1], &page());
    EXPECT_TRUE(editor->getPageSelector().isVisible());
    EXPECT_EQ(editor->getPageSelector().getSelected(), 0);
    EXPECT_TRUE(stack[0]->isVisible());
    EXPECT_FALSE(stack[1]->isVisible());

    // Selecting a page swaps which page is visible, stores the index in processor->currentPage and
    // moves the selector.
    editor->onPageSelected(1);
    EXPECT_FALSE(stack[0]->isVisible());
    EXPECT_TRUE(stack[1]->isVisible());
    EXPECT_EQ(processor->currentPage, 1);
    EXPECT_EQ(editor->getPageSelector().getSelected(), 1);

    // The page comes back with the window.
    reopen();
    // The new editor reads currentPage back from the processor, so page 1 returns.
    EXPECT_TRUE(editor->getDesign()->uiStack[1]->isVisible());
    EXPECT_FALSE(editor->getDesign()->uiStack[0]->isVisible());
    EXPECT_EQ(editor->getPageSelector().getSelected(), 1);
}

TEST_F(PitchPageEditor, GraphAndMidiLeftTunersAndTuningRightAtEverySize)
{
    // Runs at the design, minimum and maximum sizes.
    for (const auto size : { juce::Point<int>(1100, 590), juce::Point<int>(550, 295), juce::Point<int>(1320, 708) })
    {
        editor->setSize(size.x, size.y);
        const auto pageBounds = page().getBounds();
        // The pitch page takes exactly the first page's area.
        EXPECT_EQ(pageBounds, editor->getDesign()->uiStack[0]->getBounds());
        const auto& sections = page().getSections();
        ASSERT_EQ(sections.size(), 4u);
        const auto graph = sections[0].section->getBounds();
        const auto tuner = sections[1].section->getBounds();
        const auto tuning = sections[2].section->getBounds();
        const auto midi = sections[3].section->getBounds();
        EXPECT_EQ(graph.getPosition(), juce::Point<int>(0, 0));
        // The graph takes three quarters of the width and 81% of the height from the top-left
        // corner. The MIDI strip fills the rest below it at the same width, and the tuner above
        // the tuning fills the right quarter from top to bottom.
        EXPECT_NEAR(graph.getWidth(), pageBounds.getWidth() * 0.75, 1.0);
        EXPECT_NEAR(graph.getHeight(), pageBounds.getHeight() * 0.81, 1.0);
        EXPECT_EQ(midi.getX(), 0);
        EXPECT_EQ(midi.getY(), graph.getBottom());
        EXPECT_EQ(midi.getWidth(), graph.getWidth());
        EXPECT_EQ(midi.getBottom(), pageBounds.getHeight());
        for (const auto& right : { tuner, tuning })
        {
            EXPECT_EQ(right.getX(), graph.getRight());
            EXPECT_EQ(right.getRight(), pageBounds.getWidth());
        }
        EXPECT_EQ(tuner.getY(), 0);
        EXPECT_EQ(tuning.getY(), tuner.getBottom());
        EXPECT_EQ(tuning.getBottom(), pageBounds.getHeight());

        // The MIDI controls side by side, then LEARN, PANIC and FIND KEY,
        // all inside the strip.
        auto& panel = page().getMidiPanel();
        EXPECT_EQ(panel.getParentComponent(), sections[3].section);
        // right carries each control's right edge, so the next control must start at or after it,
        // with a pixel of slack; after the loop, that edge must not pass the panel's left edge.
        int right = 0;
        for (int index : { MidiNotes, MidiChannel, MidiBendRange })
        {
            auto* c = editor->getContainer(index);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->getParentComponent(), sections[3].section) << index;
            EXPECT_GE(c->getX(), right - 1) << index << " at " << size.x;
            // Each control stays within the strip and fills more than half its height.
            EXPECT_LE(c->getBottom(), midi.getHeight() + 1) << index << " at " << size.x;
            EXPECT_GT(c->getHeight(), midi.getHeight() / 2) << index << " at " << size.x;
            right = c->getRight();
        }
        EXPECT_LE(right, panel.getX() + 1);
        EXPECT_LE(panel.getRight(), midi.getWidth());
        EXPECT_LE(panel.getBottom(), midi.getHeight());
        for (auto* b : { &panel.getLearnButton(), &panel.getFindKeyButton(), &panel.getPanicButton() })
        {
            EXPECT_TRUE(panel.getLocalBounds().contains(b->getBounds())) << b->getButtonText();
            // At every size, the buttons must be wider than three times their height and taller
            // than a quarter of the strip.
            EXPECT_GT(b->getWidth(), 3 * b->getHeight()) << b->getButtonText() << " at " << size.x;
            EXPECT_GT(b->getHeight(), midi.getHeight() / 4) << b->getButtonText() << " at " << size.x;
        }

        // The graph fills its section below the title, its plot right of the names.
        auto& g = page().getGraph();
        // The graph's bounds are relative to its section; adding the section's position puts them
        // in page coordinates before the containment check.
        EXPECT_TRUE(sections[0].section->getBounds().contains(g.getBounds() + graph.getPosition()));
        // The plot takes over 85% of the graph's width, leaving the rest for the names, and over a
        // third of the window's height.
        EXPECT_GT(g.getPlotBounds().getWidth(), g.getWidth() * 0.85);
        EXPECT_GT(g.getPlotBounds().getHeight(), size.y / 3);

        // The keyboard and the reference knob share the tuning section.
        auto* keyboard = container<NoteKeyboardContainer>(NoteC);
        auto* reference = container<KnobContainer>(Reference);
        EXPECT_EQ(keyboard->getParentComponent(), sections[2].section);
        EXPECT_EQ(reference->getParentComponent(), sections[2].section);
        // The keyboard sits above the reference knob, and each stays within the section, with one
        // pixel of slack.
        EXPECT_LE(keyboard->getBottom(), reference->getY() + 1);
        EXPECT_LE(reference->getBottom(), tuning.getHeight() + 1);
        // Key 0 must stay wider than 10 px at every size, the minimum included.
        EXPECT_GT(keyboard->getKeyBounds(0).getWidth(), 10.0f) << size.x;
    }
}

TEST_F(PitchPageEditor, KeyboardSwitchesItsNotes)
{
    editor->setSize(1100, 590);
    auto* keyboard = container<NoteKeyboardContainer>(NoteC);
    // Every key answers at its own middle, the black ones over the white.
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ(keyboard->keyAt(keyboard->getKeyBounds(pc).getCentre()), pc) << pc;
    EXPECT_EQ(keyboard->keyAt({ -5.0f, -5.0f }), -1);

    // Each click is one step of the history, handed to it as it is made.
    const auto click = [&](int pc) {
        keyboard->toggle(pc);
        processor->getCurrentTreeState();
    };
    // Trace: E starts on, so the first click sets it to 0, and the key shows this only after a
    // tick, when the keyboard reads the parameters; A# then goes from 1 to 0, and E goes back to
    // 1.
    click(4);
    EXPECT_EQ(value(NoteE), 0.0f);
    tick();
    EXPECT_FALSE(keyboard->isOn(4));
    click(10);
    EXPECT_EQ(value(NoteASharp), 0.0f);
    click(4);
    EXPECT_EQ(value(NoteE), 1.0f);
    tick();
    EXPECT_TRUE(keyboard->isOn(4));
    EXPECT_FALSE(keyboard->isOn(10));

    // Undos run newest first: the first takes E back to 0, the second takes A# back to 1.
    processor->undo();
    EXPECT_EQ(value(NoteE), 0.0f);
    processor->undo();
    EXPECT_EQ(value(NoteASharp), 1.0f);

    // Automation reaches the keys too.
    automate(NoteB, 0.0f);
    tick();
    EXPECT_FALSE(keyboard->isOn(11));

    // A switch has no value to type: a right click opens nothing.
    const juce::Point<float> at(2.0f, 2.0f);
    // A synthetic right click at (2, 2) is sent through both mouse handlers; no value overlay
    // opens and NoteC keeps its value of 1.
    const juce::MouseEvent rightClick(juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, keyboard, keyboard, juce::Time::getCurrentTime(), at,
                                      juce::Time::getCurrentTime(), 1, false);
    keyboard->handleMouseDown(rightClick);
    keyboard->mouseDown(rightClick);
    EXPECT_FALSE(editor->getControlEditorOverlay().isVisible());
    EXPECT_EQ(value(NoteC), 1.0f);
}

TEST_F(PitchPageEditor, KeyboardShowsTheScaleAndGreysWithTune)
{
    auto* keyboard = container<NoteKeyboardContainer>(NoteC);
    // Key 2 with scale 1 is D major here; the table marks C#, D, E, F#, G, A and B, which are
    // pitch classes 1, 2, 4, 6, 7, 9 and 11.
    automate(Key, 2);
    automate(Scale, 1);
    tick();
    const bool dMajor[] = { false, true, true, false, true, false, true, true, false, true, false, true };
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ(keyboard->isInScale(pc), dMajor[pc]) << pc;

    // With TuneState 0 the keyboard turns grey after a tick, and turning TuneState back on clears
    // the grey.
    automate(TuneState, 0);
    tick();
    EXPECT_TRUE(keyboard->getIsGrey());
    automate(TuneState, 1);
    tick();
    EXPECT_FALSE(keyboard->getIsGrey());
}

TEST_F(PitchPageEditor, AHiddenPitchPagePaintsNothingAndAShownOneOnlyWhatMoves)
{
    // The counter is installed while page 0 shows, so the pitch page is hidden at this point.
    auto* counter = countRepaints();

    // Hidden: the points are taken from the feed, and nothing is drawn.
    sing(2.0, 57.2f, 57.02f, 57.0f);
    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_EQ(counter->count, 0);
    EXPECT_GT(page().getHistory().size(), 400u);
    EXPECT_EQ(kernel().pitchFeed.dropped(), 0u);

    // Shown: drawn once in full.
    editor->onPageSelected(1);
    // One tick after selecting the page is enough for a full draw.
    tick();
    EXPECT_GT(counter->count, 0);

    // Scrolling: only the plot and the tuners are repainted.
    counter->count = 0;
    counter->areas.clear();
    for (int n = 0; n < 15; ++n)
    {
        // Eight frames near 57 are followed by seven near 60, so the note changes partway through;
        // over the 15 frames there must be at least 15 repaints.
        sing(0.1, n < 8 ? 57.2f : 60.3f, n < 8 ? 57.02f : 60.03f, n < 8 ? 57.0f : 60.0f);
        frame();
    }
    EXPECT_GE(counter->count, 15);
    // Every invalidated area must lie within the plot or the tuners, both mapped into editor
    // coordinates.
    const auto plot = editor->getLocalArea(&page().getGraph(), page().getGraph().getPlotBounds());
    const auto tuners = inEditor(page().getTuners());
    for (const auto& area : counter->areas)
        EXPECT_TRUE(plot.contains(area) || tuners.contains(area))
            << area.toString() << " plot " << plot.toString() << " tuners " << tuners.toString();

    // No new pitch: nothing at all.
    counter->count = 0;
    // Sixty ticks with no new points in the feed must not invalidate anything.
    for (int i = 0; i < 60; ++i)
        tick();
    EXPECT_EQ(counter->count, 0);

    // Hidden again while the voice goes on: nothing.
    editor->onPageSelected(0);
    // One tick lets the page switch settle before the count is reset.
    tick();
    counter->count = 0;
    sing(1.0, 60.3f, 60.03f, 60.0f);
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_EQ(counter->count, 0);
    // In JUCE, replacing the cached image deletes the old one, so this ends the counting and frees
    // the counter before the fixture tears down.
    editor->setCachedComponentImage(nullptr);
}

TEST_F(PitchPageEditor, TunersShowTheNoteAndTheCents)
{
    // Each case fixes the reference, the tune state and the scale, sings one steady point, and
    // gives the expected note names and cents for the input and output tuners.
    struct Case
    {
        const char* name;
        float reference;
        bool tune;
        int scale;
        float input, output, target;
        bool voiced;
        const char* inputNote;
        int inputCents;
        const char* outputNote;
        int outputCents;
    } cases[] = {
        { "C major, C# + 40 pulled to D", 440.0f, true, 1, 61.4f, 62.03f, 62.0f, true, "D4", -60, "D4", 3 },
        { "tuning off: the nearest note", 440.0f, false, 1, 61.4f, 61.4f, 61.0f, true, "C#4", 40, "C#4", 40 },
        { "A4 = 432 Hz: the A of the reference", 432.0f, true, 0, 69.0f, 68.7f, 68.6823f, true, "A4", 32, "A4", 2 },
        { "unvoiced", 440.0f, true, 1, -1500.0f, -1500.0f, -1500.0f, false, "", 0, "", 0 },
    };
    for (const auto& c : cases)
    {
        // Each case starts with a fresh editor; clock keeps running, so the new points still
        // follow the old ones.
        reopen();
        automate(Reference, c.reference);
        automate(TuneState, c.tune ? 1.0f : 0.0f);
        automate(Scale, float(c.scale));
        editor->onPageSelected(1);
        editor->setSize(1100, 590);
        sing(0.3, c.input, c.output, c.target);
        frame();
        const auto in = page().getTuners().input.getReading();
        const auto out = page().getTuners().output.getReading();
        // An unvoiced point, with -1500 in all three values, leaves both tuners unvoiced, and
        // their notes are not checked.
        EXPECT_EQ(in.voiced, c.voiced) << c.name;
        EXPECT_EQ(out.voiced, c.voiced) << c.name;
        if (!c.voiced)
            continue;
        // In the first case the input 61.4 is read against the target D (62), 0.6 semitone below
        // it, giving D4 -60, and the output 62.03 gives D4 +3. With tuning off the nearest note is
        // used, giving C#4 +40. At 432 Hz the A sits at 69 + 12·log2(432/440) ≈ 68.68, so 69.0
        // reads A4 +32 and 68.7 reads A4 +2.
        EXPECT_EQ(in.note, c.inputNote) << c.name;
        EXPECT_EQ(in.cents, c.inputCents) << c.name;
        EXPECT_EQ(out.note, c.outputNote) << c.name;
        EXPECT_EQ(out.cents, c.outputCents) << c.name;
    }
}

TEST_F(PitchPageEditor, GraphRowsFollowTheVoiceAndTheReference)
{
    editor->setSize(1100, 590);
    editor->onPageSelected(1);
    auto& graph = page().getGraph();
    // rows() reads the graph's current lowest and highest note rows.
    const auto rows = [&] { return std::make_pair(graph.getLowestRow(), graph.getHighestRow()); };

    // One second each at 60 and then 64 gives a range reaching at least one row beyond each note
    // and at least minimumRows tall.
    sing(1.0, 60.2f, 60.0f, 60.0f);
    sing(1.0, 64.1f, 64.0f, 64.0f);
    frame();
    EXPECT_LE(rows().first, 59);
    EXPECT_GE(rows().second, 65);
    EXPECT_GE(rows().second - rows().first + 1, PitchGraph::minimumRows);

    // A note two octaves up widens the range at once.
    sing(0.5, 84.0f, 84.0f, 84.0f);
    frame();
    EXPECT_LE(rows().first, 59);
    EXPECT_GE(rows().second, 85);

    // Once it has scrolled out of the graph, the range closes in again: it
    // was more than an octave larger than the voice needs.
    sing(PitchGraph::historySeconds + 0.5, 62.0f, 62.0f, 62.0f);
    frame();
    EXPECT_LE(rows().first, 61);
    EXPECT_GE(rows().second, 63);
    EXPECT_EQ(rows().second - rows().first + 1, PitchGraph::minimumRows);

    // A new note nearby moves nothing: the rows stay put.
    const auto settled = rows();
    // 64 lies inside the settled range, so the rows stay where they were.
    sing(1.0, 64.0f, 64.0f, 64.0f);
    frame();
    EXPECT_EQ(rows(), settled);

    // On a grid a semitone up (A4 = 466.16 Hz) what sounds at 70 is its A4:
    // a fresh view centres its rows on 69, where at 440 Hz it would on 70.
    for (const auto& [reference, centre] : { std::pair { 466.1638f, 69 }, std::pair { 440.0f, 70 } })
    {
        reopen();
        editor->setSize(1100, 590);
        editor->onPageSelected(1);
        automate(Reference, reference);
        sing(1.0, 70.0f, 70.0f, 70.0f);
        frame();
        EXPECT_EQ(page().getGraph().getLowestRow() + PitchGraph::minimumRows / 2, centre) << reference;
        EXPECT_EQ(page().getGraph().getHighestRow() - page().getGraph().getLowestRow() + 1, PitchGraph::minimumRows);
    }
}

TEST(PitchHistory, KeepsTheNewestInTimeOrder)
{
    // Capacity is 4 while six points at times 10 to 60 are appended, so only 30, 40, 50 and 60
    // remain, with the oldest at index 0.
    PitchHistory history(4);
    std::vector<PitchFeed::Point> points;
    for (uint64_t t = 10; t <= 60; t += 10)
        points.push_back({ t, float(t), 0.0f, 0.0f });
    history.append(points.data(), points.size());
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].time, 30u);
    EXPECT_EQ(history[3].time, 60u);
    EXPECT_EQ(history.latestTime(), 60u);
    // firstAtOrAfter gives the index of the first point whose time is at least the argument: 45
    // and 50 both give 2 (time 50), and 61 gives 4, equal to the size, because no point qualifies.
    EXPECT_EQ(history.firstAtOrAfter(0), 0u);
    EXPECT_EQ(history.firstAtOrAfter(45), 2u);
    EXPECT_EQ(history.firstAtOrAfter(50), 2u);
    EXPECT_EQ(history.firstAtOrAfter(61), 4u);

    // A stream that starts again drops what came before it.
    const PitchFeed::Point restart { 5, 1.0f, 1.0f, 1.0f };
    history.append(&restart, 1);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].time, 5u);
}
} // namespace
