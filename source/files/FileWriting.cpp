/*
 * Writes a file by way of a randomly named temporary in the target's folder, renamed into place
 * only after its data is flushed and synced. checkTarget resolves a symbolic link and refuses
 * folders and non-regular files. PendingFile buffers the writes and keeps the first error, and it
 * must be finished before commit checks the target again and renames. Open temporaries sit in a
 * fixed table, which a signal handler installed by removeTemporariesOnSignals uses to unlink them
 * before the process ends.
 */
#include "files/FileWriting.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonra
{
namespace Files
{
namespace
{
// Longest file name most file systems take, in bytes.
constexpr size_t longestFileName = 255;
// Writes are gathered in a 64 KiB buffer before they reach the descriptor.
constexpr size_t bufferSize = 1 << 16;

juce::String systemError(int error)
{
    return juce::String::fromUTF8(std::strerror(error));
}

juce::String resolvedPath(const juce::String& path)
{
    // With a null buffer, realpath allocates the result, which is freed here; an empty string
    // means the path does not resolve.
    char* real = ::realpath(path.toRawUTF8(), nullptr);
    if (real == nullptr)
        return {};
    juce::String result = juce::String::fromUTF8(real);
    std::free(real);
    return result;
}

// The temporaries being written, for the signal handler: fixed storage, so
// that registering needs no allocation and the handler reads plain bytes.
struct TemporarySlot
{
    // 0 free, 1 being filled or emptied, 2 holds a path to remove
    std::atomic<int> state { 0 };
    char path[PATH_MAX] {};
};
std::array<TemporarySlot, 32> temporaries;

int registerTemporary(const juce::String& path)
{
    const auto bytes = path.getNumBytesAsUTF8();
    // A path that cannot fit together with its terminating zero is not registered.
    if (bytes + 1 > sizeof(TemporarySlot::path))
        return -1;
    for (size_t i = 0; i < temporaries.size(); ++i)
    {
        int expected = 0;
        // Claiming a slot by moving it from 0 to 1 keeps two threads from filling the same slot;
        // the path is copied before the release store of 2 makes it visible to the handler.
        if (temporaries[i].state.compare_exchange_strong(expected, 1))
        {
            std::memcpy(temporaries[i].path, path.toRawUTF8(), bytes + 1);
            temporaries[i].state.store(2, std::memory_order_release);
            return int(i);
        }
    }
    return -1; // more than the table holds at once: still written, just not removed on a signal
}

void unregisterTemporary(int slot)
{
    // Storing 0 stops the handler from unlinking a path that has been renamed or already removed;
    // a slot of -1 was never registered.
    if (slot >= 0)
        temporaries[(size_t) slot].state.store(0, std::memory_order_release);
}

// C++ linkage, as C++17 allows a signal handler: declared extern "C" it would
// be a global symbol of that plain name, unnamed namespace or not.
void removeTemporariesAndEnd(int signalNumber)
{
    // Only slots in state 2 hold a complete path; a slot that is being filled or emptied is
    // skipped.
    for (auto& slot : temporaries)
        if (slot.state.load(std::memory_order_acquire) == 2)
            ::unlink(slot.path);
    // The handler was reset on entry: the signal now ends the process as it
    // would have without us.
    ::raise(signalNumber);
}

// Short random names, so that a target name near the file-name limit still
// leaves room for its temporary.
juce::String temporaryNameCandidate()
{
    // Unpredictable enough to avoid collisions between processes and
    // threads; O_EXCL settles the rest.
    static std::atomic<juce::uint32> counter { 0 };
    // The seed mixes the clock, the process id in the high half and a per-call counter times a
    // constant, so calls within the same tick still differ.
    juce::Random random(juce::Time::getHighResolutionTicks() ^ ((juce::int64) ::getpid() << 32)
                        ^ (juce::int64) (counter++ * 2654435761u));
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    juce::String name(".tonra-");
    // Eight characters after the prefix give 15-byte names.
    for (int i = 0; i < 8; ++i)
        name << alphabet[random.nextInt((int) sizeof(alphabet) - 1)];
    return name;
}

// Adapts a PendingFile to juce::OutputStream; flush does nothing here because setPosition and
// finish write the buffer out.
class PendingFileStream final : public juce::OutputStream
{
public:
    explicit PendingFileStream(PendingFile& file_) : file(file_) {}
    void flush() override {}
    bool setPosition(juce::int64 newPosition) override { return file.setPosition(newPosition); }
    juce::int64 getPosition() override { return file.getPosition(); }
    bool write(const void* data, size_t size) override { return file.write(data, size); }

private:
    PendingFile& file;
};
} // namespace

juce::String checkTarget(const juce::File& file, bool replaceExisting, Target& target, const juce::String& replaceHint)
{
    // target is reset and named is set first, so nothing from an earlier use remains.
    target = {};
    target.named = file;
    if (file == juce::File())
        return "has no name";
    if (file.getFileName().getNumBytesAsUTF8() > longestFileName)
        return "has a name longer than " + juce::String((int) longestFileName) + " bytes";

    const auto path = file.getFullPathName();
    struct stat info {};
    // lstat sees a link itself, not what it points to, so links are resolved explicitly below.
    if (::lstat(path.toRawUTF8(), &info) != 0)
    {
        if (errno != ENOENT)
            return "cannot be checked (" + systemError(errno) + ")";
        // A missing target is accepted when its folder exists, and it is then written under its
        // own name.
        if (!file.getParentDirectory().isDirectory())
            return "is in a folder that does not exist";
        target.resolved = file;
        return {};
    }

    target.resolved = file;
    if (S_ISLNK(info.st_mode))
    {
        // A link is written through to its destination: the file it leads to is replaced, and the
        // link itself stays.
        const auto destination = resolvedPath(path);
        if (destination.isEmpty() || ::stat(destination.toRawUTF8(), &info) != 0)
            return "is a symbolic link that leads to nothing";
        target.resolved = juce::File(destination);
    }
    if (S_ISDIR(info.st_mode))
        return "is a folder";
    if (!S_ISREG(info.st_mode))
        return "is not a regular file (a device, pipe or socket); it is never replaced";
    target.exists = true;
    // When replacing is not allowed, an existing file returns the caller's hint as the refusal;
    // target.exists is already set by this point.
    if (!replaceExisting)
        return replaceHint;
    return {};
}

bool sameFile(const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;
    if (a == b)
        return true;
    struct stat infoA {}, infoB {};
    const bool aExists = ::stat(a.getFullPathName().toRawUTF8(), &infoA) == 0;
    const bool bExists = ::stat(b.getFullPathName().toRawUTF8(), &infoB) == 0;
    // When both exist they match on device and inode, so two links or hard links to one file are
    // the same.
    if (aExists && bExists)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    if (aExists != bExists)
        return false;
    // Neither exists yet: the same name in the same folder.
    const auto folderA = resolvedPath(a.getParentDirectory().getFullPathName());
    const auto folderB = resolvedPath(b.getParentDirectory().getFullPathName());
    // Folders are compared after resolving links; a folder that cannot be resolved never matches.
    return folderA.isNotEmpty() && folderA == folderB && a.getFileName() == b.getFileName();
}

PendingFile::PendingFile(const Target& target_, int fd_, juce::String temporaryPath_, int slot_)
    : target(target_), fd(fd_), temporaryPath(std::move(temporaryPath_)), slot(slot_), buffer(bufferSize)
{
}

std::unique_ptr<PendingFile> PendingFile::create(const Target& target, juce::String& problem)
{
    const auto folder = target.resolved.getParentDirectory();
    // Up to 100 names are tried; only EEXIST moves on to another name, and any other error ends at
    // once.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto path = folder.getChildFile(temporaryNameCandidate()).getFullPathName();
        // O_EXCL with O_NOFOLLOW refuses any existing name, whether it is a link or not, so only a
        // freshly created file is opened.
        const int fd = ::open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            problem = "cannot be written (" + systemError(errno) + ")";
            return nullptr;
        }
        const int slot = registerTemporary(path);
        std::unique_ptr<PendingFile> file(new PendingFile(target, fd, path, slot));
        // A replaced file keeps its permissions.
        struct stat info {};
        if (target.exists && ::stat(target.resolved.getFullPathName().toRawUTF8(), &info) == 0)
            ::fchmod(fd, info.st_mode & 07777);
        return file;
    }
    problem = "cannot be written (no free temporary name in its folder)";
    return nullptr;
}

