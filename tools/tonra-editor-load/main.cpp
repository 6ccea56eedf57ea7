// tonra-editor-load [SECONDS] [--display-rate HZ]
//
// Opens the plug-in's editor in a window, as a host does, and measures the
// CPU time the process spends over SECONDS (10 by default) in each of these
// states, in percent of one core, as the scheduler counts it:
//
//   empty window               a plain JUCE component of the editor's size,
//                              no audio: what any JUCE window costs on this
//                              display (its refresh timer), the floor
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
// misses much of the many short wake-ups of an idle window. The thread
// switches a second (audio thread left out) count those wake-ups.
//
// Run it under a display, for example
// `xvfb-run -a -s "-screen 0 1920x1080x24" tonra-editor-load`. A window
// refreshes at its display's rate; Xvfb reports none, and JUCE then refreshes
// at 100 Hz. --display-rate HZ first gives a display without a rate a mode of
// the same size that has one (standard timings, as a monitor reports them),
// for as long as the measurement runs.

#include "dsp/DemoPhrase.h"
#include "editor/TonraEditor.h"
#include "processor/TonraProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <cmath>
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

// Gives the first output of the display a mode of its present size that
// refreshes at the given rate, when its present mode reports no rate. Modes
// made by a client last as long as its connection, so the connection is
// returned to be closed after the measurement. Nothing changes on a display
// that reports a rate.
Display* giveDisplayARate(double hz)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* screen = XRRGetScreenResources(display, root);
    if (screen == nullptr || screen->ncrtc < 1 || screen->noutput < 1)
    {
        if (screen != nullptr)
            XRRFreeScreenResources(screen);
        return display;
    }
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, screen, screen->crtcs[0]);
    bool hasRate = false;
    for (int i = 0; i < screen->nmode; ++i)
        if (crtc != nullptr && screen->modes[i].id == crtc->mode)
            hasRate = screen->modes[i].dotClock > 0 && screen->modes[i].hTotal > 0 && screen->modes[i].vTotal > 0;
    if (crtc != nullptr && !hasRate)
    {
        // Blanking as in the common 1080p timings: 280 pixels a line, 45 lines a frame.
        XRRModeInfo mode {};
        mode.width = crtc->width;
        mode.height = crtc->height;
        mode.hSyncStart = crtc->width + 88;
        mode.hSyncEnd = crtc->width + 132;
        mode.hTotal = crtc->width + 280;
        mode.vSyncStart = crtc->height + 4;
        mode.vSyncEnd = crtc->height + 9;
        mode.vTotal = crtc->height + 45;
        mode.dotClock = (unsigned long) std::lround(hz * double(mode.hTotal) * double(mode.vTotal));
        std::string name = std::to_string(crtc->width) + "x" + std::to_string(crtc->height) + "_rated";
        mode.name = name.data();
        mode.nameLength = (unsigned int) name.size();
        const RRMode id = XRRCreateMode(display, root, &mode);
        XRRAddOutputMode(display, screen->outputs[0], id);
        XRRSetCrtcConfig(display, screen, screen->crtcs[0], CurrentTime, crtc->x, crtc->y, id, crtc->rotation,
                         screen->outputs, 1);
        // JUCE reads the rates of the outputs only on a desktop that announces
        // its work area, as window managers do; a bare display gets the whole
        // screen as its work area.
        const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, root, workArea, 0, 4, False, XA_CARDINAL, &type, &format, &items, &remaining,
                           &data);
        if (data != nullptr)
            XFree(data);
        if (items < 4)
        {
            const long area[4] = { 0, 0, (long) crtc->width, (long) crtc->height };
            XChangeProperty(display, root, workArea, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(area), 4);
        }
        XSync(display, False);
    }
    if (crtc != nullptr)
        XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(screen);
    return display;
}

// Thread switches of a task, as the kernel counts them (voluntary and not).
long long switchesOf(const std::string& statusPath)
{
    std::ifstream in(statusPath);
    std::string line;
    long long count = 0;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            count += std::atoll(line.substr(line.find(':') + 1).c_str());
    return count;
}

// The same summed over every thread of this process but the one given.
long long processSwitches(long excludedTask)
{
    long long count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(juce::File("/proc/self/task"), false, "*",
                                                           juce::File::findDirectories))
        if (entry.getFile().getFileName().getLargeIntValue() != excludedTask)
            count += switchesOf(entry.getFile().getChildFile("status").getFullPathName().toStdString());
    return count;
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
    long task() const { return thread.joinable() ? tid.load() : 0; }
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
// The plug-in is created after the empty window's measurement, so that figure
// is JUCE's alone.
class Measurement : public juce::Timer
{
public:
    Measurement(int width_, int height_, double seconds_) : width(width_), height(height_), seconds(seconds_)
    {
        startTimer(200);
    }

