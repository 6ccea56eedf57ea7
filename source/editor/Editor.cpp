/*
 * Builds the plug-in window from a PluginDesign. Each DSP parameter that has UI settings gets a
 * container, either the design's own or one from the builder, which is attached to the processor's
 * value tree and placed in the section that declares it. Parameter listeners copy values into
 * parameter and mutable groups and raise dirty flags. The vertical-blank tick then refreshes the
 * header, the undo and redo state, the greying and visibility, and the containers, in that order.
 * Header callbacks send preset, undo and randomize actions to the preset manager and processor,
 * and resized stacks header, page selector, pages and overlays using the scale.
 */
#include "editor/Editor.h"

#include "editor/lookandfeel/Quarvo.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/layout/Section.h"
#include "presets/Preset.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/header/PluginHeader.h"
#include "ui/overlays/ControlEditorOverlay.h"

#include <cmath>

namespace tonra
{
Editor::Editor(PluginProcessor& processor_, PluginDesign* design_, ContainerBuilder* builder_)
    : juce::AudioProcessorEditor(processor_), processor(&processor_), design(design_)
{
    // The builder is owned only for the constructor's duration: it is destroyed on return, after
    // every container has been built.
    std::unique_ptr<ContainerBuilder> builder(builder_);
    controlEditorOverlay = std::make_unique<ControlEditorOverlay>();
    pageSelector = std::make_unique<PageSelector>(this);

    auto* kernel = processor->getKernel();
    // Switched off again in the destructor.
    kernel->feedbackEnabled = true;
    presetManager = processor->getPresetManager();
    // Must run before the header, uiStack or uiSettings are read below, because build creates all
    // three.
    design->build(processor->getProductId());
    header = design->header.get();
    if (auto* browser = header->getBrowser())
        browser->setSelectedCategories(presetManager->selectedCategories);

    auto& tree = processor->getTreeState();
    auto* list = kernel->getParameters();
    for (auto* p : list->dspParameters)
    {
        // A copy. uiSettings[] inserts a default entry for a parameter the design doesn't list. A
        // negative type with no custom container means the parameter gets no control.
        auto settings = design->uiSettings[p->index];
        if (settings.type < 0 && settings.customContainer == nullptr)
            continue;

        std::vector<ParameterBase*> linked;
        // Every linked index must exist in parametersByIndex, because at() throws
        // std::out_of_range otherwise.
        for (int i : settings.linkedParameters)
            linked.push_back(list->parametersByIndex.at((size_t) i));

        auto labels = settings.labels;
        // A dropdown with no labels of its own shows the parameter's value names.
        if (settings.type == ContainerType::DropdownList && labels.empty())
            labels.insert(labels.end(), p->valueNames.begin(), p->valueNames.end());

        // A design-supplied container wins over the builder. If the builder returns nullptr, the
        // parameter is skipped and never reaches containers.
        UIContainer* container = settings.customContainer;
        if (container != nullptr)
            container->setParameter(p);
        else
            container = builder->build(p, settings.title, settings.type, linked, labels, settings.colours);
        if (container == nullptr)
            continue;

        container->delegate = this;
        container->attach(tree);
        // Keyed by parameter index. getContainer and both group updates look containers up by this
        // key, and the destructor deletes every entry.
        containers[p->index] = container;
        container->sideLines = settings.sideLines;

        // break only ends the search within one page, so a section containing the same index on
        // another page also receives the container.
        for (auto* page : design->uiStack)
            for (const auto& placed : page->getSections())
                if (placed.section->containsParam(p->index))
                {
                    placed.section->addControl(p->index, container);
                    // Written into the design's settings, not the local copy, so the parameter and
                    // each linked parameter take the section's colour.
                    design->uiSettings[p->index].colour = placed.section->getColour();
                    for (int i : settings.linkedParameters)
                        design->uiSettings[i].colour = placed.section->getColour();
                    break;
                }
    }

    // Runs only after every container has been added, so each section initialises with its full
    // set of controls.
    for (auto* page : design->uiStack)
        for (const auto& placed : page->getSections())
            placed.section->initControls();

    header->setPresetManager(presetManager);
    header->setDelegate(this);

    // Section groups come first, then the design's own. The editor only holds these pointers and
    // never deletes them.
    for (auto* page : design->uiStack)
        for (const auto& placed : page->getSections())
            if (auto* group = placed.section->getGroup())
                parameterGroups.push_back(group);
    for (auto* group : design->getParameterGroups())
        parameterGroups.push_back(group);

    // Only now that every group exists may notifications arrive; they can come
    // from the audio thread at any moment. initParameterGroups below then reads
    // the current values, so no change between the two is lost.
    for (auto* p : list->dspParameters)
        tree.addParameterListener(juce::String(p->id), this);

    // Ticks at the display's refresh, thinned out to the design's rate; a
    // little early counts as on time, so a 60 Hz display ticks on every frame.
    refresh = juce::VBlankAttachment(this, [this] {
        const double now = juce::Time::getMillisecondCounterHiRes();
        // std::max guards against a zero or negative rate. For example, at 60 ticks per second the
        // interval is 16.67 ms and the threshold is 13.3 ms. On a 120 Hz display, frames 8.33 ms
        // apart are skipped and every second frame ticks.
        const double interval = 1000.0 / std::max(1, design->getRefreshRate());
        if (now - lastTick < 0.8 * interval)
            return;
        lastTick = now;
        tick();
    });

    addAndMakeVisible(*header);
    std::vector<std::string> names;
    for (auto* page : design->uiStack)
    {
        addAndMakeVisible(page);
        names.push_back(page->getName());
    }
    // With a single page the selector is created but never shown. onPageSelected still calls
    // setSelected on it.
    if (names.size() > 1)
    {
        pageSelector->init(names, processor->currentPage);
        addAndMakeVisible(*pageSelector);
    }
    // Restores the page the processor remembers. Sections become children of a page only when that
    // page is first selected.
    onPageSelected(processor->currentPage);

    // Added hidden and after the pages, so when shown they sit above them.
    addChildComponent(*controlEditorOverlay);
    for (auto* overlay : header->getOverlays().overlays)
        addChildComponent(overlay);

    header->setDirectories(presetManager->directories);
    header->setPresets(presetManager->filterPresets());

    // Rounds the current values into the groups and applies them, so the first frame already shows
    // the right greying and visibility.
    initParameterGroups();

    setResizable(false, true);
    float w = (float) design->designWidth;
    // The opening width is capped at 80% of the primary display's usable width. For example, 1100
    // on a 1280-wide area becomes 1024, and h = 1024 × 590 / 1100 ≈ 549.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        w = std::min(w, 0.8f * (float) display->userArea.getWidth());
    const float h = w * (float) design->designHeight / (float) design->designWidth;
    // The limits use the uncapped design size. For example, 1100×590 at scales 0.5 and 1.2 gives
    // 550×295 to 1320×708.
    setResizeLimits((int) (design->minScale * design->designWidth), (int) (design->minScale * design->designHeight),
                    (int) (design->designWidth * design->maxScale), (int) (design->maxScale * design->designHeight));
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio(w / h);

    // Sizes are designed for the height the window first opens at; a reopened
    // window starts from the same reference at its remembered size.
    scale.initValues(h, processor->hasKeyboard(), names.size() > 1);
    // A remembered size is reused. Otherwise the opening size is stored, so the next editor opens
    // at the same size.
    if (processor->hasSavedSize)
    {
        setSize((int) processor->savedWidth, (int) processor->savedHeight);
    }
    else
    {
        setSize((int) w, (int) h);
        processor->hasSavedSize = true;
        processor->savedWidth = w;
        processor->savedHeight = h;
    }
    updatePresetsList();
    // Set last: resized calls made by setSize during construction must not store the size, since
    // the branch above already did.
    initialised = true;
}

Editor::~Editor()
{
    // Stops the ticks first so none runs during teardown.
    refresh = juce::VBlankAttachment();
    processor->getKernel()->feedbackEnabled = false;
    auto& tree = processor->getTreeState();
    // Removed before the groups are cleared and the design is destroyed, since parameterChanged
    // writes into groups the design and its sections hold.
    for (auto* p : processor->getKernel()->getParameters()->dspParameters)
        tree.removeParameterListener(juce::String(p->id), this);
    for (auto& [index, container] : containers)
        delete container;
    containers.clear();
    // Also destroys the header, which the design owns, and the pages.
    design.reset();
    parameterGroups.clear();
    pageSelector.reset();
    controlEditorOverlay.reset();
}

void Editor::updateUndoAndRedoStatus()
{
    auto& undo = processor->getUndoManager();
    header->canUndo(undo.canUndo());
    header->canRedo(undo.canRedo());
}

void Editor::updatePresetsList()
{
    // Re-filters with the manager's current directory, categories and search text. The selection
    // is then re-applied so it survives the new list.
    header->setPresets(presetManager->filterPresets());
    if (presetManager->selectedPreset != nullptr)
        header->selectPreset(presetManager->selectedPreset);
}

void Editor::setPreset(Preset* preset)
{
    // The header changes only when the manager reports success and still has a selected preset.
    if (presetManager->setPreset(preset) && presetManager->selectedPreset != nullptr)
        header->selectPreset(presetManager->selectedPreset);
}

void Editor::setPreset(juce::String name)
{
    if (presetManager->setPreset(name, true) && presetManager->selectedPreset != nullptr)
        header->selectPreset(presetManager->selectedPreset);
}

void Editor::showPopup(juce::String title, juce::String message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, message);
}

