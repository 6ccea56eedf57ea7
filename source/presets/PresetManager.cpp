/*
 * Lists, loads, saves and deletes presets for the plug-in and keeps favourites in step with a
 * delegate. Construction creates the fixed ALL, FAVOURITES and USER directories; init, which runs
 * once, scans factory presets from an embedded zip archive or a resources folder, sorts them,
 * prepends DEFAULT, then adds the user presets. The manager owns every Preset and PresetDirectory
 * through raw pointers and deletes presets before directories. `presetListLock` is held while
 * retrieveUserPresets rebuilds the user presets and while setPreset changes the current preset,
 * and the current and selected pointers follow rebuilt presets by name. Loading turns a preset
 * document into a value tree through the parser and hands it to the delegate.
 */
#include "presets/PresetManager.h"

#include "files/FileReading.h"
#include "files/FileWriting.h"
#include "presets/ResourcesManager.h"

#include <algorithm>

namespace tonra
{
namespace
{

// Names the directory a favourites line records; a preset with no directory is written and matched
// as ALL.
juce::String directoryNameOf(const Preset& preset)
{
    return preset.directory != nullptr ? preset.directory->name : juce::String("ALL");
}

// The previous file stays intact until the new one is complete (see
// files/FileWriting.h); the temporary's hidden name never lists as a preset.
bool writeReplacingAtomically(const juce::XmlElement& document, const juce::File& target)
{
    const auto text = document.toString();
    juce::String problem;
    // The problem text is discarded, so callers learn only whether the UTF-8 form of the
    // serialised XML was written.
    return Files::writeFile(target, text.toRawUTF8(), text.getNumBytesAsUTF8(), true, problem);
}
} // namespace

// Factory presets come from the embedded zip bytes in `data`; a null `parser` is replaced by a
// default PresetParser.
PresetManager::PresetManager(std::string fileExtension_, PresetsBinData data, std::string defaultPresetName_,
                             PresetParser* parser_)
    : parser(parser_ != nullptr ? parser_ : new PresetParser()),
      factorySource(archive),
      fileExtension(fileExtension_),
      defaultPresetName(defaultPresetName_),
      presetsBinData(data)
{
    createFixedDirectories();
}

// Factory presets come from the Presets folder of the resources directory instead of an archive.
PresetManager::PresetManager(std::string fileExtension_, std::string defaultPresetName_, PresetParser* parser_)
    : parser(parser_ != nullptr ? parser_ : new PresetParser()),
      factorySource(resourcesFolder),
      fileExtension(fileExtension_),
      defaultPresetName(defaultPresetName_)
{
    createFixedDirectories();
}

PresetManager::PresetManager() : parser(new PresetParser())
{
    createFixedDirectories();
}

PresetManager::~PresetManager()
{
    // Presets unregister from their directories, so they go first.
    for (auto* preset : presets)
        delete preset;
    presets.clear();
    for (auto* directory : directories)
        delete directory;
    directories.clear();
    // The parser is deleted whether it was passed in or created by a constructor.
    delete parser;
    // The zip reader refers to `archiveStream`, so it is released before the stream.
    archiveFile.reset();
    archiveStream.reset();
}

void PresetManager::createFixedDirectories()
{
    // Push order does not decide display order: sortDirectories orders by type, giving ALL, USER,
    // FAVOURITES, then packs by name.
    directories.push_back(new PresetDirectory(PackInfo::ALL, "ALL"));
    directories.push_back(new PresetDirectory(PackInfo::FAVOURITES, "FAVOURITES"));
    // USER is also kept in `userDirectory` so user presets can be attached to it without a search.
    userDirectory = new PresetDirectory(PackInfo::USER, "USER");
    directories.push_back(userDirectory);
}

void PresetManager::init(PresetManagerDelegate* delegate_, DSPKernel* kernel, juce::ValueTree defaultState_)
{
    jassert(!initialised); // init runs once
    // In release builds a second call is ignored instead of rescanning and adding a second
    // DEFAULT.
    if (initialised)
        return;
    initialised = true;

    delegate = delegate_;
    // A deep copy, so later changes to the caller's tree do not alter what DEFAULT loads.
    defaultState = defaultState_.createCopy();
    initKernel(kernel);

    if (factorySource == archive)
        scanArchive();
    else if (factorySource == resourcesFolder)
        scanResourcesFolder();

    sortDirectories();
    sortPresets();
    // Inserted at the front after sorting, into the first directory, which is ALL because its type
    // sorts lowest; its Default kind keeps it first in later sorts.
    presets.insert(presets.begin(), new Preset("DEFAULT", Preset::Kind::Default, directories.front()));

    // User presets come after the factory ones; retrieveUserPresets re-sorts the whole list when
    // the user folder exists.
    retrieveUserPresets();
    retrieveExtraFactoryResources();
    retrieveExtraUserResources();

    userDirectory->info.packName = "User Presets";
    userDirectory->info.packDescription = "Your own amazing presets!";

    // Selects and loads the named preset; an unknown name loads nothing.
    if (defaultPresetName.isNotEmpty())
        setPreset(defaultPresetName, true);
}

// Returns empty text, with `problem` set when given, for a missing entry or one whose declared or
// actual size exceeds the parser's maximum document size.
juce::String PresetManager::readArchiveEntry(int index, juce::String* problem) const
{
    if (archiveFile == nullptr)
        return {};
    const auto* entry = archiveFile->getEntry(index);
    if (entry == nullptr || entry->uncompressedSize > PresetParser::maximumDocumentSize)
    {
        if (problem != nullptr)
            *problem = "is not a readable entry of the factory archive";
        return {};
    }
    std::unique_ptr<juce::InputStream> in(archiveFile->createStreamForEntry(index));
    if (in == nullptr)
    {
        if (problem != nullptr)
            *problem = "is not a readable entry of the factory archive";
        return {};
    }
    // The size the entry declares is not trusted either.
    juce::MemoryBlock bytes;
    // Reads one byte past the limit so an entry that understates its size is caught: exactly the
    // maximum passes, the maximum plus one fails.
    in->readIntoMemoryBlock(bytes, (ssize_t) PresetParser::maximumDocumentSize + 1);
    if ((juce::int64) bytes.getSize() > PresetParser::maximumDocumentSize)
    {
        if (problem != nullptr)
            *problem = "is larger than a preset can be";
        return {};
    }
    return PresetParser::acceptDocumentText(Files::textFromBytes(bytes), problem);
}

void PresetManager::scanArchive()
{
    // With no embedded archive, no factory packs or presets are created.
    if (presetsBinData.data == nullptr || presetsBinData.size == 0)
        return;

    // The stream does not copy the bytes, so `presetsBinData` must stay alive as long as the
    // archive is used.
    archiveStream = std::make_unique<juce::MemoryInputStream>(presetsBinData.data, presetsBinData.size, false);
    archiveFile = std::make_unique<juce::ZipFile>(*archiveStream);

    const auto presetSuffix = "." + fileExtension;
    // The most recent folder entry; following files are assigned to it, so the archive must list
    // each folder entry before its files.
    PresetDirectory* pack = nullptr;
    for (int i = 0; i < archiveFile->getNumEntries(); ++i)
    {
        const auto entryName = archiveFile->getEntry(i)->filename;
        // The top folder itself is not a pack.
        if (entryName == "Presets/")
            continue;

        if (entryName.endsWith("/"))
        {
            // "Presets/Synth Leads/" loses its slash, becomes "PRESETS/SYNTH LEADS" and keeps the
            // part after the first slash, "SYNTH LEADS"; a top-level "X/" has no slash left and
            // yields empty, so it is skipped.
            const auto packName = entryName.dropLastCharacters(1).toUpperCase().fromFirstOccurrenceOf("/", false, false);
            if (packName.isEmpty())
                continue;
            pack = new PresetDirectory(PackInfo::pack, packName);
            directories.push_back(pack);
        }
        else if (pack == nullptr)
        {
            // Files ahead of any pack folder belong to no directory.
            continue;
        }
        else if (entryName.endsWithIgnoreCase(presetSuffix))
        {
            // With suffix ".ext", "Presets/LEADS/Warm Pad.ext" drops four characters, keeps "Warm
            // Pad" after the last slash and lists as "WARM PAD".
            const auto name = entryName.dropLastCharacters(presetSuffix.length())
                                  .fromLastOccurrenceOf("/", false, false)
                                  .toUpperCase();
            // The XML is read at scan time only to extract categories; the preset is listed even
            // when the entry gives empty text.
            juce::XmlDocument document(readArchiveEntry(i));
            presets.push_back(new Preset(name, Preset::Kind::Archived, pack, {}, i,
                                         parser->categoriesFromPreset(&document)));
        }
        else if (entryName.endsWith("packInfo.plist"))
        {
            juce::XmlDocument document(readArchiveEntry(i));
            // A later plist in the same pack replaces the earlier info.
            pack->info = parser->packInfoFromPlist(&document);
        }
        else if (entryName.endsWith("packImage.png"))
        {
            // A failed decode leaves the pack with an invalid image.
            std::unique_ptr<juce::InputStream> in(archiveFile->createStreamForEntry(i));
            if (in != nullptr)
                pack->image = juce::ImageFileFormat::loadFrom(*in);
        }
    }
}

void PresetManager::scanResourcesFolder()
{
    // No resources directory means no factory packs.
    const auto root = ResourcesManager::getResourcesDirectory("Presets");
    if (root == juce::File())
        return;

    // Each non-hidden direct subfolder becomes a pack; sorting by path keeps the scan order the
    // same across runs.
    auto folders = root.findChildFiles(juce::File::findDirectories | juce::File::ignoreHiddenFiles, false);
    folders.sort();
    for (const auto& folder : folders)
    {
        auto* pack = new PresetDirectory(folder);
        directories.push_back(pack);

        // Names are file names in upper case, so "Warm Pad.ext" lists as "WARM PAD"; two packs may
        // hold the same name.
        for (const auto& file : presetFilesIn(folder))
        {
            juce::XmlDocument document(PresetParser::readDocumentText(file));
            presets.push_back(new Preset(file.getFileNameWithoutExtension().toUpperCase(), Preset::Kind::File, pack,
                                         file, -1, parser->categoriesFromPreset(&document)));
        }

        const auto infoFile = folder.getChildFile("packInfo.plist");
        if (infoFile.existsAsFile())
        {
            juce::XmlDocument document(PresetParser::readDocumentText(infoFile));
            pack->info = parser->packInfoFromPlist(&document);
        }
        const auto imageFile = folder.getChildFile("packImage.png");
        if (imageFile.existsAsFile())
            pack->image = juce::ImageFileFormat::loadFrom(imageFile);
    }
}

juce::Array<juce::File> PresetManager::presetFilesIn(const juce::File& folder) const
{
    if (fileExtension.isEmpty() || folder == juce::File() || !folder.isDirectory())
        return {};
    // Only direct, non-hidden children with the extension are returned, sorted by path so the
    // order does not depend on the file system.
    auto files = folder.findChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                       "*." + fileExtension);
    files.sort();
    return files;
}

