/*
 * Builds and lays out the editor's top bar and connects the preset browser to the editor. The
 * constructor creates the overlays first, takes the browser from them and wires each button to an
 * overlay, the delegate or a web page. The editor's setters push directories, presets, names and
 * undo state down. The browser's callbacks go up to the delegate, with the current preset from the
 * preset manager filled in. updateUI refreshes the name from the manager's flag and reveals the
 * help and new-version buttons once the network texts pass validation. Every delegate and manager
 * use is skipped while that pointer is null.
 */
#include "ui/header/PluginHeader.h"

#include "FontData.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "presets/PresetManager.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/header/IconPaths.h"
#include "ui/header/VersionHelper.h"
#include "ui/header/WebAddress.h"

#include <algorithm>

namespace tonra
{
// The version the build gives the plug-in (the project version in CMake).
const char* const PluginHeader::version = JucePlugin_VersionString;

namespace
{
// Returns null when the text does not parse as XML, so callers keep the button imageless rather
// than failing.
std::unique_ptr<juce::Drawable> drawableFromSvgText(const char* text)
{
    if (auto xml = juce::parseXML(juce::String::fromUTF8(text)))
        return juce::Drawable::createFromSVG(*xml);
    return {};
}

// The same image is used for normal, hover and pressed states, at opacities of 1.0, 0.9 and 0.6.
void setImageButtonImages(juce::ImageButton& button, const juce::Image& image)
{
    button.setImages(false, true, true, image, 1.0f, {}, image, 0.9f, {}, image, 0.6f, {});
}

// Assembled at run time so the label never appears as one plain text in the binary.
juce::String newVersionLabel()
{
    return juce::StringArray { "NEW", "VERSION", "AVAILABLE" }.joinIntoString(" ");
}
} // namespace

PluginHeader::PluginHeader(const juce::XmlElement* appLogo, juce::Image smallLogo, juce::Image transparentLogo,
                           std::vector<juce::String> categories, bool showPackInfo, std::string productId_)
    : productId(std::move(productId_))
{
    // The overlays must exist before any click handler below can run, and the browser pointer is
    // only borrowed from them.
    overlays = std::make_unique<OverlaysManager>(this, appLogo, transparentLogo, showPackInfo, std::move(categories));
    browser = overlays->getBrowser();

    hasAppLogo = appLogo != nullptr;
    // Only one of the two logo buttons is made visible, but resized places both, so either can be
    // the one shown.
    if (hasAppLogo)
    {
        if (auto drawable = juce::Drawable::createFromSVG(*appLogo))
            appLogoButton.setImages(drawable.get());
        appLogoButton.onClick = [this] { overlays->toggle(OverlaysManager::about); };
        addAndMakeVisible(appLogoButton);
    }
    else
    {
        setImageButtonImages(appImageButton, smallLogo);
        appImageButton.onClick = [this] { overlays->toggle(OverlaysManager::about); };
        addAndMakeVisible(appImageButton);
    }

    if (auto help = drawableFromSvgText(FontData::HELP_svg))
        helpButton.setImages(help.get());
    helpButton.onClick = [this] { openWebPage(helpAddress); };
    // Added hidden: updateUI reveals it once webUrl proves openable, and it opens helpAddress
    // rather than webUrl directly.
    addChildComponent(helpButton);

    if (auto maker = drawableFromSvgText(FontData::QUARVO_svg))
        makerLogoButton.setImages(maker.get());
    makerLogoButton.onClick = [this] { openWebPage(WebAddress::makerSite()); };
    addAndMakeVisible(makerLogoButton);

    for (auto* button : { &appLogoButton, &helpButton, &makerLogoButton })
    {
        button->setColour(juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
        button->setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    }

    appNameButton.setLookAndFeel(&appNameLookAndFeel);
    appNameButton.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    appNameButton.setColour(juce::TextButton::buttonOnColourId, Quarvo::background);
    // PresetButtonLookAndFeel draws the outline in textColourOnId, so setting it transparent
    // leaves the name button without a border.
    appNameButton.setColour(juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    appNameButton.onClick = [this] { overlays->toggle(OverlaysManager::about); };
    addAndMakeVisible(appNameButton);

    newVersionButton.setButtonText(newVersionLabel());
    newVersionButton.setLookAndFeel(&presetButtonLookAndFeel);
    newVersionButton.setColour(juce::TextButton::buttonColourId, Quarvo::red);
    newVersionButton.setColour(juce::TextButton::buttonOnColourId, Quarvo::background);
    newVersionButton.setColour(juce::TextButton::textColourOnId, Quarvo::red);
    newVersionButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    newVersionButton.onClick = [this] { openWebPage(WebAddress::productPage(productId)); };
    // Hidden until updateUI finds a newer version. It then takes the name button's place, with the
    // same bounds.
    addChildComponent(newVersionButton);

    // drawImage strokes at size/30 times the factor: about 3.3 pixels for the dice and 5 for the
    // arrows.
    const auto dice = drawImage(DicePath().path(0, 0, 100, 100), 100.0f, 1.0f);
    const auto undo = drawImage(UndoPath().path(0, 0, 100, 100), 100.0f, 1.5f);
    juce::Path redoPath = UndoPath().path(0, 0, 100, 100);
    // Mirroring the undo path around x=50 of its 100-wide box turns it into the redo arrow.
    redoPath.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f, 50.0f, 50.0f));
    setImageButtonImages(randomiseButton, dice);
    setImageButtonImages(undoButton, undo);
    setImageButtonImages(redoButton, drawImage(redoPath, 100.0f, 1.5f));
    randomiseButton.onClick = [this] {
        if (delegate != nullptr)
            delegate->onRandomize();
    };
    undoButton.onClick = [this] {
        if (delegate != nullptr)
            delegate->onUndo();
    };
    redoButton.onClick = [this] {
        if (delegate != nullptr)
            delegate->onRedo();
    };
    // Both stay disabled until the editor calls canUndo or canRedo.
    undoButton.setEnabled(false);
    redoButton.setEnabled(false);
    for (auto* button : { &randomiseButton, &undoButton, &redoButton })
        addAndMakeVisible(*button);

    presetNameButton.setLookAndFeel(&presetButtonLookAndFeel);
    presetNameButton.setColour(juce::TextButton::buttonColourId, Quarvo::background);
    presetNameButton.setColour(juce::TextButton::buttonOnColourId, Quarvo::background);
    presetNameButton.setColour(juce::TextButton::textColourOnId, juce::Colours::grey);
    presetNameButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    presetNameButton.onClick = [this] {
        // The delegate hears about the click only when toggle returns false.
        const bool visible = overlays->toggle(OverlaysManager::presetBrowser);
        if (!visible && delegate != nullptr)
            delegate->onPresetBrowserOpened();
    };
    previousButton.onClick = [this] {
        // Without a preset manager the browser is asked to step from a null preset.
        browser->previousPreset(presetManager != nullptr ? presetManager->selectedPreset : nullptr);
    };
    nextButton.onClick = [this] {
        browser->nextPreset(presetManager != nullptr ? presetManager->selectedPreset : nullptr);
    };
    presetBox.addAndMakeVisible(previousButton);
    presetBox.addAndMakeVisible(presetNameButton);
    presetBox.addAndMakeVisible(nextButton);
    addAndMakeVisible(presetBox);
}

// The look-and-feel members are declared after the buttons, so they are destroyed first. They have
// to be detached here, while the buttons still refer to them.
PluginHeader::~PluginHeader()
{
    appNameButton.setLookAndFeel(nullptr);
    newVersionButton.setLookAndFeel(nullptr);
    presetNameButton.setLookAndFeel(nullptr);
}

juce::Image PluginHeader::drawImage(juce::Path path, float size, float lineWidth)
{
    // The bitmap is always 100x100, so size only scales the stroke width and paths must fit that
    // box.
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.strokePath(path, juce::PathStrokeType(size / 30.0f * lineWidth));
    return image;
}

bool PluginHeader::openWebPage(const juce::String& address)
{
    return WebAddress::open(address);
}

void PluginHeader::setPresetManager(PresetManager* manager)
{
    presetManager = manager;
    // Without a manager or a current preset the box reads DEFAULT.
    if (presetManager != nullptr && presetManager->currentPreset != nullptr)
        checkPresetName(presetManager->currentPreset->name);
    else
        checkPresetName("DEFAULT");
}

void PluginHeader::checkPresetName(const juce::String& name)
{
    const bool modified = presetManager != nullptr && presetManager->isModified.load();
    // A modified preset named Init shows as "*Init". Without a manager nothing counts as modified.
    presetNameButton.setButtonText(modified ? "*" + name : name);
}

void PluginHeader::setDirectories(std::vector<PresetDirectory*> directories)
{
    browser->setDirectories(std::move(directories));
}

void PluginHeader::setPresets(std::vector<Preset*> newPresets)
{
    // The header keeps its own copy so onPresetDirectorySelected can check names against the last
    // list sent.
    presets = newPresets;
    browser->setPresets(std::move(newPresets));
}

void PluginHeader::selectDirectory(PresetDirectory* directory)
{
    browser->setSelectedDirectory(directory);
}

void PluginHeader::selectPreset(Preset* preset)
{
    browser->setSelectedPreset(preset);
}

void PluginHeader::updatePresetsContent()
{
    browser->updatePresetsContent();
}

void PluginHeader::setPresetName(juce::String name)
{
    // Kept so that onSavePreset has a name to save under when there is no current preset.
    presetName = name;
    checkPresetName(name);
}

void PluginHeader::canUndo(bool can)
{
    undoButton.setEnabled(can);
}

void PluginHeader::canRedo(bool can)
{
    redoButton.setEnabled(can);
}

void PluginHeader::updateUI()
{
    // The flag is cleared even when there is no current preset, so that name change is dropped
    // rather than retried.
    if (presetManager != nullptr && presetManager->displayNeedsUpdate.load())
    {
        if (presetManager->currentPreset != nullptr)
            checkPresetName(presetManager->currentPreset->name);
        presetManager->displayNeedsUpdate.store(false);
    }

    // The help button is revealed at most once and is never hidden again here, even if webUrl
    // changes later.
    if (!helpButton.isVisible() && WebAddress::isOpenable(webUrl))
    {
        helpAddress = webUrl;
        helpButton.setVisible(true);
    }

    // The shape check runs before the comparison. For example, with version "1.0.5", latest "1.1"
    // parses as 1,1,0 and counts as newer, while "1.1beta" fails the check and shows nothing.
    if (!newVersionButton.isVisible() && VersionHelper::isWellFormed(latestVersion.toStdString())
        && VersionHelper::lessThanVersion(version, latestVersion.toStdString()))
    {
        appNameButton.setVisible(false);
        newVersionButton.setVisible(true);
    }
}

void PluginHeader::onPresetDirectorySelected(PresetDirectory* directory)
{
    if (delegate == nullptr)
        return;
    // The delegate acts first, and then the browser's selection is restored if a preset with the
    // selected preset's name is in the stored list.
    delegate->onPresetDirectorySelected(directory);
    if (presetManager == nullptr || presetManager->selectedPreset == nullptr)
        return;
    const auto& name = presetManager->selectedPreset->name;
    // Presets are matched by name, not by pointer, and null entries are skipped.
    const bool listed = std::any_of(presets.begin(), presets.end(),
                                    [&name](const Preset* p) { return p != nullptr && p->name == name; });
    if (listed)
        browser->setSelectedPreset(presetManager->selectedPreset);
}

void PluginHeader::onPresetSelected(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetSelected(preset);
}

void PluginHeader::onSavePreset()
{
    if (delegate == nullptr)
        return;
    // With a current preset this saves over it. Otherwise it falls back to save-as, using the
    // stored name and the manager's categories, or none.
    if (presetManager != nullptr && presetManager->currentPreset != nullptr)
        delegate->savePreset(presetManager->currentPreset);
    else
        delegate->savePresetAs(presetName, presetManager != nullptr ? presetManager->selectedCategories
                                                                    : std::vector<juce::String> {});
}

void PluginHeader::onSavePresetAs(juce::String name, std::vector<juce::String> categories)
{
    // The name is stored even when there is no delegate, so a later plain save reuses it.
    presetName = name;
    if (delegate != nullptr)
        delegate->savePresetAs(name, categories);
}

void PluginHeader::onDeletePreset()
{
    // A delete request with no current preset is silently dropped.
    if (delegate != nullptr && presetManager != nullptr && presetManager->currentPreset != nullptr)
        delegate->deletePreset(presetManager->currentPreset);
}

void PluginHeader::onSelectedCategoriesChanged(std::vector<juce::String> categories)
{
    if (delegate != nullptr)
        delegate->onSelectedCategoriesChanged(categories);
}

void PluginHeader::onSearchStringChanged(juce::String text)
{
    if (delegate != nullptr)
        delegate->onSearchStringChanged(text);
}

void PluginHeader::onPresetFav(Preset* preset)
{
    if (delegate != nullptr)
        delegate->onPresetFav(preset);
}

void PluginHeader::resized()
{
    const auto local = getLocalBounds();
    // Example with a 1000x50 header, horizontal margin 10 and vertical margin 5: g=10, top=5, s=40
    // and t=980. The logo goes at x=30, help at (890,15) with size 20, and the maker logo at
    // x=930.
    const int x = local.getX(), y = local.getY(), W = local.getWidth(), H = local.getHeight();
    const float hm = CommonLookAndFeel::scaleOf(*this).getHorizontalMargin();
    const float vm = CommonLookAndFeel::scaleOf(*this).getVerticalMargin();
    const int g = int(hm) + x;
    const int top = int(vm) + y;
    // s is the height left after both vertical margins and sizes every square button. t is the
    // width left after both horizontal margins.
    const int s = std::max(0, H - 2 * int(vm));
    const int t = std::max(0, W - 2 * int(hm));

    const int logoX = int(2.0f * hm) + g;
    appImageButton.setBounds(logoX, top, s, s);
    appLogoButton.setBounds(logoX, top, s, s);
    helpButton.setBounds(t - 2 * s - g, top + s / 4, s / 2, s / 2);
    makerLogoButton.setBounds(t - s - g, top, s, s);

    // The preset box takes a quarter of t and is centred. In the example, v=245 and boxX=377.
    const int v = int(0.25f * float(t));
    const int boxX = int(float(t - v) / 2.0f + float(g));
    presetBox.setBounds(boxX, top, v, s);
    // The arrows are 60% of s and centred vertically. In the example, a=24 and b=8, so the name
    // button spans x 26 to 217 inside the box.
    const int a = int(0.6f * float(s));
    const int b = (s - a) / 2;
    previousButton.setBounds(0, b, a, a);
    nextButton.setBounds(v - a, b, a, a);
    presetNameButton.setBounds(a + 2, 0, std::max(0, (v - a - 4) - (a + 2)), s);

    const int e = int(2.0f * hm + float(g) + float(s) + 4.0f);
    // The name fills the space from just right of the logo up to 4 pixels before the preset box.
    // In the example that is x=74 with width 299.
    appNameButton.setBounds(e, top, std::max(0, boxX - e - 4), s);
    newVersionButton.setBounds(appNameButton.getBounds());

    // Randomise, undo and redo follow the box after a gap of one arrow width. In the example they
    // sit at x 646, 710 and 750, and redo touches undo.
    randomiseButton.setBounds(boxX + v + a, top, s, s);
    undoButton.setBounds(randomiseButton.getRight() + a, top, s, s);
    redoButton.setBounds(undoButton.getRight(), top, s, s);
}
} // namespace tonra
