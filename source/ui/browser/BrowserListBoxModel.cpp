/*
 * Fills a list box with preset or directory rows. The model paints each row's background and gives
 * the list box one BrowserListBoxItem per visible row, reusing old items where it can. Each item
 * draws the name and holds a BrowserItemButton, which draws either the star or the directory icon.
 * A star click sets the preset's favourite and is then passed from the item to the model and on to
 * the model's delegate; a row selection reaches that same delegate.
 */
#include "ui/browser/BrowserListBoxModel.h"

#include "FontData.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "ui/header/IconPaths.h"

namespace tonra
{
BrowserItemButton::BrowserItemButton()
{
    // Because a click toggles the state, onClick already sees the new state, which the item then
    // copies to the preset.
    setClickingTogglesState(true);
}

void BrowserItemButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    if (object == nullptr)
        return;
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth(), h = bounds.getHeight();
    juce::Path path;
    bool filled = false;
    auto colour = juce::Colours::white;

    // A directory's icon depends only on its type; ALL gets no icon.
    if (object->kind == PresetObject::directoryKind)
    {
        auto* directory = static_cast<PresetDirectory*>(object);
        switch (directory->info.directoryType)
        {
            case PackInfo::USER:
            {
                // The image is static: it is decoded on the first paint and shared by every row.
                static const juce::Image user =
                    juce::ImageCache::getFromMemory(FontData::USER_png, FontData::USER_pngSize);
                g.drawImageWithin(user, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
                return;
            }
            case PackInfo::pack: path = PresetPackPath().path(0.0f, 0.0f, w, h); break;
            case PackInfo::FAVOURITES:
                // The star is centred at (h/2, h/2); resized keeps the button square, so h also
                // gives the x centre. It has five points, inner radius 0.15h and outer radius
                // 0.35h; for example, h = 28 gives radii 4.2 and 9.8.
                path.addStar({ 0.5f * h, 0.5f * h }, 5, 0.15f * h, 0.35f * h);
                filled = true;
                break;
            case PackInfo::ALL: return;
        }
    }
    else
    {
        auto* preset = static_cast<Preset*>(object);
        // Hover darkens only preset stars.
        if (highlighted)
            colour = colour.darker(0.2f);
        path = StarPath().path(0.0f, 0.0f, w, h);
        filled = preset->isFavorite;
    }

    g.setColour(colour);
    if (filled)
        g.fillPath(path);
    // Every path is stroked. Filled paths are filled first, so the outline is drawn on top.
    g.strokePath(path, juce::PathStrokeType(CommonLookAndFeel::scaleOf(*this).getLineWidth(), juce::PathStrokeType::curved));
}

BrowserListBoxItem::BrowserListBoxItem(BrowserListBoxItemDelegate* delegate_) : delegate(delegate_)
{
    // The list box selects rows; only the star takes clicks.
    setInterceptsMouseClicks(false, true);
    starButton.onClick = [this] {
        // Directory rows only show an icon, and their button is also disabled.
        if (object == nullptr || object->kind != PresetObject::presetKind)
            return;
        auto* preset = static_cast<Preset*>(object);
        preset->setFavorite(starButton.getToggleState());
        if (delegate != nullptr)
            delegate->onPresetFav(preset);
    };
    addChildComponent(starButton);
}

void BrowserListBoxItem::setObject(PresetObject* newObject)
{
    object = newObject;
    starButton.object = newObject;
    // The button is hidden on empty rows, and paint skips their text too.
    starButton.setVisible(object != nullptr);
    if (object == nullptr)
        return;
    const bool isPreset = object->kind == PresetObject::presetKind;
    starButton.setEnabled(isPreset);
    // Directory icons let clicks pass through, so the list box still selects the row.
    starButton.setInterceptsMouseClicks(isPreset, false);
    if (isPreset)
        starButton.setToggleState(static_cast<Preset*>(object)->isFavorite, juce::dontSendNotification);
    starButton.repaint();
    repaint();
}

void BrowserListBoxItem::resized()
{
    const int h = getHeight();
    // The button is a square inset by one pixel on the left: a 30-pixel row gets a 28×28 star at
    // (1, 1).
    starButton.setBounds(1, 1, h - 2, h - 2);
}

void BrowserListBoxItem::paint(juce::Graphics& g)
{
    if (object == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    g.setColour(juce::Colours::white);
    g.setFont(Quarvo::getFontLight(0.75f * float(h)));
    // The text starts 6 pixels past the star. For example, w = 200 and h = 30 give x = 34, a width
    // of 166 and a 22.5-point font.
    g.drawText(object->name, 6 + h - 2, 1, w - 6 - (h - 2), h - 2, juce::Justification::centredLeft, true);
}

int BrowserListBoxModel::getNumRows()
{
    return int(elements.size());
}

void BrowserListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumRows())
        return;
    // Rows alternate in shade: even rows brighten by 0.04 and odd rows by 0.08, while a selected
    // row is painted blue. The one-pixel inset leaves a gap between rows.
    g.setColour(selected ? Quarvo::blue : Quarvo::background.brighter(row % 2 == 0 ? 0.04f : 0.08f));
    g.fillRect(1, 1, width - 2, height - 2);
}

juce::Component* BrowserListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    // The list box passes back the component it was given before, or null. Only a
    // BrowserListBoxItem can be reused; anything else is deleted, and deleting null does nothing.
    auto* item = dynamic_cast<BrowserListBoxItem*>(existing);
    if (item == nullptr)
    {
        delete existing;
        item = new BrowserListBoxItem(this);
    }
    // Rows past the end get a null object and show nothing.
    item->setObject(row >= 0 && row < getNumRows() ? elements[size_t(row)] : nullptr);
    return item;
}

void BrowserListBoxModel::selectedRowsChanged(int lastRowSelected)
{
    // A cleared selection arrives as -1 and is not passed on.
    if (lastRowSelected < 0 || lastRowSelected >= getNumRows() || delegate == nullptr)
        return;
    delegate->onItemSelected(this, elements[size_t(lastRowSelected)], lastRowSelected);
}

void BrowserListBoxModel::onPresetFav(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetFav(preset);
}
} // namespace tonra