void PresetManager::sortDirectories()
{
    // Names compare case-sensitively, which matters little because pack names are already upper
    // case.
    std::stable_sort(directories.begin(), directories.end(), [](const PresetDirectory* a, const PresetDirectory* b) {
        if (a->info.directoryType != b->info.directoryType)
            return a->info.directoryType < b->info.directoryType;
        return a->name.compare(b->name) < 0;
    });
}

void PresetManager::sortPresets()
{
    // DEFAULT stays first; presets with equal names in different packs keep their scan order
    // because the sort is stable.
    std::stable_sort(presets.begin(), presets.end(), [](const Preset* a, const Preset* b) {
        if (a->isDefault() != b->isDefault())
            return a->isDefault();
        return a->name.compare(b->name) < 0;
    });
}

// A linear search on the pointer alone, so a pointer to a user preset deleted by a rescan is
// refused without being dereferenced.
bool PresetManager::isListed(const Preset* preset) const
{
    return std::find(presets.begin(), presets.end(), preset) != presets.end();
}

void PresetManager::retrieveUserPresets()
{
    struct FoundPreset
    {
        juce::File file;
        juce::String name;
        std::vector<juce::String> categories;
    };

    // New saves go to this folder; files with the extension directly in the user directory are
    // also read as user presets.
    const auto presetsFolder = ResourcesManager::getUserDirectory("Presets");
    const bool folderAvailable = presetsFolder != juce::File();

    // All file reading happens before the list is touched, so the lock is
    // held only for the swap.
    std::vector<FoundPreset> found;
    if (folderAvailable)
    {
        // Names are upper-cased, so "Pad" and "PAD" are one preset; the Presets folder is scanned
        // first, so its file wins over the same name in the older location.
        juce::StringArray seen;
        auto add = [&](const juce::File& file) {
            const auto name = file.getFileNameWithoutExtension().toUpperCase();
            if (seen.contains(name))
                return;
            seen.add(name);
            juce::XmlDocument document(PresetParser::readDocumentText(file));
            found.push_back({ file, name, parser->categoriesFromPreset(&document) });
        };
        for (const auto& file : presetFilesIn(presetsFolder))
            add(file);
        for (const auto& file : presetFilesIn(ResourcesManager::getUserDirectory("")))
            add(file);
    }

    {
        std::lock_guard<std::mutex> guard(presetListLock);

        // The user presets are recreated: the current and selected preset
        // and the favourite marks follow them by name instead of dangling.
        const auto currentName =
            currentPreset != nullptr && currentPreset->isUser() ? currentPreset->name : juce::String();
        const auto selectedName =
            selectedPreset != nullptr && selectedPreset->isUser() ? selectedPreset->name : juce::String();
        // Favourite marks on user presets survive the rebuild by name.
        juce::StringArray favouriteNames;
        for (auto* preset : presets)
            if (preset->isUser() && preset->isFavorite)
                favouriteNames.add(preset->name);

        std::vector<Preset*> kept;
        kept.reserve(presets.size() + found.size());
        // Only user presets are deleted; their destructors drop them from USER's list, and current
        // or selected pointers to them are cleared before deletion.
        for (auto* preset : presets)
        {
            if (preset->isUser())
            {
                if (currentPreset == preset)
                    currentPreset = nullptr;
                if (selectedPreset == preset)
                    selectedPreset = nullptr;
                delete preset;
            }
            else
            {
                kept.push_back(preset);
            }
        }
        presets = std::move(kept);

        // If the user folder is unavailable, the user presets are removed, none are added and the
        // delegate is not asked for favourites.
        if (folderAvailable)
        {
            for (auto& entry : found)
            {
                auto* preset = new Preset(entry.name, Preset::Kind::User, userDirectory, entry.file, -1,
                                          std::move(entry.categories));
                // Favourite, current and selected state come back only when a new file has the
                // same upper-case name; a renamed or removed file loses them.
                preset->setFavorite(favouriteNames.contains(entry.name));
                if (entry.name == currentName)
                    currentPreset = preset;
                if (entry.name == selectedName)
                    selectedPreset = preset;
                presets.push_back(preset);
            }
            // Places the new user presets among the factory ones by name, DEFAULT still first.
            sortPresets();
        }
    }

    // Called after the lock has been released.
    if (folderAvailable && delegate != nullptr)
        delegate->retrieveFavoritePresets();
}

