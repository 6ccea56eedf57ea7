/*
 * Drives the preset browser through a HeaderRig, which holds a processor, its preset library and a
 * header whose browser() is the panel under test. Tests press buttons, type into fields or call
 * the delegate, call settle() so queued messages run, then check the library's selected and
 * current presets, the files written and the names the list shows. Two tests build a PresetBrowser
 * or CategoriesSelector on their own to check category tags and their wrapping. The last test
 * checks the browser's layout at three window heights.
 */
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace tonra;

using uitest::HeaderRig;

namespace
{
using uitest::settle;

// Walks the library in its stored order and returns the first preset that is neither a user preset
// nor the default one, or nullptr if the library has none; tests use it when they need a preset
// the user cannot overwrite or delete.
Preset* firstFactoryPreset(HeaderRig& rig)
{
    for (auto* p : rig.library().presets)
        if (!p->isUser() && !p->isDefault())
            return p;
    return nullptr;
}

// At the start no user preset is current, so both buttons are off; saving under a typed name makes
// a user preset current and turns them on; selecting a factory preset turns them off again.
TEST(PresetBrowser, SaveAndDeleteAreEnabledOnlyForUserPresets)
{
    HeaderRig rig;
    EXPECT_FALSE(rig.browser().saveButton.isEnabled());
    EXPECT_FALSE(rig.browser().deleteButton.isEnabled());

    rig.browser().saveAsDialog.nameField.setText("Mine", juce::sendNotification);

    // Runs any messages the text change queued before saveAs() reads the name field.
    uitest::settle();
    rig.browser().saveAsDialog.saveAs();
    auto* mine = rig.library().selectedPreset;
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(mine->isUser());
    EXPECT_TRUE(rig.browser().saveButton.isEnabled());
    EXPECT_TRUE(rig.browser().deleteButton.isEnabled());

    rig.delegate.onPresetSelected(firstFactoryPreset(rig));
    EXPECT_FALSE(rig.browser().saveButton.isEnabled());
    EXPECT_FALSE(rig.browser().deleteButton.isEnabled());
}

TEST(PresetBrowser, ConfirmedDeleteRemovesTheCurrentUserPreset)
{
    HeaderRig rig;
    // Saved names come back upper-cased, so "Gone Soon" is listed and current as "GONE SOON".
    rig.browser().onSavePresetAs("Gone Soon", {});
    ASSERT_TRUE(rig.listedPresetNames().contains("GONE SOON"));
    ASSERT_EQ(rig.library().currentPreset->name, "GONE SOON");

    // The delete button only opens the confirm dialog with the DELETE action; nothing is removed
    // until the dialog's action button is clicked, after which no row stays selected.
    rig.browser().deleteButton.triggerClick();
    settle();
    ASSERT_TRUE(rig.browser().confirmDialog.isVisible());
    EXPECT_EQ(rig.browser().confirmDialog.action, ConfirmDialog::DELETE);
    rig.browser().confirmDialog.actionButton.triggerClick();
    settle();

    EXPECT_FALSE(rig.listedPresetNames().contains("GONE SOON"));
    EXPECT_EQ(rig.browser().presetList.getNumSelectedRows(), 0);
    EXPECT_FALSE(rig.library().userDirectory->presetCount() > 0);
}

TEST(PresetBrowser, ConfirmedSaveOverwritesTheCurrentPresetFile)
{
    HeaderRig rig;
    rig.browser().onSavePresetAs("Keeper", {});
    const auto file = rig.library().currentPreset->file;
    ASSERT_TRUE(file.existsAsFile());
    const auto before = file.loadFileAsString();

    // Moving DryWet to 0.1 changes the state, so the confirmed save must write a file whose text
    // differs from the one read before; the user directory still counts one preset because Save
    // rewrites the current file rather than adding another.
    rig.processor->getTreeState().getParameter("DryWet")->setValueNotifyingHost(0.1f);
    rig.browser().saveButton.triggerClick();
    settle();
    EXPECT_EQ(rig.browser().confirmDialog.action, ConfirmDialog::SAVE);
    rig.browser().confirmDialog.actionButton.triggerClick();
    settle();
    EXPECT_NE(file.loadFileAsString(), before);
    EXPECT_EQ(rig.library().userDirectory->presetCount(), 1);
}

TEST(PresetBrowser, FavouriteStarRoundTripsThroughTheLibrary)
{
    HeaderRig rig;
    auto* preset = firstFactoryPreset(rig);
    ASSERT_NE(preset, nullptr);
    // The row index is the preset's position in the model's elements, so the component built for
    // that row carries the star the user would click for this preset.
    const int row = int(std::find(rig.browser().presetModel.elements.begin(), rig.browser().presetModel.elements.end(),
                                  preset)
                        - rig.browser().presetModel.elements.begin());
    // No existing component is passed, so the model builds a new one; the unique_ptr owns it
    // because no list box holds it.
    std::unique_ptr<juce::Component> rowComponent(
        rig.browser().presetModel.refreshComponentForRow(row, false, nullptr));
    auto* item = dynamic_cast<BrowserListBoxItem*>(rowComponent.get());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->starButton.isEnabled());

