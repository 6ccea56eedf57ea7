#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tonra
{
// The one way the project writes a file: renders, plots, CSVs, states,
// presets, settings, the demo's files.
//
// A file is written in full to a temporary file with a short hidden name
// (".tonra-" and eight random characters) in the target's own folder, every
// write and the final flush, fsync and close checked, and only then renamed
// onto the target's name. Nothing partial ever takes a real file's name, a
// failure leaves the previous file as it was, and the temporary is removed on
// every failure (and, in a program that asks for it, on SIGINT and SIGTERM).
//
// Targets: a new file, or (only when replacing is allowed) an existing
// regular file, whose permissions the new one keeps. A symbolic link is
// followed: the file it names is replaced and the link stays. Folders,
// devices, pipes and sockets are never replaced, nor a link that leads to
// nothing or to one of them.
//
// Threads: a PendingFile belongs to the thread that made it. The list of
// temporaries that the signal handler removes is a fixed table of atomics,
// safe to use from any thread; the handler only calls unlink().
namespace Files
{
// What a name will be written as, once checked.
struct Target
{
    juce::File named;    // as given
    juce::File resolved; // the file that is written: `named`, or where its link leads
    bool exists = false;
};

// Empty when `file` may be written, else why not, worded to follow the
// file's name ("exists (use --force to replace it)" when `replaceExisting`
// is false and `replaceHint` is that text, "is a folder", ...).
juce::String checkTarget(const juce::File& file, bool replaceExisting, Target& target,
                         const juce::String& replaceHint = "exists");

// True when `a` and `b` name the same file, existing or not (through links,
// "..", other spellings of the same folder).
bool sameFile(const juce::File& a, const juce::File& b);

// A file being written. Data goes to the temporary until commit().
class PendingFile
{
public:
    // Creates the temporary beside `target.resolved`; null with `problem` set
    // when it cannot be made.
    static std::unique_ptr<PendingFile> create(const Target& target, juce::String& problem);
    // Removes the temporary unless it was committed.
    ~PendingFile();

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Buffered writing; the first failure sticks and fails everything after it.
    bool write(const void* data, size_t size);
    bool setPosition(juce::int64 position);
    juce::int64 getPosition() const { return position; }
    bool failed() const { return error != 0; }

    // An OutputStream writing into this file (for JUCE's audio writers, for
    // example); it does not own the file and must not outlive it.
    std::unique_ptr<juce::OutputStream> createStream();

    // Writes what is buffered, then fsync and close, each checked. False
    // with `problem` set when anything failed since the file was created.
    bool finish(juce::String& problem);
    // Renames the finished temporary onto the target. Without
    // `replaceExisting`, a file that appeared at the target since it was
    // checked is not replaced.
    bool commit(bool replaceExisting, juce::String& problem);

    const Target& getTarget() const { return target; }
    juce::File getTemporaryFile() const { return juce::File(temporaryPath); }

private:
    PendingFile(const Target& target, int fd, juce::String temporaryPath, int slot);
    bool flushBuffer();
    bool fail(int errorNumber);
    void removeTemporary();
    juce::String describeError() const;

    Target target;
    int fd = -1;
    juce::String temporaryPath;
    int slot = -1;
    int error = 0;
    bool finished = false;
    bool committed = false;
    juce::int64 position = 0;
    juce::HeapBlock<char> buffer;
    size_t buffered = 0;
    juce::int64 bufferStart = 0;
};

// Checks, writes and commits `size` bytes to `file` in one go. False with
// `problem` set (worded to follow the file's name) when anything failed;
// the file is then as it was.
bool writeFile(const juce::File& file, const void* data, size_t size, bool replaceExisting, juce::String& problem);
bool writeFile(const juce::File& file, const juce::MemoryBlock& data, bool replaceExisting, juce::String& problem);

// Makes SIGINT, SIGTERM and SIGHUP remove every temporary still being
// written before the process ends as the signal would end it. For programs
// of our own only: a plug-in never installs signal handlers in its host.
void removeTemporariesOnSignals();
} // namespace Files
} // namespace tonra
