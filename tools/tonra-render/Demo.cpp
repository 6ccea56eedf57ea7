/*
 * Synthesises the demo phrase at 48 kHz and runs it through a processor set up with the demo
 * settings in 512-frame blocks. It then writes the input, the output, a pitch plot and a text
 * report into a folder. All four destinations are planned through one OutputFiles before anything
 * is rendered, and committed together at the end. The report comes from measure. measure traces
 * the pitch of both signals and keeps only frames inside voiced, single-note segments and away
 * from their edges. It then reports the median and 95th percentile of each signal's distance in
 * cents from C major.
 */
#include "Demo.h"

#include "OutputFiles.h"
#include "PitchEstimate.h"
#include "PitchPlot.h"
#include "dsp/DemoPhrase.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace Demo
{
namespace
{
constexpr double demoRate = 48000.0;
// Frames this close to a change of segment are not judged: the voice is
// moving between notes there by design.
constexpr double settleSeconds = 0.15;

// `note` is a note number in semitones in which multiples of 12 are C. The octaves on either side
// are tried as well, so a note near an octave edge finds the closer C: 71.7 is 0.7 from B (71) but
// 0.3 from 72, giving 30 cents.
double centsFromCMajor(float note)
{
    static const int classes[] = { 0, 2, 4, 5, 7, 9, 11 };
    double best = 1.0e9;
    const double base = std::floor(note / 12.0) * 12.0;
    for (int octave = -1; octave <= 1; ++octave)
        for (int c : classes)
            best = std::min(best, std::abs(double(note) - (base + 12.0 * octave + c)));
    return best * 100.0;
}

// Sorts a copy and interpolates linearly between neighbours. For example, with values 10, 20, 30,
// 40 and p = 0.5, at = 1.5, giving 20 + 10 * 0.5 = 25. An empty list gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // size() - 1 cannot wrap because the empty case has returned.
    const double at = p * double(values.size() - 1);
    const size_t lo = size_t(std::floor(at));
    const size_t hi = std::min(values.size() - 1, lo + 1);
    return values[lo] + (values[hi] - values[lo]) * (at - double(lo));
}
} // namespace

juce::AudioBuffer<float> phrase(double sampleRate)
{
    const auto samples = demoPhrase().render(sampleRate);
    juce::AudioBuffer<float> audio(1, (int) samples.size());
    std::copy(samples.begin(), samples.end(), audio.getWritePointer(0));
    return audio;
}

juce::StringArray settings()
{
    // Written in --set form: makeProcessor applies these strings, and the report lists them as
    // they stand.
    return { "TuneState=On", "Key=C", "Scale=Major", "TuneCorrection=100", "CorrectionSpeed=10" };
}

// `sampleRate` must be the rate of both buffers; `before` and `after` stay paired, one entry each
// per judged frame.
Report measure(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate)
{
    const auto voice = demoPhrase();
    const auto trace = PitchEstimate::trace(input, output, sampleRate);
    std::vector<double> before, after;
    for (size_t i = 0; i < trace.seconds.size(); ++i)
    {
        const double t = trace.seconds[i];
        double start = 0.0;
        // Also returns the segment's start time through `start`.
        const auto* segment = voice.segmentAt(t, &start);
        if (segment == nullptr || !segment->voiced || segment->startNote != segment->endNote)
            continue;
        // For example, a 1 s segment starting at 2.0 is judged only between 2.15 and 2.85.
        if (t - start < settleSeconds || start + segment->seconds - t < settleSeconds)
            continue;
        // Both traces need a positive pitch in the frame; otherwise neither value is kept.
        if (trace.input[i] <= 0.0f || trace.output[i] <= 0.0f)
            continue;
        before.push_back(centsFromCMajor(trace.input[i]));
        after.push_back(centsFromCMajor(trace.output[i]));
    }
    Report r;
    r.frames = before.size();
    r.medianBefore = percentile(before, 0.5);
    r.percentile95Before = percentile(before, 0.95);
    r.medianAfter = percentile(after, 0.5);
    r.percentile95After = percentile(after, 0.95);
    return r;
}

Render::Outcome run(const juce::File& directory, bool force, bool quiet)
{
    // An existing file at this path is refused rather than replaced, even with force.
    if (directory.existsAsFile())
        return { Render::outputError, directory.getFullPathName() + " is a file, not a folder" };
    if (!directory.isDirectory() && !directory.createDirectory())
        return { Render::outputError, "cannot create " + directory.getFullPathName() };

    // Files already in the folder are replaced only with --force, and every
    // one is checked before the demo is rendered.
    const auto inputFile = directory.getChildFile("input.wav");
    const auto outputFile = directory.getChildFile("output.wav");
    const auto plotFile = directory.getChildFile("pitch.png");
    const auto reportFile = directory.getChildFile("report.txt");
    OutputFiles outputs(force);
    for (const auto& file : { inputFile, outputFile, plotFile, reportFile })
    {
        const auto problem = outputs.plan(file, "--demo");
        if (problem.isNotEmpty())
            return { Render::outputError, problem };
    }

    auto input = phrase(demoRate);
    juce::String error;
    int code = Render::ok;
    // One channel at the demo rate with 512-frame blocks. On failure, `error` and `code` carry the
    // reason.
    auto processor = Render::makeProcessor(1, demoRate, 512, {}, {}, settings(), error, code);
    if (processor == nullptr)
        return { code, error };

    // The output starts as a copy of the input and is processed in place.
    auto output = input;
    Render::process(*processor, output, 512, {});
    const auto trace = PitchEstimate::trace(input, output, demoRate);
    const auto plot = Render::encodePitchPlot(trace, Render::tuningOf(*processor));

    const auto r = measure(input, output, demoRate);
    juce::String report;
    report << "QUARVO Tonra demo: an off-key sung phrase corrected to C major\n"
           << "(settings: " << settings().joinIntoString(", ") << ")\n\n"
           << "Distance to the nearest note of C major, in cents,\n"
           << "over " << juce::String((int) r.frames) << " frames where a note is held:\n\n"
           << "            median   95th percentile\n"
           << "before  " << juce::String(r.medianBefore, 1).paddedLeft(' ', 10)
           << juce::String(r.percentile95Before, 1).paddedLeft(' ', 18) << "\n"
           << "after   " << juce::String(r.medianAfter, 1).paddedLeft(' ', 10)
           << juce::String(r.percentile95After, 1).paddedLeft(' ', 18) << "\n";

    juce::String problem;
    // && stops at the first failure, so nothing after it is written and nothing is committed;
    // `problem` holds the reason.
    const bool written = outputs.writeWav(inputFile, input, demoRate, false, problem)
                         && outputs.writeWav(outputFile, output, demoRate, false, problem)
                         && outputs.write(plotFile, plot.getData(), plot.getSize(), problem)
                         && outputs.write(reportFile, report.toRawUTF8(), report.getNumBytesAsUTF8(), problem)
                         && outputs.commit(problem);
    if (!written)
        return { Render::outputError, problem };

    juce::String message;
    // With quiet the message stays empty, so finish prints nothing on success.
    if (!quiet)
        message << report << "\nWrote " << inputFile.getFullPathName() << ", " << outputFile.getFileName() << ", "
                << plotFile.getFileName() << " and " << reportFile.getFileName() << "\n";
    return { Render::ok, message };
}
} // namespace Demo
} // namespace tonra
