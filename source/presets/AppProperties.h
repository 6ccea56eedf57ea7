#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tonra
{
// The per-user settings file shared by every instance of the plug-in on the
// machine. Its one setting with behaviour is the favourites text of the
// preset library. Message thread only; instances in other processes share
// the file, the last writer wins and every read reloads it first.
//
// The file has the format and the place of a JUCE properties file stored as
// compressed binary (the options of makeOptions()), but it is read and
// written here rather than by juce::PropertiesFile: that class reads
// whatever the path holds in full (a pipe or /dev/zero never ends), parses
// XML without a depth limit, and replaces the file even when writing it
// failed half-way. Reading goes through the bounded readers of files/,
// writing through files/FileWriting.h.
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
    juce::File getFile() const { return file; }

    // The largest settings file read, and the most its compressed content
    // may unpack to.
    static constexpr size_t maximumSettingsBytes = size_t(1) << 20;

    // The file's bytes to values and back, in the layout JUCE's properties
    // files use (binary, compressed binary, or XML when reading). False with
    // `problem` set when the bytes are not such a file; `values` then gets
    // nothing.
    static bool decode(const juce::MemoryBlock& bytes, juce::StringPairArray& values, juce::String& problem);
    static juce::MemoryBlock encode(const juce::StringPairArray& values);

private:
    void open(const juce::File& settingsFile);
    // False when the file exists but could not be read.
    bool reload();
    void setValue(const juce::String& key, const juce::String& value);
    void saveIfNeeded();

    juce::File file;
    juce::StringPairArray values { false };
    bool needsWriting = false;
};
} // namespace tonra