    item->starButton.triggerClick();
    settle();
    EXPECT_TRUE(preset->isFavorite);

    // The favourites directory now lists exactly that preset...
    rig.browser().directoryList.selectRow(
        int(std::find(rig.library().directories.begin(), rig.library().directories.end(),
                      rig.directoryNamed("FAVOURITES"))
            - rig.library().directories.begin()));
    EXPECT_EQ(rig.listedPresetNames(), juce::StringArray(preset->name));

    // ...and so does a fresh processor reading the saved favourites.
    {
        std::unique_ptr<TonraProcessor> reopened(TonraProcessor::create());
        auto& library = *reopened->getPresetManager();
        // Setting selectedDirectory directly makes filterPresets() return that directory's presets
        // without any UI, as the browser would list them.
        for (auto* d : library.directories)
            if (d->name == "FAVOURITES")
                library.selectedDirectory = d;
        juce::StringArray names;
        for (auto* p : library.filterPresets())
            names.add(p->name);
        EXPECT_EQ(names, juce::StringArray(preset->name));
    }

    // A second click clears the flag, and the favourites list still shown becomes empty.
    item->starButton.triggerClick();
    settle();
    EXPECT_FALSE(preset->isFavorite);
    EXPECT_TRUE(rig.listedPresetNames().isEmpty());
}

// A directory row's star is disabled and does not take clicks itself, so a click on it goes to the
// row underneath.
TEST(PresetBrowser, DirectoryRowsHaveNoClickableStar)
{
    HeaderRig rig;
    std::unique_ptr<juce::Component> rowComponent(
        rig.browser().directoryModel.refreshComponentForRow(0, false, nullptr));
    auto* item = dynamic_cast<BrowserListBoxItem*>(rowComponent.get());
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->starButton.isEnabled());
    bool self = true, children = true;
    item->starButton.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
}

// Searching with the first four characters of the fourth preset's name must keep that preset, drop
// at least one other and keep only names holding those characters in any case; an empty search
// restores the full count.
TEST(PresetBrowser, SearchAndDirectoryFilterTheList)
{
    HeaderRig rig;
    const int all = rig.browser().presetModel.getNumRows();
    ASSERT_GT(all, 3);

    const auto someName = rig.library().presets.at(3)->name;
    rig.browser().searchField.setText(someName.substring(0, 4), juce::sendNotification);
    uitest::settle();
    const auto found = rig.listedPresetNames();
    EXPECT_LT(found.size(), all);
    EXPECT_TRUE(found.contains(someName));
    for (const auto& name : found)
        EXPECT_TRUE(name.containsIgnoreCase(someName.substring(0, 4))) << name;

    rig.browser().searchField.setText("", juce::sendNotification);

    uitest::settle();
    EXPECT_EQ(rig.browser().presetModel.getNumRows(), all);

    // Choosing a directory clears the preset selection before the new list arrives.
    rig.delegate.onPresetSelected(rig.library().presets.at(2));
    ASSERT_EQ(rig.browser().presetList.getNumSelectedRows(), 1);
    // The USER directory's index in library.directories is used as its row in directoryList, and
    // no user preset is saved in this rig, so its list is empty.
    const auto userRow = int(std::find(rig.library().directories.begin(), rig.library().directories.end(),
                                       rig.directoryNamed("USER"))
                             - rig.library().directories.begin());
    rig.browser().directoryList.selectRow(userRow);
    EXPECT_EQ(rig.browser().presetList.getNumSelectedRows(), 0);
    EXPECT_TRUE(rig.listedPresetNames().isEmpty());
}

