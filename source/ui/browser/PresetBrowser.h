/*
 * Declares the browser overlay, which acts as the delegate of its two list models, its tag
 * selector and both dialogs, so every event from these parts passes through it to one
 * PresetBrowserDelegate.
 */
#pragma once

#include "ui/browser/BrowserListBoxModel.h"
#include "ui/browser/CategoriesSelector.h"
#include "ui/browser/PresetBrowserDelegate.h"
#include "ui/browser/PresetPackInfoView.h"
#include "ui/header/PresetButtonLookAndFeel.h"
#include "ui/overlays/ConfirmDialog.h"
#include "ui/overlays/Overlay.h"
#include "ui/overlays/SaveAsDialog.h"

#include <vector>

namespace tonra
{
class Preset;
class PresetDirectory;

// Directories on the left, the filtered presets on the right, search, tags
// and the save/delete buttons. It never changes the library itself: every
// choice is a request to the delegate, which hands new lists back.
class PresetBrowser : public Overlay,
                      public BrowserListBoxModelDelegate,
                      public ConfirmDialogDelegate,
                      public SaveAsDialogDelegate,
                      public CategoriesSelectorDelegate
{
public:
    // An empty category list hides the tag selector; showPackInfo decides whether the pack info
    // view takes the left 30%.
    PresetBrowser(std::vector<juce::String> categories, bool showPackInfo);
    ~PresetBrowser() override;

    // Null is accepted; every method that forwards to the delegate checks it first.
    void setDelegate(PresetBrowserDelegate* newDelegate) { delegate = newDelegate; }
    void setDirectories(std::vector<PresetDirectory*> directories);
    void setPresets(std::vector<Preset*> presets);
    void setSelectedDirectory(PresetDirectory* directory);
    void setSelectedPreset(Preset* preset);
    void setSelectedCategories(const std::vector<juce::String>& categories);
    // Both methods step through presetModel's rows and wrap around at the ends.
    void nextPreset(Preset* preset);
    void previousPreset(Preset* preset);
    // Call this after changing either model's elements.
    void updatePresetsContent();

    void onItemSelected(BrowserListBoxModel* model, PresetObject* object, int row) override;
    void onPresetFav(Preset* preset) override;
    void onConfirm(ConfirmDialog::Action action) override;
    void onSavePresetAs(juce::String name, std::vector<juce::String> categories) override;
    void onSelectedCategoriesChanged(std::vector<juce::String> selectedCategories) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    CategoriesSelector categoriesSelector;
    PresetBrowserDelegate* delegate = nullptr;
    bool showPackInfo;
    std::vector<juce::String> categories;
    PresetPackInfoView packInfoView;
    // onItemSelected tells the two models apart by address.
    BrowserListBoxModel directoryModel, presetModel;
    juce::ListBox directoryList, presetList;
    juce::TextEditor searchField;
    juce::TextButton saveButton { "SAVE" }, saveAsButton { "SAVE AS..." }, deleteButton { "DELETE" },
        doneButton { "DONE" };
    ConfirmDialog confirmDialog;
    SaveAsDialog saveAsDialog;

private:
    // Declared last, so it is destroyed before the buttons that use it; the destructor detaches
    // them first.
    PresetButtonLookAndFeel lookAndFeel;
};
} // namespace tonra
