#pragma once

#include <juce_core/juce_core.h>

namespace tonra
{
// Reading files that come from anywhere (downloads, other machines, a broken
// disk, a hostile user): only regular files are read, and the size limit
// applies to the bytes actually read, never to the size a file reports
// (/dev/zero reports 0 bytes and never ends; a pipe reports nothing and
// may never answer).
//
// Threads: no shared state; any thread but the audio thread.
namespace Files
{
struct ReadResult
{
    bool ok = false;
    juce::MemoryBlock data;
    // Why nothing was read, worded to follow the file's name:
    // "does not exist", "is a folder", "is not a regular file (a device, pipe
    // or socket)", "is larger than 1 MB", "cannot be read (...)".
    juce::String problem;
};

// Reads the whole of `file` when it is a regular file of at most
// `maximumBytes` bytes. Never blocks on a pipe and never reads more than
// `maximumBytes` + 1 bytes.
ReadResult readRegularFile(const juce::File& file, size_t maximumBytes);

// Bytes as text the way JUCE reads a text file (UTF-8, or UTF-16 with a
// byte-order mark).
juce::String textFromBytes(const juce::MemoryBlock& bytes);

// "1 MB", "512 bytes": a size limit for messages.
juce::String describeSize(size_t bytes);
} // namespace Files
} // namespace tonra
