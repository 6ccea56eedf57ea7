#pragma once

#include "Measures.h"

#include <string>
#include <vector>

namespace tonra
{
namespace Quality
{
// A PNG of the measured pitch (dots) over the expected one (a grey line) on
// a note grid; with `scaleGrid` the rows of C major are drawn stronger.
void plotPitch(const std::string& file, const std::string& title, const PitchTrack& measured,
               const std::vector<double>& expectedNotes, bool scaleGrid);
} // namespace Quality
} // namespace tonra
