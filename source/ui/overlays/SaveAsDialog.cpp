/*
 * Dialog asking for a new user preset's name and categories. Each edit of the name field enables
 * or disables Save through isSavableName. Save and the Return key both call saveAs, which checks
 * the name again, passes the name and selected categories to the delegate and hides the dialog.
 * setSelectedPreset prefills from an existing preset, and showing the dialog raises it and focuses
 * the name field.
 */
#include "ui/overlays/SaveAsDialog.h"

#include "editor/lookandfeel/Quarvo.h"
#include "presets/Preset.h"

namespace tonra
{
SaveAsDialog::SaveAsDialog()
{
    setVisible(false);
    // Categories are laid out in a single row to fit the panel's one category band.
    categoriesSelector.singleRow = true;
    addAndMakeVisible(categoriesSelector);

    title.setText("Save preset as...", juce::dontSendNotification);
    title.setJustificationType(juce::Justification::centred);
    title.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(title);

    nameField.setTextToShowWhenEmpty("ENTER PRESET NAME...", juce::Colours::grey);
    // A prefilled name is selected on focus, so typing replaces it.
    nameField.setSelectAllWhenFocused(true);
    nameField.setColour(juce::TextEditor::backgroundColourId, Quarvo::background.brighter(0.04f));
    nameField.setColour(juce::TextEditor::outlineColourId, juce::Colours::white);
    nameField.setColour(juce::TextEditor::focusedOutlineColourId, Quarvo::blue);
    nameField.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    nameField.onTextChange = [this] { updateSaveButton(); };
    // Return is the same as pressing Save and goes through the same name check.
    nameField.onReturnKey = [this] { saveAs(); };
    addAndMakeVisible(nameField);

    for (auto* button : { &saveButton, &cancelButton })
    {
        button->setLookAndFeel(&lookAndFeel);
        addAndMakeVisible(*button);
    }
    setButtonColours(saveButton, Quarvo::blue);
    setButtonColours(cancelButton, juce::Colours::grey);
    saveButton.onClick = [this] { saveAs(); };
    cancelButton.onClick = [this] { setVisible(false); };
    // The field starts empty, so Save starts disabled.
    updateSaveButton();
}

SaveAsDialog::~SaveAsDialog()
{
    saveButton.setLookAndFeel(nullptr);
    cancelButton.setLookAndFeel(nullptr);
}

// For example, "Warm Pad" passes, while "", "a/b", a name containing a tab (0x09) and one
// containing 0x7f are refused.
bool SaveAsDialog::isSavableName(const juce::String& name)
{
    if (name.isEmpty())
        return false;
    // The name becomes a file name as typed: a separator would put the file
    // in another folder, and these characters are refused by common file
    // systems. Anything else, spaces included, is the user's choice.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f || juce::String("/\\:*?\"<>|").containsChar(c))
            return false;
    return true;
}

void SaveAsDialog::updateSaveButton()
{
    saveButton.setEnabled(isSavableName(nameField.getText()));
}

void SaveAsDialog::setCategories(const std::vector<juce::String>& categories)
{
    categoriesSelector.setCategories(categories);
}

void SaveAsDialog::setSelectedPreset(Preset* preset)
{
    // A null or default preset leaves the name field and the category selection as they were.
    if (preset == nullptr || preset->isDefault())
        return;
    nameField.setText(preset->name, juce::sendNotification);
    // The editor posts its change message; the button follows the new name at once.
    updateSaveButton();
    // The preset's own categories are selected in the selector.
    categoriesSelector.selectCategories(preset->categories);
}

void SaveAsDialog::saveAs()
{
    const auto name = nameField.getText();
    // Checked again here because the Return key reaches saveAs without passing through the Save
    // button's enabled state.
    if (delegate == nullptr || !isSavableName(name))
        return;
    delegate->onSavePresetAs(name, categoriesSelector.selected);
    // Hides only after the delegate has received the name.
    setVisible(false);
}

void SaveAsDialog::resized()
{
    const float W = float(getWidth()), H = float(getHeight());
    // The panel is 50% wide and 40% tall, centred. r is the row height and g the gap. For H = 600:
    // r = 60 and g = 6; the title starts at 183, the field at 243 (both 54 tall), the categories
    // at 309 (42 tall) and the buttons at 363.
    panelBounds = { 0.25f * W, 0.3f * H, 0.5f * W, 0.4f * H };
    const float r = 0.1f * H, g = 0.1f * r;
    title.setBounds(juce::Rectangle<float>(0.25f * W, 0.3f * H + g / 2.0f, 0.5f * W, r - g).toNearestInt());
    title.setFont(Quarvo::getFontLight(0.6f * (r - g)));
    nameField.setBounds(juce::Rectangle<float>(0.25f * W, 0.3f * H + r + g / 2.0f, 0.5f * W, r - g).toNearestInt());
    nameField.applyFontToAllText(Quarvo::getFontLight(0.75f * r));
    // The selector receives the panel's width before its bounds are set.
    categoriesSelector.processButtonPositions(0.5f * W);
    categoriesSelector.setBounds(
        juce::Rectangle<float>(0.25f * W, 0.3f * H + 2.0f * r + 1.5f * g, 0.5f * W, r - 3.0f * g).toNearestInt());
    const float buttonsY = 0.3f * H + 3.0f * r + g / 2.0f;
    // Save fills the left half of the panel and Cancel the right half, each short by half a gap,
    // leaving a gap of g between them.
    saveButton.setBounds(juce::Rectangle<float>(0.25f * W, buttonsY, 0.25f * W - g / 2.0f, r - g).toNearestInt());
    cancelButton.setBounds(
        juce::Rectangle<float>(0.5f * W + g / 2.0f, buttonsY, 0.25f * W - g / 2.0f, r - g).toNearestInt());
}

void SaveAsDialog::visibilityChanged()
{
    if (!isVisible())
        return;
    // The dialog is raised without taking focus; the name field then takes focus when it is on
    // screen, ready for typing.
    toFront(false);
    if (nameField.isShowing())
        nameField.grabKeyboardFocus();
}
} // namespace tonra