    ~Measurement() override
    {
        if (audio != nullptr)
            audio->stop();
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        processor.reset();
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
        int page; // -1: the empty window, before the plug-in exists
        bool playing;
    };
    static constexpr State states[] = { { "empty window", -1, false },
                                         { "idle, controls page", 0, false },
                                         { "idle, pitch page", 1, false },
                                         { "scrolling, pitch page", 1, true },
                                         { "playing, controls page", 0, true } };
    static constexpr double settle = 2.0;

    void createPlugin()
    {
        processor.reset(TonraProcessor::create());
        processor->setRateAndBufferSizeDetails(rate, block);
        processor->prepareToPlay(rate, block);
        // Correction on, as a singer would use the pitch view.
        if (auto* tune = processor->getTreeState().getParameter("TuneState"))
            tune->setValueNotifyingHost(1.0f);
        editor.reset(dynamic_cast<TonraEditor*>(processor->createEditor()));
        audio = std::make_unique<AudioThread>(*processor);
    }

    void begin(int index, double now)
    {
        current = index;
        const auto& s = states[current];
        if (s.page < 0)
        {
            // A plain window of the editor's size, as a host gives it.
            blank.setSize(width, height);
            blank.addToDesktop(0);
            blank.setVisible(true);
        }
        else
        {
            if (editor == nullptr)
            {
                blank.removeFromDesktop();
                createPlugin();
                editor->addToDesktop(0);
                editor->setVisible(true);
            }
            editor->onPageSelected(s.page);
        }
        if (s.playing && !playing)
        {
            audio->start();
            playing = true;
        }
        if (!s.playing && playing)
        {
            audio->stop();
            playing = false;
        }
        startedAt = now;
        started = true;
        // The measurement starts once the state has settled.
        juce::Timer::callAfterDelay(int(settle * 1000.0), [this] {
            processStart = processCpu();
            audioStart = playing ? audio->cpu() : 0.0;
            processTicksStart = tickSeconds("/proc/self/stat");
            audioTicksStart = playing ? audio->ticks() : 0.0;
            switchesStart = processSwitches(playing ? audio->task() : 0);
            wallStart = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        });
    }

    void finish(double now)
    {
        const double wall = now - wallStart;
        const double total = processCpu() - processStart;
        const double audioTime = playing ? audio->cpu() - audioStart : 0.0;
        const double totalTicks = tickSeconds("/proc/self/stat") - processTicksStart;
        const double audioTicks = playing ? audio->ticks() - audioTicksStart : 0.0;
        const double switches = double(processSwitches(playing ? audio->task() : 0) - switchesStart);
        const auto& s = states[current];
        std::printf("%-24s window %5.2f %% of one core (by clock ticks %5.2f %%), %5.0f thread switches/s", s.name,
                    100.0 * (total - audioTime) / wall, 100.0 * (totalTicks - audioTicks) / wall, switches / wall);
        if (s.playing)
            std::printf("   audio thread %5.2f %%", 100.0 * audioTime / wall);
        std::printf("\n");
        std::fflush(stdout);
        if (current + 1 < int(std::size(states)))
        {
            begin(current + 1, now);
            return;
        }
        audio->stop();
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    const int width, height;
    const double seconds;
    juce::Component blank;
    std::unique_ptr<TonraProcessor> processor;
    std::unique_ptr<TonraEditor> editor;
    std::unique_ptr<AudioThread> audio;
    bool started = false;
    int current = 0;
    bool playing = false;
    double startedAt = 0.0, wallStart = 0.0, processStart = 0.0, audioStart = 0.0;
    double processTicksStart = 0.0, audioTicksStart = 0.0;
    long long switchesStart = 0;
};
} // namespace
} // namespace tonra

int main(int argc, char** argv)
{
    using namespace tonra;

    double seconds = 10.0, displayRate = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--display-rate" && i + 1 < argc)
            displayRate = std::atof(argv[++i]);
        else if (std::atof(arg.c_str()) > 0.0)
            seconds = std::max(1.0, std::atof(arg.c_str()));
        else
        {
            std::fprintf(stderr, "usage: tonra-editor-load [SECONDS] [--display-rate HZ]\n");
            return 2;
        }
    }
    Display* ratedDisplay = displayRate > 0.0 ? giveDisplayARate(displayRate) : nullptr;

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
            // The editor's size, as it first opens.
            int width = 0, height = 0;
            {
                std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
                std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
                width = editor->getWidth();
                height = editor->getHeight();
            }
            const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            std::printf("window %d x %d, %g s per state, display refresh rate %s\n", width, height, seconds,
                        display->verticalFrequencyHz ? juce::String(*display->verticalFrequencyHz, 1).toRawUTF8()
                                                     : "not reported (JUCE refreshes at 100 Hz)");
            Measurement measurement(width, height, seconds);
            juce::MessageManager::getInstance()->runDispatchLoop();
        }
    }
    home.deleteRecursively();
    if (ratedDisplay != nullptr)
        XCloseDisplay(ratedDisplay);
    return status;
}
