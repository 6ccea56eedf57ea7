#pragma once

#include "Renderer.h"

namespace Render
{
// Input and output pitch over time on a note grid, the notes of the key's
// scale highlighted, as a PNG picture.
juce::Image drawPitchPlot(const PitchTrace& trace, int key, int scale, int width = 1600, int height = 800);
// The same picture as PNG bytes.
juce::MemoryBlock encodePitchPlot(const PitchTrace& trace, int key, int scale);

// Pitch classes (0 = C) of a scale in a key.
std::vector<int> scalePitchClasses(int key, int scale);
} // namespace Render
