/*
 * Draws one PNG of a pitch track and writes it to a path relative to the working directory. The
 * vertical note range comes from the expected notes, with a grid row per semitone. The expected
 * notes are drawn as a grey line and every pitched measured frame as a red dot, then the title and
 * whole seconds are labelled. Both series share one x axis, frame index over the measured track's
 * length, so expectedNotes must be indexed by the same frames as the track.
 */
#include "Plot.h"

#include "dsp/MusicUtils.h"
#include "files/FileWriting.h"
#include "parameters/Units.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace Quality
{
void plotPitch(const std::string& file, const std::string& title, const PitchTrack& measured,
               const std::vector<double>& expectedNotes, bool scaleGrid)
{
    constexpr int width = 1400;
    constexpr int height = 560;
    constexpr int left = 60;
    constexpr int top = 30;
    constexpr int bottom = 30;

    // The range spans the nonzero expected notes plus 2 semitones on each side; with none, the
    // defaults 48 and 72 widen to 46 to 74.
    double lo = 1e9;
    double hi = -1e9;
    for (size_t i = 0; i < expectedNotes.size(); ++i)
    {
        if (expectedNotes[i] > 0.0)
        {
            lo = std::min(lo, expectedNotes[i]);
            hi = std::max(hi, expectedNotes[i]);
        }
    }
    if (lo > hi)
    {
        lo = 48.0;
        hi = 72.0;
    }
    lo = std::floor(lo) - 2.0;
    hi = std::ceil(hi) + 2.0;

    // The frame count is at least 1 so that x never divides by zero on an empty track.
    const size_t frames = std::max<size_t>(measured.hz.size(), 1);
    const double plotWidth = width - left - 10;
    const double plotHeight = height - top - bottom;
    auto x = [&](size_t i) { return float(left + plotWidth * double(i) / double(frames)); };
    auto y = [&](double note) { return float(top + plotHeight * (hi - note) / (hi - lo)); };

    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff101418));
    static const bool inCMajor[12] = { true, false, true, false, true, true, false, true, false, true, false, true };
    g.setFont(11.0f);
    for (int n = int(lo); n <= int(hi); ++n)
    {
        // n % 12 counts from C, as in MIDI note numbers, so the table picks out C, D, E, F, G, A
        // and B.
        const bool strong = !scaleGrid || inCMajor[n % 12];
        g.setColour(juce::Colour(strong ? 0xff3a4452 : 0xff1c2229));
        g.drawHorizontalLine(int(y(n)), float(left), float(width - 10));
        if (strong)
        {
            g.setColour(juce::Colour(0xff8090a0));
            g.drawText(MusicUtils::noteNumberToNoteName(n), 4, int(y(n)) - 7, left - 8, 14,
                       juce::Justification::centredRight);
        }
    }

    g.setColour(juce::Colour(0xff707070));
    // Segments join only consecutive nonzero expected notes, so gaps between holds stay open;
    // expected entries beyond the measured frames are not drawn.
    for (size_t i = 1; i < expectedNotes.size() && i < frames; ++i)
        if (expectedNotes[i] > 0.0 && expectedNotes[i - 1] > 0.0)
            g.drawLine(x(i - 1), y(expectedNotes[i - 1]), x(i), y(expectedNotes[i]), 2.0f);

    g.setColour(juce::Colour(0xffff5a4e));
    for (size_t i = 0; i < measured.hz.size(); ++i)
        if (measured.hz[i] > 0.0)
        {
            const double note = Units::hzToNote(measured.hz[i]);
            // Dots outside the note range are dropped rather than clipped to the edge.
            if (note >= lo && note <= hi)
                g.fillRect(x(i), y(note) - 1.0f, 1.5f, 2.0f);
        }

    g.setColour(juce::Colours::white);
    g.setFont(14.0f);
    g.drawText(juce::String(title) + "   (grey: where it should be, red: measured)", left, 6, width - left, 18,
               juce::Justification::left);
    g.setFont(11.0f);
    // The duration comes from the frame count and hop, and one label is placed per whole second.
    const double seconds = double(frames) * double(measured.hop) / measured.sampleRate;
    for (int s = 0; s <= int(seconds); ++s)
        g.drawText(juce::String(s) + " s", int(left + plotWidth * s / seconds) - 15, height - bottom + 6, 30, 14,
                   juce::Justification::centred);

    juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(file));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(image, png);
    juce::String problem;
    Files::writeFile(target, png.getData(), png.getDataSize(), true, problem);
}
} // namespace Quality
} // namespace tonra
