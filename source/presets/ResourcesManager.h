#pragma once

#include <juce_core/juce_core.h>

namespace tonra
{
// Where the plug-in's files live. Tests and unusual setups can move the two
// per-user roots with environment variables, so nothing ever has to touch the
// real home folder:
//   TONRA_DOCUMENTS_DIR  replaces the user's documents folder,
//   TONRA_SETTINGS_DIR   replaces the folder that holds the settings file,
//   TONRA_RESOURCES_DIR  replaces the system-wide preset pack folder.
class ResourcesManager
{
public:
    // documents/QUARVO/QUARVO Tonra[/sub], each level created when missing;
    // an invalid File when a level cannot be created.
    static juce::File getUserDirectory(const juce::String& sub);

    // The system-wide folder of installed preset packs. It belongs to an
    // installer, so it is only looked up, never created: an invalid File
    // when it does not exist.
    static juce::File getResourcesDirectory(const juce::String& sub);

    static juce::File getDocumentsDirectory();

    // The folder of the settings file, or an invalid File to let JUCE's
    // rules for properties files decide.
    static juce::File getSettingsDirectoryOverride();
};
} // namespace tonra
