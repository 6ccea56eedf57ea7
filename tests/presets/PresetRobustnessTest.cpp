/*
 * Checks that user preset files which are malformed, too large, nested too deeply, built on
 * self-referencing entities, or not regular files are still listed, report why they could not be
 * read, load as the default state and are left unchanged on disk. Other tests run saves under a
 * small file size limit in a child process, to check that the earlier file survives with nothing
 * left behind. One test rescans the list while files change, to check that categories follow the
 * files, and another calls parameterHasChanged from several threads, to check that it only raises
 * flags.
 */
#include "PresetTestSupport.h"

#include "support/ChildProcessFolder.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace tonra;

using namespace presettest;

namespace
{
// What a file is and holds, to tell that reading it changed nothing.
juce::String fingerprint(const juce::File& file)
{
    // lstat describes a symbolic link itself rather than its target, so the link to /dev/zero is
    // never followed here.
    struct stat info {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";
    // File type bits, size and modification time in whole seconds make up the print.
    juce::String print = juce::String((int) (info.st_mode & S_IFMT)) + "/" + juce::String((juce::int64) info.st_size)
                         + "/" + juce::String((juce::int64) info.st_mtime);
    // Contents are read only for regular files; reading a FIFO or /dev/zero would block or never
    // end.
    if (S_ISREG(info.st_mode))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        print << "/" << bytes.toBase64Encoding();
    }
    return print;
}
} // namespace

TEST(PresetRobustness, HostileUserPresetsListLoadAsTheDefaultStateAndSayWhy)
{
    ScopedFolders folders;
    const auto dir = folders.userPresets();
    dir.createDirectory();
    using hostile::Disguise;

    struct Case
    {
        const char* name; // the file's name, upper case as listed
        std::function<void(const juce::File&)> make;
        const char* problem;        // what problemReading() says; empty: readable
        std::map<const char*, float> loaded; // values that differ from the defaults once loaded
    };
    // Returns a maker that writes a fixed text, so most cases share one form.
    const auto text = [](const juce::String& t) { return [t](const juce::File& f) { writeFile(f, t); }; };
    // The readable cases expect DryWet 5 alongside their own values; in NOT A NUMBER both entries
    // are skipped, yet the file still reads without a problem. ZERO and PIPE must be turned away
    // by file type alone.
    const std::vector<Case> cases = {
        { "NESTED", text(hostile::preset(hostile::nested(100000))), "nested deeper than 32 levels", {} },
        { "BEHIND COMMENTS", text(hostile::preset(hostile::nested(40000, Disguise::comments))), "nested deeper", {} },
        { "BEHIND ATTRIBUTES", text(hostile::preset(hostile::nested(40000, Disguise::attributes))), "nested deeper", {} },
        { "BEHIND CDATA", text(hostile::preset(hostile::nested(40000, Disguise::cdata))), "nested deeper", {} },
        { "ENTITIES",
          text("<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><plist><dict><key>DryWet</key><real>&a;</real></dict></plist>"),
          "document type", {} },
        { "HUGE", text(presetText(juce::String::repeatedString("<key>DryWet</key><real>5</real>", 40000))),
          "larger than 1 MB", {} },
        { "ZERO", [](const juce::File& f) { juce::File("/dev/zero").createSymbolicLink(f, true); },
          "not a regular file", {} },
        { "PIPE", [](const juce::File& f) { ::mkfifo(f.getFullPathName().toRawUTF8(), 0644); }, "not a regular file", {} },
        { "NO DICT", text("<plist version=\"1.0\"/>"), "holds no settings", {} },
        { "NOT A NUMBER", text(hostile::preset("<key>OutputGain</key><real>nan</real><key>Pitch</key><real>5-3</real>")),
          "", { { "DryWet", 5.0f } } },
        { "PLAIN", text(hostile::preset("<key>OutputGain</key><real>-3</real>")), "",
          { { "DryWet", 5.0f }, { "OutputGain", -3.0f } } },
    };
    std::map<juce::String, juce::String> before;
    for (const auto& c : cases)
    {
        // Files are stored in lower case and found by the upper-case listed name.
        const auto file = dir.getChildFile(juce::String(c.name).toLowerCase() + ".tnprs");
        c.make(file);
        // The print is taken before the library exists, so the later comparison covers listing as
        // well as loading.
        before[c.name] = fingerprint(file);
    }

    // Listing (which reads each file's categories) and loading read every one of
    // them; none may crash, hang or be changed.
    Library library;
    const auto defaults = makeDefaultState(library.processor.parameters);
    for (const auto& c : cases)
    {
        auto* preset = library.find(c.name, Preset::Kind::User);
        ASSERT_NE(preset, nullptr) << c.name;
        // The problem must be empty exactly for the readable cases; otherwise it must contain the
        // expected reason. An empty reason is contained in any text, so for those cases the first
        // check does the work.
        const auto problem = library.manager->problemReading(preset);
        EXPECT_EQ(problem.isEmpty(), juce::String(c.problem).isEmpty()) << c.name << ": " << problem;
        EXPECT_TRUE(problem.contains(c.problem)) << c.name << ": " << problem;

        // Loading succeeds even for an unreadable file; the state must then equal the defaults,
        // with only the listed loaded values changed.
        ASSERT_TRUE(library.manager->setPreset(preset)) << c.name;
        auto expected = defaults.createCopy();
        for (const auto& [id, value] : c.loaded)
            setValue(expected, id, value);
        for (auto* p : library.processor.parameters.dspParameters)
            EXPECT_EQ(float(valueOf(library.processor.state, p->id)), float(valueOf(expected, p->id)))
                << c.name << " " << p->id;
    }
    // The manager is destroyed before the files are compared, so anything it does at teardown is
    // covered too.
    library.manager.reset();
    for (const auto& c : cases)
        EXPECT_EQ(fingerprint(dir.getChildFile(juce::String(c.name).toLowerCase() + ".tnprs")), before[c.name]) << c.name;
}

