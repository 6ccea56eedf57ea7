/*
 * Plots the sung input and the corrected output pitch over a scrolling time window, on a grid of
 * note rows shaded by the scale in use and the notes MIDI holds. Drawing is cached in two images:
 * background holds the gutter names and row grid for the whole component, and plotImage holds the
 * plot, which advance scrolls left by whole columns, filling only the columns just uncovered.
 * Setters and resized only mark a background or full redraw; the work happens in the next advance,
 * which also chooses the rows. edgeColumn, the column of the latest point, maps absolute columns
 * to x.
 */
#include "editor/pitch/PitchGraph.h"

#include "dsp/MusicUtils.h"
#include "editor/lookandfeel/CommonLookAndFeel.h"
#include "editor/lookandfeel/Quarvo.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace
{
const juce::Colour plotColour { 0xFF141414 };
// A pause longer than this between two points leaves a gap in the line.
constexpr double gapSeconds = 0.05;
// Below this note a point counts as unvoiced.
constexpr float lowestNote = -1000.0f;
// The limits chooseRows keeps the row range within.
constexpr int lowestRowShown = 12;
constexpr int highestRowShown = 120;

bool voiced(float note)
{
    return note > lowestNote;
}
} // namespace

PitchGraph::PitchGraph()
{
    setOpaque(true);
    // A display only: clicks pass to what lies beneath.
    setInterceptsMouseClicks(false, false);
}

void PitchGraph::setTuning(const ScaleQuantiser& t)
{
    // Every degree is compared as well, so a tuning differing only in its degrees still redraws,
    // and an unchanged one costs nothing.
    const bool same = t.getKey() == tuning.getKey() && t.getEnabledPitchClasses() == tuning.getEnabledPitchClasses() &&
                      t.getReference() == tuning.getReference() && t.getDegreeCount() == tuning.getDegreeCount() &&
                      [&] {
                          for (size_t d = 0; d < t.getDegreeCount(); ++d)
                              if (t.getDegree(d) != tuning.getDegree(d))
                                  return false;
                          return true;
                      }();
    if (same)
        return;
    tuning = t;
    needsBackground = true;
    needsFullDraw = true;
}

void PitchGraph::setHeldClasses(uint32_t classes)
{
    if (classes == heldClasses)
        return;
    heldClasses = classes;
    needsBackground = true;
    needsFullDraw = true;
}

void PitchGraph::setSampleRate(double rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    needsFullDraw = true;
    // resized recomputes columnsPerSample, which depends on the rate.
    resized();
}

void PitchGraph::resized()
{
    const auto font = CommonLookAndFeel::scaleOf(*this).getValueFont();
    // At least 24 pixels, and never wider than the component.
    const int gutterWidth = std::max(24, (int) std::round(font.getHeight() * 1.6f));
    gutter = getLocalBounds().withWidth(std::min(gutterWidth, getWidth()));
    plot = getLocalBounds().withTrimmedLeft(gutter.getWidth());
    // Columns per sample so that historySeconds fill the plot width; 600 columns for 10 seconds at
    // 48000 Hz gives 0.00125, one column per 800 samples. Zero while the rate or width is unknown,
    // which makes advance do nothing.
    columnsPerSample = (sampleRate > 0.0 && plot.getWidth() > 0) ? plot.getWidth() / (historySeconds * sampleRate) : 0.0;
    needsBackground = true;
    needsFullDraw = true;
}

int64_t PitchGraph::columnOf(uint64_t time) const
{
    // Absolute, counted from time zero, so a point keeps its column as the window scrolls.
    return (int64_t) std::floor(double(time) * columnsPerSample);
}

float PitchGraph::xOfColumn(int64_t column) const
{
    // Columns left of edgeColumn land inside the plot: with width 600 and edge 1000, column 999 is
    // at 599.5, the last pixel's centre.
    return float(plot.getWidth() - (edgeColumn - column)) + 0.5f;
}

float PitchGraph::yOfNote(float note) const
{
    const float rows = float(highRow - lowRow + 1);
    const float onGrid = note - tuning.referenceOffset();
    // Row r is centred at (highRow + 0.5 − r) / rows of the height: rows 60–71 put row 71 at
    // 0.5/12 and row 60 at 11.5/12.
    return float(plot.getHeight()) * ((float(highRow) + 0.5f - onGrid) / rows);
}

