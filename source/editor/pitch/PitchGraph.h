#pragma once

#include "dsp/ScaleQuantiser.h"
#include "editor/pitch/PitchHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tonra
{
// The scrolling pitch history: the input and the output pitch as two lines
// over the last eight seconds, on a grid of note rows tuned to the
// reference, the rows the correction may use tinted, the note names at the
// left, and gaps where the voice is unvoiced or silent.
//
// Drawing: the grid is drawn once into a background picture, again only when
// the tuning, the rows shown or the size change. The lines are drawn into a
// picture of the plot that moves left by whole pixels as time passes, so each
// frame fills in only the newly uncovered columns and repaints only the plot;
// nothing is drawn while no new pitch arrives. Within one pixel column the
// points are averaged.
//
// Threads: message thread only.
class PitchGraph : public juce::Component
{
public:
    static constexpr double historySeconds = 8.0;
    // Fewer rows than this are never shown: a little more than an octave.
    static constexpr int minimumRows = 13;

    PitchGraph();

    void setTuning(const ScaleQuantiser& tuning);
    // The pitch classes MIDI holds (bit 0 is C), whose rows are marked.
    void setHeldClasses(uint32_t classes);
    uint32_t getHeldClasses() const { return heldClasses; }
    const ScaleQuantiser& getTuning() const { return tuning; }
    void setSampleRate(double rate);
    // Draws what reached the history since the last call and repaints the
    // part of the graph that changed, if any.
    void advance(const PitchHistory& history);
    // The next advance() draws everything again (the view was hidden).
    void redrawAll() { needsFullDraw = true; }

    // The rows shown, as notes of the reference's grid (69 is its A4).
    int getLowestRow() const { return lowRow; }
    int getHighestRow() const { return highRow; }
    juce::Rectangle<int> getPlotBounds() const { return plot; }

    juce::Colour inputColour { 0xFFFFA600 };
    juce::Colour outputColour { 0xFF00B8F8 };
    juce::Colour rowColour { 0xFF54BD61 };
    juce::Colour heldColour { 0xFF977BE4 };

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // One line's drawing state: the pixel column being averaged, and the
    // last point drawn, which the next one joins unless a gap lies between.
    struct Series
    {
        int64_t bucketColumn = 0;
        double sum = 0.0;
        int count = 0;
        bool hasLast = false;
        int64_t lastColumn = 0;
        float lastNote = 0.0f;
    };

    bool chooseRows(const PitchHistory& history);
    void drawBackground();
    void drawEverything(const PitchHistory& history, int64_t edge);
    void scrollBy(int columns);
    void fillColumns(int64_t fromColumn, int64_t toColumn);
    // Draws the points of the columns from fromColumn up to the edge.
    void drawPoints(const PitchHistory& history, int64_t fromColumn);
    float xOfColumn(int64_t column) const;
    float yOfNote(float note) const;
    int64_t columnOf(uint64_t time) const;

    ScaleQuantiser tuning;
    uint32_t heldClasses = 0;
    double sampleRate = 0.0;
    double columnsPerSample = 0.0;
    juce::Rectangle<int> gutter, plot;
    juce::Image background, plotImage;
    // Until a voice is heard: A3 to C5.
    int lowRow = 57;
    int highRow = 72;
    bool rowsChosen = false;
    int64_t edgeColumn = 0; // the first column not yet drawn
    bool anyDrawn = false;
    bool needsFullDraw = true;
    bool needsBackground = true;
    Series input, output;
};
} // namespace tonra
