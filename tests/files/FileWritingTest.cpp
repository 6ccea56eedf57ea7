/*
 * Tests writeFile and the pieces it is built on. A table of targets checks which get written, the
 * refusal text, what kind of entry remains at the path, and that no temporary starting with
 * ".tonra-" is left behind. Other tests cover writing through a link with its permissions kept,
 * names at the length limit, and PendingFile holding the previous file in place until finished and
 * committed. Further tests simulate a full disk and signals in a child process, and check that
 * sameFile sees through links and path spellings.
 */
#include "files/FileWriting.h"
#include "support/ChildProcessFolder.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tonra;

namespace
{
// Lists the direct children, files and folders alike, sorted case-sensitively so two listings
// compare in a fixed order.
juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray result;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        result.add(f.getFileName());
    result.sort(false);
    return result;
}

// The writer's temporaries carry this prefix, as the PendingFile test checks, so any such name is
// a leftover.
bool hasTemporary(const juce::File& folder)
{
    for (const auto& name : namesIn(folder))
        if (name.startsWith(".tonra-"))
            return true;
    return false;
}

// Uses lstat, so a link reports S_IFLNK rather than the type of what it leads to. It returns 0
// when nothing exists at the path.
mode_t typeOf(const juce::File& file)
{
    struct stat info {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// Gives each test a fresh temporary folder and removes it afterwards.
class FileWriting : public ::testing::Test
{
protected:
    void SetUp() override { folder = makeTemporaryFolder("tonra-writing"); }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File folder;
};

TEST_F(FileWriting, OnlyNewFilesAndRegularFilesAllowedToBeReplacedAreWritten)
{
    struct Case
    {
        const char* name;
        // Creates whatever the case needs inside the given folder and returns the path to write
        // to.
        std::function<juce::File(const juce::File&)> make; // the target, set up
        bool replaceExisting;
        const char* refusal; // empty: written
        // Compared with typeOf after the write. 0 means nothing may exist there.
        mode_t typeAfter;    // what the target is afterwards
    };
    // Returns a maker that creates the named file with the given text. The "old" text lets a
    // refused case prove the content stayed.
    const auto file = [](const char* name, const char* text) {
        return [=](const juce::File& f) {
            auto target = f.getChildFile(name);
            target.replaceWithText(text);
            return target;
        };
    };
    // The return value of mkfifo is not checked here. A failure would show up as a wrong type
    // afterwards.
    const auto fifo = [](const juce::File& f) {
        auto target = f.getChildFile("pipe");
        ::mkfifo(target.getFullPathName().toRawUTF8(), 0644);
        return target;
    };
    const std::vector<Case> cases = {
        { "a new file", [](const juce::File& f) { return f.getChildFile("new.txt"); }, false, "", S_IFREG },
        { "an existing file, not replacing", file("old.txt", "old"), false, "exists", S_IFREG },
        { "an existing file, replacing", file("old.txt", "old"), true, "", S_IFREG },
        { "an empty folder",
          [](const juce::File& f) {
              // An empty folder, so the refusal comes from its kind, not from its contents.
              auto target = f.getChildFile("folder");
              target.createDirectory();
              return target;
          },
          true, "is a folder", S_IFDIR },
        { "a pipe", fifo, true, "not a regular file", S_IFIFO },
        { "a link to a pipe",
          [&](const juce::File& f) {
              // The link's own type is S_IFLNK, but writing through it would reach a pipe, so the
              // writer must judge the link's destination.
              auto pipe = fifo(f);
              auto link = f.getChildFile("link-to-pipe");
              pipe.createSymbolicLink(link, true);
              return link;
          },
          true, "not a regular file", S_IFLNK },
        { "a link that leads to nothing",
          [](const juce::File& f) {
              // "gone" is never created, so the link leads to nothing.
              auto link = f.getChildFile("dangling");
              f.getChildFile("gone").createSymbolicLink(link, true);
              return link;
          },
          true, "leads to nothing", S_IFLNK },
        { "a file in a missing folder", [](const juce::File& f) { return f.getChildFile("missing/new.txt"); }, true,
          "folder that does not exist", 0 },
        { "a name of 256 bytes",
          [](const juce::File& f) { return f.getChildFile(juce::String::repeatedString("n", 256)); }, true,
          "longer than 255 bytes", 0 },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an empty folder, so files left by earlier cases can't change its
        // outcome.
        folder.deleteRecursively();
        folder.createDirectory();
        const auto target = c.make(folder);
        // A snapshot taken to prove that a refused write adds or removes nothing.
        const auto before = namesIn(folder);
        juce::String problem;
        // Writes the 3 bytes "new". problem receives the refusal text.
        const bool written = Files::writeFile(target, "new", 3, c.replaceExisting, problem);

        EXPECT_EQ(written, juce::String(c.refusal).isEmpty()) << c.name << ": " << problem;
        EXPECT_TRUE(problem.contains(c.refusal)) << c.name << ": " << problem;
        // A folder stays a folder and a link stays a link whether the write succeeds or not.
        EXPECT_EQ(typeOf(target), c.typeAfter) << c.name;
        if (written)
        {
            EXPECT_EQ(target.loadFileAsString(), "new") << c.name;
        }
        else
        {
            // Only the existing-file case leaves a regular file holding "old". Other refused
            // targets can't be loaded as text.
            if (c.typeAfter == S_IFREG)
            {
                EXPECT_EQ(target.loadFileAsString(), "old") << c.name;
            }
            EXPECT_EQ(namesIn(folder), before) << c.name;
        }
        // Checked for every case, written or refused.
        EXPECT_FALSE(hasTemporary(folder)) << c.name;
    }
}

TEST_F(FileWriting, ALinkIsFollowedAndKeptAndAReplacedFileKeepsItsPermissions)
{
    const auto real = folder.getChildFile("real.txt");
    real.replaceWithText("old");
    // 0640 is set on purpose, so finding it again on the replacement proves the mode was carried
    // over.
    ASSERT_EQ(::chmod(real.getFullPathName().toRawUTF8(), 0640), 0);
    const auto link = folder.getChildFile("link.txt");
    ASSERT_TRUE(real.createSymbolicLink(link, true));

    juce::String problem;
    ASSERT_TRUE(Files::writeFile(link, "new", 3, true, problem)) << problem;
    // The link is still a link, so the writer replaced the file it leads to, not the link.
    EXPECT_EQ(typeOf(link), mode_t(S_IFLNK));
    EXPECT_EQ(real.loadFileAsString(), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));
    // Exactly these two names remain: no temporary and no new file beside the link.
    EXPECT_EQ(namesIn(folder), juce::StringArray("link.txt", "real.txt"));
}

TEST_F(FileWriting, ANameAtTheFileSystemsLimitStillHasRoomForItsTemporary)
{
    // 251 + 4 = 255 bytes. The temporary's name is only 15 characters, as checked below, so it
    // fits even here.
    const auto target = folder.getChildFile(juce::String::repeatedString("x", 251) + ".wav");
    juce::String problem;
    ASSERT_TRUE(Files::writeFile(target, "data", 4, false, problem)) << problem;
    EXPECT_EQ(target.loadFileAsString(), "data");
    EXPECT_FALSE(hasTemporary(folder));
}

TEST_F(FileWriting, NothingIsPutInPlaceUntilItIsFinished)
{
    Files::Target target;
    const auto file = folder.getChildFile("take.wav");
    file.replaceWithText("previous");
    // checkTarget returns an empty text when the file may be written, and fills target for
    // PendingFile.
    ASSERT_EQ(Files::checkTarget(file, true, target), "");
    juce::String problem;
    auto pending = Files::PendingFile::create(target, problem);
    ASSERT_NE(pending, nullptr) << problem;
    EXPECT_TRUE(pending->getTemporaryFile().getFileName().startsWith(".tonra-"));
    // ".tonra-" is 7 characters, so 8 more make up the 15.
    EXPECT_EQ(pending->getTemporaryFile().getFileName().length(), 15);

    // A header written last, after the data, as audio writers do.
    pending->write("....data", 8);
    // Seeking back to rewrite the start is why the data goes to a temporary rather than straight
    // into the final file.
    pending->setPosition(0);
    pending->write("HEAD", 4);
    EXPECT_EQ(file.loadFileAsString(), "previous");
    // Committing without finish must fail.
    EXPECT_FALSE(pending->commit(true, problem)) << "committed before it was finished";
    // Dropping an unfinished PendingFile leaves only the original in the folder.
    pending.reset();
    EXPECT_EQ(namesIn(folder), juce::StringArray("take.wav"));

    pending = Files::PendingFile::create(target, problem);
    pending->write("....data", 8);
    pending->setPosition(0);
    pending->write("HEAD", 4);
    // finish completes the temporary but still leaves the target as it was; only commit puts the
    // new content in place.
    ASSERT_TRUE(pending->finish(problem)) << problem;
    EXPECT_EQ(file.loadFileAsString(), "previous");
    ASSERT_TRUE(pending->commit(true, problem)) << problem;
    EXPECT_EQ(file.loadFileAsString(), "HEADdata");
    EXPECT_EQ(namesIn(folder), juce::StringArray("take.wav"));
}

TEST(FileWritingOnAFullDisk, EveryWriteIsCheckedAndThePreviousFileStays)
{
    // A file-size limit stands in for a full disk. The writes fail in a copy
    // of the test program, which reports what it saw through its exit code.
    ChildProcessFolder shared("tonra-full-disk");
    const auto target = shared.folder.getChildFile("take.wav");
    target.replaceWithText("previous");
    const auto child = [&] {
        // With SIGXFSZ ignored, a write past the file-size limit fails with an error instead of
        // killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits are both 20000 bytes, below the size of either block.
        const rlimit limit { 20000, 20000 };
        setrlimit(RLIMIT_FSIZE, &limit);
        juce::MemoryBlock big(200000, true), small(30000, true);
        juce::String problem;
        int failures = 0;
        // Past the limit while writing, and only when what is buffered is written out at the end.
        for (const auto* data : { &big, &small })
        {
            const bool written = Files::writeFile(target, *data, true, problem);
            // Each success adds 100 and each failure with another message adds 10. An exit code of
            // 0 therefore means both writes were refused as a full disk.
            failures += written ? 100 : (problem.contains("the disk is full") ? 0 : 10);
        }
        std::exit(failures);
    };
    // EXPECT_EXIT runs child in another process, so the limit and the ignored signal never reach
    // this one.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    // Back in this process, the previous file must be intact and no temporary may be left.
    EXPECT_EQ(target.loadFileAsString(), "previous");
    EXPECT_EQ(shared.names(), juce::StringArray("take.wav"));
}

TEST(FileWritingInterrupted, SigintAndSigtermRemoveTheTemporary)
{
    for (int signalNumber : { SIGINT, SIGTERM })
    {
        ChildProcessFolder shared("tonra-interrupted");
        const auto target = shared.folder.getChildFile("take.wav");
        const auto child = [&] {
            // The handlers are installed before the temporary exists, so a signal at any later
            // point finds them.
            Files::removeTemporariesOnSignals();
            Files::Target t;
            Files::checkTarget(target, false, t);
            juce::String problem;
            auto pending = Files::PendingFile::create(t, problem);
            juce::MemoryBlock data(100000, true);
            // Written before the signal, so the temporary holds data when the handler runs.
            pending->write(data.getData(), data.getSize());
            std::raise(signalNumber);
        };
        // The process must still die by the same signal, so the handler removes the temporary
        // without turning the signal into a normal exit.
        EXPECT_EXIT(child(), ::testing::KilledBySignal(signalNumber), "");
        // An empty folder: the temporary is gone, and take.wav was never created.
        EXPECT_EQ(shared.names(), juce::StringArray()) << "signal " << signalNumber;
    }
}

TEST_F(FileWriting, SameFileSeesThroughLinksAndOtherSpellings)
{
    const auto a = folder.getChildFile("a.wav");
    a.replaceWithText("a");
    const auto link = folder.getChildFile("link.wav");
    a.createSymbolicLink(link, true);
    const auto sub = folder.getChildFile("sub");
    sub.createDirectory();
    const auto hard = folder.getChildFile("hard.wav");
    // A hard link shares the file's identity under a second name, so comparing paths alone would
    // call the two different.
    ASSERT_EQ(::link(a.getFullPathName().toRawUTF8(), hard.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        juce::File x, y;
        bool same;
    };
    const Case cases[] = {
        { a, a, true },
        { a, link, true },
        { a, hard, true },
        { a, juce::File(sub.getFullPathName() + "/../a.wav"), true },
        { folder.getChildFile("new.png"), juce::File(sub.getFullPathName() + "/../new.png"), true },
        { folder.getChildFile("new.png"), folder.getChildFile("other.png"), false },
        { a, folder.getChildFile("new.png"), false },
        { a, juce::File(), false },
    };
    // Two paths to files that don't exist still count as the same when they spell one location. A
    // default File matches nothing.
    for (const auto& c : cases)
        EXPECT_EQ(Files::sameFile(c.x, c.y), c.same) << c.x.getFullPathName() << " / " << c.y.getFullPathName();
}
} // namespace