PendingFile::~PendingFile()
{
    if (!committed)
        removeTemporary();
}

void PendingFile::removeTemporary()
{
    if (fd >= 0)
    {
        ::close(fd);
        fd = -1;
    }
    if (temporaryPath.isNotEmpty())
        ::unlink(temporaryPath.toRawUTF8());
    unregisterTemporary(slot);
    slot = -1;
}

bool PendingFile::fail(int errorNumber)
{
    // Only the first error is kept; a zero errno is recorded as EIO, so error is never left at 0
    // after a failure.
    if (error == 0)
        error = errorNumber != 0 ? errorNumber : EIO;
    return false;
}

bool PendingFile::flushBuffer()
{
    if (error != 0)
        return false;
    if (buffered == 0)
        return true;
    // The descriptor's offset is wherever the last flush ended, so seeking to bufferStart puts
    // these bytes at their logical place.
    if (::lseek(fd, (off_t) bufferStart, SEEK_SET) < 0)
        return fail(errno);
    size_t done = 0;
    while (done < buffered)
    {
        const auto n = ::write(fd, buffer.get() + done, buffered - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        // A write of zero bytes would loop forever, so it is treated as a full disk.
        if (n == 0)
            return fail(ENOSPC);
        done += size_t(n);
    }
    buffered = 0;
    return true;
}

bool PendingFile::write(const void* data, size_t size)
{
    if (error != 0 || finished)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // An empty buffer starts at the current logical position, which setPosition may just have
        // moved.
        if (buffered == 0)
            bufferStart = position;
        const size_t room = bufferSize - buffered;
        const size_t n = std::min(room, size);
        std::memcpy(buffer.get() + buffered, bytes, n);
        buffered += n;
        position += (juce::int64) n;
        bytes += n;
        size -= n;
        // Only a full buffer is flushed here; the rest waits for setPosition or finish.
        if (buffered == bufferSize && !flushBuffer())
            return false;
    }
    return true;
}

