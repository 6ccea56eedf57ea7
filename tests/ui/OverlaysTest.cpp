/*
 * Checks the editor's overlay layer without a processor. The manager must show one overlay at a
 * time, presses must close overlays, and the confirm and save-as dialogs must report to their
 * delegates only what the user chose. Each test builds its own manager or dialog and drives it
 * through the same calls, clicks and key handlers a user would reach. uitest::settle drains the
 * message queue after each click or text change, because the dialogs answer those asynchronously.
 * Recording delegates collect the calls, so the checks read what actually reached the delegate.
 */
#include "UiTestSupport.h"
#include "presets/Preset.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/overlays/ConfirmDialog.h"
#include "ui/overlays/OverlaysManager.h"
#include "ui/overlays/SaveAsDialog.h"

#include <gtest/gtest.h>

using namespace tonra;

namespace
{
// Reports whether any overlay other than except is shown. Passing nullptr checks that none at all
// is visible.
bool anyOtherVisible(const OverlaysManager& m, juce::Component* except)
{
    for (auto* o : m.overlays)
        if (o != except && o->isVisible())
            return true;
    return false;
}

TEST(OverlaysManager, KeepsAtMostOneOverlayVisible)
{
    // The manager is built with null and empty arguments, so the test depends only on the overlays
    // it creates itself. The size check pins that count at three.
    OverlaysManager m(nullptr, nullptr, {}, false, {});
    ASSERT_EQ(m.overlays.size(), 3u);
    for (auto* o : m.overlays)
        EXPECT_FALSE(o->isVisible());

    // toggle returns the overlay's visibility after the call: true here, because about started
    // hidden.
    EXPECT_TRUE(m.toggle(OverlaysManager::about));
    EXPECT_TRUE(m.toOverlay(OverlaysManager::about)->isVisible());

    // The browser replaces the about overlay, then hides on a second toggle.
    EXPECT_TRUE(m.toggle(OverlaysManager::presetBrowser));
    EXPECT_FALSE(anyOtherVisible(m, m.toOverlay(OverlaysManager::presetBrowser)));
    // A second toggle of the shown overlay hides it and leaves nothing visible, rather than
    // bringing back the about overlay it replaced.
    EXPECT_FALSE(m.toggle(OverlaysManager::presetBrowser));
    EXPECT_FALSE(anyOtherVisible(m, nullptr));

    // The alert also replaces whatever overlay is up (here about) and keeps the message text it
    // was given.
    m.show(OverlaysManager::about);
    m.displayAlert("Saving failed");
    EXPECT_TRUE(m.getAlertOverlay()->isVisible());
    EXPECT_EQ(m.getAlertOverlay()->getMessage(), "Saving failed");
    EXPECT_FALSE(anyOtherVisible(m, m.getAlertOverlay()));

    m.hideAll();
    EXPECT_FALSE(anyOtherVisible(m, nullptr));
}

TEST(Overlay, PressOutsideTheContentClosesAndAnyPressClosesTheAlert)
{
    OverlaysManager m(nullptr, nullptr, {}, false, {});
    auto* about = m.getAboutOverlay();
    about->setBounds(0, 0, 400, 300);
    about->setVisible(true);
    // contentBounds marks the panel inside the full-size overlay. With content at (50,50) sized
    // 300x200, a press at (100,100) falls inside and keeps the overlay, while (10,10) lies in the
    // margin and closes it.
    about->contentBounds = { 50, 50, 300, 200 };
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds a synthetic single-click press at (x, y) in c's own coordinates and calls mouseDown
    // directly, so no window or event loop is needed.
    auto press = [&](juce::Component& c, int x, int y) {
        const juce::MouseEvent e(source, { float(x), float(y) }, {}, 1.0f, 0, 0, 0, 0, &c, &c, juce::Time::getCurrentTime(),
                                 { float(x), float(y) }, juce::Time::getCurrentTime(), 1, false);
        c.mouseDown(e);
    };
    press(*about, 100, 100);
    EXPECT_TRUE(about->isVisible());
    press(*about, 10, 10);
    EXPECT_FALSE(about->isVisible());

    m.displayAlert("Hello");
    // The alert closes on a point that would lie inside the about overlay's content, because any
    // press dismisses the alert.
    press(*m.getAlertOverlay(), 200, 150);
    EXPECT_FALSE(m.getAlertOverlay()->isVisible());
}

// Keeps every action the dialog confirms, in order, so a cancel (no entry) can be told apart from
// a confirm.
struct RecordingConfirm : ConfirmDialogDelegate
{
    void onConfirm(ConfirmDialog::Action a) override { actions.push_back(a); }
    std::vector<ConfirmDialog::Action> actions;
};

TEST(ConfirmDialog, TextsAndActionFollowTheChosenAction)
{
    ConfirmDialog dialog;
    RecordingConfirm delegate;
    dialog.delegate = &delegate;

    struct Case
    {
        ConfirmDialog::Action action;
        const char* button;
        juce::Colour colour;
        const char* message;
    };
    // Each action sets the button's text, its text colour and the question. Clicking the action
    // button then hides the dialog and reports that action.
    const Case cases[] = {
        { ConfirmDialog::DELETE, "DELETE", Quarvo::red, "Are you sure you want to delete this preset?" },
        { ConfirmDialog::SAVE, "SAVE", Quarvo::blue, "Are you sure you want to overwrite this preset?" },
    };
    for (const auto& c : cases)
    {
        dialog.setActionButton(c.action);
        dialog.setVisible(true);
        EXPECT_EQ(dialog.actionButton.getButtonText(), c.button);
        EXPECT_EQ(dialog.actionButton.findColour(juce::TextButton::textColourOnId), c.colour);
        EXPECT_EQ(dialog.message.getText(), c.message);
        dialog.actionButton.triggerClick();
        // triggerClick is delivered through the message queue, so the results are only readable
        // after settling.
        uitest::settle();
        EXPECT_FALSE(dialog.isVisible());
        ASSERT_FALSE(delegate.actions.empty());
        EXPECT_EQ(delegate.actions.back(), c.action);
    }

    // Cancel hides the dialog too but reports nothing: the two recorded entries are the two action
    // clicks from the loop.
    dialog.setVisible(true);
    dialog.cancelButton.triggerClick();
    uitest::settle();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(delegate.actions.size(), 2u);
}

// Collects each name the dialog saves, plus the categories of the last save.
struct RecordingSaveAs : SaveAsDialogDelegate
{
    void onSavePresetAs(juce::String name, std::vector<juce::String> categories) override
    {
        names.add(name);
        lastCategories = categories;
    }
    juce::StringArray names;
    std::vector<juce::String> lastCategories;
};

TEST(SaveAsDialog, SavesOnlyANonEmptyNameExactlyAsTyped)
{
    SaveAsDialog dialog;
    RecordingSaveAs delegate;
    dialog.delegate = &delegate;
    dialog.setBounds(0, 0, 800, 500);
    dialog.setVisible(true);

    // With an empty name the save button is disabled, and both Return and a direct saveAs call are
    // ignored, leaving the dialog open.
    EXPECT_FALSE(dialog.saveButton.isEnabled());
    dialog.nameField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    uitest::settle();
    dialog.saveAs();
    EXPECT_TRUE(delegate.names.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    // Whitespace alone still counts as a name: three spaces enable the button.
    dialog.nameField.setText("   ", juce::sendNotification);

    uitest::settle();
    EXPECT_TRUE(dialog.saveButton.isEnabled());
    dialog.nameField.setText("", juce::sendNotification);
    uitest::settle();
    EXPECT_FALSE(dialog.saveButton.isEnabled());

    // The trailing space survives: the name reaches the delegate untrimmed, and a successful save
    // hides the dialog.
    dialog.nameField.setText("My Lead ", juce::sendNotification);

    uitest::settle();
    dialog.nameField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    uitest::settle();
    ASSERT_EQ(delegate.names.size(), 1);
    EXPECT_EQ(delegate.names[0], "My Lead ");
    EXPECT_FALSE(dialog.isVisible());
}

TEST(SaveAsDialog, NamesThatCannotBeFileNamesAreRefused)
{
    SaveAsDialog dialog;
    RecordingSaveAs delegate;
    dialog.delegate = &delegate;
    // Names with a slash, backslash, drive colon, question mark, tab or angle brackets leave the
    // button disabled, and a direct saveAs refuses them as well.
    for (const char* name : { "a/b", "..\\x", "C:", "what?", "tab\there", "<lead>" })
    {
        dialog.nameField.setText(name, juce::sendNotification);
        uitest::settle();
        EXPECT_FALSE(dialog.saveButton.isEnabled()) << name;
        dialog.saveAs();
    }
    EXPECT_TRUE(delegate.names.isEmpty());
    // Spaces, non-ASCII letters, dots, hyphens, underscores and parentheses are all accepted.
    for (const char* name : { "Lead 2", "Ünïcode Pad", "a.b-c_d (e)" })
        EXPECT_TRUE(SaveAsDialog::isSavableName(juce::String::fromUTF8(name))) << name;
}

// A default-kind preset leaves the typed name and the category selection untouched. A user preset
// loads its own name and ticks its categories.
TEST(SaveAsDialog, DefaultPresetLeavesNameAndCategoriesAlone)
{
    SaveAsDialog dialog;
    dialog.setCategories({ "lead", "pad" });
    Preset defaultPreset("DEFAULT", Preset::Kind::Default, nullptr);
    Preset user("MY LEAD", Preset::Kind::User, nullptr, {}, -1, { "lead" });

    dialog.nameField.setText("TYPED", juce::sendNotification);

    uitest::settle();
    dialog.setSelectedPreset(&defaultPreset);
    EXPECT_EQ(dialog.nameField.getText(), "TYPED");
    EXPECT_TRUE(dialog.categoriesSelector.selected.empty());

    dialog.setSelectedPreset(&user);
    EXPECT_EQ(dialog.nameField.getText(), "MY LEAD");
    ASSERT_EQ(dialog.categoriesSelector.selected.size(), 1u);
    // Buttons follow the order given to setCategories, so index 0 is lead and index 1 is pad.
    EXPECT_TRUE(dialog.categoriesSelector.buttons[0]->getToggleState());
    EXPECT_FALSE(dialog.categoriesSelector.buttons[1]->getToggleState());
}
} // namespace
