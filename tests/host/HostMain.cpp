/*
 * Test entry point for the hosted plug-in tests. It starts JUCE's GUI support, points the
 * plug-ins' documents and settings folders at a fresh temporary home through environment
 * variables, runs every test and removes that home afterwards.
 */
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Kept alive for the whole run, since the editors under test need JUCE's message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    // The plug-ins under test must not see the real user folders.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("tonra-host-home", "", false);
    home.createDirectory();
    setenv("TONRA_DOCUMENTS_DIR", home.getChildFile("Documents").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_SETTINGS_DIR", home.getChildFile("Settings").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_INFO_URL", "", 1);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Removed after all tests have run, before the result is returned.
    home.deleteRecursively();
    return result;
}