TEST(PresetRobustness, SavingOnAFullDiskReportsFailureAndKeepsThePreviousPreset)
{
    // EXPECT_EXIT runs the lambda in a child process, so its file size limit and environment never
    // reach the test process; the shared folder is where the parent reads the results.
    ChildProcessFolder shared("tonra-preset-full-disk");
    const auto child = [&] {
        setenv("TONRA_DOCUMENTS_DIR", shared.folder.getFullPathName().toRawUTF8(), 1);
        Library library;
        // Each outcome adds its own digit: 1 if the unlimited save fails, 10 if the limited
        // overwrite succeeds, 100 if the new limited save succeeds. Exit code 0 therefore means
        // only the first save worked, and 110 would mean both limited saves wrongly succeeded.
        int failures = library.manager->savePresetAs("Take", {}) ? 0 : 1;
        setValue(library.processor.state, "DryWet", 12.5f);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing
        // the child, so the save code itself must notice and report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // 200 bytes is less than a full preset's text, so both later saves must hit the limit.
        const rlimit limit { 200, 200 };
        setrlimit(RLIMIT_FSIZE, &limit);
        failures += library.manager->savePresetAs("Take", {}) ? 10 : 0;
        failures += library.manager->savePresetAs("Other", {}) ? 100 : 0;
        std::exit(failures);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    const auto presets = shared.folder.getChildFile("QUARVO/QUARVO Tonra/Presets");
    const auto take = presets.getChildFile("Take.tnprs");
    // Take still holds the first save's DryWet of 100, not the 12.5 set before the failed
    // overwrite.
    EXPECT_TRUE(take.loadFileAsString().contains("<key>DryWet</key>\r\n    <real>100</real>")) << take.loadFileAsString();
    juce::StringArray names;
    for (const auto& f : presets.findChildFiles(juce::File::findFiles, false, "*"))
        names.add(f.getFileName());
    EXPECT_EQ(names, juce::StringArray("Take.tnprs")); // no "Other", no temporary
}

TEST(PresetRobustness, BrokenUserFilesListAndLoadAsTheDefaultState)
{
    ScopedFolders folders;
    const auto dir = folders.userPresets();
    dir.createDirectory();

    juce::MemoryBlock binary;
    // The fixed seed gives the binary file the same bytes on every run.
    juce::Random random(1234);
    for (int i = 0; i < 4096; ++i)
        binary.append(std::array<uint8_t, 1> { uint8_t(random.nextInt(256)) }.data(), 1);

    const juce::String valid = presetText("<key>DryWet</key><real>5</real>");
    writeFile(dir.getChildFile("Empty.tnprs"), "");
    writeFile(dir.getChildFile("Truncated.tnprs"), valid.substring(0, valid.length() / 2));
    writeFile(dir.getChildFile("Garbage.tnprs"), "}{ this is not a preset");
    dir.getChildFile("Binary.tnprs").replaceWithData(binary.getData(), binary.getSize());
    // 200000 opening tags that are never closed.
    writeFile(dir.getChildFile("Nested.tnprs"), juce::String::repeatedString("<a>", 200000));
    writeFile(dir.getChildFile("Entities.tnprs"),
              "<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><plist><dict><key>DryWet</key><real>&a;</real></dict></plist>");
    // Several megabytes of otherwise well-formed preset.
    writeFile(dir.getChildFile("Huge.tnprs"),
              presetText(juce::String::repeatedString("<key>DryWet</key><real>5</real>", 150000)));

    Library library;
    const auto defaults = makeDefaultState(library.processor.parameters);
    // Each broken file must be listed, load without failing, leave the state at the defaults and
    // report no categories.
    for (const char* name : { "EMPTY", "TRUNCATED", "GARBAGE", "BINARY", "NESTED", "ENTITIES", "HUGE" })
    {
        auto* preset = library.find(name, Preset::Kind::User);
        ASSERT_NE(preset, nullptr) << name;
        ASSERT_TRUE(library.manager->setPreset(preset)) << name;
        EXPECT_TRUE(library.processor.state.isEquivalentTo(defaults)) << name;
        EXPECT_TRUE(library.manager->getCategories(preset).empty()) << name;
    }
}

TEST(PresetRobustness, CategoriesFollowTheFilesWhileTheListIsRescanned)
{
    ScopedFolders folders;
    // 40 files spread over cat0, cat1 and cat2 by index modulo 3.
    for (int i = 0; i < 40; ++i)
        writeFile(folders.userPresets().getChildFile("Preset " + juce::String(i) + ".tnprs"),
                  presetText("<key>Categories</key><array><string>cat" + juce::String(i % 3)
                             + "</string></array>"));

    Library library;
    auto& manager = *library.manager;
    // Churn the list while filtering by category, as the browser would.
    manager.selectedCategories = { "cat1" };
    // Even rounds delete a file and odd rounds rewrite one as cat1; from round 40 on, files 0 to
    // 19 are visited again. After each rescan, every preset passing the filter must report exactly
    // cat1 from its current file, so categories left over from a deleted or rewritten file would
    // show.
    for (int round = 0; round < 60; ++round)
    {
        const auto file = folders.userPresets().getChildFile("Preset " + juce::String(round % 40) + ".tnprs");
        if (round % 2 == 0)
            file.deleteFile();
        else
            writeFile(file, presetText("<key>Categories</key><array><string>cat1</string></array>"));
        manager.retrieveUserPresets();
        for (auto* p : manager.filterPresets())
            EXPECT_EQ(manager.getCategories(p), std::vector<juce::String> { "cat1" });
    }
}

TEST(PresetRobustness, ParameterChangesFromManyThreadsOnlyRaiseTheFlags)
{
    ScopedFolders folders;
    Library library;
    auto& manager = *library.manager;
    // Both flags are cleared first, so only the threaded calls can set them.
    manager.isModified = false;
    manager.displayNeedsUpdate = false;

    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Threads spin until go is set, so their calls overlap as much as possible.
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 10000; ++i)
                manager.parameterHasChanged();
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(manager.isModified);
    EXPECT_TRUE(manager.displayNeedsUpdate);
}
