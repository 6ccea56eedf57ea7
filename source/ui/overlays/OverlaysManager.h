#pragma once

#include "ui/overlays/AboutOverlay.h"
#include "ui/overlays/AlertOverlay.h"

#include <memory>
#include <vector>

namespace tonra
{
class PresetBrowser;
class PresetBrowserDelegate;

// Owns the about, alert and browser overlays and keeps at most one of them
// visible. The editor adds them to its tree as hidden children.
class OverlaysManager
{
public:
    enum EOverlay : int
    {
        about = 0,
        alert = 1,
        presetBrowser = 2,
    };

    OverlaysManager(PresetBrowserDelegate* browserDelegate, const juce::XmlElement* logo, juce::Image transparentLogo,
                    bool showPackInfo, std::vector<juce::String> categories);
    ~OverlaysManager();

    juce::Component* toOverlay(EOverlay overlay) const;
    void show(EOverlay overlay);
    // Flips the chosen overlay and hides the others; true when it is now visible.
    bool toggle(EOverlay overlay);
    void hideAll();
    void displayAlert(const juce::String& message);

    PresetBrowser* getBrowser() const { return browser.get(); }
    AboutOverlay* getAboutOverlay() const { return aboutOverlay.get(); }
    AlertOverlay* getAlertOverlay() const { return alertOverlay.get(); }

    // Alert, about, browser.
    std::vector<juce::Component*> overlays;

private:
    std::unique_ptr<AboutOverlay> aboutOverlay;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<AlertOverlay> alertOverlay;
};
} // namespace tonra
