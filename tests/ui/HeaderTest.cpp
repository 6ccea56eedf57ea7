/*
 * Exercises the plugin header on a HeaderRig: the preset name it shows and marks, the arrows that
 * walk the browser's listed presets, the new-version and help buttons that appear only for
 * acceptable texts, the buttons that reach the delegate, the layout at several widths, and the
 * save and delete requests it passes on. The rig's delegate counts randomise, undo, redo and
 * browser closings, and header.opened records each address the header asked to open. Tests change
 * the header's inputs, call updateUI() or click, settle, then read these records.
 */
#include "UiTestSupport.h"
#include "ui/header/WebAddress.h"

#include <gtest/gtest.h>

using namespace tonra;

using uitest::HeaderRig;

namespace
{
// Sets a parameter through the tree state by id as a host would; an unknown id fails the test,
// though the ASSERT only returns from this helper, not from the test calling it.
void changeParameter(PluginProcessor& processor, const juce::String& id, float proportion)
{
    auto* parameter = processor.getTreeState().getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(proportion);
}

// An asterisk in front of the name marks unsaved changes: after loading presets[1], moving DryWet
// to 0.25 shows "*" plus its name, and selecting another preset loads it and drops the mark.
// updateUI() is called before each read of the text.
TEST(PluginHeader, NameIsMarkedAfterAParameterChangeAndUnmarkedAfterALoad)
{
    HeaderRig rig;
    EXPECT_EQ(rig.header.presetNameButton.getButtonText(), "DEFAULT");

    auto* preset = rig.library().presets.at(1);
    rig.delegate.onPresetSelected(preset);
    rig.header.updateUI();
    EXPECT_EQ(rig.header.presetNameButton.getButtonText(), preset->name);

    changeParameter(*rig.processor, "DryWet", 0.25f);
    rig.header.updateUI();
    EXPECT_EQ(rig.header.presetNameButton.getButtonText(), "*" + preset->name);

    auto* other = rig.library().presets.at(2);
    rig.delegate.onPresetSelected(other);
    rig.header.updateUI();
    EXPECT_EQ(rig.header.presetNameButton.getButtonText(), other->name);
}

// Starting on the last listed preset, Next wraps to the first, Previous goes back to the last, and
// a further Previous reaches the second-last.
TEST(PluginHeader, ArrowsWalkTheListAndWrapAtBothEnds)
{
    HeaderRig rig;
    const auto& listed = rig.browser().presetModel.elements;
    ASSERT_GE(listed.size(), 3u);
    auto* first = static_cast<Preset*>(listed.front());
    auto* last = static_cast<Preset*>(listed.back());

    rig.delegate.onPresetSelected(last);
    rig.header.nextButton.triggerClick();
    uitest::settle();
    // The arrow goes through the browser's selection, which loads the preset.
    EXPECT_EQ(rig.library().selectedPreset, first);
    EXPECT_EQ(rig.library().currentPreset, first);

    rig.header.previousButton.triggerClick();
    uitest::settle();
    EXPECT_EQ(rig.library().selectedPreset, last);

    rig.header.previousButton.triggerClick();
    uitest::settle();
    EXPECT_EQ(rig.library().selectedPreset, listed[listed.size() - 2]);
}

// After setPresets({}) empties the header's list, both arrows leave the list selection and the
// current preset as they were.
TEST(PluginHeader, ArrowsOnAnEmptyListSelectNothing)
{
    HeaderRig rig;
    auto* before = rig.library().currentPreset;
    rig.header.setPresets({});
    rig.header.nextButton.triggerClick();
    rig.header.previousButton.triggerClick();
    uitest::settle();
    EXPECT_EQ(rig.browser().presetList.getNumSelectedRows(), 0);
    EXPECT_EQ(rig.library().currentPreset, before);
}

// Each case gets a fresh rig so a button shown for one text is not carried into the next. Versions
// are compared part by part as numbers: 1.0.10 counts as newer than 1.0.5, though text order would
// put it first. Trailing letters, markup or a newline make the text ill-formed, and empty text
// shows nothing. When shown, the button reads 21 characters and opens one address ending in
// "/tonra" that WebAddress::isOpenable accepts.
TEST(PluginHeader, NewVersionButtonAppearsOnlyForAWellFormedNewerVersion)
{
    struct Case
    {
        const char* latest;
        bool shown;
    };
    const Case cases[] = {
        { "", false },         { "1.0.5", false },   { "1.0.4", false },         { "1.0.10", true },
        { "2", true },         { "9.9.9x", false },  { "<b>2.0</b>", false },     { "2.0.0\n", false },
    };
    for (const auto& c : cases)
    {
        HeaderRig rig;
        rig.header.latestVersion = c.latest;
        rig.header.updateUI();
        EXPECT_EQ(rig.header.newVersionButton.isVisible(), c.shown) << c.latest;
        if (c.shown)
        {
            EXPECT_EQ(rig.header.newVersionButton.getButtonText().length(), 21);
            rig.header.newVersionButton.triggerClick();
            uitest::settle();
            ASSERT_EQ(rig.header.opened.size(), 1);
            EXPECT_TRUE(rig.header.opened[0].endsWith("/tonra"));
            EXPECT_TRUE(WebAddress::isOpenable(rig.header.opened[0]));
        }
    }
}

TEST(PluginHeader, HelpButtonAppearsOnlyForAnOpenableAddressAndKeepsIt)
{
    // Empty text, addresses with schemes other than web ones and an address holding a space all
    // leave the help button hidden.
    for (const char* bad : { "", "file:///etc/passwd", "javascript:alert(1)", "https://a b.com" })
    {
        HeaderRig rig;
        rig.header.webUrl = bad;
        rig.header.updateUI();
        EXPECT_FALSE(rig.header.helpButton.isVisible()) << bad;
    }

    HeaderRig rig;
    rig.header.webUrl = "https://quarvo.audio/help/tonra";
    rig.header.updateUI();
    ASSERT_TRUE(rig.header.helpButton.isVisible());
    // A later text does not redirect the button once shown.
    rig.header.webUrl = "file:///etc/passwd";
    rig.header.updateUI();
    rig.header.helpButton.triggerClick();
    uitest::settle();
    ASSERT_EQ(rig.header.opened.size(), 1);
    EXPECT_EQ(rig.header.opened[0], "https://quarvo.audio/help/tonra");
}

// Undo and Redo start disabled and are enabled by canUndo and canRedo, so each of the three clicks
// reaches the delegate once. The name button toggles the browser: the first click opens it without
// a closing call, the second closes it and counts one. After reopening, the app name button shows
// the about overlay and hides the browser.
TEST(PluginHeader, ButtonsReachTheDelegateAndNameTogglesTheBrowser)
{
    HeaderRig rig;
    EXPECT_FALSE(rig.header.undoButton.isEnabled());
    EXPECT_FALSE(rig.header.redoButton.isEnabled());
    rig.header.canUndo(true);
    rig.header.canRedo(true);
    for (auto* b : { &rig.header.randomiseButton, &rig.header.undoButton, &rig.header.redoButton })
        b->triggerClick();
    uitest::settle();
    EXPECT_EQ(rig.delegate.randomized, 1);
    EXPECT_EQ(rig.delegate.undone, 1);
    EXPECT_EQ(rig.delegate.redone, 1);

    auto& overlays = rig.header.getOverlays();
    rig.header.presetNameButton.triggerClick();
    uitest::settle();
    EXPECT_TRUE(rig.browser().isVisible());
    EXPECT_EQ(rig.delegate.browserClosings, 0);
    rig.header.presetNameButton.triggerClick();
    uitest::settle();
    EXPECT_FALSE(rig.browser().isVisible());
    EXPECT_EQ(rig.delegate.browserClosings, 1);
    rig.header.presetNameButton.triggerClick();
    uitest::settle();
    rig.header.appNameButton.triggerClick();
    uitest::settle();
    EXPECT_TRUE(overlays.getAboutOverlay()->isVisible());
    EXPECT_FALSE(rig.browser().isVisible());
}

// Window height is scaled by the same factor as the width, so the look-and-feel sizes match it:
// 550 pixels gives a 295 high window and half the design header height. Both optional buttons are
// made visible first; each visible child must lie inside the bar and overlap no child placed
// before it, and the preset box's children must fit inside that box.
TEST(PluginHeader, LayoutKeepsEveryButtonInsideTheBarWithoutOverlaps)
{
    HeaderRig rig;
    rig.header.latestVersion = "2.0";
    rig.header.webUrl = "https://quarvo.audio/help";
    rig.header.updateUI();
    for (int width : { 1100, 550, 1320 })
    {
        const int height = int(CommonLookAndFeel::getHeaderHeight() * float(width) / 1100.0f);
        CommonLookAndFeel::setCurrentWindowHeight(590.0f * float(width) / 1100.0f);
        rig.header.setBounds(0, 0, width, height);
        std::vector<juce::Rectangle<int>> placed;
        for (auto* c : rig.header.getChildren())
        {
            if (!c->isVisible())
                continue;
            EXPECT_TRUE(rig.header.getLocalBounds().contains(c->getBounds())) << c->getName() << " at " << width;
            for (const auto& other : placed)
                EXPECT_FALSE(other.intersects(c->getBounds())) << c->getName() << " at " << width;
            placed.push_back(c->getBounds());
        }
        for (auto* c : rig.header.presetBox.getChildren())
            EXPECT_TRUE(rig.header.presetBox.getLocalBounds().contains(c->getBounds())) << width;
    }
    CommonLookAndFeel::setCurrentWindowHeight(590.0f);
}
} // namespace

