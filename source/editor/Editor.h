#pragma once

#include "editor/ContainerBuilder.h"
#include "editor/PluginDesign.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/layout/Page.h"
#include "ui/header/PluginHeaderDelegate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

namespace tonra
{
class PluginProcessor;
class ControlEditorOverlay;
class PluginHeader;
class PresetManager;
class Preset;
class PresetDirectory;

// The plug-in window, generated from a design: one container per parameter,
// placed in the design's sections and pages, scaled from the window height.
//
// Threads: built, laid out, ticked and destroyed on the message thread.
// parameterChanged() is called on whatever thread changes a host parameter
// (host automation may use the audio thread): it only stores integers and
// raises dirty flags (atomics) that the next tick applies. The tick does a
// flag test per container and repaints only what changed.
//
// The tick rides on the window's own vertical-blank callback (at most the
// design's refresh rate): the window refreshes then anyway, so the editor adds
// no timer and no wake-up of its own, and it ticks only while it is on screen.
class Editor : public juce::AudioProcessorEditor,
               public juce::AudioProcessorValueTreeState::Listener,
               public PluginHeaderDelegate,
               public UIContainerDelegate,
               public PageSelectorDelegate,
               public ScaledWindow
{
public:
    Editor(PluginProcessor& processor, PluginDesign* design, ContainerBuilder* builder);
    ~Editor() override;

    // Brings the controls up to date with the parameters (and whatever else
    // the editor shows); called on the display's refresh.
    virtual void tick();
    void parameterChanged(const juce::String& id, float value) override;

    // PluginHeaderDelegate
    void onPresetDirectorySelected(PresetDirectory* directory) override;
    void onPresetSelected(Preset* preset) override;
    void savePreset(Preset* preset) override;
    void savePresetAs(juce::String name, std::vector<juce::String> categories) override;
    void deletePreset(Preset* preset) override;
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override;
    void onSearchStringChanged(juce::String text) override;
    void onPresetFav(Preset* preset) override;
    void onRandomize() override;
    void onUndo() override;
    void onRedo() override;
    void onPresetBrowserOpened() override;

    void onRightClickOnControl(std::vector<ControlParameter> controls) override;
    void onPageSelected(int index) override;

    float getParameterValue(int index);
    void setParameterValue(int index, float value, int sourceIndex);
    bool idMatchesParameter(const juce::String& id, int index);

    void updatePresetsList();
    void setPreset(Preset* preset);
    void setPreset(juce::String name);
    void showPopup(juce::String title, juce::String message);
    void updateUndoAndRedoStatus();

    void initParameterGroups();
    void updateAllParameterGroups();
    void updateParameterGroup(ParameterGroup* group);
    void updateMutableGroup(MutableGroup* group);
    void updateControls();

    // The sizes this editor's components draw with (its own, whatever size
    // other editors in the process have).
    const EditorScale& getScale() const override { return scale; }

    UIContainer* getContainer(int index) const;
    const std::map<int, UIContainer*>& getContainers() const { return containers; }
    PluginDesign* getDesign() const { return design.get(); }
    ControlEditorOverlay& getControlEditorOverlay() { return *controlEditorOverlay; }
    PluginHeader* getHeader() const { return header; }
    PageSelector& getPageSelector() { return *pageSelector; }

    void paint(juce::Graphics& g) override;
    void resized() override;

protected:
    EditorScale scale; // first: alive for as long as any component that asks for it
    std::map<int, UIContainer*> containers;
    PluginProcessor* processor;

private:
    std::unique_ptr<PluginDesign> design;
    std::unique_ptr<ControlEditorOverlay> controlEditorOverlay;
    PresetManager* presetManager = nullptr;
    PluginHeader* header = nullptr; // owned by the design
    std::unique_ptr<PageSelector> pageSelector;
    std::vector<ParameterGroup*> parameterGroups;
    bool initialised = false;
    juce::VBlankAttachment refresh;
    double lastTick = 0.0;
};
} // namespace tonra
