/*
 * Tests AppProperties, which keeps the favourite-preset list in a settings file, and the folders
 * ResourcesManager reports. Each test makes a ScopedFolders first, so the default settings file
 * and the user folders point into a scratch tree for that test. The tests check that several
 * AppProperties objects share one file, that the file is JUCE's compressed PropertiesFile format
 * in both directions, and that broken, oversized or non-regular files give no favourites. They
 * also check that reading leaves such files as they were, and that a save which fails keeps the
 * earlier list.
 */
#include "PresetTestSupport.h"

#include "presets/ResourcesManager.h"
#include "support/ChildProcessFolder.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tonra;

using namespace presettest;

TEST(AppProperties, KeepsTheFavouritesInACompressedSettingsFileSharedByInstances)
{
    ScopedFolders folders;
    const auto file = folders.settings().getChildFile("QUARVO Tonra.settings");
    // The file name is fixed, so every instance in the process resolves to the same file.
    EXPECT_EQ(AppProperties::defaultSettingsFile(), file);

    AppProperties first;
    AppProperties second;
    // Constructing an instance is enough to create the file, before anything is saved.
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(second.retrieveFavoritePresets(), "");

    first.saveFavoritePresets("FACTORY/CHIPMUNK\nUSER/MINE\n");
    // A save through one instance is seen by the next read through another, with no reload call in
    // between.
    EXPECT_EQ(second.retrieveFavoritePresets(), "FACTORY/CHIPMUNK\nUSER/MINE\n");

    // An emptied list is stored as such.
    second.saveFavoritePresets("");
    EXPECT_EQ(first.retrieveFavoritePresets(), "");

    // Stored compressed, not as readable XML.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    // The favourites must not appear as plain text, which shows the content was compressed.
    EXPECT_FALSE(bytes.toString().contains("FACTORY"));

    // A new instance finds what an earlier one left.
    first.saveFavoritePresets("FACTORY/PHASY\n");
    AppProperties later;
    EXPECT_EQ(later.retrieveFavoritePresets(), "FACTORY/PHASY\n");
}

TEST(AppProperties, AnUnreadableSettingsFileGivesNoFavourites)
{
    ScopedFolders folders;
    // The content does not start with the compressed-format tag and is not XML, so it cannot be
    // parsed either way.
    writeFile(folders.settings().getChildFile("QUARVO Tonra.settings"), "\x01\x02 not a settings file");
    AppProperties settings;
    EXPECT_EQ(settings.retrieveFavoritePresets(), "");
}

TEST(ResourcesManager, UserFoldersLiveUnderTheRedirectedDocumentsFolder)
{
    ScopedFolders folders;
    EXPECT_EQ(ResourcesManager::getUserDirectory("Presets"), folders.userPresets());
    EXPECT_TRUE(folders.userPresets().isDirectory());
    // An empty sub-folder name gives the documents location itself.
    EXPECT_EQ(ResourcesManager::getUserDirectory(""), folders.olderLocation());
    // The system-wide pack folder is never created by the plug-in.
    EXPECT_EQ(ResourcesManager::getResourcesDirectory("Presets"), juce::File());
    EXPECT_FALSE(folders.root.getChildFile("Resources").exists());
}

namespace
{
// The bytes of a compressed settings file whose content is `content`.
juce::MemoryBlock compressedSettings(const juce::MemoryBlock& content)
{
    // JUCE's compressed PropertiesFile layout is the four-character tag as an int, followed by a
    // GZIP stream of the property count and key/value strings.
    juce::MemoryOutputStream out;
    out.writeInt((int) juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));
    {
        // The inner scope destroys the compressor, which flushes the GZIP trailer into `out`
        // before the block is copied.
        juce::GZIPCompressorOutputStream packed(out, 9);
        packed.write(content.getData(), content.getSize());
    }
    return out.getMemoryBlock();
}

mode_t typeOf(const juce::File& file)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link reports S_IFLNK rather than its target's
    // type; a missing path gives 0.
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
} // namespace

TEST(AppProperties, TheFileIsJucesCompressedPropertiesFormatBothWays)
{
    ScopedFolders folders;
    const auto file = AppProperties::defaultSettingsFile();
    {
        // The file is written with the same options AppProperties uses, so this is a file JUCE
        // itself would produce.
        juce::PropertiesFile written(file, AppProperties::makeOptions());
        written.setValue("favorites", "FACTORY/PHASY\n");
        ASSERT_TRUE(written.save());
    }
    AppProperties settings;
    EXPECT_EQ(settings.retrieveFavoritePresets(), "FACTORY/PHASY\n");

    settings.saveFavoritePresets("USER/MINE\n");
    juce::PropertiesFile read(file, AppProperties::makeOptions());
    EXPECT_EQ(read.getValue("favorites"), "USER/MINE\n");
    // Saving through AppProperties also stores the application name beside the favourites.
    EXPECT_EQ(read.getValue("appName"), "QUARVO Tonra");
}