bool PendingFile::setPosition(juce::int64 newPosition)
{
    if (error != 0 || finished || newPosition < 0)
        return false;
    // Pending bytes belong at bufferStart, not at the new position, so they go out first.
    if (!flushBuffer())
        return false;
    position = newPosition;
    return true;
}

std::unique_ptr<juce::OutputStream> PendingFile::createStream()
{
    return std::make_unique<PendingFileStream>(*this);
}

juce::String PendingFile::describeError() const
{
    if (error == ENOSPC || error == EDQUOT || error == EFBIG)
        return "cannot be written: the disk is full or a file size limit was reached (" + systemError(error) + ")";
    return "cannot be written (" + systemError(error) + ")";
}

bool PendingFile::finish(juce::String& problem)
{
    // A second call only reports the earlier outcome.
    if (finished)
        return error == 0;
    flushBuffer();
    // fsync before the rename makes the data reach the disk before the new name does.
    if (error == 0 && ::fsync(fd) != 0)
        fail(errno);
    // A close error is recorded too, since some file systems report write failures only at that
    // point.
    if (::close(fd) != 0 && error == 0)
        fail(errno);
    fd = -1;
    finished = true;
    if (error != 0)
    {
        problem = describeError();
        removeTemporary();
        return false;
    }
    return true;
}

bool PendingFile::commit(bool replaceExisting, juce::String& problem)
{
    // commit needs a successful finish and runs only once; a failed finish has already removed the
    // temporary.
    if (!finished || error != 0 || committed)
    {
        problem = "cannot be written (it was not finished)";
        return false;
    }

    // The target may have changed while the file was being made.
    Target now;
    const auto refusal = checkTarget(target.named, replaceExisting, now, "exists now (it appeared while it was being written)");
    // The target is checked again under its name: a link that now leads elsewhere, or a file that
    // appeared while replacing is off, refuses the commit and drops the temporary.
    if (refusal.isNotEmpty() || now.resolved != target.resolved)
    {
        problem = refusal.isNotEmpty() ? refusal : "changed while it was being written";
        removeTemporary();
        return false;
    }

    const auto destination = target.resolved.getFullPathName();
    int renamed = -1;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    // On Linux with RENAME_NOREPLACE, a file that appears between the check and the rename fails
    // with EEXIST instead of being overwritten.
    if (!replaceExisting)
        renamed = ::renameat2(AT_FDCWD, temporaryPath.toRawUTF8(), AT_FDCWD, destination.toRawUTF8(), RENAME_NOREPLACE);
    else
#endif
        renamed = ::rename(temporaryPath.toRawUTF8(), destination.toRawUTF8());
    if (renamed != 0)
    {
        const int why = errno;
        problem = why == EEXIST ? juce::String("exists now (it appeared while it was being written)")
                                : "cannot be put in place (" + systemError(why) + ")";
        removeTemporary();
        return false;
    }
    // The temporary's name is gone from here on, so the destructor must not unlink it, and the
    // signal slot is freed.
    committed = true;
    unregisterTemporary(slot);
    slot = -1;

    // The rename itself is made durable with the folder.
    const int folder = ::open(target.resolved.getParentDirectory().getFullPathName().toRawUTF8(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder does not fail the commit, because the file is already in
    // place.
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool writeFile(const juce::File& file, const void* data, size_t size, bool replaceExisting, juce::String& problem)
{
    Target target;
    problem = checkTarget(file, replaceExisting, target);
    if (problem.isNotEmpty())
        return false;
    auto pending = PendingFile::create(target, problem);
    if (pending == nullptr)
        return false;
    // A write error is not checked here; it is kept in the file and reported by finish.
    pending->write(data, size);
    return pending->finish(problem) && pending->commit(replaceExisting, problem);
}

bool writeFile(const juce::File& file, const juce::MemoryBlock& data, bool replaceExisting, juce::String& problem)
{
    return writeFile(file, data.getData(), data.getSize(), replaceExisting, problem);
}

void removeTemporariesOnSignals()
{
    // Only these three signals are handled; a temporary is left behind by any other way of ending.
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction action {};
        action.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signalNumber, &action, nullptr);
    }
}
} // namespace Files
} // namespace tonra
