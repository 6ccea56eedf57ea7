#pragma once

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tonra
{
// Death tests run their statement in a fresh copy of the test program
// (gtest's "threadsafe" style: safe beside JUCE's threads), which repeats
// the test from its start. This folder is the same in the test and in that
// copy, so the test can look at what the copy left behind.
class ChildProcessFolder
{
public:
    explicit ChildProcessFolder(const char* prefix)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = std::getenv(variable))
        {
            folder = juce::File(juce::String::fromUTF8(inherited));
            inChild = true;
            return;
        }
        folder = makeTemporaryFolder(prefix);
        setenv(variable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ChildProcessFolder()
    {
        if (inChild)
            return;
        unsetenv(variable);
        folder.deleteRecursively();
    }

    ChildProcessFolder(const ChildProcessFolder&) = delete;
    ChildProcessFolder& operator=(const ChildProcessFolder&) = delete;

    // Every name in the folder, hidden ones included, sorted.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            result.add(f.getFileName());
        result.sort(false);
        return result;
    }

    juce::File folder;

private:
    static constexpr const char* variable = "TONRA_TEST_CHILD_FOLDER";
    bool inChild = false;
};
} // namespace tonra