bool PresetManager::setPreset(juce::String name, bool load)
{
    // Lookup is by upper-case name, so "warm pad" finds "WARM PAD"; when packs share a name, the
    // first in list order wins.
    const auto wanted = name.toUpperCase();
    Preset* found = nullptr;
    {
        std::lock_guard<std::mutex> guard(presetListLock);
        for (auto* preset : presets)
        {
            if (preset->name == wanted)
            {
                found = preset;
                break;
            }
        }
        // Without loading, the preset is only marked current and selected; the delegate's state is
        // untouched.
        if (found != nullptr && !load)
        {
            currentPreset = found;
            selectedPreset = found;
        }
    }
    // Loading runs after the lock is released because setPreset(Preset*) takes the same
    // non-recursive mutex itself.
    if (found != nullptr && load)
        setPreset(found);
    return found != nullptr;
}

juce::String PresetManager::getCurrentPresetName() const
{
    std::lock_guard<std::mutex> guard(presetListLock);
    // Returns "Default" when no preset is current, for example after deletePreset clears it.
    return currentPreset != nullptr ? currentPreset->name : juce::String("Default");
}

std::unique_ptr<juce::XmlDocument> PresetManager::documentForPreset(const Preset& preset, juce::String* problem) const
{
    // Archived presets are read from the zip by index, others from their file; either path may
    // give empty text and set `problem`.
    if (preset.source == Preset::Kind::Archived)
        return std::make_unique<juce::XmlDocument>(readArchiveEntry(preset.archiveIndex, problem));
    return std::make_unique<juce::XmlDocument>(PresetParser::readDocumentText(preset.file, problem));
}

