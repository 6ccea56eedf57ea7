#include "files/FileReading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tonra
{
namespace Files
{
namespace
{
juce::String systemError(int error)
{
    return juce::String::fromUTF8(std::strerror(error));
}

// Closes the descriptor on every way out.
struct Descriptor
{
    explicit Descriptor(int fd_) : fd(fd_) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};
} // namespace

juce::String describeSize(size_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return juce::String((juce::int64) (bytes >> 20)) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return juce::String((juce::int64) (bytes >> 10)) + " KB";
    return juce::String((juce::int64) bytes) + " bytes";
}

ReadResult readRegularFile(const juce::File& file, size_t maximumBytes)
{
    ReadResult result;
    if (file == juce::File())
    {
        result.problem = "has no name";
        return result;
    }
    const auto path = file.getFullPathName();

    // The type is checked before opening: opening some devices has effects
    // of its own, and opening a pipe for reading may wait for a writer.
    struct stat info {};
    if (::stat(path.toRawUTF8(), &info) != 0)
    {
        result.problem = errno == ENOENT ? juce::String("does not exist") : "cannot be read (" + systemError(errno) + ")";
        return result;
    }
    if (S_ISDIR(info.st_mode))
    {
        result.problem = "is a folder";
        return result;
    }
    if (!S_ISREG(info.st_mode))
    {
        result.problem = "is not a regular file (a device, pipe or socket)";
        return result;
    }

    // Non-blocking, in case it was swapped for a pipe since: the type is
    // checked again on what was actually opened.
    Descriptor in(::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in.fd < 0)
    {
        result.problem = "cannot be read (" + systemError(errno) + ")";
        return result;
    }
    if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        result.problem = "is not a regular file (a device, pipe or socket)";
        return result;
    }

    // The reported size is only a hint for the first allocation.
    std::vector<char> bytes;
    bytes.reserve((info.st_size > 0 ? std::min(size_t(info.st_size), maximumBytes) : 0) + 1);
    size_t total = 0;
    char chunk[65536];
    for (;;)
    {
        const size_t wanted = std::min(sizeof chunk, maximumBytes + 1 - total);
        const auto n = ::read(in.fd, chunk, wanted);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            result.problem = "cannot be read (" + systemError(errno) + ")";
            return result;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        total += size_t(n);
        if (total > maximumBytes)
        {
            result.problem = "is larger than " + describeSize(maximumBytes);
            return result;
        }
    }
    result.data = juce::MemoryBlock(bytes.data(), bytes.size());
    result.ok = true;
    return result;
}

juce::String textFromBytes(const juce::MemoryBlock& bytes)
{
    return juce::String::createStringFromData(bytes.getData(), (int) bytes.getSize());
}
} // namespace Files
} // namespace tonra
