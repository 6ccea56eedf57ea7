#pragma once

// Shared pieces of the preset tests: private folders for every test, the
// default parameter state as the processor builds it, and a delegate that
// behaves like the processor towards the library.

#include "parameters/TonraParameterList.h"
#include "presets/AppProperties.h"
#include "presets/PresetManager.h"

#include <TonraFactoryData.h>

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <map>

namespace tonra
{
namespace presettest
{
// Points the documents, settings and resources folders at a fresh folder of
// its own and puts everything back (and deletes the folder) afterwards.
class ScopedFolders
{
public:
    ScopedFolders()
    {
        root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("tonra-presets-" + juce::Uuid().toString());
        documents().createDirectory();
        settings().createDirectory();
        for (const char* name : { "TONRA_DOCUMENTS_DIR", "TONRA_SETTINGS_DIR", "TONRA_RESOURCES_DIR" })
            previous[name] = juce::SystemStats::getEnvironmentVariable(name, {});
        setenv("TONRA_DOCUMENTS_DIR", documents().getFullPathName().toRawUTF8(), 1);
        setenv("TONRA_SETTINGS_DIR", settings().getFullPathName().toRawUTF8(), 1);
        setenv("TONRA_RESOURCES_DIR", root.getChildFile("Resources").getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedFolders()
    {
        for (const auto& [name, value] : previous)
        {
            if (value.isEmpty())
                unsetenv(name.toRawUTF8());
            else
                setenv(name.toRawUTF8(), value.toRawUTF8(), 1);
        }
        root.deleteRecursively();
    }

    juce::File documents() const { return root.getChildFile("Documents"); }
    juce::File settings() const { return root.getChildFile("Settings"); }
    juce::File olderLocation() const { return documents().getChildFile("QUARVO/QUARVO Tonra"); }
    juce::File userPresets() const { return olderLocation().getChildFile("Presets"); }

    juce::File root;

private:
    std::map<juce::String, juce::String> previous;
};

// The processor's tree: one PARAM child per parameter, ordered by id.
inline juce::ValueTree makeDefaultState(const ParameterList& parameters)
{
    std::map<juce::String, float> defaults;
    for (auto* p : parameters.dspParameters)
        defaults[juce::String(p->id)] = p->defaultValue;

    juce::ValueTree state("Parameters");
    for (const auto& [id, value] : defaults)
    {
        juce::ValueTree child("PARAM");
        child.setProperty("id", id, nullptr);
        child.setProperty("value", value, nullptr);
        state.appendChild(child, nullptr);
    }
    return state;
}

inline juce::var valueOf(const juce::ValueTree& state, const juce::String& id)
{
    return state.getChildWithProperty("id", id).getProperty("value");
}

inline void setValue(juce::ValueTree& state, const juce::String& id, float value)
{
    state.getChildWithProperty("id", id).setProperty("value", value, nullptr);
}

inline PresetManager::PresetsBinData factoryArchive()
{
    return { TonraFactoryData::FactoryPresets_zip, size_t(TonraFactoryData::FactoryPresets_zipSize) };
}

inline juce::String factoryFileText(const juce::String& fileName)
{
    juce::MemoryInputStream stream(TonraFactoryData::FactoryPresets_zip,
                                   size_t(TonraFactoryData::FactoryPresets_zipSize), false);
    juce::ZipFile zip(stream);
    const int index = zip.getIndexOfFileName("Presets/Factory/" + fileName);
    if (index < 0)
        return {};
    std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(index));
    return in != nullptr ? in->readEntireStreamAsString() : juce::String();
}

// Behaves towards the library as the processor does: a replaced state
// notifies every parameter change back, favourites go through the settings.
class FakeProcessor : public PresetManagerDelegate
{
public:
    FakeProcessor() : state(makeDefaultState(parameters)) {}

    void replaceTreeState(juce::ValueTree tree) override
    {
        ++replaceCount;
        state = tree.createCopy();
        if (manager != nullptr)
            manager->parameterHasChanged();
    }

    void saveFavoritePresets(juce::String text) override
    {
        savedFavourites = text;
        if (settings != nullptr)
            settings->saveFavoritePresets(text);
    }

    void retrieveFavoritePresets() override
    {
        const auto text = settings != nullptr ? settings->retrieveFavoritePresets() : savedFavourites;
        if (text.isNotEmpty() && manager != nullptr)
            manager->retrieveFavoritePresets(text);
    }

    ParameterList* getParameters() override { return &parameters; }
    juce::ValueTree getCurrentTreeState() override { return state.createCopy(); }

    TonraParameterList parameters;
    juce::ValueTree state;
    int replaceCount = 0;
    juce::String savedFavourites;
    AppProperties* settings = nullptr;
    PresetManager* manager = nullptr;
};

// A library over the factory archive, initialised like the processor does.
struct Library
{
    explicit Library(AppProperties* settings = nullptr)
        : manager(std::make_unique<PresetManager>("tnprs", factoryArchive(), "Default", new PresetParser()))
    {
        processor.settings = settings;
        processor.manager = manager.get();
        manager->init(&processor, nullptr, makeDefaultState(processor.parameters));
    }

    Preset* find(const juce::String& name, Preset::Kind kind) const
    {
        for (auto* p : manager->presets)
            if (p->name == name && p->source == kind)
                return p;
        return nullptr;
    }

    juce::StringArray names(const std::vector<Preset*>& list) const
    {
        juce::StringArray result;
        for (auto* p : list)
            result.add(p->name);
        return result;
    }

    FakeProcessor processor;
    std::unique_ptr<PresetManager> manager;
};

inline void writeFile(const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText(text, false, false, nullptr);
}

// A preset file's text without the entries of the parameters added after
// the first 21 (the reference pitch, the note switches, Humanize and
// NaturalVibrato, the MIDI settings) at their defaults; `removed` counts the
// entries taken out.
inline juce::String withoutLaterDefaults(juce::String text, int* removed = nullptr)
{
    TonraParameterList list;
    int count = 0;
    for (int index = TonraParam::Reference; index < TonraParam::Count; ++index)
    {
        const auto* p = list.getDSPParameter(index);
        // Named choices are written as their names, the rest as numbers.
        const juce::String value = p->hasFlag(NamedInteger)
                                       ? "<string>" + juce::String(p->stringFromValue(p->defaultValue)) + "</string>"
                                       : "<real>" + juce::String(p->defaultValue, 0) + "</real>";
        const juce::String entry = "    <key>" + juce::String(p->id) + "</key>\r\n    " + value + "\r\n";
        if (text.contains(entry))
        {
            text = text.replace(entry, "");
            ++count;
        }
    }
    if (removed != nullptr)
        *removed = count;
    return text;
}

inline juce::String presetText(const juce::String& pairs)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + pairs + "</dict></plist>\n";
}
} // namespace presettest
} // namespace tonra
