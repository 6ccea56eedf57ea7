/*
 * Turns the argument list into Options, checks that the options given fit one way of running, and
 * then runs exactly one job: help, a listing, the demo, key detection, state saving or a render.
 * parse records every option it recognises in `given`, in long form, and checkCombination judges
 * only that list, so parse must run first. Every file named on the command line, as an option
 * value or as IN or OUT, is resolved through fileArgument. Each job's Outcome goes through finish,
 * which prints warnings and the message and turns the outcome into the exit code. During a render
 * a progress bar is drawn on stderr and cleared before the summary prints.
 */
#include "CommandLine.h"

#include "Demo.h"
#include "ParameterSettings.h"
#include "Renderer.h"
#include "files/FileWriting.h"
#include "parameters/TonraParameterList.h"
#include "presets/PresetManager.h"
#include "processor/OnlineInfoLookup.h"

#include <iostream>
#include <unistd.h>

namespace tonra
{
namespace CommandLine
{
namespace
{
// Filled by parse. The render request is built up in place, and the other fields choose the branch
// that run takes.
struct Options
{
    Render::Request request;
    bool listPresets = false;
    bool listParams = false;
    bool quiet = false;
    bool help = false;
    juce::File demoDirectory;
    juce::File detectKey;
    juce::StringArray positional;
    juce::StringArray given; // every option named, in order (long forms)
};

// Relative names are taken from the current working directory.
juce::File fileArgument(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// The options that name a file, and where each one lands.
juce::File* fileOption(Options& o, const juce::String& option)
{
    // Maps each file-valued option to the field that receives its value. Adding a row here is
    // enough for parse to take the value, but checkCombination and usage name their options
    // separately.
    const std::pair<const char*, juce::File*> options[] = {
        { "--state", &o.request.state },       { "--save-state", &o.request.saveState },
        { "--pitch-csv", &o.request.pitchCsv }, { "--plot", &o.request.plot },
        { "--demo", &o.demoDirectory },        { "--midi", &o.request.midi },
        { "--detect-key", &o.detectKey },
    };
    // An exact match on the long form. nullptr tells parse that `a` is not a file option, so it
    // goes on to the unknown-option or positional branch.
    for (const auto& [name, file] : options)
        if (option == name)
            return file;
    return nullptr;
}

// Reads left to right and stops at the first error, leaving `error` set and `o` partly filled. A
// value is always the next argument, whatever it looks like, so "--preset --quiet" takes "--quiet"
// as the preset name.
bool parse(const juce::StringArray& args, Options& o, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        auto a = args[i];
        // Advances the loop index past the value, so the value is never seen as an option or as a
        // positional on the next pass.
        const auto next = [&](juce::String& value) {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // Short forms are rewritten before the duplicate check, so "-q --quiet" counts as given
        // twice.
        if (a == "-h")
            a = "--help";
        else if (a == "-q")
            a = "--quiet";
        else if (a == "-f")
            a = "--force";

        // A lone "-" is not treated as an option, so it becomes a positional argument.
        const bool isOption = a.startsWith("-") && a.length() > 1;
        // Every option but --set says one thing once; a second value
        // would silently replace the first.
        if (isOption && a != "--set" && o.given.contains(a))
        {
            error = a + " is given twice";
            return false;
        }
        // Only the option names are recorded; values consumed by next never reach `given`.
        if (isOption)
            o.given.add(a);

        juce::String value;
        if (a == "--help")
            o.help = true;
        else if (a == "--list-presets")
            o.listPresets = true;
        else if (a == "--list-params")
            o.listParams = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--force")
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
        else if (a == "--key")
        {
            if (!next(value))
                return false;
            if (value != "auto")
            {
                error = "--key takes auto (the key found in IN); a key of your choice is --set Key=A --set "
                        "Scale=\"Natural Minor\"";
                return false;
            }
            o.request.keyFromInput = true;
        }
        else if (a == "--block")
        {
            if (!next(value))
                return false;
            // Only digits, and at most six of them, so the value is at most 999999 and fits
            // getIntValue's int.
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
            // An empty name would resolve to the working directory itself.
            if (value.isEmpty())
            {
                error = a + " needs a file name";
                return false;
            }
            *file = fileArgument(value);
        }
        else if (isOption)
        {
            error = "unknown option " + a;
            // Takes the unknown name back out, so `given` holds only recognised options.
            o.given.removeString(a);
            return false;
        }
        else
        {
            // IN and OUT for a render; run checks that there are exactly two.
            o.positional.add(a);
        }
    }
    return true;
}

// What each way of running takes; anything else given with it would be
// ignored, so it is refused instead.
bool checkCombination(const Options& o, juce::String& error)
{
    // One way of running: the option that selects it, and the other options accepted alongside it.
    struct Mode
    {
        const char* option;
        bool takesInAndOut;
        juce::StringArray allowed;
    };
    // Checked in this order, and only the first mode present is judged. For example,
    // "--list-params --list-presets" fails because --list-presets is not in --list-params's
    // allowed list.
    const Mode modes[] = {
        { "--list-params", false, {} },
        { "--list-presets", false, {} },
        { "--demo", false, { "--force", "--quiet" } },
        { "--detect-key", false, { "--set", "--state", "--preset", "--block" } },
    };
    for (const auto& mode : modes)
    {
        if (!o.given.contains(mode.option))
            continue;
        // No mode takes positionals; --detect-key receives its file as the option's value.
        if (!o.positional.isEmpty())
        {
            error = juce::String(mode.option) + " takes no IN and OUT";
            return false;
        }
        // `given` includes the mode option itself, which the first test skips.
        for (const auto& option : o.given)
            if (option != mode.option && !mode.allowed.contains(option))
            {
                error = option + " is not used with " + mode.option;
                return false;
            }
        return true;
    }
    // With no IN and OUT, --save-state is the state-only job, so options that only shape a render
    // are refused. With neither positionals nor --save-state nothing is refused here; run then
    // reports the missing IN and OUT.
    if (o.positional.isEmpty() && o.request.saveState != juce::File())
    {
        for (const char* option : { "--pitch-csv", "--plot", "--float", "--midi", "--key" })
            if (o.given.contains(option))
            {
                error = juce::String(option) + " needs IN and OUT (a render)";
                return false;
            }
    }
    return true;
}

// A 40-column bar plus a percentage on stderr, redrawn only when the whole percent changes.
class ProgressBar
{
public:
    // Disabled when stderr is not a terminal, so redirected output gets no carriage-return lines.
    explicit ProgressBar(bool enabled) : enabled(enabled && isatty(STDERR_FILENO) == 1) {}
    ~ProgressBar()
    {
        // shown stays -1 until something is drawn. The widest line is 47 characters ("[", 40
        // columns, "] ", "100%"), so 60 spaces blank it completely.
        if (enabled && shown >= 0)
            std::cerr << "\r" << std::string(60, ' ') << "\r" << std::flush;
    }
    void operator()(double fraction)
    {
        if (!enabled)
            return;
        // Truncates and clamps: 0.999 shows 99, and values outside 0..1 show 0 or 100.
        const int percent = juce::jlimit(0, 100, int(fraction * 100.0));
        if (percent == shown)
            return;
        shown = percent;
        // For example, 37% fills 14 of the 40 columns (37 * 40 / 100 = 14.8, truncated to 14).
        const int filled = percent * 40 / 100;
        std::cerr << "\r[" << std::string((size_t) filled, '#') << std::string((size_t) (40 - filled), ' ') << "] "
                  << percent << "%" << std::flush;
    }

private:
    bool enabled;
    int shown = -1;
};
} // namespace

// Printed for --help and after every command-line error.
juce::String usage()
{
    return "usage: tonra-render IN OUT [options]\n"
           "       tonra-render [--state FILE] [--preset NAME] [--set ID=VALUE ...] --save-state FILE\n"
           "       tonra-render --detect-key IN [--state FILE] [--preset NAME] [--set ID=VALUE ...]\n"
           "       tonra-render --demo DIR [--force]\n"
           "       tonra-render --list-presets | --list-params\n"
           "\n"
           "Runs QUARVO Tonra over IN (WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo) and writes OUT as WAV,\n"
           "aligned with the input (the plug-in's latency is removed).\n"
           "\n"
           "  --preset NAME      start from a factory or user preset: NAME, or FOLDER/NAME as\n"
           "                     --list-presets shows it when two presets share a name\n"
           "  --set ID=VALUE     set a parameter, by number in its unit or by its value text;\n"
           "                     repeatable (--set Key=A --set Scale=\"Natural Minor\" --set TuneState=On)\n"
           "  --state FILE       start from a plug-in state (as --save-state writes it, or as a host\n"
           "                     stores it); --preset and --set apply on top\n"
           "  --save-state FILE  also write the plug-in state of these settings, for a host to load;\n"
           "                     without IN and OUT only the state is written\n"
           "  --midi FILE.mid    play a Standard MIDI File (format 0 or 1) beside IN, as a host plays a\n"
           "                     MIDI track into the plug-in: its notes are the targets (MidiNotes is\n"
           "                     Only unless --set says otherwise); events past the end of IN are left out\n"
           "  --key auto         set Key and Scale to the key found in IN's melody, and say which\n"
           "  --detect-key IN    print the key of IN's melody (first line, as Key and Scale name it:\n"
           "                     \"A Natural Minor\") and the runners-up with their scores\n"
           "  --block N          host block size in frames (default 512)\n"
           "  --float            write 32-bit float instead of 24-bit\n"
           "  --force            replace files that exist (OUT, --save-state, --pitch-csv, --plot,\n"
           "                     the demo's files); never the input, folders or special files\n"
           "  --pitch-csv FILE   input and output pitch per analysis frame\n"
           "  --plot FILE.png    input and output pitch over time on the note grid\n"
           "  --quiet            no progress bar and no summary\n"
           "  --demo DIR         render the built-in demo phrase into DIR\n"
           "  --list-presets     the presets tonra-render can load, as FOLDER/NAME\n"
           "  --list-params      the parameters with their ranges, defaults and value texts\n"
           "\n"
           "Files are written completely or not at all. An input whose header promises more audio\n"
           "than the file holds is rendered as far as it goes, with a warning.\n"
           "\n"
           "Exit codes: 0 done, 2 bad command line, 3 input problem, 4 output problem.\n";
}

void prepareProcess()
{
    // A command-line tool contacts no network unless the user asks for it
    // by setting TONRA_INFO_URL.
    OnlineInfoLookup::useBuiltInAddress(false);
    Files::removeTemporariesOnSignals();
}

namespace
{
// Warnings always go to stderr, even with quiet. A failure prints its message to stderr and
// returns its code. A success prints its message to stdout unless quiet. multiLine passes each
// line through printable separately, each ending in a newline.
int finish(const Render::Outcome& outcome, bool quiet, bool multiLine = false)
{
    for (const auto& warning : outcome.warnings)
        std::cerr << "tonra-render: warning: " << Render::printable(warning) << "\n";
    if (outcome.exitCode != Render::ok)
    {
        std::cerr << "tonra-render: " << Render::printable(outcome.message) << "\n";
        return outcome.exitCode;
    }
    if (!quiet && outcome.message.isNotEmpty())
    {
        if (multiLine)
        {
            for (const auto& line : juce::StringArray::fromLines(outcome.message))
                std::cout << Render::printable(line) << "\n";
        }
        else
        {
            std::cout << Render::printable(outcome.message) << "\n";
        }
    }
    return Render::ok;
}
} // namespace

// Parse errors always fail. --help skips the combination check, so "--demo DIR --help" prints
// usage instead of refusing --help. After that the first matching branch wins.
int run(const juce::StringArray& args)
{
    Options o;
    juce::String error;
    if (!parse(args, o, error) || (!o.help && !checkCombination(o, error)))
    {
        std::cerr << "tonra-render: " << Render::printable(error) << "\n" << usage();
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
        // A processor is created only to reach its preset manager's list.
        std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
        auto& manager = *processor->getPresetManager();
        // The list lock is held for the whole print.
        std::lock_guard<std::mutex> guard(manager.presetListLock);
        for (const auto* preset : manager.presets)
            std::cout << Render::printable(Render::qualifiedName(*preset)) << "\n";
        return Render::ok;
    }
    if (o.demoDirectory != juce::File())
        return finish(Demo::run(o.demoDirectory, o.request.force, o.quiet), o.quiet, true);
    if (o.detectKey != juce::File())
    {
        o.request.input = o.detectKey;
        // The report is always printed; checkCombination refuses --quiet with --detect-key, so
        // passing false here loses nothing.
        return finish(Render::detectKey(o.request), false, true);
    }
    if (o.positional.isEmpty() && o.request.saveState != juce::File())
        return finish(Render::saveState(o.request), o.quiet);
    // Anything left is a render, which needs exactly IN and OUT.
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
    return finish(outcome, o.quiet, true);
}
} // namespace CommandLine
} // namespace tonra
