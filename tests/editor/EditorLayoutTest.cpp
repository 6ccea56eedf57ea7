/*
 * Checks where the editor places things and how sizing behaves. It covers the first page cut into
 * ninths under the header and page selector, the row shares of the TUNE section and the pitch
 * corner of the voice section at two sizes, and a section with a hidden title. It also covers the
 * window limits with their fixed aspect ratio, size and page surviving a reopen, and two editors
 * keeping separate scales. The last tests check Page row anchoring in exact pixels and
 * TonraDesign's colour lookup and settings table.
 */
#include "EditorFixture.h"

#include "editor/containers/OnOffContainer.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/layout/Page.h"
#include "editor/layout/Section.h"
#include "editor/TonraDesign.h"
#include "editor/lookandfeel/Quarvo.h"
#include "parameters/TonraParameterList.h"

using namespace tonra;

using namespace TonraParam;

namespace
{
// Searches only the first page, so a parameter shown on the pitch page yields null; the first
// section whose containsParam matches wins.
Section* sectionHolding(TonraEditor& editor, int index)
{
    for (const auto& placed : editor.getDesign()->uiStack.at(0)->getSections())
        if (placed.section->containsParam(index))
            return placed.section;
    return nullptr;
}
} // namespace

TEST_F(EditorFixture, PageIsCutIntoNinths)
{
    // TUNE two ninths (its two columns of knobs), VIBRATO one, TONRA four,
    // UNISON and OUTPUT one each.
    editor->setSize(1100, 590);
    const auto& sections = editor->getDesign()->uiStack.at(0)->getSections();
    // There are five sections at the design size 1100×590, listed left to right.
    ASSERT_EQ(sections.size(), 5u);
    // These are the start column and the width in ninths for each section; e.g. TONRA starts at 3
    // × 1100 / 9 ≈ 366.7, which the int cast truncates to 366, and spans 4 ninths, about 488.9 px.
    const int ninths[] = { 0, 2, 3, 7, 8 };
    const int spans[] = { 2, 1, 4, 1, 1 };
    for (size_t i = 0; i < 5; ++i)
    {
        const auto b = sections[i].section->getBounds();
        EXPECT_EQ(b.getX(), (int) (ninths[i] * 1100.0f / 9.0f)) << i;
        // Widths are compared within a pixel because both edges of each section are rounded.
        EXPECT_NEAR(b.getWidth(), spans[i] * 1100.0f / 9.0f, 1.0f) << i;
        EXPECT_EQ(b.getY(), 0) << i;
    }
    // Below the header and the page selector.
    const auto page = editor->getDesign()->uiStack.at(0)->getBounds();
    // The page begins right under the header plus the page selector, with the sum truncated to
    // int, and its bottom reaches the window's 590 within a pixel.
    EXPECT_EQ(page.getY(), (int) (editor->getScale().getHeaderHeight() + editor->getScale().getPageSelectorHeight()));
    EXPECT_GT(editor->getScale().getPageSelectorHeight(), 0.0f);
    EXPECT_NEAR(page.getBottom(), 590, 1);
}

TEST_F(EditorFixture, TuneSectionGivesListsASixthAndKnobsAThird)
{
    for (const auto size : { juce::Point<int>(1100, 590), juce::Point<int>(550, 295) })
    {
        editor->setSize(size.x, size.y);
        auto* tune = sectionHolding(*editor, Key);
        ASSERT_NE(tune, nullptr);
        const auto content = tune->getContentBounds();
        // The space under the title is split into six rows: KEY and SCALE take one each,
        // CORRECTION and SPEED two each; e.g. with 480 px below the title a sixth is 80, so the
        // four controls start 0, 80, 160 and 320 px below it.
        const float below = content.getHeight() - tune->getTitleHeight();
        const float sixth = below / 6.0f;
        int expectedTop = (int) (tune->getTitleHeight() + content.getY());
        int row = 0;
        for (auto [index, rows] : { std::pair { Key, 1 }, { Scale, 1 }, { TuneCorrection, 2 }, { CorrectionSpeed, 2 } })
        {
            const auto b = editor->getContainer(index)->getBounds();
            EXPECT_NEAR(b.getY(), expectedTop + row * sixth, 1.0f) << index;
            // Heights allow one pixel more than the share, which matches the right-hand controls
            // checked below starting one pixel before their left neighbour ends.
            EXPECT_NEAR(b.getHeight(), rows * sixth + 1, 1.0f) << index;
            row += rows;
        }
        // HUMANIZE and NATURAL VIBRATO beside CORRECTION and SPEED, in the
        // second half; KEY and SCALE across both halves.
        for (auto [left, right] : { std::pair { TuneCorrection, Humanize }, { CorrectionSpeed, NaturalVibrato } })
        {
            // Each right-hand control mirrors its left partner's top and height exactly.
            const auto a = editor->getContainer(left)->getBounds();
            const auto b = editor->getContainer(right)->getBounds();
            EXPECT_EQ(b.getY(), a.getY()) << right;
            EXPECT_EQ(b.getHeight(), a.getHeight()) << right;
            EXPECT_NEAR(b.getX(), a.getRight() - 1, 1.0f) << right;
        }
        // KEY spans the content width within 2 px.
        EXPECT_NEAR(editor->getContainer(Key)->getWidth(), content.getWidth(), 2.0f);
        expectedTop = 0;
    }
}

