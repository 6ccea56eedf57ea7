/*
 * Reads the tuning the processor is set to and draws the input and output pitch traces over a note
 * grid, either as an image or as PNG bytes. tuningOf rebuilds a ScaleQuantiser from the
 * processor's current parameter values. plotRows lists one row per semitone between two pitches,
 * shifted by the tuning's reference offset. drawPitchPlot fits the vertical range to the voiced
 * pitches, shades target notes, marks seconds along the bottom and strokes each series as broken
 * lines. encodePitchPlot draws at the default size and encodes the result.
 */
#include "PitchPlot.h"

#include "dsp/MusicUtils.h"
#include "parameters/TonraParameterList.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace Render
{
ScaleQuantiser tuningOf(TonraProcessor& processor)
{
    auto& tree = processor.getTreeState();
    // An id the tree does not know reads as 0.
    const auto value = [&](const char* id) {
        auto* v = tree.getRawParameterValue(id);
        return v != nullptr ? v->load() : 0.0f;
    };
    ScaleQuantiser tuning;
    // The kernel's own scale table, looked up by the scale's name as it does.
    const auto found = MusicUtils::scalesIntervals.find(scaleIndexToString(juce::jlimit(0, 6, (int) std::lround(value("Scale")))));
    if (found != MusicUtils::scalesIntervals.end())
        tuning.setDegrees(found->second.data(), found->second.size());
    tuning.setKey((int) std::lround(value("Key")));
    uint32_t notes = 0;
    auto* list = processor.getKernel()->getParameters();
    // Sets one bit per pitch class whose note switch rounds to non-zero; for example, switches 0
    // and 7 on give 0x81.
    for (int pc = 0; pc < 12; ++pc)
        if (std::lround(value(list->getDSPParameter(TonraParam::noteSwitch(pc))->id.c_str())) != 0)
            notes |= 1u << pc;
    tuning.setEnabledPitchClasses(notes);
    tuning.setReference(value("Reference"));
    return tuning;
}

std::vector<PlotRow> plotRows(const ScaleQuantiser& tuning, float lowPitch, float highPitch)
{
    std::vector<PlotRow> rows;
    const float offset = tuning.referenceOffset();
    // Rows sit at whole notes plus the offset: with offset 0.3 and lowPitch 55.5 they start at
    // note 56 (pitch 56.3) and continue while note + offset stays at or below highPitch.
    for (int note = (int) std::ceil(lowPitch - offset); float(note) + offset <= highPitch; ++note)
    {
        const int pc = ScaleQuantiser::pitchClassOf(note);
        rows.push_back({ note, float(note) + offset, tuning.inScale(pc), tuning.isTarget(pc) });
    }
    return rows;
}

namespace
{
const juce::Colour background(0xff15171c);
const juce::Colour gridLine(0xff2a2e36);
const juce::Colour scaleBand(0xff1f3a33);
const juce::Colour labelColour(0xff9aa3ad);
const juce::Colour inputColour(0xffe0a030);
const juce::Colour outputColour(0xff3fd0b0);

bool voiced(float pitch)
{
    // Only pitches strictly between 0 and 140 count as voiced, both for the vertical range and for
    // the lines drawn.
    return pitch > 0.0f && pitch < 140.0f;
}
} // namespace

juce::Image drawPitchPlot(const PitchTrace& trace, const ScaleQuantiser& tuning, int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(background);

    // The sentinels let the first voiced pitch set both bounds; if lo is still above hi, nothing
    // was voiced and 57..72 is used.
    float lo = 1.0e9f, hi = -1.0e9f;
    for (const auto* series : { &trace.input, &trace.output })
        for (float p : *series)
            if (voiced(p))
            {
                lo = std::min(lo, p);
                hi = std::max(hi, p);
            }
    if (lo > hi)
    {
        lo = 57.0f;
        hi = 72.0f;
    }
    // Whole notes plus a two-semitone margin: voiced pitches from 60.4 to 67.2 give a range of 58
    // to 70.
    lo = std::floor(lo) - 2.0f;
    hi = std::ceil(hi) + 2.0f;
    // end is at least 1 ms, so xOf never divides by zero; with no times the axis spans 1 s.
    const double end = trace.seconds.empty() ? 1.0 : std::max(trace.seconds.back(), 0.001);

    // Margins: 70 px on the left for note names, 40 on top for the legend, 20 on the right and 50
    // at the bottom for ticks.
    const juce::Rectangle<float> area(70.0f, 40.0f, float(width) - 90.0f, float(height) - 90.0f);
    const auto yOf = [&](float note) { return area.getBottom() - (note - lo) / (hi - lo) * area.getHeight(); };
    const auto xOf = [&](double t) { return area.getX() + float(t / end) * area.getWidth(); };
    const float rowHeight = area.getHeight() / (hi - lo);

    // One row per semitone; the label font is at most 14, or 90% of a row so labels fit on small
    // plots.
    g.setFont(juce::Font(std::min(14.0f, rowHeight * 0.9f)));
    for (const auto& row : plotRows(tuning, lo, hi))
    {
        const float y = yOf(row.pitch);
        if (row.target)
        {
            g.setColour(scaleBand);
            g.fillRect(area.getX(), y - rowHeight * 0.5f, area.getWidth(), rowHeight);
        }
        g.setColour(gridLine);
        g.drawHorizontalLine(int(y), area.getX(), area.getRight());
        // Target rows are always labelled; other rows only when rows are taller than 10 px, so
        // labels do not overlap.
        if (row.target || rowHeight > 10.0f)
        {
            g.setColour(row.target ? labelColour.brighter(0.3f) : labelColour.darker(0.3f));
            const auto box = juce::Rectangle<float>(4.0f, y - 8.0f, 60.0f, 16.0f);
            const juce::String name = MusicUtils::noteNumberToNoteName(row.note);
            g.drawText(name, box, juce::Justification::centredRight);
            // A note of the scale switched off is struck through.
            if (row.inScale && !row.target)
            {
                const float w = g.getCurrentFont().getStringWidthFloat(name);
                g.drawHorizontalLine(int(y), box.getRight() - w, box.getRight());
            }
        }
    }

    g.setColour(labelColour);
    // One tick per second, thinned to about twelve intervals: a 30 s trace gives a step of 2.
    const int tickCount = int(std::ceil(end));
    const int tickStep = std::max(1, tickCount / 12);
    for (int s = 0; s <= tickCount; s += tickStep)
    {
        const float x = xOf(double(s));
        // Rounding end up can put the last tick past the plot, so ticks stop at the right edge.
        if (x > area.getRight() + 1.0f)
            break;
        g.drawVerticalLine(int(x), area.getBottom(), area.getBottom() + 6.0f);
        g.drawText(juce::String(s) + " s", juce::Rectangle<float>(x - 30.0f, area.getBottom() + 8.0f, 60.0f, 16.0f),
                   juce::Justification::centred);
    }

    const auto drawSeries = [&](const std::vector<float>& pitches, juce::Colour colour, float thickness) {
        juce::Path path;
        bool drawing = false;
        for (size_t i = 0; i < pitches.size(); ++i)
        {
            // A voiced frame with no voiced neighbour is skipped, so a single stray reading draws
            // nothing.
            const bool hasNeighbour = (i > 0 && voiced(pitches[i - 1])) || (i + 1 < pitches.size() && voiced(pitches[i + 1]));
            if (!voiced(pitches[i]) || !hasNeighbour)
            {
                drawing = false;
                continue;
            }
            // A leap of more than a few semitones between two frames is a new note.
            if (drawing && std::abs(pitches[i] - pitches[i - 1]) > 3.0f)
                drawing = false;
            // trace.seconds is indexed with the series' own index, which relies on trace giving
            // both series one time per entry.
            const juce::Point<float> p(xOf(trace.seconds[i]), yOf(pitches[i]));
            if (drawing)
                path.lineTo(p);
            else
                path.startNewSubPath(p);
            drawing = true;
        }
        g.setColour(colour);
        g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // The input is drawn first, so the thicker output line lies on top where they meet.
    drawSeries(trace.input, inputColour, 2.0f);
    drawSeries(trace.output, outputColour, 2.5f);

    g.setFont(juce::Font(16.0f));
    g.setColour(inputColour);
    g.drawText("input pitch", juce::Rectangle<float>(area.getX(), 8.0f, 120.0f, 22.0f), juce::Justification::centredLeft);
    g.setColour(outputColour);
    g.drawText("output pitch", juce::Rectangle<float>(area.getX() + 130.0f, 8.0f, 130.0f, 22.0f),
               juce::Justification::centredLeft);
    g.setColour(labelColour);
    g.drawText("A4 = " + juce::String(tuning.getReference(), 1) + " Hz",
               juce::Rectangle<float>(area.getRight() - 200.0f, 8.0f, 200.0f, 22.0f), juce::Justification::centredRight);
    return image;
}

juce::MemoryBlock encodePitchPlot(const PitchTrace& trace, const ScaleQuantiser& tuning)
{
    // Called with two arguments, so the default width and height are used.
    const auto image = drawPitchPlot(trace, tuning);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(image, png);
    return png.getMemoryBlock();
}
} // namespace Render
} // namespace tonra
