/*
 * Builds and lays out the preset browser overlay and passes every user action to its
 * PresetBrowserDelegate. The delegate sends content back through setDirectories, setPresets and
 * the setSelected methods. These select rows in the list boxes, whose models call back into
 * onItemSelected, which turns a row choice into a directory or preset request. Save and delete go
 * through the confirm dialog, and save-as through its own dialog; their answers come back as
 * onConfirm and onSavePresetAs.
 */
#include "ui/browser/PresetBrowser.h"

#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "presets/Preset.h"
#include "presets/PresetDirectory.h"

#include <algorithm>

namespace tonra
{
namespace
{
int indexOf(const std::vector<PresetObject*>& elements, const PresetObject* object)
{
    const auto found = std::find(elements.begin(), elements.end(), object);
    // A missing or null object gives -1.
    return found == elements.end() ? -1 : int(found - elements.begin());
}
} // namespace

PresetBrowser::PresetBrowser(std::vector<juce::String> categories_, bool showPackInfo_)
    : showPackInfo(showPackInfo_), categories(std::move(categories_))
{
    categoriesSelector.setCategories(categories);
    categoriesSelector.delegate = this;
    addChildComponent(categoriesSelector);
    // The selector is hidden when there are no categories, which also means resized gives it no
    // rows.
    categoriesSelector.setVisible(!categories.empty());
    addChildComponent(packInfoView);
    // The left 30% is reserved for the pack info only when showPackInfo is set.
    packInfoView.setVisible(showPackInfo);

    directoryModel.delegate = this;
    presetModel.delegate = this;
    directoryList.setModel(&directoryModel);
    presetList.setModel(&presetModel);
    for (auto* list : { &directoryList, &presetList })
    {
        list->setColour(juce::ListBox::backgroundColourId, Quarvo::background.withAlpha(0.7f));
        list->getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, Quarvo::blue);
        addAndMakeVisible(*list);
    }

    searchField.setTextToShowWhenEmpty("SEARCH...", juce::Colours::grey);
    searchField.setSelectAllWhenFocused(true);
    searchField.setColour(juce::TextEditor::backgroundColourId, Quarvo::background.brighter(0.04f));
    searchField.setColour(juce::TextEditor::outlineColourId, Quarvo::background);
    searchField.setColour(juce::TextEditor::focusedOutlineColourId, Quarvo::blue);
    searchField.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    // This fires on every edit; any filtering is left to the delegate.
    searchField.onTextChange = [this] {
        if (delegate != nullptr)
            delegate->onSearchStringChanged(searchField.getText());
    };
    addAndMakeVisible(searchField);

    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
    {
        button->setLookAndFeel(&lookAndFeel);
        button->setColour(juce::TextButton::buttonColourId, Quarvo::background.brighter(0.04f));
        button->setColour(juce::TextButton::buttonOnColourId, Quarvo::background);
        // Delete gets red text, Done grey, and Save and Save As blue, the same whether on or off.
        const auto textOn = button == &deleteButton ? Quarvo::red
                            : button == &doneButton ? juce::Colours::grey
                                                    : Quarvo::blue;
        button->setColour(juce::TextButton::textColourOnId, textOn);
        button->setColour(juce::TextButton::textColourOffId, textOn);
        addAndMakeVisible(*button);
    }
    // Save and Delete stay off until setSelectedPreset receives a user preset.
    saveButton.setEnabled(false);
    deleteButton.setEnabled(false);
    saveButton.onClick = [this] {
        // Both buttons share one dialog; the chosen action comes back through onConfirm.
        confirmDialog.setActionButton(ConfirmDialog::SAVE);
        confirmDialog.setVisible(true);
    };
    deleteButton.onClick = [this] {
        confirmDialog.setActionButton(ConfirmDialog::DELETE);
        confirmDialog.setVisible(true);
    };
    saveAsButton.onClick = [this] { saveAsDialog.setVisible(true); };
    doneButton.onClick = [this] { setVisible(false); };

    confirmDialog.delegate = this;
    saveAsDialog.delegate = this;
    saveAsDialog.setCategories(categories);
    addChildComponent(confirmDialog);
    addChildComponent(saveAsDialog);
}