juce::String PresetManager::problemReading(const Preset* preset) const
{
    // Empty text means loadable: DEFAULT always, others when their document parses and its root
    // has at least one child element.
    if (preset == nullptr)
        return "is not a preset";
    if (preset->isDefault())
        return {};
    juce::String problem;
    auto document = documentForPreset(*preset, &problem);
    if (problem.isNotEmpty())
        return problem;
    auto root = document->getDocumentElement();
    if (root == nullptr)
        return "is not well-formed XML (" + document->getLastParseError() + ")";
    if (root->getFirstChildElement() == nullptr)
        return "holds no settings";
    return {};
}

bool PresetManager::setPreset(Preset* preset)
{
    if (preset == nullptr || !isListed(preset))
        return false;

    selectedPreset = preset;
    // Choosing the current preset again only selects it and returns false, so it is not reloaded
    // over the current state.
    if (preset == currentPreset)
        return false;

    PresetParser::PresetData data;
    if (preset->isDefault())
    {
        data.tree = defaultState.createCopy();
    }
    else
    {
        auto document = documentForPreset(*preset);
        // The document and `defaultState` go to the parser, which yields the tree to load.
        data = parser->valueTreeFromPreset(defaultState, document.get(),
                                           delegate != nullptr ? delegate->getParameters() : nullptr);
    }

    if (delegate != nullptr)
        delegate->replaceTreeState(data.tree);

    // After the replacement: its parameter notifications must not leave the
    // fresh preset marked as modified.
    isModified = false;
    displayNeedsUpdate = true;

    // onPresetLoading runs while `currentPreset` still points at the previous preset.
    onPresetLoading(preset, data);
    std::lock_guard<std::mutex> guard(presetListLock);
    currentPreset = preset;
    return true;
}

