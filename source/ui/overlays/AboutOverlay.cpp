/*
 * Builds and lays out the about panel: a logo button drawn from SVG with a bitmap logo stacked
 * over it, the product name and version, and a link to the maker's site. The constructor sets
 * colours, texts and the link once. resized places everything as fractions of the overlay's
 * height, so the panel scales with it.
 */
#include "ui/overlays/AboutOverlay.h"

#include "editor/lookandfeel/Quarvo.h"
#include "ui/header/PluginHeader.h"
#include "ui/header/WebAddress.h"

namespace tonra
{
AboutOverlay::AboutOverlay(const juce::XmlElement* logo, juce::Image transparentLogoImage)
{
    // With no logo, or an SVG that does not parse, the button has no images. setImages copies the
    // drawable, so the temporary can go out of scope.
    if (logo != nullptr)
        if (auto drawable = juce::Drawable::createFromSVG(*logo))
            logoButton.setImages(drawable.get());
    logoButton.setColour(juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    logoButton.setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(logoButton);

    transparentLogo.setImage(transparentLogoImage, juce::RectanglePlacement::centred);
    // This image was added after the button and sits on top of it; passing clicks through lets the
    // logo button underneath still receive presses.
    transparentLogo.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(transparentLogo);

    productName.setText("QUARVO Tonra", juce::dontSendNotification);
    versionLabel.setText(juce::String("VERSION ") + PluginHeader::version, juce::dontSendNotification);
    for (auto* label : { &productName, &versionLabel })
    {
        label->setJustificationType(juce::Justification::centred);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }

    const auto site = WebAddress::makerSite();
    // The button shows the address after its first "://", upper-cased. For an address with no
    // "://", fromFirstOccurrenceOf returns an empty string and the button text is blank.
    link.setButtonText(site.fromFirstOccurrenceOf("://", false, false).toUpperCase());
    link.setURL(juce::URL(site));
    link.setColour(juce::HyperlinkButton::textColourId, Quarvo::blue);
    addAndMakeVisible(link);
}

AboutOverlay::~AboutOverlay() = default;

void AboutOverlay::resized()
{
    Overlay::resized();
    const float w = float(getWidth()), h = float(getHeight());
    // The logo is a square 18% of the height, centred horizontally at the top. For a 400×300
    // overlay, side is 54 and left is 173.
    const float side = 0.18f * h;
    const float left = (w - side) / 2.0f;
    logoButton.setBounds(juce::Rectangle<float>(left, 0.0f, side, side).toNearestInt());
    transparentLogo.setBounds(logoButton.getBounds());

    const float nameTop = side;
    productName.setBounds(juce::Rectangle<float>(0.0f, nameTop, w, h / 8.0f).toNearestInt());
    // The version row is half as tall as the name row and starts 8 px above the name row's bottom,
    // so the two overlap.
    versionLabel.setBounds(juce::Rectangle<float>(0.0f, nameTop + h / 8.0f - 8.0f, w, h / 16.0f).toNearestInt());
    // The link row is h/9 tall and its top sits 0.8 of that height above the bottom. For h = 300,
    // it is 33.3 tall and starts at 273.3.
    link.setBounds(juce::Rectangle<float>(0.0f, h - 0.8f * (h / 9.0f), w, h / 9.0f).toNearestInt());

    // Fonts follow the logo side rather than the row heights, so all text scales with the
    // overlay's height only.
    productName.setFont(Quarvo::getFontBold(0.55f * side));
    versionLabel.setFont(Quarvo::getFontLight(0.4f * side));
    link.setFont(Quarvo::getFontLight(0.4f * side), false, juce::Justification::centred);
}
} // namespace tonra