PresetBrowser::~PresetBrowser()
{
    // lookAndFeel is declared last, so it is destroyed before the buttons; they are detached here
    // first. The lists also drop their models.
    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
        button->setLookAndFeel(nullptr);
    directoryList.setModel(nullptr);
    presetList.setModel(nullptr);
}

void PresetBrowser::setDirectories(std::vector<PresetDirectory*> directories)
{
    // Copies the pointers, then rebuilds the rows of both lists.
    directoryModel.elements.assign(directories.begin(), directories.end());
    updatePresetsContent();
}

void PresetBrowser::setPresets(std::vector<Preset*> presets)
{
    presetModel.elements.assign(presets.begin(), presets.end());
    updatePresetsContent();
}

void PresetBrowser::setSelectedDirectory(PresetDirectory* directory)
{
    const int row = indexOf(directoryModel.elements, directory);
    // Selecting only on a change stops selectedRowsChanged from sending the delegate a request for
    // the item it has just chosen.
    if (row != directoryList.getLastRowSelected())
        directoryList.selectRow(row);
}

void PresetBrowser::setSelectedPreset(Preset* preset)
{
    const int row = indexOf(presetModel.elements, preset);
    if (row != presetList.getLastRowSelected())
        presetList.selectRow(row);

    // Only user presets can be saved over or deleted.
    const bool user = preset != nullptr && preset->isUser();
    saveButton.setEnabled(user);
    deleteButton.setEnabled(user);
    // With null, the tag highlight, the pack info and the save-as dialog keep showing the last
    // preset.
    if (preset == nullptr)
        return;
    categoriesSelector.highlightCategories(preset->categories);
    packInfoView.fillPackInfo(preset->directory);
    saveAsDialog.setSelectedPreset(preset);
}

void PresetBrowser::setSelectedCategories(const std::vector<juce::String>& selectedCategories)
{
    categoriesSelector.selectCategories(selectedCategories);
}

void PresetBrowser::nextPreset(Preset* preset)
{
    const int i = indexOf(presetModel.elements, preset);
    const int rows = presetModel.getNumRows();
    // Wraps to the first row; a preset not in the list (index -1) also selects the first row. For
    // example, with 5 rows, index 4 moves to 0.
    presetList.selectRow(i + 1 < rows ? i + 1 : 0);
}

void PresetBrowser::previousPreset(Preset* preset)
{
    const int i = indexOf(presetModel.elements, preset);
    // Wraps from the first row to the last; a preset not in the list also selects the last row.
    presetList.selectRow(i > 0 ? i - 1 : presetModel.getNumRows() - 1);
}

void PresetBrowser::updatePresetsContent()
{
    // updateContent asks each model for its row count and rebuilds the visible rows through
    // refreshComponentForRow.
    directoryList.updateContent();
    presetList.updateContent();
    presetList.repaint();
}

void PresetBrowser::onItemSelected(BrowserListBoxModel* model, PresetObject* object, int row)
{
    if (row < 0 || delegate == nullptr)
        return;
    if (model == &directoryModel)
    {
        // The preset selection is cleared first, so the old preset row does not stay highlighted
        // while the delegate supplies the new directory's presets.
        presetList.deselectAllRows();
        delegate->onPresetDirectorySelected(static_cast<PresetDirectory*>(object));
    }
    else if (model == &presetModel)
        delegate->onPresetSelected(static_cast<Preset*>(object));
}

void PresetBrowser::onPresetFav(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetFav(preset);
}

void PresetBrowser::onConfirm(ConfirmDialog::Action action)
{
    if (delegate != nullptr)
    {
        if (action == ConfirmDialog::SAVE)
            delegate->onSavePreset();
        else
        {
            // Deselecting before the delete leaves no selected row pointing at the preset being
            // removed.
            presetList.deselectAllRows();
            delegate->onDeletePreset();
        }
    }
    presetList.toFront(false);
}

void PresetBrowser::onSavePresetAs(juce::String name, std::vector<juce::String> selectedCategories)
{
    if (delegate != nullptr)
        delegate->onSavePresetAs(name, selectedCategories);
}

void PresetBrowser::onSelectedCategoriesChanged(std::vector<juce::String> selectedCategories)
{
    if (delegate != nullptr)
        delegate->onSelectedCategoriesChanged(selectedCategories);
}

