#pragma once

#include "Renderer.h"

#include "dsp/ScaleQuantiser.h"

#include <vector>

namespace tonra
{
namespace Render
{
// One row of the plot's note grid: a note of the reference's grid, the pitch
// it sits at (on the 440 Hz grid), and whether the correction may use it.
struct PlotRow
{
    int note = 0;        // 69 is the reference's A4
    float pitch = 0.0f;  // note + the reference's offset
    bool inScale = false;
    bool target = false; // in the scale and switched on
};

// The key, scale, note switches and reference pitch a processor is set to.
ScaleQuantiser tuningOf(TonraProcessor& processor);

// The rows whose pitch lies between lowPitch and highPitch.
std::vector<PlotRow> plotRows(const ScaleQuantiser& tuning, float lowPitch, float highPitch);

// Input and output pitch over time on the note grid of `tuning`, the notes
// the correction may use highlighted, as a PNG picture.
juce::Image drawPitchPlot(const PitchTrace& trace, const ScaleQuantiser& tuning, int width = 1600, int height = 800);
// The same picture as PNG bytes.
juce::MemoryBlock encodePitchPlot(const PitchTrace& trace, const ScaleQuantiser& tuning);
} // namespace Render
} // namespace tonra
