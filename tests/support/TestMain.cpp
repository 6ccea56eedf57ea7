// Entry point of the JUCE-based tests: JUCE's GUI runtime is initialised once,
// and every test process gets its own fresh user and settings folders so that
// nothing reads or writes the real home folder and parallel runs never meet.
#include "support/TemporaryFolder.h"
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto home = tonra::makeTemporaryFolder("tonra-test-home");
    home.getChildFile("Documents").createDirectory();
    home.getChildFile("Settings").createDirectory();
    setenv("TONRA_DOCUMENTS_DIR", home.getChildFile("Documents").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_SETTINGS_DIR", home.getChildFile("Settings").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_INFO_URL", "", 1);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
