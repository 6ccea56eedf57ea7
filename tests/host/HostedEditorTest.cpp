// Opens the editor of the built VST3 and LV2 in a real window, as a host does,
// automates parameters while it is open, and closes and reopens it. It needs
// a display: ctest runs it under Xvfb (windowed.cmake).
#include "parameters/TonraParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <thread>

using namespace tonra;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const std::string& format, juce::String& error);

namespace
{
// Hosts install their own X error handler; a console program has none, and
// Xlib's default ends the process on the first harmless error (for example a
// property asked of a window manager that Xvfb does not run).
void installLenientXErrorHandler()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    static void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
        set([](void*, void*) { return 0; });
}

class HostedEditor : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under a display, for example xvfb-run";
        installLenientXErrorHandler();
        juce::String error;
        plugin = loadPlugin(GetParam(), error);
        ASSERT_NE(plugin, nullptr) << error;
        plugin->prepareToPlay(48000.0, 512);
    }
    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P(HostedEditor, OpensAutomatesClosesAndReopens)
{
    ASSERT_TRUE(plugin->hasEditor());
    auto& params = plugin->getParameters();
    // Hosts may add a bypass parameter after ours.
    ASSERT_GE(params.size(), (int) TonraParam::Count);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;

    for (int opening = 0; opening < 3; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pump(200);
        // The design size fits a 1920-pixel screen.
        EXPECT_EQ(editor->getWidth(), 1100) << opening;
        EXPECT_EQ(editor->getHeight(), 590) << opening;

        // Automation from an audio-like thread while blocks run, and from the
        // message thread, with the window open and painting.
        std::thread automation([&] {
            for (int step = 0; step < 40; ++step)
            {
                for (int i = 0; i < TonraParam::Count; ++i)
                    params[i]->setValueNotifyingHost(float((step * 7 + i * 3) % 11) / 10.0f);
                buffer.clear();
                plugin->processBlock(buffer, midi);
            }
        });
        for (int step = 0; step < 10; ++step)
        {
            params[TonraParam::PitchShiftingMode]->setValueNotifyingHost(float(step % 2));
            pump(20);
        }
        automation.join();
        pump(100);
        editor->removeFromDesktop();
        editor.reset();
        pump(50);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedEditor, ::testing::Values("VST3", "LV2"),
                         [](const ::testing::TestParamInfo<std::string>& format) { return format.param; });
} // namespace
