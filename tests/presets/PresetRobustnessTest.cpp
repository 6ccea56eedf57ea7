#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace presettest;

TEST(PresetRobustness, BrokenUserFilesListAndLoadAsTheDefaultState)
{
    ScopedFolders folders;
    const auto dir = folders.userPresets();
    dir.createDirectory();

    juce::MemoryBlock binary;
    juce::Random random(1234);
    for (int i = 0; i < 4096; ++i)
        binary.append(std::array<uint8_t, 1> { uint8_t(random.nextInt(256)) }.data(), 1);

    const juce::String valid = presetText("<key>DryWet</key><real>5</real>");
    writeFile(dir.getChildFile("Empty.tnprs"), "");
    writeFile(dir.getChildFile("Truncated.tnprs"), valid.substring(0, valid.length() / 2));
    writeFile(dir.getChildFile("Garbage.tnprs"), "}{ this is not a preset");
    dir.getChildFile("Binary.tnprs").replaceWithData(binary.getData(), binary.getSize());
    writeFile(dir.getChildFile("Nested.tnprs"), juce::String::repeatedString("<a>", 200000));
    writeFile(dir.getChildFile("Entities.tnprs"),
              "<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><plist><dict><key>DryWet</key><real>&a;</real></dict></plist>");
    // Several megabytes of otherwise well-formed preset.
    writeFile(dir.getChildFile("Huge.tnprs"),
              presetText(juce::String::repeatedString("<key>DryWet</key><real>5</real>", 150000)));

    Library library;
    const auto defaults = makeDefaultState(library.processor.parameters);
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
    for (int i = 0; i < 40; ++i)
        writeFile(folders.userPresets().getChildFile("Preset " + juce::String(i) + ".tnprs"),
                  presetText("<key>Categories</key><array><string>cat" + juce::String(i % 3)
                             + "</string></array>"));

    Library library;
    auto& manager = *library.manager;
    // Churn the list while filtering by category, as the browser would.
    manager.selectedCategories = { "cat1" };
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
    manager.isModified = false;
    manager.displayNeedsUpdate = false;

    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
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
