/*
 * Finds the per-user folder and the system-wide preset pack folder, each overridable by an
 * absolute path in an environment variable. Per-user levels are created on demand, while the
 * system-wide folder is only looked up. Every failure comes back as an invalid File instead of an
 * error.
 */
#include "presets/ResourcesManager.h"

namespace tonra
{
namespace
{
juce::File directoryFromEnvironment(const char* name)
{
    const auto value = juce::SystemStats::getEnvironmentVariable(name, {});
    // A relative path is ignored as if the variable were unset, so the default location is used.
    if (value.isEmpty() || !juce::File::isAbsolutePath(value))
        return {};
    return juce::File(value);
}

juce::File createdChild(const juce::File& parent, const juce::String& name)
{
    // An invalid parent propagates, so in a chain of calls any failing level makes the final
    // result invalid.
    if (parent == juce::File())
        return {};
    auto child = parent.getChildFile(name);
    if (!child.isDirectory() && !child.createDirectory().wasOk())
        return {};
    return child.isDirectory() ? child : juce::File();
}
} // namespace

juce::File ResourcesManager::getDocumentsDirectory()
{
    auto redirected = directoryFromEnvironment("TONRA_DOCUMENTS_DIR");
    if (redirected != juce::File())
        return redirected;
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

juce::File ResourcesManager::getUserDirectory(const juce::String& sub)
{
    // Two fixed levels under the documents folder, then `sub` when it is not empty.
    auto folder = createdChild(createdChild(getDocumentsDirectory(), "QUARVO"), "QUARVO Tonra");
    if (sub.isNotEmpty())
        folder = createdChild(folder, sub);
    return folder;
}

juce::File ResourcesManager::getResourcesDirectory(const juce::String& sub)
{
    auto root = directoryFromEnvironment("TONRA_RESOURCES_DIR");
    if (root == juce::File())
    {
#if JUCE_MAC
        root = juce::File("/Library/Audio/Presets/QUARVO/QUARVO Tonra");
#else
        root = juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory)
                   .getChildFile("QUARVO/QUARVO Tonra");
#endif
    }
    // An invalid File when the folder is missing, so callers skip the scan.
    auto folder = sub.isNotEmpty() ? root.getChildFile(sub) : root;
    return folder.isDirectory() ? folder : juce::File();
}

juce::File ResourcesManager::getSettingsDirectoryOverride()
{
    return directoryFromEnvironment("TONRA_SETTINGS_DIR");
}
} // namespace tonra
