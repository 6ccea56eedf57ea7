/*
 * Offers settle for draining queued messages, a header subclass that logs web addresses, a
 * delegate that mirrors the editor, and HeaderRig, which wires a fresh processor to both. Tests
 * build a HeaderRig, act on its header or browser(), then settle before reading the library or
 * listedPresetNames. Members are built in declaration order, so folders is in place before the
 * processor is created. The delegate comes after the processor and header it holds references to.
 */
#pragma once

// A real processor and preset library behind a header, with a delegate that
// answers the header's requests as the editor does, so the tests drive the
// header and browser as a user would and check what reaches the library.

#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "presets/PresetManager.h"
#include "presets/PresetTestSupport.h"
#include "processor/TonraProcessor.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/header/PluginHeader.h"

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tonra
{
namespace uitest
{
// Runs the queued messages, so asynchronous clicks and change notifications take effect before a
// test reads results.
inline void settle()
{
    testsupport::handlePendingMessages();
}

// A header that records the addresses it would open instead of opening them.
class RecordingHeader : public PluginHeader
{
public:
    // openWebPage only records the address, so tests read opened and nothing is actually launched.
    RecordingHeader() : PluginHeader(nullptr, {}, {}, {}, false, "tonra") {}
    bool openWebPage(const juce::String& address) override
    {
        opened.add(address);
        return true;
    }
    juce::StringArray opened;
};

class EditorLikeDelegate : public PluginHeaderDelegate
{
public:
    // library is bound once to the processor's preset manager, which must already exist when the
    // delegate is built.
    EditorLikeDelegate(PluginProcessor& p, PluginHeader& h) : processor(p), header(h), library(*p.getPresetManager()) {}

    void onPresetDirectorySelected(PresetDirectory* d) override
    {
        library.selectedDirectory = d;
        updatePresetsList();
    }
    void onPresetSelected(Preset* p) override
    {
        // The header hears of the selection only when the library accepts it and still holds a
        // selected preset.
        if (library.setPreset(p) && library.selectedPreset != nullptr)
            header.selectPreset(library.selectedPreset);
    }
    void savePreset(Preset* p) override { savePresetAs(p->name, p->categories); }
    // A failed save changes nothing. After a successful one the list is refreshed, then the new
    // preset is looked up by its name in upper case and selected in the header.
    void savePresetAs(juce::String name, std::vector<juce::String> categories) override
    {
        if (!library.savePresetAs(name, categories))
            return;
        header.setPresets(library.filterPresets());
        if (library.setPreset(name.toUpperCase(), true) && library.selectedPreset != nullptr)
            header.selectPreset(library.selectedPreset);
    }
    // The header's list is replaced only when the library reports the deletion done.
    void deletePreset(Preset* p) override
    {
        if (library.deletePreset(p))
            header.setPresets(library.filterPresets());
    }
    void onSelectedCategoriesChanged(std::vector<juce::String> list) override
    {
        library.selectedCategories = list;
        updatePresetsList();
    }
    void onSearchStringChanged(juce::String text) override
    {
        library.searchText = text;
        updatePresetsList();
    }
    // Reloads the list first, then has the library write its favourites.
    void onPresetFav(Preset*) override
    {
        updatePresetsList();
        library.saveFavoritePresets();
    }
    void onRandomize() override { ++randomized; }
    void onUndo() override { ++undone; }
    void onRedo() override { ++redone; }
    // Reloads the list whenever the browser opens, and counts each call in browserClosings.
    void onPresetBrowserOpened() override
    {
        ++browserClosings;
        updatePresetsList();
    }

    // Sends the filtered presets, then re-selects the library's current preset, if there is one,
    // within the new list.
    void updatePresetsList()
    {
        header.setPresets(library.filterPresets());
        if (library.selectedPreset != nullptr)
            header.selectPreset(library.selectedPreset);
    }

    PluginProcessor& processor;
    PluginHeader& header;
    PresetManager& library;
    // Counters the tests read to confirm that the randomize, undo, redo and browser callbacks
    // arrived.
    int randomized = 0, undone = 0, redone = 0, browserClosings = 0;
};

// Processor, header and delegate wired as the editor wires them.
struct HeaderRig
{
    // Look-and-feel values are set before anything is laid out. The header then gets the library,
    // delegate, directories and first preset list. Finally the 57-pixel header and the 533-pixel
    // browser are stacked, both 1100 pixels wide.
    HeaderRig()
    {
        CommonLookAndFeel::initValues(590.0f, false, false);
        header.setPresetManager(&library());
        header.setDelegate(&delegate);
        header.setDirectories(library().directories);
        header.setPresets(library().filterPresets());
        header.setBounds(0, 0, 1100, 57);
        browser().setBounds(0, 57, 1100, 533);
    }

    PresetManager& library() { return *processor->getPresetManager(); }
    PresetBrowser& browser() { return *header.getBrowser(); }
    // Returns the first directory whose name matches exactly, or nullptr.
    PresetDirectory* directoryNamed(const juce::String& name)
    {
        for (auto* d : library().directories)
            if (d->name == name)
                return d;
        return nullptr;
    }
    // Collects the names in the order of the browser's model elements.
    juce::StringArray listedPresetNames()
    {
        juce::StringArray names;
        for (auto* object : browser().presetModel.elements)
            names.add(object->name);
        return names;
    }

    // Every rig gets its own documents and settings folders.
    presettest::ScopedFolders folders;
    std::unique_ptr<TonraProcessor> processor { TonraProcessor::create() };
    RecordingHeader header;
    EditorLikeDelegate delegate { *processor, header };
};
} // namespace uitest
} // namespace tonra