TEST(AppProperties, HostileSettingsFilesGiveNoFavouritesAndAreNotChangedByReading)
{
    using hostile::Disguise;
    // A favourites text of 4 MB, packed into a few kilobytes.
    juce::MemoryOutputStream endless;
    // Raw content for compressedSettings: one property, named "favorites", whose value is 4 << 20
    // = 4,194,304 'A's.
    endless.writeInt(1);
    endless.writeString("favorites");
    endless.writeString(juce::String::repeatedString("A", 4 << 20));
    // The 29 bytes are a count of 1 as a little-endian int (4), "favorites" with its terminator
    // (10), and the favourites text (14), plus the literal's final null. Keeping only 6 bytes
    // leaves the 4-byte tag and 2 bytes of the GZIP header.
    juce::MemoryBlock cutShort = compressedSettings(juce::MemoryBlock("\x01\0\0\0favorites\0FACTORY/PHASY\n", 29));
    cutShort.setSize(6);

    struct Case
    {
        const char* name;
        std::function<void(const juce::File&)> make;
        // Non-regular entries are links, pipes and folders; reading or saving must not turn them
        // into files.
        bool regular; // a regular file: replaced when favourites are saved
    };
    const auto text = [](const juce::String& t) { return [t](const juce::File& f) { writeFile(f, t); }; };
    const auto bytes = [](const juce::MemoryBlock& b) { return [b](const juce::File& f) { f.replaceWithData(b.getData(), b.getSize()); }; };
    const std::vector<Case> cases = {
        { "nested XML", text(hostile::settingsXml(hostile::nested(100000))), true },
        { "XML nested behind comments", text(hostile::settingsXml(hostile::nested(40000, Disguise::comments))), true },
        { "XML nested behind attributes", text(hostile::settingsXml(hostile::nested(40000, Disguise::attributes))), true },
        { "XML with entities", text("<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><PROPERTIES><VALUE name=\"favorites\" val=\"&a;\"/></PROPERTIES>"), true },
        { "compressed content that unpacks to 4 MB", bytes(compressedSettings(endless.getMemoryBlock())), true },
        { "compressed content cut short", bytes(cutShort), true },
        { "larger than 1 MB",
          text(hostile::settingsXml("<VALUE name=\"padding\" val=\"" + juce::String::repeatedString("x", 1 << 20) + "\"/>")),
          true },
        { "a link to /dev/zero", [](const juce::File& f) { juce::File("/dev/zero").createSymbolicLink(f, true); }, false },
        { "a pipe", [](const juce::File& f) { ::mkfifo(f.getFullPathName().toRawUTF8(), 0644); }, false },
        { "a folder", [](const juce::File& f) { f.createDirectory(); }, false },
    };
    for (const auto& c : cases)
    {
        ScopedFolders folders;
        const auto file = AppProperties::defaultSettingsFile();
        // Each case gets its own ScopedFolders, so the entry made here is the only thing at the
        // settings path.
        c.make(file);
        const auto type = typeOf(file);
        juce::MemoryBlock original;
        if (c.regular)
            file.loadFileAsData(original);

        {
            AppProperties settings;
            EXPECT_EQ(settings.retrieveFavoritePresets(), "") << c.name;
            // Reading must not replace a link, pipe or folder, nor change a regular file's type.
            EXPECT_EQ(typeOf(file), type) << c.name;
            if (c.regular)
            {
                juce::MemoryBlock now;
                file.loadFileAsData(now);
                EXPECT_EQ(now, original) << c.name << ": changed by reading";
            }
            settings.saveFavoritePresets("FACTORY/CHIPMUNK\n");
        }
        // Saving replaces a broken regular file with a good one; anything
        // else is never replaced.
        EXPECT_EQ(typeOf(file), c.regular ? mode_t(S_IFREG) : type) << c.name;
        if (c.regular)
        {
            EXPECT_EQ(AppProperties().retrieveFavoritePresets(), "FACTORY/CHIPMUNK\n") << c.name;
        }
    }
}

TEST(AppProperties, SavingOnAFullDiskKeepsThePreviousFavourites)
{
    ChildProcessFolder shared("tonra-settings-full-disk");
    const auto file = shared.folder.getChildFile("QUARVO Tonra.settings");
    const auto child = [&] {
        // Runs only in the death-test child; the parent relies on the settings file appearing in
        // the shared folder.
        setenv("TONRA_SETTINGS_DIR", shared.folder.getFullPathName().toRawUTF8(), 1);
        AppProperties settings;
        settings.saveFavoritePresets("FACTORY/PHASY\n");
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 20, 20 };
        // 20 bytes is smaller than the file the next save would write (50 copies of a 17-character
        // line), so that save cannot complete.
        setrlimit(RLIMIT_FSIZE, &limit);
        settings.saveFavoritePresets(juce::String::repeatedString("FACTORY/CHIPMUNK\n", 50));
        std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(AppProperties(file).retrieveFavoritePresets(), "FACTORY/PHASY\n");
    // Only the settings file is in the folder, so the failed save left no partial or temporary
    // file behind.
    EXPECT_EQ(shared.names(), juce::StringArray("QUARVO Tonra.settings"));
}
