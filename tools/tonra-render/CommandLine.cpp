#include "CommandLine.h"

#include "Demo.h"
#include "ParameterSettings.h"
#include "Renderer.h"
#include "parameters/TonraParameterList.h"
#include "presets/PresetManager.h"

#include <iostream>
#include <unistd.h>

namespace CommandLine
{
namespace
{
struct Options
{
    Render::Request request;
    bool listPresets = false;
    bool listParams = false;
    bool quiet = false;
    bool help = false;
    juce::File demoDirectory;
    juce::StringArray positional;
};

juce::File fileArgument(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// The options that name a file, and where each one lands.
juce::File* fileOption(Options& o, const juce::String& option)
{
    const std::pair<const char*, juce::File*> options[] = {
        { "--state", &o.request.state },       { "--save-state", &o.request.saveState },
        { "--pitch-csv", &o.request.pitchCsv }, { "--plot", &o.request.plot },
        { "--demo", &o.demoDirectory },
    };
    for (const auto& [name, file] : options)
        if (option == name)
            return file;
    return nullptr;
}

bool parse(const juce::StringArray& args, Options& o, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto next = [&](juce::String& value) {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        juce::String value;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--list-presets")
            o.listPresets = true;
        else if (a == "--list-params")
            o.listParams = true;
        else if (a == "--quiet" || a == "-q")
            o.quiet = true;
        else if (a == "--force" || a == "-f")
            o.request.force = true;
        else if (a == "--float")
            o.request.floatOutput = true;
        else if (a == "--preset")
        {
            if (!next(o.request.preset))
                return false;
        }
        else if (a == "--set")
        {
            if (!next(value))
                return false;
            o.request.settings.add(value);
        }
        else if (a == "--block")
        {
            if (!next(value))
                return false;
            if (!value.containsOnly("0123456789") || value.isEmpty() || value.length() > 6)
            {
                error = "--block takes a whole number of frames, got \"" + value + "\"";
                return false;
            }
            o.request.blockSize = value.getIntValue();
        }
        else if (auto* file = fileOption(o, a))
        {
            if (!next(value))
                return false;
            *file = fileArgument(value);
        }
        else if (a.startsWith("-") && a.length() > 1)
        {
            error = "unknown option " + a;
            return false;
        }
        else
        {
            o.positional.add(a);
        }
    }
    return true;
}

class ProgressBar
{
public:
    explicit ProgressBar(bool enabled) : enabled(enabled && isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar()
    {
        if (enabled && shown >= 0)
            std::cerr << "\r" << std::string(60, ' ') << "\r" << std::flush;
    }
    void operator()(double fraction)
    {
        if (!enabled)
            return;
        const int percent = juce::jlimit(0, 100, int(fraction * 100.0));
        if (percent == shown)
            return;
        shown = percent;
        const int filled = percent * 40 / 100;
        std::cerr << "\r[" << std::string((size_t) filled, '#') << std::string((size_t) (40 - filled), ' ') << "] "
                  << percent << "%" << std::flush;
    }

private:
    bool enabled;
    int shown = -1;
};
} // namespace

juce::String usage()
{
    return "usage: tonra-render IN OUT [options]\n"
           "       tonra-render [--state FILE] [--preset NAME] [--set ID=VALUE ...] --save-state FILE\n"
           "       tonra-render --demo DIR\n"
           "       tonra-render --list-presets | --list-params\n"
           "\n"
           "Runs QUARVO Tonra over IN (WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo) and writes OUT as WAV,\n"
           "aligned with the input (the plug-in's latency is removed).\n"
           "\n"
           "  --preset NAME      start from a factory or user preset\n"
           "  --set ID=VALUE     set a parameter, by number in its unit or by its value text;\n"
           "                     repeatable (--set Key=A --set Scale=\"Natural Minor\" --set TuneState=On)\n"
           "  --state FILE       start from a plug-in state (as --save-state writes it, or as a host\n"
           "                     stores it); --preset and --set apply on top\n"
           "  --save-state FILE  also write the plug-in state of these settings, for a host to load;\n"
           "                     without IN and OUT only the state is written\n"
           "  --block N          host block size in frames (default 512)\n"
           "  --float            write 32-bit float instead of 24-bit\n"
           "  --force            replace OUT (and the --save-state file) if it exists\n"
           "  --pitch-csv FILE   input and output pitch per analysis frame\n"
           "  --plot FILE.png    input and output pitch over time on the note grid\n"
           "  --quiet            no progress bar and no summary\n"
           "  --demo DIR         render the built-in demo phrase into DIR\n"
           "  --list-presets     the presets tonra-render can load\n"
           "  --list-params      the parameters with their ranges, defaults and value texts\n"
           "\n"
           "Exit codes: 0 done, 2 bad command line, 3 input problem, 4 output problem.\n";
}

int run(const juce::StringArray& args)
{
    Options o;
    juce::String error;
    if (!parse(args, o, error))
    {
        std::cerr << "tonra-render: " << error << "\n" << usage();
        return Render::usageError;
    }
    if (o.help)
    {
        std::cout << usage();
        return Render::ok;
    }
    if (o.listParams)
    {
        TonraParameterList list;
        std::cout << ParameterSettings::describe(list);
        return Render::ok;
    }
    if (o.listPresets)
    {
        std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
        for (const auto* preset : processor->getPresetManager()->presets)
            std::cout << preset->name << "\n";
        return Render::ok;
    }
    if (o.demoDirectory != juce::File())
    {
        const auto outcome = Demo::run(o.demoDirectory, o.quiet);
        if (outcome.exitCode != Render::ok)
            std::cerr << "tonra-render: " << outcome.message << "\n";
        else if (!o.quiet)
            std::cout << outcome.message;
        return outcome.exitCode;
    }
    if (o.positional.isEmpty() && o.request.saveState != juce::File())
    {
        const auto outcome = Render::saveState(o.request);
        if (outcome.exitCode != Render::ok)
            std::cerr << "tonra-render: " << outcome.message << "\n";
        else if (!o.quiet)
            std::cout << outcome.message << "\n";
        return outcome.exitCode;
    }
    if (o.positional.size() != 2)
    {
        std::cerr << "tonra-render: expected IN and OUT\n" << usage();
        return Render::usageError;
    }

    o.request.input = fileArgument(o.positional[0]);
    o.request.output = fileArgument(o.positional[1]);
    Render::Outcome outcome;
    {
        ProgressBar bar(!o.quiet);
        outcome = Render::renderFile(o.request, [&bar](double f) { bar(f); });
    }
    if (outcome.exitCode != Render::ok)
    {
        std::cerr << "tonra-render: " << outcome.message << "\n";
        return outcome.exitCode;
    }
    if (!o.quiet)
        std::cout << outcome.message << "\n";
    return Render::ok;
}
} // namespace CommandLine