bool PitchGraph::chooseRows(const PitchHistory& history)
{
    // The rows around what was sung over the time shown. The range grows at
    // once to take in a new note, and shrinks only when it is an octave
    // larger than needed, so that it does not jump about with every phrase.
    const uint64_t latest = history.latestTime();
    const uint64_t span = uint64_t(historySeconds * sampleRate);
    // Only points within historySeconds of the latest count; the subtraction is guarded so it
    // never wraps below zero.
    const size_t from = history.firstAtOrAfter(latest > span ? latest - span : 0);
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = from; i < history.size(); ++i)
        for (float note : { history[i].inputNote, history[i].outputNote })
            if (voiced(note))
            {
                const float onGrid = note - tuning.referenceOffset();
                lo = std::min(lo, onGrid);
                hi = std::max(hi, onGrid);
            }
    // No voiced point in the window, so the rows stay as they are.
    if (lo > hi)
        return false;

    // A row of room above and below what was sung.
    const int neededLow = std::max((int) std::floor(lo) - 1, lowestRowShown);
    const int neededHigh = std::min((int) std::ceil(hi) + 1, highestRowShown);
    int wantedLow = neededLow;
    int wantedHigh = neededHigh;
    // Widens alternately below and above until minimumRows are shown; with minimumRows 12, needed
    // rows 60–64 become 56–67.
    while (wantedHigh - wantedLow + 1 < minimumRows)
    {
        --wantedLow;
        if (wantedHigh - wantedLow + 1 < minimumRows)
            ++wantedHigh;
    }
    // These two steps shift the range back inside the limits without changing its size.
    if (wantedLow < lowestRowShown)
    {
        wantedHigh += lowestRowShown - wantedLow;
        wantedLow = lowestRowShown;
    }
    if (wantedHigh > highestRowShown)
    {
        wantedLow -= wantedHigh - highestRowShown;
        wantedHigh = highestRowShown;
    }

    const bool contains = lowRow <= neededLow && highRow >= neededHigh;
    // Shrinks only when the current range exceeds the wanted one by more than an octave of rows.
    const bool muchTooLarge = (highRow - lowRow) > (wantedHigh - wantedLow) + 12;
    // Returns true only when the range changes, which makes advance redraw everything.
    if (rowsChosen && contains && !muchTooLarge)
        return false;
    rowsChosen = true;
    lowRow = wantedLow;
    highRow = wantedHigh;
    return true;
}

void PitchGraph::drawBackground()
{
    needsBackground = false;
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Sized to the whole component: paint copies the gutter from it and fillColumns copies plot
    // strips from it.
    background = juce::Image(juce::Image::RGB, getWidth(), getHeight(), false, juce::SoftwareImageType());
    juce::Graphics g(background);
    g.fillAll(Quarvo::background);
    g.setColour(plotColour);
    g.fillRect(plot);

    const int rows = highRow - lowRow + 1;
    const float rowHeight = float(plot.getHeight()) / float(rows);
    const float offset = tuning.referenceOffset();
    // Names where they fit: every row, or every second or third.
    const float fontHeight = std::min(rowHeight * 0.95f, CommonLookAndFeel::scaleOf(*this).getValueFont().getHeight() * 0.7f);
    const float smallest = 8.0f;
    // Names go every step rows so each gets at least 8 pixels: a font height of 3 gives step
    // ceil(8 / 3) = 3.
    const int step = std::max(1, (int) std::ceil(smallest / std::max(fontHeight, 0.1f)));
    g.setFont(Quarvo::getFontLight(std::max(fontHeight, smallest)));
    const float line = std::max(1.0f, CommonLookAndFeel::scaleOf(*this).getLineWidth() * 0.4f);

    for (int row = lowRow; row <= highRow; ++row)
    {
        const int pc = ScaleQuantiser::pitchClassOf(row);
        const bool target = tuning.isTarget(pc);
        const bool root = target && pc == tuning.getKey();
        // yOfNote subtracts the reference offset, so adding it here lands on the row's own grid
        // line.
        const float y = yOfNote(float(row) + offset);
        const float top = float(plot.getY()) + y - rowHeight * 0.5f;
        if (target)
        {
            g.setColour(rowColour.withAlpha(root ? 0.22f : 0.11f));
            g.fillRect(juce::Rectangle<float>(float(plot.getX()), top, float(plot.getWidth()), rowHeight));
            g.setColour(rowColour.withAlpha(0.45f));
        }
        else
        {
            g.setColour(juce::Colours::white.withAlpha(0.07f));
        }
        g.fillRect(juce::Rectangle<float>(float(plot.getX()), float(plot.getY()) + y - line * 0.5f, float(plot.getWidth()), line));
        // A note MIDI holds: its row edged in the MIDI colour.
        if ((heldClasses >> pc) & 1u)
        {
            g.setColour(heldColour.withAlpha(0.3f));
            g.fillRect(juce::Rectangle<float>(float(plot.getX()), top, float(plot.getWidth()), rowHeight));
            g.setColour(heldColour);
            g.fillRect(juce::Rectangle<float>(float(plot.getX()), top, line * 4.0f, rowHeight));
        }

        // Names at every step-th row from lowRow, and only when the step's span reaches the
        // 8-pixel minimum.
        if ((step == 1 || (row - lowRow) % step == 0) && rowHeight * float(step) >= smallest)
        {
            // Notes the correction may use in white, the key's own note in
            // the row colour, the others dimmed.
            g.setColour(root ? rowColour : juce::Colours::white.withAlpha(target ? 0.95f : 0.35f));
            const float h = rowHeight * float(step);
            const juce::String name = MusicUtils::noteNumberToNoteName(row);
            const auto box = juce::Rectangle<float>(float(gutter.getX()), top + rowHeight * 0.5f - h * 0.5f,
                                                    float(gutter.getWidth()) - 4.0f, h);
            g.drawText(name, box, juce::Justification::centredRight, false);
            // A note of the scale switched off is struck through.
            if (tuning.inScale(pc) && !target)
            {
                const float textWidth = g.getCurrentFont().getStringWidthFloat(name);
                g.fillRect(juce::Rectangle<float>(box.getRight() - textWidth, box.getCentreY() - line * 0.5f, textWidth, line));
            }
        }
    }
}

