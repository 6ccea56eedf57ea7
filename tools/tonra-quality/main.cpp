// tonra-quality: sings known voices through the processor's kernel and
// measures what comes out with code of its own (Measures.h): how far the
// pitch sits from where it should, and how much energy lies between the
// harmonics. Prints a table and writes a pitch plot for every case.
//
//   tonra-quality [--out DIR] [--rates 44100,48000,96000] [--block N]
#include "Measures.h"
#include "Plot.h"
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

enum class Expect
{
    ScaleNote, // any note of C major
    Shifted,   // the input's pitch moved by `semitones`
    Fixed      // the Flatten note
};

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

double nearestCMajor(double note)
{
    static const int degrees[] = { 0, 2, 4, 5, 7, 9, 11 };
    const double octave = std::floor(note / 12.0) * 12.0;
    double best = 1e9;
    for (int o = -12; o <= 12; o += 12)
        for (int d : degrees)
            if (std::fabs(octave + o + d - note) < std::fabs(best - note))
                best = octave + o + d;
    return best;
}

struct Rendered
{
    std::vector<float> output;
    long latency = 0;
    double seconds = 0.0; // CPU time of the processing alone
};

Rendered render(const std::vector<float>& input, double rate, const Case& c, float flattenNote, unsigned long block)
{
    TonraDSPKernel kernel;
    kernel.init(2, rate);
    kernel.setup();
    for (const auto& [index, value] : c.settings)
        kernel.setParameter((unsigned long) index, value);
    if (c.flatten)
        kernel.setParameter(FlattenNote, flattenNote);

    std::vector<float> left(block), right(block);
    BufferList bus;
    bus.channels[0] = left.data();
    bus.channels[1] = right.data();
    kernel.setBuffers(std::vector<BufferList*> { &bus }, std::vector<BufferList*> { &bus });

    Rendered r;
    r.output.assign(input.size(), 0.0f);
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < input.size(); at += block)
    {
        const size_t n = std::min<size_t>(block, input.size() - at);
        std::copy(input.begin() + long(at), input.begin() + long(at + n), left.begin());
        std::copy(input.begin() + long(at), input.begin() + long(at + n), right.begin());
        kernel.process((unsigned long) n, 0, 0);
        std::copy(left.begin(), left.begin() + long(n), r.output.begin() + long(at));
        if (at == 0)
            r.latency = kernel.getLatency();
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.latency = kernel.getLatency();
    return r;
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
        const double t = (double(i) - double(latency)) / rate;
        if (t < 0.03)
            continue;
        mask[i] = v.noteAt(t) > SyntheticVoice::noPitch && v.noteAt(t - 0.03) > SyntheticVoice::noPitch &&
                  v.noteAt(t + margin) > SyntheticVoice::noPitch;
    }
    return mask;
}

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
        const size_t sample = i * size_t(track.hop);
        const double t = (double(sample) - double(latency)) / rate;
        const double truth = tv.voice.noteAt(t);
        if (truth > SyntheticVoice::noPitch)
            expectedOut[i] = c.expect == Expect::Fixed ? tv.flattenNote : truth + c.semitones;
        if (sample >= mask.size() || !mask[sample])
            continue;
        ++voicedFrames;
        if (track.hz[i] <= 0.0)
            continue;
        const double note = Units::hzToNote(track.hz[i]);
        double error = 0.0;
        switch (c.expect)
        {
            case Expect::ScaleNote: error = note - nearestCMajor(note); break;
            case Expect::Shifted: error = note - (truth + c.semitones); break;
            case Expect::Fixed: error = note - tv.flattenNote; break;
        }
        errors.push_back(100.0 * error);
    }
    Figures f;
    f.median = Quality::percentile(errors, 50.0);
    f.p95 = Quality::percentile(errors, 95.0);
    f.coverage = voicedFrames > 0 ? double(errors.size()) / double(voicedFrames) : 0.0;
    f.noiseDb = Quality::harmonicNoise(audio, rate, track, mask).betweenDb;
    return f;
}

std::vector<double> parseRates(const std::string& text)
{
    std::vector<double> rates;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t comma = text.find(',', start);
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
        else
        {
            std::fprintf(stderr, "usage: tonra-quality [--out DIR] [--rates 44100,48000,96000] [--block N] [--case NAME]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(out);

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
        if (!only.empty() && c.name != only)
            continue;
        for (size_t vi = 0; vi < voices.size(); ++vi)
        {
            const auto& tv = voices[vi];
            std::printf("| %s | %s |", c.name.c_str(), tv.name.c_str());
            for (double rate : rates)
            {
                const auto& input = inputs[rate][vi];
                const Rendered r = render(input, rate, c, float(tv.flattenNote), block);
                processed += double(input.size()) / rate;
                cpu += r.seconds;
                Quality::PitchTrack track;
                std::vector<double> expected;
                const Figures f = measure(tv, r.output, rate, r.latency, c, track, expected);
                std::printf(" %.1f / %.1f, %.1f dB%s |", f.median, f.p95, f.noiseDb,
                            f.coverage < 0.95 ? (" (pitch on " + std::to_string(int(f.coverage * 100)) + " %)").c_str() : "");
                std::fflush(stdout);
                if (rate == 48000.0 || rates.size() == 1)
                {
                    std::string file = c.name + " - " + tv.name;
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
    std::printf("\nProcessing alone ran at %.0fx real time.\n", cpu > 0.0 ? processed / cpu : 0.0);
    return 0;
}