TEST_F(EditorFixture, FineSitsOverThePitchKnobsCornerAndNoteSharesItsPlace)
{
    editor->setSize(1100, 590);
    const auto pitch = editor->getContainer(Pitch)->getBounds();
    const auto fine = editor->getContainer(Fine)->getBounds();
    const auto mode = editor->getContainer(PitchShiftingMode)->getBounds();
    // FINE shares the PITCH knob's top-left corner and stays narrower than a quarter of it.
    EXPECT_EQ(fine.getPosition(), pitch.getPosition());
    EXPECT_LT(fine.getWidth(), pitch.getWidth() / 4);
    EXPECT_NEAR(pitch.getY(), mode.getBottom(), 1);
    // FLATTEN NOTE takes exactly the PITCH knob's bounds.
    EXPECT_EQ(editor->getContainer(FlattenNote)->getBounds(), pitch);

    // LINK sits in the narrow middle column at the knob's mid-height, FORMANT beside it.
    const auto link = editor->getContainer(Link)->getBounds();
    const auto formant = editor->getContainer(Formant)->getBounds();
    // One pixel of slack on each side of LINK allows for rounding at the column edges.
    EXPECT_GE(link.getX(), pitch.getRight() - 1);
    EXPECT_LE(link.getRight(), formant.getX() + 1);
    // LINK's centre must lie within a tenth of the knob's height of PITCH's centre.
    EXPECT_NEAR(link.getCentreY(), pitch.getCentreY(), pitch.getHeight() * 0.1);
    EXPECT_EQ(formant.getY(), pitch.getY());
    // Mode row and stereo slider run across the whole section.
    auto* voice = sectionHolding(*editor, Pitch);
    EXPECT_NEAR(mode.getWidth(), voice->getContentBounds().getWidth(), 2);
    EXPECT_NEAR(editor->getContainer(Stereo)->getWidth(), voice->getContentBounds().getWidth(), 2);
}

TEST_F(EditorFixture, HiddenTitleLeavesNoTitleBar)
{
    // A bare section built with its title hidden: the OnOffContainer added at slot 1 is the state
    // control and gets zero width, while the plain container at slot 0 starts right at the top of
    // the content.
    Section section({ { { UIParameter { 0, 1.0f } }, 1.0f } }, "x", juce::Colours::red, 1, -1, true, false, true);
    auto* state = new OnOffContainer(nullptr, "", {});
    auto* control = new UIContainer("c");
    section.addControl(1, state);
    section.addControl(0, control);
    section.initControls();
    section.setSize(200, 100);
    EXPECT_EQ(section.getTitleHeight(), 0.0f);
    EXPECT_EQ(state->getWidth(), 0);
    EXPECT_EQ(control->getY(), section.getContentBounds().getY());
    // The section's group holds its slots, gated by the state parameter.
    ASSERT_NE(section.getGroup(), nullptr);
    // Only parameter 0 appears in the group's list, not the state slot.
    EXPECT_EQ(section.getGroup()->parameters, std::vector<int> { 0 });
    // The test owns both controls and deletes them itself, while the section lives on to the end
    // of the scope.
    delete state;
    delete control;
}

TEST_F(EditorFixture, WindowLimitsKeepTheAspectRatio)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    // The minimum 550×295 is half the design size, the maximum 1320×708 is 1.2 times it, and the
    // ratio 1100/590 ≈ 1.864 is fixed.
    EXPECT_EQ(constrainer->getMinimumWidth(), 550);
    EXPECT_EQ(constrainer->getMinimumHeight(), 295);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1320);
    EXPECT_EQ(constrainer->getMaximumHeight(), 708);
    EXPECT_NEAR(constrainer->getFixedAspectRatio(), 1100.0 / 590.0, 1e-3);
    // A fresh editor opens at the design size.
    EXPECT_EQ(editor->getWidth(), 1100);
    EXPECT_EQ(editor->getHeight(), 590);

    struct Case
    {
        juce::Rectangle<int> asked;
        int width, height;
    };
    // A request that is too small grows to the minimum, and one that is too large shrinks to the
    // maximum. In checkBounds, the last four flags say that only the bottom and right edges are
    // being dragged, and 2 px of tolerance absorbs the rounding of the aspect ratio.
    for (auto c : { Case { { 0, 0, 300, 100 }, 550, 295 }, Case { { 0, 0, 3000, 2000 }, 1320, 708 } })
    {
        auto bounds = c.asked;
        constrainer->checkBounds(bounds, editor->getBounds(), juce::Desktop::getInstance().getDisplays().getTotalBounds(true), false,
                                 false, true, true);
        EXPECT_NEAR(bounds.getWidth(), c.width, 2);
        EXPECT_NEAR(bounds.getHeight(), c.height, 2);
    }
}