void PitchGraph::fillColumns(int64_t fromColumn, int64_t toColumn)
{
    // Nothing to fill for an empty range or before the first full draw has made the image.
    if (toColumn <= fromColumn || plotImage.isNull())
        return;
    const int x0 = (int) std::round(xOfColumn(fromColumn) - 0.5f);
    const int width = int(toColumn - fromColumn);
    juce::Graphics g(plotImage);
    // Copies the matching strip of the background, offset by the plot's position, so the grid
    // reappears in the uncovered columns.
    g.drawImage(background, x0, 0, width, plot.getHeight(), plot.getX() + x0, plot.getY(), width, plot.getHeight());

    // A faint line at every whole second, moving with the pitch.
    const double samplesPerColumn = 1.0 / columnsPerSample;
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    for (int64_t c = fromColumn; c < toColumn; ++c)
    {
        // A line goes at column c when c + 1 starts in a later second: at 800 samples per column
        // and 48000 Hz, column 59 gets one.
        const auto second = [&](int64_t column) { return (int64_t) std::floor(double(column) * samplesPerColumn / sampleRate); };
        if (second(c + 1) > second(c))
            g.fillRect(juce::Rectangle<float>(xOfColumn(c) - 0.5f, 0.0f, 1.0f, float(plot.getHeight())));
    }
}

void PitchGraph::scrollBy(int columns)
{
    // Moves the plot left by columns pixels; the rightmost columns keep old pixels until
    // fillColumns redraws them.
    plotImage.moveImageSection(0, 0, columns, 0, plotImage.getWidth() - columns, plotImage.getHeight());
}

