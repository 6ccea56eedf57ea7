#pragma once

#include "ui/overlays/Overlay.h"

#include <memory>

namespace tonra
{
// Logo, product name, version and a link to the maker's site.
class AboutOverlay : public Overlay
{
public:
    // `logo` may be null; it is copied, not kept.
    AboutOverlay(const juce::XmlElement* logo, juce::Image transparentLogo);
    ~AboutOverlay() override;

    void resized() override;

    juce::DrawableButton logoButton { "LOGO", juce::DrawableButton::ImageStretched };
    juce::ImageComponent transparentLogo;
    juce::Label productName;
    juce::Label versionLabel;
    juce::HyperlinkButton link;
};
} // namespace tonra
