#pragma once

#include "ui/browser/PresetBrowserDelegate.h"
#include "ui/header/PluginHeaderDelegate.h"
#include "ui/header/PresetButtonLookAndFeel.h"
#include "ui/overlays/OverlaysManager.h"

#include <memory>
#include <string>
#include <vector>

namespace tonra
{
class Preset;
class PresetBrowser;
class PresetDirectory;
class PresetManager;

// The editor's top bar: logo and name, the preset box with its arrows,
// randomise, undo and redo, help and the maker's logo. It owns the overlays
// (browser, about, alert) and passes every request of the browser on to its
// delegate, the editor.
//
// Threads: message thread only. `webUrl` and `latestVersion` come from the
// network through the editor and are never trusted: updateUI() shows the
// help and new-version buttons only for well-formed texts.
class PluginHeader : public juce::Component, public PresetBrowserDelegate
{
public:
    PluginHeader(const juce::XmlElement* appLogo, juce::Image smallLogo, juce::Image transparentLogo,
                 std::vector<juce::String> categories, bool showPackInfo, std::string productId);
    ~PluginHeader() override;

    void setPresetManager(PresetManager* manager);
    void setDelegate(PluginHeaderDelegate* newDelegate) { delegate = newDelegate; }
    void setDirectories(std::vector<PresetDirectory*> directories);
    void setPresets(std::vector<Preset*> newPresets);
    void selectDirectory(PresetDirectory* directory);
    void selectPreset(Preset* preset);
    void updatePresetsContent();
    void setPresetName(juce::String name);
    void canUndo(bool can);
    void canRedo(bool can);
    void updateUI();

    OverlaysManager& getOverlays() { return *overlays; }
    PresetBrowser* getBrowser() const { return browser; }

    // PresetBrowserDelegate
    void onPresetDirectorySelected(PresetDirectory* directory) override;
    void onPresetSelected(Preset* preset) override;
    void onSavePreset() override;
    void onSavePresetAs(juce::String name, std::vector<juce::String> categories) override;
    void onDeletePreset() override;
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override;
    void onSearchStringChanged(juce::String text) override;
    void onPresetFav(Preset* preset) override;

    void resized() override;

    // Written by the editor from the processor's online lookup.
    juce::String webUrl;
    juce::String latestVersion;

    std::unique_ptr<OverlaysManager> overlays;
    PresetBrowser* browser = nullptr;
    PresetManager* presetManager = nullptr;
    PluginHeaderDelegate* delegate = nullptr;

    juce::ImageButton appImageButton;
    juce::DrawableButton appLogoButton { "APP", juce::DrawableButton::ImageStretched };
    juce::DrawableButton helpButton { "Help", juce::DrawableButton::ImageFitted };
    juce::DrawableButton makerLogoButton { "QUARVO", juce::DrawableButton::ImageFitted };
    juce::TextButton appNameButton;
    juce::TextButton newVersionButton;
    juce::ImageButton randomiseButton, undoButton, redoButton;
    juce::Component presetBox;
    juce::ArrowButton previousButton { "previous", 0.5f, juce::Colours::white };
    juce::TextButton presetNameButton;
    juce::ArrowButton nextButton { "next", 0.0f, juce::Colours::white };

    std::vector<Preset*> presets;
    juce::String presetName;

    // The version this build carries.
    static const char* const version;

protected:
    // Every address the header opens goes through here; false when refused.
    virtual bool openWebPage(const juce::String& address);

private:
    void checkPresetName(const juce::String& name);
    static juce::Image drawImage(juce::Path path, float size, float lineWidth);

    bool hasAppLogo = false;
    std::string productId;
    juce::String helpAddress;
    AppNameButtonLookAndFeel appNameLookAndFeel;
    PresetButtonLookAndFeel presetButtonLookAndFeel;
};
} // namespace tonra
