#pragma once

#include <string>
#include <vector>

namespace tonra
{
namespace Quality
{
// The note the singer means: sung voices with a known centre (the pitch
// without its vibrato) and a known note at every moment, and what the
// correction makes of them.
//
// - Flips: voices with a wide vibrato (5 to 6 Hz, +-60 to +-90 cents) on
//   notes of C major, and voices holding notes 40 to 48 cents off a note of
//   C major towards its semitone neighbour with a small vibrato; the share
//   of voiced frames whose output is nearest to a note other than the one
//   meant.
// - Legato steps: scale steps joined by 60 ms glides; the time from the
//   centre crossing the midpoint to the output within 15 cents of the new
//   note.
// - Humanize: the output's wavering around the note (RMS of its distance
//   from the note) over the input's, on the sustained part of long notes and
//   on a run of short notes.
// - NaturalVibrato: the output's vibrato depth over the input's.
//
// Prints its tables; writes a plot per flip case into `out` when not empty.
void runNoteChoice(const std::vector<double>& rates, unsigned long block, const std::string& out);
} // namespace Quality
} // namespace tonra
