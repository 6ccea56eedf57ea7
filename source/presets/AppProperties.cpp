#include "presets/AppProperties.h"

#include "presets/ResourcesManager.h"

namespace
{
// Fixed for good: renaming any of these loses every user's favourites.
const char* const applicationName = "QUARVO Tonra";
const char* const fileSuffix = ".settings";
const char* const folderPrefix = "QUARVO";
const char* const macLibrarySubFolder = "Application Support";
const char* const applicationNameKey = "appName";
const char* const favouritesKey = "favorites";
} // namespace

juce::PropertiesFile::Options AppProperties::makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = fileSuffix;
#if JUCE_LINUX || JUCE_BSD
    // JUCE would put the folder straight into the home folder; the XDG
    // configuration folder is where Linux users look for settings.
    options.folderName = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile(folderPrefix)
                             .getChildFile(applicationName)
                             .getFullPathName();
#else
    options.folderName = juce::String(folderPrefix) + "/" + applicationName;
#endif
    options.osxLibrarySubFolder = macLibrarySubFolder;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    options.doNotSave = false;
    options.processLock = nullptr;
    return options;
}

juce::File AppProperties::defaultSettingsFile()
{
    const auto redirected = ResourcesManager::getSettingsDirectoryOverride();
    if (redirected != juce::File())
        return redirected.getChildFile(juce::String(applicationName) + fileSuffix);
    return makeOptions().getDefaultFile();
}

AppProperties::AppProperties()
{
    open(defaultSettingsFile());
}

AppProperties::AppProperties(const juce::File& settingsFile)
{
    open(settingsFile);
}

AppProperties::~AppProperties() = default;

void AppProperties::open(const juce::File& settingsFile)
{
    if (settingsFile == juce::File())
        return;
    settingsFile.getParentDirectory().createDirectory();
    properties = std::make_unique<juce::PropertiesFile>(settingsFile, makeOptions());
    properties->setValue(applicationNameKey, juce::String(applicationName));
    properties->saveIfNeeded();
}

void AppProperties::saveFavoritePresets(juce::String text)
{
    if (properties == nullptr)
        return;
    properties->setValue(favouritesKey, text);
    properties->saveIfNeeded();
}

juce::String AppProperties::retrieveFavoritePresets()
{
    if (properties == nullptr)
        return {};
    // Another instance may have written since we last looked.
    properties->reload();
    return properties->getValue(favouritesKey, {});
}
