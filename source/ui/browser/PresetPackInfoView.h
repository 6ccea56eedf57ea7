#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonra
{
class PresetDirectory;

// Picture, name, preset count, description and web link of a pack.
class PresetPackInfoView : public juce::Component
{
public:
    PresetPackInfoView();
    ~PresetPackInfoView() override;

    void fillPackInfo(PresetDirectory* directory);
    void resized() override;

    juce::ImageComponent picture;
    juce::Label nameLabel, countLabel, descriptionLabel;
    juce::ImageButton webLinkButton;
    juce::String url;
};
} // namespace tonra