TEST_F(EditorFixture, ReopeningRestoresSizeAndPage)
{
    // 825×442 is three quarters of the design size; after reopen the new editor must come back at
    // that size, with the processor's page still 0 and page 0 shown.
    editor->setSize(825, 442);
    processor->currentPage = 0;
    reopen();
    EXPECT_EQ(editor->getWidth(), 825);
    EXPECT_EQ(editor->getHeight(), 442);
    EXPECT_TRUE(editor->getDesign()->uiStack.at(0)->isVisible());
    EXPECT_EQ(processor->currentPage, 0);
}

// Two plug-in windows in one process, at different sizes: each draws with its
// own sizes, whichever was resized last.
TEST_F(EditorFixture, TwoEditorsKeepTheirOwnSizes)
{
    // A second processor with its own editor, so the two windows share the process but not their
    // state.
    std::unique_ptr<TonraProcessor> otherProcessor(TonraProcessor::create());
    std::unique_ptr<TonraEditor> other(dynamic_cast<TonraEditor*>(otherProcessor->createEditor()));
    ASSERT_NE(other, nullptr);
    editor->setSize(1100, 590);
    other->setSize(550, 295);

    const auto before = editor->createComponentSnapshot(editor->getLocalBounds());
    // Reads the first editor's value font height, through the scale its Pitch control resolves to,
    // before the other window is resized.
    const float titleBefore = CommonLookAndFeel::scaleOf(*editor->getContainer(Pitch)).getValueFont().getHeight();
    other->setSize(1320, 708); // resized last
    EXPECT_NEAR(CommonLookAndFeel::scaleOf(*editor->getContainer(Pitch)).getValueFont().getHeight(), titleBefore, 1e-4f);
    // The other editor's font grows by its height ratio, 708 / 590 = 1.2, while the first editor's
    // font stays where it was.
    EXPECT_NEAR(CommonLookAndFeel::scaleOf(*other->getContainer(Pitch)).getValueFont().getHeight(),
                titleBefore * 708.0f / 590.0f, 1e-3f);
    EXPECT_NEAR(other->getScale().getHeaderHeight(), editor->getScale().getHeaderHeight() * 708.0f / 590.0f, 1e-3f);

    // The first window repaints exactly as before.
    const auto after = editor->createComponentSnapshot(editor->getLocalBounds());
    // Compares the snapshots taken before and after the other window's resize pixel by pixel; any
    // single difference fails the test.
    ASSERT_EQ(after.getWidth(), before.getWidth());
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt(x, y) != after.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST(Page, LaterRowsStartUnderTheirAnchor)
{
    Section a({}, "a", juce::Colours::red, -1, -1, true, false, false);
    Section b({}, "b", juce::Colours::red, -1, -1, true, false, false);
    Section c({}, "c", juce::Colours::red, -1, -1, true, false, false);
    // With 100 px per unit in both directions, c in the second row starts at x 100 under b,
    // because a's two units of height still fill the left column there.
    Page page({ { &a, 1.0f, 0, 2.0f, 0 }, { &b, 3.0f, 0, 1.0f, 0 }, { &c, 2.0f, 1, 1.0f, 1 } }, "P");
    page.setSize(400, 300);
    // Widest row 4 units, rows 2 + 1 units high.
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 100, 200));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(100, 0, 300, 100));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(100, 100, 200, 100));
}

TEST(PluginDesign, ModulationColourIsBackgroundOnlyForNone)
{
    TonraDesign design;
    // Only the exact string "None" maps to the background; the match is case-sensitive, so "none",
    // the empty string and other names all get white.
    EXPECT_EQ(design.getCustomColorForModulationDestination("None"), Quarvo::background);
    for (const char* other : { "none", "", "Pitch" })
        EXPECT_EQ(design.getCustomColorForModulationDestination(other), Quarvo::white) << other;
    // A parameter the settings do not name reads as a record without a container.
    design.build("tonra");
    // After build, the table holds one record per parameter plus one, and an index the settings do
    // not name reads type -1, the code the builder turns into no control.
    EXPECT_EQ(design.uiSettings[99].type, -1);
    EXPECT_EQ(design.uiSettings.size(), (size_t) TonraParam::Count + 1);
}
