/*
 * Creates the alert, about and preset-browser overlays and switches between them. show, toggle and
 * displayAlert each hide every overlay but the chosen one, so after any of these calls at most one
 * is visible.
 */
#include "ui/overlays/OverlaysManager.h"

#include "ui/browser/PresetBrowser.h"

namespace tonra
{
OverlaysManager::OverlaysManager(PresetBrowserDelegate* browserDelegate, const juce::XmlElement* logo,
                                 juce::Image transparentLogo, bool showPackInfo, std::vector<juce::String> categories)
{
    alertOverlay = std::make_unique<AlertOverlay>();
    aboutOverlay = std::make_unique<AboutOverlay>(logo, transparentLogo);
    browser = std::make_unique<PresetBrowser>(std::move(categories), showPackInfo);
    browser->setDelegate(browserDelegate);
    // Fixed order: alert, about, browser. The loops below walk this list.
    overlays = { alertOverlay.get(), aboutOverlay.get(), browser.get() };
}

OverlaysManager::~OverlaysManager() = default;

juce::Component* OverlaysManager::toOverlay(EOverlay overlay) const
{
    switch (overlay)
    {
        case about: return aboutOverlay.get();
        case alert: return alertOverlay.get();
        case presetBrowser: return browser.get();
    }
    // Reached only for a value outside the three named overlays.
    return nullptr;
}

void OverlaysManager::show(EOverlay overlay)
{
    auto* chosen = toOverlay(overlay);
    for (auto* component : overlays)
        if (component != chosen)
            component->setVisible(false);
    // The chosen overlay is shown only after the others are hidden.
    chosen->setVisible(true);
}

bool OverlaysManager::toggle(EOverlay overlay)
{
    auto* chosen = toOverlay(overlay);
    for (auto* component : overlays)
        component->setVisible(component == chosen ? !component->isVisible() : false);
    return chosen->isVisible();
}

void OverlaysManager::hideAll()
{
    for (auto* component : overlays)
        component->setVisible(false);
}

void OverlaysManager::displayAlert(const juce::String& message)
{
    // hideAll comes first, because setMessage itself makes the alert visible.
    hideAll();
    alertOverlay->setMessage(message);
}
} // namespace tonra
