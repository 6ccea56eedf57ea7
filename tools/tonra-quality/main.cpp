// tonra-quality: sings known voices through the processor's kernel and
// measures what comes out with code of its own (Measures.h): how far the
// pitch sits from where it should, and how much energy lies between the
// harmonics. Prints a table and writes a pitch plot for every case.
//
//   tonra-quality [--out DIR] [--rates 44100,48000,96000] [--block N] [--case NAME] [--part table|notes|real]
#include "Measures.h"
#include "NoteChoice.h"
#include "RealVoices.h"
#include "Plot.h"
#include "Rendering.h"
#include "Signals.h"

#include "dsp/TonraDSPKernel.h"
#include "parameters/Units.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tonra
{
namespace
{
using namespace TonraParam;
using Quality::TestVoice;
using Quality::nearestCMajor;

// Chooses what each output frame's pitch is compared with when its error is taken in measure.
enum class Expect
{
    ScaleNote, // any note of C major
    Shifted,   // the input's pitch moved by `semitones`
    Fixed      // the Flatten note
};

// One processor configuration, run on every voice at every rate. When `flatten` is set, main adds
// each voice's own FlattenNote to `settings`.
struct Case
{
    std::string name;
    std::vector<std::pair<int, float>> settings; // parameter index, host value
    Expect expect = Expect::Shifted;
    double semitones = 0.0;
    bool flatten = false;
};

std::vector<Case> cases()
{
    const std::vector<std::pair<int, float>> correct = { { TuneState, 1 }, { TuneCorrection, 100 }, { Scale, 1 },
                                                         { Key, 0 },       { CorrectionSpeed, 0 } };
    // `with` takes its vector by value, so `correct` stays as it is and the real-time case gets
    // its own extended copy.
    auto with = [](std::vector<std::pair<int, float>> s, std::pair<int, float> extra) {
        s.push_back(extra);
        return s;
    };
    return {
        { "unshifted", {}, Expect::Shifted, 0.0 },
        { "correct", correct, Expect::ScaleNote },
        { "transpose +7", { { Pitch, 7 } }, Expect::Shifted, 7.0 },
        { "transpose -7", { { Pitch, -7 } }, Expect::Shifted, -7.0 },
        { "transpose +12", { { Pitch, 12 } }, Expect::Shifted, 12.0 },
        { "transpose -12", { { Pitch, -12 } }, Expect::Shifted, -12.0 },
        { "flatten", { { PitchShiftingMode, 1 } }, Expect::Fixed, 0.0, true },
        { "real-time correct", with(correct, { RealTime, 1 }), Expect::ScaleNote },
        { "real-time transpose +7", { { Pitch, 7 }, { RealTime, 1 } }, Expect::Shifted, 7.0 },
    };
}

struct Figures
{
    double median = 0.0;
    double p95 = 0.0;
    double noiseDb = 0.0;
    double coverage = 0.0; // share of voiced frames where the output has a pitch
};

// The frames that count: voiced for 20 ms either side, at least 30 ms after
// the voice starts and 20 ms before it stops.
std::vector<bool> measuredSamples(const SyntheticVoice& v, size_t length, double rate, long latency)
{
    std::vector<bool> mask(length, false);
    const double margin = 0.02;
    for (size_t i = 0; i < length; ++i)
    {
        // Latency shifts an output sample back to input time: at 48 kHz with a latency of 480,
        // sample 480 maps to t = 0.
        const double t = (double(i) - double(latency)) / rate;
        // The first 30 ms are skipped, which also keeps `t - 0.03` from going below zero.
        if (t < 0.03)
            continue;
        // A sample counts only if the voice has a pitch now, 30 ms earlier and 20 ms later, which
        // leaves out onsets, ends and the pauses between them.
        mask[i] = v.noteAt(t) > SyntheticVoice::noPitch && v.noteAt(t - 0.03) > SyntheticVoice::noPitch &&
                  v.noteAt(t + margin) > SyntheticVoice::noPitch;
    }
    return mask;
}

// Tracks the output's pitch over a range widened by the interval. For the female voice moved +7
// the top goes from 1100 Hz to about 1648 Hz, and moved −12 the bottom goes from 220 Hz to 110 Hz.
// Each counted frame then yields a signed error in cents against the target chosen by `c.expect`.
// It also fills `track` and `expectedOut` for the plot.
Figures measure(const TestVoice& tv, const std::vector<float>& audio, double rate, long latency, const Case& c,
                Quality::PitchTrack& track, std::vector<double>& expectedOut)
{
    // The range the output can be in: the voice's own, moved by the interval.
    track = Quality::trackPitch(audio, rate, tv.lowestHz * std::exp2(std::min(c.semitones, 0.0) / 12.0),
                                tv.highestHz * std::exp2(std::max(c.semitones, 0.0) / 12.0));
    const auto mask = measuredSamples(tv.voice, audio.size(), rate, latency);
    std::vector<double> errors;
    size_t voicedFrames = 0;
    expectedOut.assign(track.hz.size(), 0.0);
    for (size_t i = 0; i < track.hz.size(); ++i)
    {
        // Frame i starts at sample i × hop, so with a hop of 256 frame 10 starts at sample 2560.
        const size_t sample = i * size_t(track.hop);
        const double t = (double(sample) - double(latency)) / rate;
        const double truth = tv.voice.noteAt(t);
        // The expected curve is filled wherever the voice has a pitch, including frames the mask
        // leaves out, so the plot shows the whole contour; other frames stay 0.
        if (truth > SyntheticVoice::noPitch)
            expectedOut[i] = c.expect == Expect::Fixed ? tv.flattenNote : truth + c.semitones;
        // Frames that start past the end of the audio, or on a sample the mask rejects, are
        // neither counted nor scored.
        if (sample >= mask.size() || !mask[sample])
            continue;
        ++voicedFrames;
        // A voiced frame where the tracker found no pitch lowers the coverage but adds no error.
        if (track.hz[i] <= 0.0)
            continue;
        const double note = Units::hzToNote(track.hz[i]);
        double error = 0.0;
        switch (c.expect)
        {
            // For correction the target is the scale note nearest the output's own pitch, not the
            // input's, so any note of C major scores zero.
            case Expect::ScaleNote: error = note - nearestCMajor(note); break;
            case Expect::Shifted: error = note - (truth + c.semitones); break;
            case Expect::Fixed: error = note - tv.flattenNote; break;
        }
        errors.push_back(100.0 * error);
    }
    Figures f;
    f.median = Quality::percentile(errors, 50.0);
    f.p95 = Quality::percentile(errors, 95.0);
    // Coverage is the share of counted frames that have an output pitch: 950 pitched out of 1000
    // gives 0.95, and no counted frames gives 0.
    f.coverage = voicedFrames > 0 ? double(errors.size()) / double(voicedFrames) : 0.0;
    // The energy between the harmonics is measured over the same mask as the pitch error.
    f.noiseDb = Quality::harmonicNoise(audio, rate, track, mask).betweenDb;
    return f;
}

// Splits the text at commas and reads each piece with atof. A piece that is not a number, or an
// empty piece, becomes 0. A trailing comma adds nothing, because the loop ends when `start`
// reaches the end.
std::vector<double> parseRates(const std::string& text)
{
    std::vector<double> rates;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t comma = text.find(',', start);
        // When no comma is left, `comma - start` wraps to a huge count and substr takes the rest
        // of the text.
        rates.push_back(std::atof(text.substr(start, comma - start).c_str()));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return rates;
}
} // namespace
} // namespace tonra