void Editor::onPresetDirectorySelected(PresetDirectory* directory)
{
    presetManager->selectedDirectory = directory;
    updatePresetsList();
}

void Editor::onPresetSelected(Preset* preset)
{
    setPreset(preset);
}

void Editor::savePreset(Preset* preset)
{
    // A null preset is ignored. Otherwise the preset is saved again under its own name and
    // categories.
    if (preset != nullptr)
        savePresetAs(preset->name, preset->categories);
}

void Editor::savePresetAs(juce::String name, std::vector<juce::String> categories)
{
    if (!presetManager->savePresetAs(name, std::move(categories)))
        return;
    header->setPresets(presetManager->filterPresets());
    // The new preset is looked up by its upper-cased name.
    setPreset(name.toUpperCase());
}

void Editor::deletePreset(Preset* preset)
{
    if (presetManager->deletePreset(preset))
        header->setPresets(presetManager->filterPresets());
}

void Editor::onSelectedCategoriesChanged(std::vector<juce::String> categories)
{
    presetManager->selectedCategories = std::move(categories);
    updatePresetsList();
}

void Editor::onSearchStringChanged(juce::String text)
{
    presetManager->searchText = text;
    updatePresetsList();
}

void Editor::onPresetFav(Preset*)
{
    // The list is refreshed before the favourites are written.
    updatePresetsList();
    presetManager->saveFavoritePresets();
}

