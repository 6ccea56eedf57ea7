#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The per-user settings file shared by every instance of the plug-in on the
// machine. Its one setting with behaviour is the favourites text of the
// preset library. Message thread only; instances in other processes share
// the file, the last writer wins and every read reloads it first.
class AppProperties
{
public:
    AppProperties();
    // Uses `settingsFile` instead of the usual location.
    explicit AppProperties(const juce::File& settingsFile);
    ~AppProperties();

    AppProperties(const AppProperties&) = delete;
    AppProperties& operator=(const AppProperties&) = delete;

    void saveFavoritePresets(juce::String text);
    juce::String retrieveFavoritePresets();

    static juce::PropertiesFile::Options makeOptions();
    // Where the settings file is, honouring TONRA_SETTINGS_DIR.
    static juce::File defaultSettingsFile();

    std::unique_ptr<juce::PropertiesFile> properties;

private:
    void open(const juce::File& settingsFile);
};