int main(int argc, char** argv)
{
    using namespace tonra;

    std::string out = "quality";
    std::vector<double> rates = { 44100.0, 48000.0, 96000.0 };
    unsigned long block = 256;
    std::string only;
    std::string part;
    // Each option takes one value; an unknown option or one given without its value prints the
    // usage and exits with 2.
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--rates" && i + 1 < argc)
            rates = parseRates(argv[++i]);
        else if (a == "--block" && i + 1 < argc)
            block = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--case" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--part" && i + 1 < argc)
            part = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: tonra-quality [--out DIR] [--rates 44100,48000,96000] [--block N] [--case NAME] [--part table|notes|real]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(out);
    // "notes" and "real" run only that part. Any other value, "table" included, runs the table,
    // and only an empty `part` adds the other two parts at the end.
    if (part == "notes")
    {
        Quality::runNoteChoice(rates, block, out);
        return 0;
    }
    if (part == "real")
        return Quality::runRealVoices(out, block, only) ? 0 : 1;

    std::printf("Pitch error in cents (median / 95th percentile) and energy between the harmonics (dB),\n");
    std::printf("blocks of %lu frames; the input row is the voice itself.\n\n", block);
    std::printf("| case | voice |");
    for (double r : rates)
        std::printf(" %.1f kHz |", r / 1000.0);
    std::printf("\n|---|---|");
    for (size_t i = 0; i < rates.size(); ++i)
        std::printf("---|");
    std::printf("\n");

    const auto voices = Quality::allVoices();
    // Each voice is rendered once per rate and reused by every case; the inner vector is indexed
    // in the same order as `voices`.
    std::map<double, std::vector<std::vector<float>>> inputs;
    for (double rate : rates)
        for (const auto& v : voices)
            inputs[rate].push_back(v.voice.render(rate));

    // The voice itself, measured as the output would be.
    for (size_t vi = 0; vi < voices.size(); ++vi)
    {
        std::printf("| input | %s |", voices[vi].name.c_str());
        for (double rate : rates)
        {
            Quality::PitchTrack track;
            std::vector<double> expected;
            // A case expecting the unshifted pitch, measured with zero latency, gives the
            // unprocessed voice as the baseline row.
            const Case identity { "input", {}, Expect::Shifted, 0.0 };
            const Figures f = measure(voices[vi], inputs[rate][vi], rate, 0, identity, track, expected);
            std::printf(" %.1f / %.1f, %.1f dB |", f.median, f.p95, f.noiseDb);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    double processed = 0.0;
    double cpu = 0.0;
    for (const auto& c : cases())
    {
        // `--case` filters only the processed cases; the input rows are always printed.
        if (!only.empty() && c.name != only)
            continue;
        for (size_t vi = 0; vi < voices.size(); ++vi)
        {
            const auto& tv = voices[vi];
            std::printf("| %s | %s |", c.name.c_str(), tv.name.c_str());
            for (double rate : rates)
            {
                const auto& input = inputs[rate][vi];
                Quality::Settings settings = c.settings;
                // Flatten gets its target note from the voice, so a male and a female voice are
                // flattened to different notes.
                if (c.flatten)
                    settings.push_back({ FlattenNote, float(tv.flattenNote) });
                const Quality::Rendered r = Quality::render(input, rate, settings, block);
                // `processed` counts seconds of audio and `cpu` counts seconds spent processing;
                // their ratio is printed at the end as the speed against real time.
                processed += double(input.size()) / rate;
                cpu += r.seconds;
                Quality::PitchTrack track;
                std::vector<double> expected;
                const Figures f = measure(tv, r.output, rate, r.latency, c, track, expected);
                // Coverage under 95 % is flagged with a truncated percentage, so 0.937 prints as
                // 93 %.
                std::printf(" %.1f / %.1f, %.1f dB%s |", f.median, f.p95, f.noiseDb,
                            f.coverage < 0.95 ? (" (pitch on " + std::to_string(int(f.coverage * 100)) + " %)").c_str() : "");
                std::fflush(stdout);
                // Plots are written only at 48 kHz, or at the one rate given. A list of several
                // rates without 48000 writes none.
                if (rate == 48000.0 || rates.size() == 1)
                {
                    std::string file = c.name + " - " + tv.name;
                    // Spaces and commas become '-' and '+' becomes 'p', so "transpose +7 - sung,
                    // female" is saved as "transpose-p7---sung--female".
                    for (auto& ch : file)
                        if (ch == ' ' || ch == ',' || ch == '+')
                            ch = ch == '+' ? 'p' : '-';
                    Quality::plotPitch(out + "/" + file + ".png", c.name + ", " + tv.name, track, expected,
                                       c.expect == Expect::ScaleNote);
                }
            }
            std::printf("\n");
        }
    }
    // Prints 0 when no case ran and no CPU time was spent.
    std::printf("\nProcessing alone ran at %.0fx real time.\n", cpu > 0.0 ? processed / cpu : 0.0);
    if (part.empty())
    {
        Quality::runNoteChoice(rates, block, out);
        // This run covers every real voice, and its result does not change the exit code.
        Quality::runRealVoices(out, block);
    }
    return 0;
}