void Editor::onRandomize()
{
    processor->randomize();
}

void Editor::onUndo()
{
    processor->undo();
}

void Editor::onRedo()
{
    processor->redo();
}

void Editor::onPresetBrowserOpened()
{
    // Favourites are read again each time the browser opens, then the list is rebuilt.
    processor->retrieveFavoritePresets();
    updatePresetsList();
}

UIContainer* Editor::getContainer(int index) const
{
    const auto it = containers.find(index);
    // nullptr for any index without a container, for example a parameter with no control.
    return it == containers.end() ? nullptr : it->second;
}

float Editor::getParameterValue(int index)
{
    return processor->getParameterValue(index);
}

void Editor::setParameterValue(int index, float value, int sourceIndex)
{
    processor->setParameterValue(index, value, sourceIndex);
}

bool Editor::idMatchesParameter(const juce::String& id, int index)
{
    return processor->idMatchesParameter(id, index);
}

void Editor::tick()
{
    // Header fields are copied only when they differ.
    if (header->latestVersion != processor->latestVersion)
        header->latestVersion = processor->latestVersion;
    if (header->webUrl != processor->webUrl)
        header->webUrl = processor->webUrl;
    header->updateUI();
    updateUndoAndRedoStatus();
    // Greying first, so a container's title and control change in the same tick.
    updateAllParameterGroups();
    updateControls();
}

void Editor::updateControls()
{
    for (auto& [index, container] : containers)
    {
        // checkState runs for every container, but update runs only for those whose needsUpdate is
        // set.
        container->checkState();
        if (container->needsUpdate)
            container->update();
    }
}

void Editor::parameterChanged(const juce::String& id, float value)
{
    for (auto* group : parameterGroups)
        for (auto& state : group->states)
            if (idMatchesParameter(id, state.parameter))
            {
                // The cast truncates toward zero, so 2.7 becomes 2. Every parameter group is
                // searched, but each takes at most one matching state.
                state.value = (int) value;
                group->dirty = true;
                break;
            }
    for (auto* group : design->getMutableGroups())
        if (idMatchesParameter(id, group->parameter))
        {
            group->value = (int) value;
            group->dirty = true;
            break;
        }
}