void PresetBrowser::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour(Quarvo::blue.darker(2.0f).withAlpha(0.9f));
    // The corner radius is 1.5% of the height.
    g.fillRoundedRectangle(area, 0.015f * area.getHeight());
}

void PresetBrowser::resized()
{
    Overlay::resized();
    const float x = 0.0f, y = 0.0f, w = float(getWidth()), h = float(getHeight());
    // d is the outer margin (3% of the height), f is half of it, and H is the height above the
    // button row (89%). For example, h = 400 gives d = 12, f = 6 and H = 356.
    const float d = 0.03f * h, f = d / 2.0f, H = 0.89f * h;

    packInfoView.setBounds(juce::Rectangle<float>(x + f, y + f, 0.3f * w - d, 0.97f * h).toNearestInt());
    // m and l are the x position and width of the area to the right of the pack info, or of the
    // whole width when there is no pack info.
    const float m = showPackInfo ? x + 0.3f * w : x;
    const float l = showPackInfo ? 0.7f * w : w;

    // c is the left column's width, shared by the directory list and the tags.
    const float c = 0.35f * l - d;
    // Tag rows are laid out before the selector gets its bounds, because its resized places tags
    // from those rows.
    const int tagRows = categoriesSelector.isVisible() ? categoriesSelector.processButtonPositions(c) : 0;
    // Each tag row takes 11% of H from the directory list. With H = 356 and two tag rows, q =
    // 0.67: the list is 356 × 0.67 − 6 ≈ 232.5 high, and the tags start at 356 × 0.78 + 6 ≈ 283.7
    // with 0.22 × 356 − 6 ≈ 72.3 of height.
    const float q = 0.89f - 0.11f * float(tagRows);

    searchField.setBounds(juce::Rectangle<float>(m + f, y + f, l - d, 0.11f * H - f).toNearestInt());
    searchField.applyFontToAllText(Quarvo::getFontLight(0.11f * H * 0.75f));
    searchField.setIndents(searchField.getLeftIndent(),
                           juce::jmax(0, (searchField.getHeight() - int(0.11f * H * 0.75f)) / 2));
    directoryList.setBounds(juce::Rectangle<float>(m + f, y + 0.11f * H + f, c, H * q - f).toNearestInt());
    // The preset list takes the remaining 65% of l, from below the search field down to H.
    presetList.setBounds(
        juce::Rectangle<float>(m + 0.35f * l + f, y + 0.11f * H + f, 0.65f * l - d, H - 0.11f * H - f).toNearestInt());
    categoriesSelector.setBounds(
        juce::Rectangle<float>(m + f, y + H * (q + 0.11f) + f, c, (1.0f - (q + 0.11f)) * H - f).toNearestInt());

    // Rows are 10% of H and at least one pixel: H = 356 gives 36.
    const int rowHeight = juce::jmax(1, juce::roundToInt(0.1f * H));
    directoryList.setRowHeight(rowHeight);
    presetList.setRowHeight(rowHeight);

    // The four buttons share the width of the search field with one margin
    // between neighbours, so the last one ends where the lists end instead of
    // running past the browser's edge.
    const float hm = CommonLookAndFeel::scaleOf(*this).getHorizontalMargin();
    const float buttonWidth = (l - d - 3.0f * hm) / 4.0f;
    juce::TextButton* buttons[] = { &saveButton, &saveAsButton, &deleteButton, &doneButton };
    for (int i = 0; i < 4; ++i)
        buttons[i]->setBounds(
            juce::Rectangle<float>(m + f + float(i) * (buttonWidth + hm), y + H + f, buttonWidth, h - H - d)
                .toNearestInt());

    // Both dialogs cover the whole browser.
    confirmDialog.setBounds(getLocalBounds());
    saveAsDialog.setBounds(getLocalBounds());
}

void PresetBrowser::visibilityChanged()
{
    if (!isVisible())
        return;
    // Showing the browser orders the preset list first, then the confirm and save-as dialogs above
    // it, so a dialog opened later is not hidden behind the list.
    presetList.toFront(false);
    confirmDialog.toFront(false);
    saveAsDialog.toFront(false);
}
} // namespace tonra
