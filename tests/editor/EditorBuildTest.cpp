/*
 * Checks that the editor builds exactly the controls the product expects. For each parameter in a
 * fixed table, it finds one container of the right kind, bound to that parameter and held by
 * exactly one section across all pages, and finds no container for the note switches from
 * NoteCSharp to NoteB. It also checks that choice controls copy their texts from the parameter,
 * that ContainerBuilder returns null for type codes outside a fixed set, and that
 * convertStringForDisplay upper-cases and splits words.
 */
#include "EditorFixture.h"

#include "editor/containers/DropdownListContainer.h"
#include "editor/containers/NoteKeyboardContainer.h"
#include "editor/containers/OnOffContainer.h"
#include "editor/containers/RadioContainer.h"
#include "editor/containers/SliderContainer.h"
#include "editor/layout/Page.h"
#include "editor/layout/Section.h"
#include "parameters/TonraParameterList.h"

using namespace tonra;

using namespace TonraParam;

namespace
{
// These are the coarse kinds the test compares; kindOf derives one from the container's dynamic
// type.
enum class Kind
{
    Slider,
    Knob,
    Toggle,
    Radio,
    List,
    Keyboard
};

Kind kindOf(UIContainer* c)
{
    // KnobContainer is tried before SliderContainer so that a knob reads as Knob even if it would
    // also cast to SliderContainer; a container matching none of the casts, including a null one,
    // falls through to List.
    if (dynamic_cast<KnobContainer*>(c))
        return Kind::Knob;
    if (dynamic_cast<SliderContainer*>(c))
        return Kind::Slider;
    if (dynamic_cast<OnOffContainer*>(c))
        return Kind::Toggle;
    if (dynamic_cast<RadioContainer*>(c))
        return Kind::Radio;
    if (dynamic_cast<NoteKeyboardContainer*>(c))
        return Kind::Keyboard;
    return Kind::List;
}
} // namespace

TEST_F(EditorFixture, EveryParameterHasOneControlOfItsKindInOneSection)
{
    // The table has one entry per parameter that should have its own control; NoteC stands for the
    // whole keyboard, so the other note switches have no entry.
    const std::map<int, Kind> expected {
        { DryWet, Kind::Slider },         { OutputGain, Kind::Knob },       { RealTime, Kind::Toggle },
        { PitchShiftingMode, Kind::Radio }, { Pitch, Kind::Knob },         { Fine, Kind::Toggle },
        { FlattenNote, Kind::Knob },      { Formant, Kind::Knob },          { Link, Kind::Toggle },
        { Stereo, Kind::Slider },         { VibratoAttack, Kind::Knob },    { VibratoSpeed, Kind::Knob },
        { VibratoAmount, Kind::Knob },    { UnisonVoiceCount, Kind::Knob }, { UnisonDetune, Kind::Knob },
        { UnisonStereo, Kind::Knob },     { TuneState, Kind::Toggle },      { TuneCorrection, Kind::Knob },
        { Scale, Kind::List },            { Key, Kind::List },              { CorrectionSpeed, Kind::Knob },
        // The pitch page: the reference knob, and one keyboard for the twelve note switches.
        { Reference, Kind::Knob },        { NoteC, Kind::Keyboard },
        // The correction's style, in TUNE.
        { Humanize, Kind::Knob },         { NaturalVibrato, Kind::Knob },
        // MIDI, on the pitch page.
        { MidiNotes, Kind::Radio },       { MidiChannel, Kind::List },      { MidiBendRange, Kind::Knob },
    };
    // Equal counts mean the editor holds no container beyond those in the table.
    ASSERT_EQ(editor->getContainers().size(), expected.size());
    for (const auto& [index, kind] : expected)
    {
        auto* c = editor->getContainer(index);
        ASSERT_NE(c, nullptr) << index;
        EXPECT_EQ(kindOf(c), kind) << index;
        EXPECT_EQ(c->getParameter()->index, index);
        // Counts, over every section of every page, those whose children include the container;
        // exactly one means it is neither orphaned nor shared.
        int sectionsHolding = 0;
        for (auto* page : editor->getDesign()->uiStack)
            for (const auto& placed : page->getSections())
                sectionsHolding += placed.section->isParentOf(c) ? 1 : 0;
        EXPECT_EQ(sectionsHolding, 1) << index;
    }
    for (int index = NoteCSharp; index <= NoteB; ++index)
        EXPECT_EQ(editor->getContainer(index), nullptr) << index;
    // Containers are distinct objects.
    std::set<UIContainer*> distinct;
    // A set of pointers collapses any repeated container, so its size equals the table's only if
    // all are distinct objects.
    for (const auto& [index, c] : editor->getContainers())
        distinct.insert(c);
    EXPECT_EQ(distinct.size(), expected.size());
}

TEST_F(EditorFixture, ChoiceControlsTakeTheirTextsFromTheParameter)
{
    auto* mode = container<RadioContainer>(PitchShiftingMode);
    ASSERT_EQ(mode->buttonsCount(), 2);
    EXPECT_EQ(mode->getButton(0)->getButtonText(), "TRANSPOSE");
    EXPECT_EQ(mode->getButton(1)->getButtonText(), "FLATTEN");
    EXPECT_EQ(container<DropdownListContainer>(Key)->getItems().size(), 12);
    EXPECT_EQ(container<DropdownListContainer>(Scale)->getItems()[6], "Minor Pentatonic");
}

TEST(ContainerBuilder, KindsOutsideTheProductBuildNothing)
{
    // One plain parameter is reused for every type code; only the code varies.
    Parameter p(0, "Test", 0, 1, 0, ParameterUnit::Generic, {}, 1);
    ContainerBuilder builder;
    // Negative and unlisted codes, including -1, give null rather than some default control.
    for (int type : { -5, -1, 1, 3, 5, 12, 14, 17, 32, 33, 100 })
        EXPECT_EQ(builder.build(&p, "T", type, {}, {}, {}), nullptr) << type;
    for (int type : { 0, 2, 4, 13, 16 })
    {
        // The builder hands back a new object, so the test owns it through unique_ptr; the title
        // passed as "t" comes back upper-cased as "T".
        std::unique_ptr<UIContainer> c(builder.build(&p, "t", type, {}, {}, {}));
        ASSERT_NE(c, nullptr) << type;
        EXPECT_EQ(c->getTitle(), "T");
    }
}

TEST(UIContainer, TitlesAndIdsReadAsUpperCaseWords)
{
    // A space goes before each capital inside the word and the whole result is upper-cased; a
    // single letter is only upper-cased.
    EXPECT_EQ(UIContainer::convertStringForDisplay("CorrectionSpeed"), "CORRECTION SPEED");
    EXPECT_EQ(UIContainer::convertStringForDisplay("TuneState"), "TUNE STATE");
    EXPECT_EQ(UIContainer::convertStringForDisplay("x"), "X");
}