// The recorder implements every delegate method but keeps only the last category list it was
// given. Tags show their names upper-cased while the reported selection is lower-case; clicking
// Bass again leaves only Lead selected.
TEST(PresetBrowser, CategoryTagsReportTheirSelection)
{
    PresetBrowser browser({ "Lead", "Pad", "Bass" }, false);
    struct Recorder : PresetBrowserDelegate
    {
        void onPresetDirectorySelected(PresetDirectory*) override {}
        void onPresetSelected(Preset*) override {}
        void onSavePreset() override {}
        void onSavePresetAs(juce::String, std::vector<juce::String>) override {}
        void onDeletePreset() override {}
        void onSelectedCategoriesChanged(std::vector<juce::String> c) override { last = c; }
        void onSearchStringChanged(juce::String) override {}
        void onPresetFav(Preset*) override {}
        std::vector<juce::String> last;
    } recorder;
    browser.setDelegate(&recorder);
    ASSERT_TRUE(browser.categoriesSelector.isVisible());
    auto& tags = browser.categoriesSelector.buttons;
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0]->getButtonText(), "LEAD");

    tags[2]->triggerClick();
    tags[0]->triggerClick();
    settle();
    EXPECT_EQ(recorder.last, (std::vector<juce::String> { "bass", "lead" }));
    tags[2]->triggerClick();
    settle();
    EXPECT_EQ(recorder.last, (std::vector<juce::String> { "lead" }));

    // Three tags need one row at a width of 300.
    EXPECT_EQ(browser.categoriesSelector.processButtonPositions(300.0f), 1);
}

TEST(CategoriesSelector, LongTagsWrapIntoCentredRows)
{
    CategoriesSelector selector;
    // Each tag takes (11 + 1) / 8.5 / 3 of the width: two fit in a row.
    selector.setCategories({ "atmospheric", "atmospheric", "atmospheric", "atmospheric", "atmospheric" });
    // At 1020 pixels each tag is 12 / 8.5 / 3 × 1020 = 480 wide; two use 960, leaving 60, so a
    // full row starts at 30. Five tags make rows of 2, 2 and 1, each 90 / 3 = 30 high, and the
    // lone fifth tag is centred at (1020 − 480) / 2 = 270.
    ASSERT_EQ(selector.processButtonPositions(1020.0f), 3);
    selector.setBounds(0, 0, 1020, 90);
    const auto& b = selector.buttons;
    EXPECT_EQ(b[0]->getBounds(), juce::Rectangle<int>(30, 0, 480, 30));
    EXPECT_EQ(b[1]->getBounds(), juce::Rectangle<int>(510, 0, 480, 30));
    EXPECT_EQ(b[4]->getBounds(), juce::Rectangle<int>(270, 60, 480, 30));

    selector.singleRow = true;
    ASSERT_EQ(selector.processButtonPositions(1020.0f), 1);
    selector.resized();
    // In a single row the five tags share the width equally, 1020 / 5 = 204 each, so the fifth
    // starts at 4 × 204 = 816 and takes the full height.
    EXPECT_EQ(b[4]->getBounds(), juce::Rectangle<int>(816, 0, 204, 90));
}
} // namespace

namespace
{
// Width keeps the 1100 : 590 proportion, so a height of 295 gives 550. Every visible child must
// lie inside the browser, and strict comparisons require a gap between Save and Save As and
// between Delete and Done. The window height is static look-and-feel state, so it is put back to
// 590 for later tests.
TEST(PresetBrowser, EveryPartStaysInsideTheBrowserAtEverySize)
{
    HeaderRig rig;
    for (int height : { 708, 590, 295 })
    {
        CommonLookAndFeel::setCurrentWindowHeight(float(height));
        const int header = int(CommonLookAndFeel::getHeaderHeight());
        const int width = height * 1100 / 590;
        rig.browser().setBounds(0, header, width, height - header);
        const auto inside = rig.browser().getLocalBounds();
        for (auto* child : rig.browser().getChildren())
        {
            if (child->isVisible())
            {
                EXPECT_TRUE(inside.contains(child->getBounds())) << child->getName() << " at " << height;
            }
        }
        EXPECT_LT(rig.browser().saveButton.getRight(), rig.browser().saveAsButton.getX());
        EXPECT_LT(rig.browser().deleteButton.getRight(), rig.browser().doneButton.getX());
    }
    CommonLookAndFeel::setCurrentWindowHeight(590.0f);
}
} // namespace
