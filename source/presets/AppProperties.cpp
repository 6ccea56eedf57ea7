#include "presets/AppProperties.h"

#include "files/FileReading.h"
#include "files/FileWriting.h"
#include "files/XmlReading.h"
#include "presets/ResourcesManager.h"

namespace tonra
{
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

AppProperties::~AppProperties()
{
    // As JUCE's properties file does: a change that could not be saved is
    // tried once more.
    saveIfNeeded();
}

void AppProperties::open(const juce::File& settingsFile)
{
    if (settingsFile == juce::File())
        return;
    file = settingsFile;
    file.getParentDirectory().createDirectory();
    // A file that cannot be read is left alone here: it may be another
    // version's. Saving favourites later replaces it (unless it is not a
    // regular file, which is never replaced).
    if (reload())
    {
        setValue(applicationNameKey, applicationName);
        saveIfNeeded();
    }
}

bool AppProperties::reload()
{
    if (file == juce::File())
        return false;
    if (!file.exists() && !file.isSymbolicLink())
        return true;
    auto read = Files::readRegularFile(file, maximumSettingsBytes);
    juce::StringPairArray loaded(false);
    juce::String problem;
    if (!read.ok || !decode(read.data, loaded, problem))
        return false; // unreadable: what is known stays as it is
    // Values from the file are laid over the known ones, as JUCE does.
    for (const auto& key : loaded.getAllKeys())
        values.set(key, loaded[key]);
    return true;
}

void AppProperties::setValue(const juce::String& key, const juce::String& value)
{
    if (values.getAllKeys().contains(key) && values[key] == value)
        return;
    values.set(key, value);
    needsWriting = true;
}

void AppProperties::saveIfNeeded()
{
    if (!needsWriting || file == juce::File())
        return;
    juce::String problem;
    if (Files::writeFile(file, encode(values), true, problem))
        needsWriting = false;
}

void AppProperties::saveFavoritePresets(juce::String text)
{
    if (file == juce::File())
        return;
    setValue(favouritesKey, text);
    saveIfNeeded();
}

juce::String AppProperties::retrieveFavoritePresets()
{
    if (file == juce::File())
        return {};
    // Another instance may have written since we last looked.
    reload();
    return values.getValue(favouritesKey, {});
}

namespace
{
constexpr int binaryMagic = (int) juce::ByteOrder::makeInt('P', 'R', 'O', 'P');
constexpr int compressedMagic = (int) juce::ByteOrder::makeInt('C', 'P', 'R', 'P');

// Count, then key and value as zero-terminated UTF-8 texts. A count larger
// than what follows reads what is there, as JUCE does.
bool decodeBinary(const juce::MemoryBlock& bytes, juce::StringPairArray& values, juce::String& problem)
{
    if (bytes.getSize() < 4)
    {
        problem = "is cut short";
        return false;
    }
    juce::MemoryInputStream in(bytes, false);
    int count = in.readInt();
    while (--count >= 0 && !in.isExhausted())
    {
        const auto key = in.readString();
        const auto value = in.readString();
        if (key.isNotEmpty())
            values.set(key, value);
    }
    return true;
}
} // namespace

bool AppProperties::decode(const juce::MemoryBlock& bytes, juce::StringPairArray& values, juce::String& problem)
{
    juce::StringPairArray decoded(false);
    const int magic = bytes.getSize() >= 4 ? (int) juce::ByteOrder::littleEndianInt(bytes.getData()) : 0;
    if (magic == compressedMagic)
    {
        juce::MemoryInputStream packed(juce::addBytesToPointer(bytes.getData(), 4), bytes.getSize() - 4, false);
        juce::GZIPDecompressorInputStream unpacking(packed);
        juce::MemoryBlock unpacked;
        // A small file can unpack to gigabytes: only so much is read.
        unpacking.readIntoMemoryBlock(unpacked, (ssize_t) maximumSettingsBytes + 1);
        if (unpacked.getSize() > maximumSettingsBytes)
        {
            problem = "unpacks to more than " + Files::describeSize(maximumSettingsBytes);
            return false;
        }
        if (!decodeBinary(unpacked, decoded, problem))
            return false;
    }
    else if (magic == binaryMagic)
    {
        juce::MemoryBlock rest(juce::addBytesToPointer(bytes.getData(), 4), bytes.getSize() - 4);
        if (!decodeBinary(rest, decoded, problem))
            return false;
    }
    else
    {
        auto xml = Files::parseXml(Files::textFromBytes(bytes), &problem);
        if (xml == nullptr)
            return false;
        if (!xml->hasTagName("PROPERTIES"))
        {
            problem = "is not a settings file";
            return false;
        }
        for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
        {
            const auto name = e->getStringAttribute("name");
            if (name.isEmpty())
                continue;
            decoded.set(name, e->getFirstChildElement() != nullptr
                                  ? e->getFirstChildElement()->toString(
                                      juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : e->getStringAttribute("val"));
        }
    }
    values = decoded;
    return true;
}

juce::MemoryBlock AppProperties::encode(const juce::StringPairArray& values)
{
    juce::MemoryOutputStream out;
    out.writeInt(compressedMagic);
    {
        juce::GZIPCompressorOutputStream packed(out, 9);
        packed.writeInt(values.size());
        for (int i = 0; i < values.size(); ++i)
        {
            packed.writeString(values.getAllKeys()[i]);
            packed.writeString(values.getAllValues()[i]);
        }
    }
    return out.getMemoryBlock();
}
} // namespace tonra
