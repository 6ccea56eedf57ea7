// tonra-editor-load [SECONDS]
//
// Opens the plug-in's editor in a window, as a host does, and measures the
// CPU time the process spends over SECONDS (10 by default) in each of these
// states, in percent of one core, as the scheduler counts it:
//
//   idle, controls page        no audio
//   idle, pitch page           no audio
//   scrolling, pitch page      a sung phrase through the processor in real time
//   playing, controls page     the same, with the pitch page hidden
//
// While audio plays, the audio thread's own time (the processing) is measured
// apart and taken out: what remains is the editor and everything else on the
// message thread, the cost of the window. Each figure is given twice: as the
// scheduler counts CPU time, and as the kernel's clock-tick accounting in
// /proc reports it (how tests/host/standalone-window.sh measures), which
// misses much of the many short wake-ups of an idle window. Run it under a display, for example
// `xvfb-run -a -s "-screen 0 1920x1080x24" tonra-editor-load`.

#include "dsp/DemoPhrase.h"
#include "editor/TonraEditor.h"
#include "processor/TonraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace tonra
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// CPU time in seconds, as the scheduler counts it (not sampled at clock
// ticks, which misses most of the many short wake-ups of an idle window).
double cpuSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double processCpu()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// The same as the kernel's tick accounting reports it in /proc (user and
// system time, fields 14 and 15): what tests/host/standalone-window.sh reads.
double tickSeconds(const std::string& statPath)
{
    std::ifstream in(statPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::atoll(field.c_str());
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// Plays the demo phrase, looped, through the processor at the pace of a
// 48 kHz audio device with 512-frame blocks.
class AudioThread
{
public:
    explicit AudioThread(TonraProcessor& p) : processor(p)
    {
        const auto voice = demoPhrase().render(rate);
        phrase.assign(voice.begin(), voice.end());
    }

    ~AudioThread() { stop(); }

    void start()
    {
        running = true;
        tid = 0;
        thread = std::thread([this] { run(); });
        pthread_getcpuclockid(thread.native_handle(), &clock);
        while (tid.load() == 0)
            std::this_thread::yield();
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // The audio thread's CPU time so far (while it runs).
    double cpu() const { return thread.joinable() ? cpuSeconds(clock) : 0.0; }
    double ticks() const
    {
        return thread.joinable() ? tickSeconds("/proc/self/task/" + std::to_string(tid.load()) + "/stat") : 0.0;
    }

private:
    void run()
    {
        tid = (long) syscall(SYS_gettid);
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(int64_t(1e6 * block / rate));
        size_t position = 0;
        while (running)
        {
            for (int i = 0; i < block; ++i, ++position)
            {
                const float x = phrase[position % phrase.size()];
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
            }
            processor.processBlock(buffer, midi);
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    TonraProcessor& processor;
    std::vector<float> phrase;
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<long> tid { 0 };
    clockid_t clock {};
};

// Steps through the states, one measurement each, then ends the message loop.
class Measurement : public juce::Timer
{
public:
    Measurement(TonraProcessor& p, TonraEditor& e, double seconds_) : processor(p), editor(e), audio(p), seconds(seconds_)
    {
        startTimer(200);
    }

    void timerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        if (!started)
            begin(0, now);
        else if (now - startedAt >= settle + seconds)
            finish(now);
    }

private:
    struct State
    {
        const char* name;
        int page;
        bool playing;
    };
    static constexpr State states[] = { { "idle, controls page", 0, false },
                                         { "idle, pitch page", 1, false },
                                         { "scrolling, pitch page", 1, true },
                                         { "playing, controls page", 0, true } };
    static constexpr double settle = 2.0;

    void begin(int index, double now)
    {
        current = index;
        const auto& s = states[current];
        editor.onPageSelected(s.page);
        if (s.playing && !playing)
        {
            audio.start();
            playing = true;
        }
        if (!s.playing && playing)
        {
            audio.stop();
            playing = false;
        }
        startedAt = now;
        started = true;
        // The measurement starts once the state has settled.
        juce::Timer::callAfterDelay(int(settle * 1000.0), [this] {
            processStart = processCpu();
            audioStart = audio.cpu();
            processTicksStart = tickSeconds("/proc/self/stat");
            audioTicksStart = audio.ticks();
            wallStart = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        });
    }

    void finish(double now)
    {
        const double wall = now - wallStart;
        const double total = processCpu() - processStart;
        const double audioTime = playing ? audio.cpu() - audioStart : 0.0;
        const double totalTicks = tickSeconds("/proc/self/stat") - processTicksStart;
        const double audioTicks = playing ? audio.ticks() - audioTicksStart : 0.0;
        const auto& s = states[current];
        std::printf("%-24s editor %5.2f %% of one core (by clock ticks %5.2f %%)", s.name,
                    100.0 * (total - audioTime) / wall, 100.0 * (totalTicks - audioTicks) / wall);
        if (s.playing)
            std::printf("   audio thread %5.2f %%", 100.0 * audioTime / wall);
        std::printf("\n");
        std::fflush(stdout);
        if (current + 1 < int(std::size(states)))
        {
            begin(current + 1, now);
            return;
        }
        audio.stop();
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    TonraProcessor& processor;
    TonraEditor& editor;
    AudioThread audio;
    double seconds;
    bool started = false;
    int current = 0;
    bool playing = false;
    double startedAt = 0.0, wallStart = 0.0, processStart = 0.0, audioStart = 0.0;
    double processTicksStart = 0.0, audioTicksStart = 0.0;
};
} // namespace
} // namespace tonra

int main(int argc, char** argv)
{
    using namespace tonra;

    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;

    // A private, empty documents and settings folder, and no online lookup.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("tonra-editor-load", "", false);
    home.getChildFile("Documents").createDirectory();
    home.getChildFile("Settings").createDirectory();
    setenv("TONRA_DOCUMENTS_DIR", home.getChildFile("Documents").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_SETTINGS_DIR", home.getChildFile("Settings").getFullPathName().toRawUTF8(), 1);
    setenv("TONRA_INFO_URL", "", 1);

    // JUCE treats this program as the standalone application it is: without a
    // window manager (under Xvfb) its X11 layer then ignores the errors that
    // window-manager properties missing from the display raise.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::fprintf(stderr, "tonra-editor-load: no display (run it under xvfb-run)\n");
            status = 1;
        }
        else
        {
            std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
            processor->setRateAndBufferSizeDetails(rate, block);
            processor->prepareToPlay(rate, block);
            // Correction on, as a singer would use the pitch view.
            if (auto* tune = processor->getTreeState().getParameter("TuneState"))
                tune->setValueNotifyingHost(1.0f);
            std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
            auto* tonraEditor = dynamic_cast<TonraEditor*>(editor.get());
            // A plain window of the editor's size, as a host gives it.
            editor->addToDesktop(0);
            editor->setVisible(true);
            std::printf("window %d x %d, %g s per state\n", editor->getWidth(), editor->getHeight(), seconds);
            {
                Measurement measurement(*processor, *tonraEditor, seconds);
                juce::MessageManager::getInstance()->runDispatchLoop();
            }
            editor->removeFromDesktop();
            editor.reset();
        }
    }
    home.deleteRecursively();
    return status;
}
