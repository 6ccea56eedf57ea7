/*
 * Shows one preset pack's picture, name, preset count, description and an optional web link. The
 * constructor styles the labels and draws the link icon once. fillPackInfo copies everything from
 * a directory and decides whether the link button is visible. resized scales the fonts to the
 * view's height, so the fonts only change after a layout pass.
 */
#include "ui/browser/PresetPackInfoView.h"

#include "editor/lookandfeel/Quarvo.h"
#include "presets/PresetDirectory.h"
#include "ui/header/IconPaths.h"
#include "ui/header/WebAddress.h"

namespace tonra
{
PresetPackInfoView::PresetPackInfoView()
{
    for (auto* label : { &nameLabel, &countLabel, &descriptionLabel })
    {
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType(juce::Justification::topLeft);
        addAndMakeVisible(*label);
    }
    addAndMakeVisible(picture);

    // The icon is stroked once into a transparent 100x100 bitmap and reused for every button
    // state, with only the opacity changing.
    juce::Image icon(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(icon);
        g.setColour(juce::Colours::white);
        g.strokePath(WebUrlPath().path(0.0f, 0.0f, 100.0f, 100.0f), juce::PathStrokeType(5.0f));
    }
    webLinkButton.setImages(false, true, true, icon, 1.0f, {}, icon, 0.9f, {}, icon, 0.6f, {});
    webLinkButton.onClick = [this] { WebAddress::open(url); };
    // Added hidden: only fillPackInfo makes the link visible, after the address passes the
    // openability check.
    addChildComponent(webLinkButton);
}

PresetPackInfoView::~PresetPackInfoView() = default;

void PresetPackInfoView::fillPackInfo(PresetDirectory* directory)
{
    // A null directory leaves whatever the previous pack filled in.
    if (directory == nullptr)
        return;
    picture.setImage(directory->image);
    nameLabel.setText(directory->info.packName, juce::dontSendNotification);
    const int count = directory->presetCount();
    // A pack with zero presets shows an empty count rather than "0 presets".
    countLabel.setText(count > 0 ? juce::String(count) + " presets" : juce::String(), juce::dontSendNotification);
    descriptionLabel.setText(directory->info.packDescription, juce::dontSendNotification);
    // The stored url is read later by the click handler, so the button always opens the last
    // filled pack's address.
    url = directory->info.webUrl.toString(true);
    webLinkButton.setVisible(url.isNotEmpty() && WebAddress::isOpenable(url));
}

void PresetPackInfoView::resized()
{
    auto area = getLocalBounds();
    const float h = float(getHeight());
    nameLabel.setFont(Quarvo::getFontLight(0.09f * h));
    countLabel.setFont(Quarvo::getFontLight(0.06f * h));
    descriptionLabel.setFont(Quarvo::getFontLight(0.06f * h));
    // The picture takes a square as wide as the view, so a tall, narrow view leaves the most room
    // for the text below it.
    picture.setBounds(area.removeFromTop(area.getWidth()).reduced(4));
    nameLabel.setBounds(area.removeFromTop(int(0.11f * h)));
    countLabel.setBounds(area.removeFromTop(int(0.08f * h)));
    // The link button is a square of side 8% of the height, in the bottom-left corner, taken
    // before the description gets the rest.
    webLinkButton.setBounds(area.removeFromBottom(int(0.08f * h)).removeFromLeft(int(0.08f * h)));
    descriptionLabel.setBounds(area);
}
} // namespace tonra