void PitchGraph::drawPoints(const PitchHistory& history, int64_t fromColumn)
{
    // Starts at the first point whose time falls at or after the first sample of fromColumn.
    const size_t from = history.firstAtOrAfter((uint64_t) std::max(0.0, std::floor(double(fromColumn) / columnsPerSample)));
    juce::Graphics g(plotImage);
    const float thin = std::max(1.5f, CommonLookAndFeel::scaleOf(*this).getLineWidth() * 0.8f);
    const float thick = std::max(2.0f, CommonLookAndFeel::scaleOf(*this).getLineWidth() * 1.2f);
    const juce::PathStrokeType inputStroke(thin, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType outputStroke(thick, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // Each line in its own pass: the output is drawn over the input.
    struct Pass
    {
        Series& series;
        // Member pointer to the note the pass reads, so one loop serves both lines.
        float PitchFeed::Point::*note;
        juce::Colour colour;
        const juce::PathStrokeType& stroke;
    };
    for (const auto& pass : { Pass { input, &PitchFeed::Point::inputNote, inputColour, inputStroke },
                              Pass { output, &PitchFeed::Point::outputNote, outputColour, outputStroke } })
    {
        // Segments are collected into one path per pass and stroked once.
        juce::Path path;
        auto& s = pass.series;
        // Points further apart than this are not joined: at least 2, and one more than the columns
        // a 0.05-second pause spans.
        const int64_t gapColumns = std::max<int64_t>(2, (int64_t) std::ceil(gapSeconds * sampleRate * columnsPerSample) + 1);
        const auto emit = [&](int64_t column, float note) {
            // The series keeps its last point between calls, so after a scroll the line continues
            // from the point drawn before.
            if (s.hasLast && column - s.lastColumn <= gapColumns)
            {
                path.startNewSubPath(xOfColumn(s.lastColumn), yOfNote(s.lastNote));
                path.lineTo(xOfColumn(column), yOfNote(note));
            }
            s.hasLast = true;
            s.lastColumn = column;
            s.lastNote = note;
        };
        const auto flushBucket = [&] {
            if (s.count == 0)
                return;
            // All points of one column are averaged into one vertex, so the line has at most one
            // vertex per column.
            const float note = float(s.sum / s.count);
            s.count = 0;
            s.sum = 0.0;
            emit(s.bucketColumn, note);
        };
        for (size_t i = from; i < history.size(); ++i)
        {
            const auto& p = history[i];
            const int64_t column = columnOf(p.time);
            // Points in the edge column or later wait: that column is drawn once a later call
            // moves the edge past it.
            if (column >= edgeColumn)
                break;
            if (column < fromColumn)
                continue;
            const float note = p.*(pass.note);
            if (!voiced(note))
            {
                flushBucket();
                // An unvoiced point breaks the line.
                s.hasLast = false;
                continue;
            }
            if (s.count > 0 && column != s.bucketColumn)
                flushBucket();
            if (s.count == 0)
                s.bucketColumn = column;
            s.sum += note;
            ++s.count;
        }
        // Every column before the edge is complete: later points lie beyond it.
        flushBucket();
        if (!path.isEmpty())
        {
            g.setColour(pass.colour);
            g.strokePath(path, pass.stroke);
        }
    }
}

void PitchGraph::drawEverything(const PitchHistory& history, int64_t edge)
{
    needsFullDraw = false;
    if (needsBackground)
        drawBackground();
    if (plot.isEmpty() || background.isNull())
        return;
    plotImage = juce::Image(juce::Image::RGB, plot.getWidth(), plot.getHeight(), false, juce::SoftwareImageType());
    edgeColumn = edge;
    fillColumns(edge - plot.getWidth(), edge);
    input = {};
    output = {};
    // Starts one column left of the plot so the first visible segment has a point to start from.
    drawPoints(history, edge - plot.getWidth() - 1);
    anyDrawn = !history.empty();
    repaint();
}

void PitchGraph::advance(const PitchHistory& history)
{
    if (plot.isEmpty() || columnsPerSample <= 0.0)
        return;
    if (history.empty())
    {
        // With no history only a pending full draw is done, leaving an empty grid.
        if (needsFullDraw)
            drawEverything(history, edgeColumn);
        return;
    }
    if (chooseRows(history))
    {
        needsBackground = true;
        needsFullDraw = true;
    }
    const int64_t edge = columnOf(history.latestTime());
    // Redraws everything when marked, before anything was drawn, when time went backwards, or when
    // the shift is a whole plot width and nothing would be kept.
    if (needsFullDraw || !anyDrawn || edge < edgeColumn || edge - edgeColumn >= plot.getWidth())
    {
        drawEverything(history, edge);
        return;
    }
    // Otherwise the plot scrolls by the new columns, which get their background and points.
    const int shift = int(edge - edgeColumn);
    if (shift == 0)
        return;
    const int64_t oldEdge = edgeColumn;
    scrollBy(shift);
    edgeColumn = edge;
    fillColumns(oldEdge, edge);
    // The points of the columns just uncovered.
    drawPoints(history, oldEdge);
    repaint(plot);
}

void PitchGraph::paint(juce::Graphics& g)
{
    // Until a background is ready only the plain colour is painted.
    if (needsBackground || background.isNull())
    {
        g.fillAll(Quarvo::background);
        return;
    }
    // The gutter is copied from the background only when it lies in the clip.
    if (g.getClipBounds().intersects(gutter))
        g.drawImage(background, gutter.getX(), gutter.getY(), gutter.getWidth(), gutter.getHeight(), gutter.getX(),
                    gutter.getY(), gutter.getWidth(), gutter.getHeight());
    if (plotImage.isValid())
        g.drawImageAt(plotImage, plot.getX(), plot.getY());
    else
    {
        g.setColour(plotColour);
        g.fillRect(plot);
    }
}
} // namespace tonra
