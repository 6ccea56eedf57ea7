#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <unistd.h>

namespace tonra
{
// A new folder under the temporary directory that no other test process can
// pick: CTest runs test processes side by side, and two of them asking for
// the same "nonexistent" name at once would share, and delete, each other's.
inline juce::File makeTemporaryFolder(const juce::String& prefix)
{
    static std::atomic<int> counter { 0 };
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile(prefix + "-" + juce::String((int) getpid()) + "-" + juce::String(++counter));
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}
} // namespace tonra