void Editor::initParameterGroups()
{
    for (auto* group : parameterGroups)
    {
        for (auto& state : group->states)
            state.value = (int) std::round(getParameterValue(state.parameter));
        group->dirty = true;
    }
    for (auto* group : design->getMutableGroups())
    {
        // Values are rounded here, then everything is marked dirty so the call below applies all
        // of it.
        group->value = (int) std::round(getParameterValue(group->parameter));
        group->dirty = true;
    }
    updateAllParameterGroups();
}

void Editor::updateAllParameterGroups()
{
    for (auto* group : parameterGroups)
        updateParameterGroup(group);
    for (auto* group : design->getMutableGroups())
        updateMutableGroup(group);
}

void Editor::updateParameterGroup(ParameterGroup* group)
{
    // Reading and clearing the flag together means a change that arrives after this point stays
    // flagged for the next tick.
    if (!group->dirty.exchange(false))
        return;
    const bool active = group->isActive();
    // Only real changes: an unchanged container must not be redrawn.
    for (int c : group->parameters)
        if (auto* container = getContainer(c); container != nullptr && container->getIsGrey() == active)
            container->setIsGrey(!active);
}

void Editor::updateMutableGroup(MutableGroup* group)
{
    if (!group->dirty.exchange(false))
        return;
    // Every container of every list is hidden first. Then only the list at the group's value is
    // shown. For example, with lists {Pitch, Fine, Link} and {FlattenNote}, a value of 1 shows
    // FlattenNote alone, and a value of 2 leaves all four hidden.
    for (const auto& list : group->groups)
        for (int c : list)
            if (auto* container = getContainer(c))
                container->setVisible(false);
    const int value = group->value.load();
    if (value >= 0 && value < (int) group->groups.size())
        for (int c : group->groups[(size_t) value])
            if (auto* container = getContainer(c))
                container->setVisible(true);
}

void Editor::onRightClickOnControl(std::vector<ControlParameter> controls)
{
    std::vector<EditableParameter> editable;
    for (const auto& c : controls)
    {
        // Controls with no parameter, or whose id the value tree doesn't know, are dropped. If
        // none remain, the overlay stays as it was.
        if (c.parameter == nullptr)
            continue;
        if (auto* host = processor->getTreeState().getParameter(juce::String(c.parameter->id)))
            editable.emplace_back(host, c);
    }
    if (editable.empty())
        return;
    controlEditorOverlay->setControls(editable);
    controlEditorOverlay->setVisible(true);
    controlEditorOverlay->toFront(true);
}

void Editor::onPageSelected(int index)
{
    int k = 0;
    for (auto* page : design->uiStack)
    {
        // Only the selected page gets its sections as children. Every page's visibility is set, so
        // an out-of-range index hides all pages.
        if (k == index)
            for (const auto& placed : page->getSections())
                page->addAndMakeVisible(placed.section);
        page->setVisible(k == index);
        ++k;
    }
    pageSelector->setSelected(index);
    processor->currentPage = index;
}

void Editor::paint(juce::Graphics& g)
{
    g.fillAll(Quarvo::background);
}

void Editor::resized()
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The scale is updated from the new height before any of its sizes are read.
    scale.setCurrentWindowHeight(h);
    const float hh = scale.getHeaderHeight();
    const float ps = scale.getPageSelectorHeight();
    const float kh = scale.getKeyboardHeight();

    header->setBounds(0, 0, (int) w, (int) hh);
    for (auto* page : design->uiStack)
        page->setBounds(0, (int) (hh + ps), (int) w, (int) (h - hh - ps - kh));
    if (design->uiStack.size() > 1)
        pageSelector->setBounds(0, (int) hh, (int) w, (int) ps);
    // Overlays cover everything from under the header to above the keyboard, including the
    // selector band. Their edges are rounded rather than truncated.
    const juce::Rectangle<int> overlayArea(0, (int) std::lround(hh), (int) std::lround(w), (int) std::lround(h - hh - kh));
    controlEditorOverlay->setBounds(overlayArea);
    for (auto* overlay : header->getOverlays().overlays)
        overlay->setBounds(overlayArea);

    // Stored only after construction, so every later resize, from the user or the host, is
    // remembered.
    if (initialised)
    {
        processor->hasSavedSize = true;
        processor->savedWidth = w;
        processor->savedHeight = h;
    }
}
} // namespace tonra