std::vector<Preset*> PresetManager::filterPresets()
{
    // No selected directory filters as ALL. A preset passes when its directory names include the
    // directory, it has any selected category and its name contains the search text ignoring case,
    // so "pad" matches "WARM PAD".
    const auto directoryName = selectedDirectory != nullptr ? selectedDirectory->name : juce::String("ALL");
    const auto search = searchText.toLowerCase();

    std::lock_guard<std::mutex> guard(presetListLock);
    std::vector<Preset*> result;
    for (auto* preset : presets)
    {
        const auto& names = preset->directoryNames;
        if (std::find(names.begin(), names.end(), directoryName) == names.end())
            continue;

        // An empty category selection lets every preset through.
        if (!selectedCategories.empty())
        {
            const auto& categories = preset->categories;
            const bool matches = std::any_of(selectedCategories.begin(), selectedCategories.end(),
                                             [&](const juce::String& category) {
                                                 return std::find(categories.begin(), categories.end(), category)
                                                        != categories.end();
                                             });
            if (!matches)
                continue;
        }

        if (search.isNotEmpty() && !preset->name.toLowerCase().contains(search))
            continue;

        result.push_back(preset);
    }
    return result;
}

std::vector<juce::String> PresetManager::getCategories(const Preset* preset) const
{
    std::lock_guard<std::mutex> guard(presetListLock);
    return preset != nullptr ? preset->categories : std::vector<juce::String>();
}

bool PresetManager::isAcceptablePresetName(const juce::String& name)
{
    if (name.isEmpty() || name != name.trim())
        return false;
    // A leading dot hides the file, a trailing one is dropped by some file
    // systems, and ".." could climb out of the folder.
    if (name.startsWithChar('.') || name.endsWithChar('.') || name.contains(".."))
        return false;
    // Measured in UTF-8 bytes, so a name of non-ASCII letters reaches the limit with fewer
    // characters.
    if (name.getNumBytesAsUTF8() > size_t(maximumPresetNameBytes))
        return false;

    const juce::String reserved("/\\:*?\"<>|");
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Control characters (below 0x20 and 0x7f to 0x9f) and file-name reserved characters are
        // refused, so "A/B" and "Pad?" both fail.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || reserved.containsChar(c))
            return false;
    }
    return true;
}