namespace
{
// Records what the header passes on, without a library behind it.
struct RecordingDelegate : uitest::EditorLikeDelegate
{
    using EditorLikeDelegate::EditorLikeDelegate;
    void savePreset(Preset* p) override { saved.add("save " + p->name); }
    // The category count is recorded in brackets, so the test checks how many categories were
    // passed without their names.
    void savePresetAs(juce::String name, std::vector<juce::String> categories) override
    {
        saved.add("save as " + name + " [" + juce::String(int(categories.size())) + "]");
    }
    void deletePreset(Preset* p) override { saved.add("delete " + p->name); }
    juce::StringArray saved;
};

// With no current preset, Save becomes save-as under the typed name with the one selected
// category, and Delete sends nothing; with a current preset, both name it. Save As passes its own
// name and makes it the header's presetName.
TEST(PluginHeader, SaveAndDeleteRequestsFollowTheCurrentPreset)
{
    uitest::HeaderRig rig;
    RecordingDelegate recorder(*rig.processor, rig.header);
    rig.header.setDelegate(&recorder);
    auto& library = rig.library();

    library.currentPreset = nullptr;
    library.selectedCategories = { "lead" };
    rig.header.setPresetName("TYPED NAME");
    rig.header.onSavePreset();
    rig.header.onDeletePreset(); // nothing current: nothing to delete

    auto* preset = library.presets.at(1);
    library.currentPreset = preset;
    rig.header.onSavePreset();
    rig.header.onDeletePreset();
    rig.header.onSavePresetAs("Other", {});
    EXPECT_EQ(rig.header.presetName, "Other");

    juce::StringArray expected;
    expected.add("save as TYPED NAME [1]");
    expected.add("save " + preset->name);
    expected.add("delete " + preset->name);
    expected.add("save as Other [0]");
    EXPECT_EQ(recorder.saved, expected);

    rig.header.setDelegate(nullptr);
    rig.header.onSavePreset(); // dropped without a delegate
    EXPECT_EQ(recorder.saved.size(), 4);
}
} // namespace
