#pragma once

#include "presets/Preset.h"
#include "presets/PresetDirectory.h"
#include "presets/PresetManagerDelegate.h"
#include "presets/PresetParser.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tonra
{
class DSPKernel;

// The preset library: the built-in DEFAULT preset, the factory presets of an
// in-memory ZIP archive (or of pack folders on disk) and the user's presets
// in the documents folder, grouped into directories, filtered for the
// browser, loaded into the processor through the delegate, saved, deleted and
// marked as favourites.
//
// Threads:
// - Constructed, initialised and destroyed by the processor on the message
//   thread; every operation except those below runs on the message thread.
// - parameterHasChanged() is called from whatever thread changes a host
//   parameter, the audio thread included: it only stores two atomics.
// - The host's state calls run on the thread the host chooses. They use
//   isModified (atomic), getCurrentPresetName() and setPreset(name, false),
//   which take presetListLock; every change of the list or of currentPreset
//   happens under that lock too, so they never see a deleted preset.
// - There is no thread of the library's own: every preset's categories are
//   read when its file or archive entry is scanned (init, retrieveUserPresets)
//   and never change afterwards, so the editor, the browser and the save-as
//   dialog read them on the message thread like the rest of the list. The
//   audio thread never takes the lock.
class PresetManager
{
public:
    struct PresetsBinData
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    struct FavoritePresetData
    {
        juce::String directoryName;
        juce::String presetName;
    };

    enum FactorySource : int
    {
        noFactory = 0,
        archive = 3,
        resourcesFolder = 4,
    };

    // Factory presets from an in-memory ZIP archive (the plug-in's way).
    PresetManager(std::string fileExtension, PresetsBinData data, std::string defaultPresetName,
                  PresetParser* parser);
    // Factory presets from the pack folders in the resources folder.
    PresetManager(std::string fileExtension, std::string defaultPresetName, PresetParser* parser);
    // No factory presets and no default preset name.
    PresetManager();
    virtual ~PresetManager();

    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // Once, right after the processor has registered its parameters;
    // `defaultState` holds every parameter at its default.
    void init(PresetManagerDelegate* delegate, DSPKernel* kernel, juce::ValueTree defaultState);

    // Selects the first preset whose name matches `name` in upper case. With
    // `load` it is loaded; without, it just becomes current (the host state
    // already holds its values). False when no preset has that name.
    bool setPreset(juce::String name, bool load);
    // Loads `preset`. False for none, for a preset not in the list and for
    // the preset that is already current (it is not reloaded).
    virtual bool setPreset(Preset* preset);
    // Empty when `preset` can be read as it would be loaded, else why not
    // ("is larger than 1 MB", "is not a readable XML document (...)", ...).
    // A preset that cannot be read loads as the default state; this lets a
    // caller that must not pretend otherwise tell the difference.
    juce::String problemReading(const Preset* preset) const;

    virtual void initKernel(DSPKernel*) {}
    virtual void onPresetLoading(Preset*, PresetParser::PresetData) {}
    virtual void retrieveExtraFactoryResources() {}
    virtual void retrieveExtraUserResources() {}

    // The presets of the selected directory that carry a selected category
    // and whose name contains the search text, in list order.
    std::vector<Preset*> filterPresets();

    // Saves the current parameter state as a user preset named `name`
    // (letter case kept in the file name). Refuses names that are not a
    // plain file name (see isAcceptablePresetName). An existing preset of
    // that name is replaced only once the new file is complete.
    bool savePresetAs(juce::String name, std::vector<juce::String> categories);
    // Deletes a user preset's file from the user preset folder.
    bool deletePreset(Preset* preset);

    void saveFavoritePresets();
    void retrieveFavoritePresets(juce::String text);
    // Rescans the user folder; presets of the user folder are recreated, and
    // currentPreset/selectedPreset follow them by name.
    void retrieveUserPresets();

    // Any thread, lock- and allocation-free.
    void parameterHasChanged() noexcept
    {
        isModified.store(true, std::memory_order_relaxed);
        displayNeedsUpdate.store(true, std::memory_order_relaxed);
    }

    void getExtraStateInformation(juce::ValueTree& state);
    void setExtraStateInformation(juce::XmlElement* state);

    // The current preset's name, or "Default" when there is none, as the
    // host state stores it. Safe on any thread but the audio thread.
    juce::String getCurrentPresetName() const;

    // A copy of a preset's categories (for callers off the message thread).
    std::vector<juce::String> getCategories(const Preset* preset) const;

    // True for a name that can become a file name inside the user preset
    // folder as typed: not empty, no path separators, no "..", no control
    // or reserved characters, no leading dot or surrounding spaces, short
    // enough for every common file system.
    static bool isAcceptablePresetName(const juce::String& name);
    static constexpr int maximumPresetNameBytes = 200;

    std::atomic<bool> isModified { false };
    std::atomic<bool> displayNeedsUpdate { true };
    juce::String restoredPresetName;
    PresetDirectory* userDirectory = nullptr;
    std::vector<PresetDirectory*> directories;
    std::vector<Preset*> presets;
    std::vector<juce::String> selectedCategories;
    juce::String searchText;
    Preset* currentPreset = nullptr;
    Preset* selectedPreset = nullptr;
    PresetDirectory* selectedDirectory = nullptr;
    PresetParser* parser = nullptr;
    FactorySource factorySource = noFactory;
    PresetManagerDelegate* delegate = nullptr;
    juce::ValueTree defaultState;
    juce::String fileExtension;
    juce::String defaultPresetName;
    PresetsBinData presetsBinData;

    mutable std::mutex presetListLock;

private:
    void createFixedDirectories();
    void scanArchive();
    void scanResourcesFolder();
    void sortDirectories();
    void sortPresets();
    juce::String readArchiveEntry(int index, juce::String* problem = nullptr) const;
    std::unique_ptr<juce::XmlDocument> documentForPreset(const Preset& preset, juce::String* problem = nullptr) const;
    juce::Array<juce::File> presetFilesIn(const juce::File& folder) const;
    bool isListed(const Preset* preset) const;

    std::unique_ptr<juce::MemoryInputStream> archiveStream;
    std::unique_ptr<juce::ZipFile> archiveFile;
    bool initialised = false;
};
} // namespace tonra