bool PresetManager::savePresetAs(juce::String name, std::vector<juce::String> categories)
{
    if (delegate == nullptr || !isAcceptablePresetName(name))
        return false;

    const auto folder = ResourcesManager::getUserDirectory("Presets");
    if (folder == juce::File())
        return false;

    const auto target = folder.getChildFile(name + "." + fileExtension);
    // Refuses any name that would not land directly in the Presets folder.
    if (target.getParentDirectory() != folder)
        return false;

    const auto document =
        parser->presetFromValueTree(delegate->getCurrentTreeState(), delegate->getParameters(), categories);
    // A null document or failed write returns before anything is deleted, so earlier files
    // survive.
    if (document == nullptr || !writeReplacingAtomically(*document, target))
        return false;

    // The name lists in upper case, so other spellings of it in the folder,
    // and the copy in the older location, would list beside the new preset.
    for (const auto& file : presetFilesIn(folder))
        if (file != target && file.getFileNameWithoutExtension().equalsIgnoreCase(name))
            file.deleteFile();
    for (const auto& file : presetFilesIn(ResourcesManager::getUserDirectory("")))
        if (file.getFileNameWithoutExtension().equalsIgnoreCase(name))
            file.deleteFile();

    // A current or selected user preset of this name is re-pointed to the rebuilt object.
    retrieveUserPresets();
    return true;
}

bool PresetManager::deletePreset(Preset* preset)
{
    // Only listed user presets can be deleted; factory presets have no file in the user folder.
    if (preset == nullptr || !preset->isUser() || !isListed(preset))
        return false;

    const auto folder = ResourcesManager::getUserDirectory("Presets");
    if (folder == juce::File())
        return false;

    bool deleted = false;
    // Every spelling with a matching upper-case name is deleted; at least one deletion in the
    // Presets folder is required, so a preset found only in the older location is not removed.
    for (const auto& file : presetFilesIn(folder))
        if (file.getFileNameWithoutExtension().toUpperCase() == preset->name)
            deleted = file.deleteFile() || deleted;
    if (!deleted)
        return false;

    for (const auto& file : presetFilesIn(ResourcesManager::getUserDirectory("")))
        if (file.getFileNameWithoutExtension().toUpperCase() == preset->name)
            file.deleteFile();

    retrieveUserPresets();
    {
        std::lock_guard<std::mutex> guard(presetListLock);
        // Cleared after the rebuild, so neither pointer lands on a same-named preset rebuilt from
        // a file that failed to delete.
        currentPreset = nullptr;
        selectedPreset = nullptr;
    }
    // The favourites text is written again without the deleted preset.
    saveFavoritePresets();
    return true;
}

void PresetManager::saveFavoritePresets()
{
    juce::String text;
    for (auto* preset : presets)
        if (preset->isFavorite)
            text << directoryNameOf(*preset) << "/" << preset->name << "\n";
    if (delegate != nullptr)
        delegate->saveFavoritePresets(text);
}

void PresetManager::retrieveFavoritePresets(juce::String text)
{
    std::vector<FavoritePresetData> favourites;
    juce::StringArray lines;
    // Quote characters group text, so a slash inside quotes does not split a line.
    lines.addTokens(text, "\n", "\"");
    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens(line, "/", "\"");
        // Lines with other than exactly one unquoted slash are ignored.
        if (parts.size() == 2)
            favourites.push_back({ parts[0], parts[1] });
    }

    // Every preset is reset, so one absent from the text loses its mark; a match needs both
    // directory and name, so the same name in two packs is marked separately.
    for (auto* preset : presets)
    {
        const auto directoryName = directoryNameOf(*preset);
        const bool favourite =
            std::any_of(favourites.begin(), favourites.end(), [&](const FavoritePresetData& entry) {
                return entry.presetName == preset->name && entry.directoryName == directoryName;
            });
        preset->setFavorite(favourite);
    }
}

void PresetManager::getExtraStateInformation(juce::ValueTree& state)
{
    // Extra state is stored and restored by the parser alone.
    parser->getExtraStateInformation(state);
}

void PresetManager::setExtraStateInformation(juce::XmlElement* state)
{
    parser->setExtraStateInformation(state);
}
} // namespace tonra
