#pragma once

#include "ui/browser/CategoriesSelector.h"
#include "ui/overlays/Dialog.h"

#include <vector>

namespace tonra
{
class Preset;

class SaveAsDialogDelegate
{
public:
    virtual ~SaveAsDialogDelegate() = default;
    virtual void onSavePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
};

// Asks for the name (and categories) of a new user preset.
class SaveAsDialog : public Dialog
{
public:
    SaveAsDialog();
    ~SaveAsDialog() override;

    // Prefills name and categories from `preset`, except from the DEFAULT preset.
    void setSelectedPreset(Preset* preset);
    void setCategories(const std::vector<juce::String>& categories);
    // Hands the typed name to the delegate and closes; nothing for an empty
    // name or one that cannot be a file name.
    void saveAs();
    static bool isSavableName(const juce::String& name);

    void resized() override;
    void visibilityChanged() override;

    CategoriesSelector categoriesSelector;
    SaveAsDialogDelegate* delegate = nullptr;
    juce::Label title;
    juce::TextEditor nameField;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton cancelButton { "CANCEL" };

private:
    void updateSaveButton();
};
} // namespace tonra
