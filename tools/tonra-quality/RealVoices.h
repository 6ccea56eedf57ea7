#pragma once

#include <string>

namespace tonra
{
namespace Quality
{
// Real recorded voices that Debian's archive carries (`scripts/setup
// --with-voices` installs them): read speech of a woman (English) and of a
// man (Italian) from Asterisk's prompts, spoken words from Pure Data's
// documentation, children's-game syllables from KLettres (French, Italian,
// Spanish, Dutch), and a sampled "ooh" voice from the TimGM6mb sound font
// singing melodies off pitch (high with a wide vibrato, low like a man),
// rendered by FluidSynth from a MIDI file of our own.
//
// Each goes through the processor at 48 kHz in blocks of 256 in normal and
// real-time mode, and is judged against its own pitch track: the frames
// where the input has a pitch count; correcting to C major, the output's
// median distance from the scale (beside the input's own); transposing, its
// median distance from the input's pitch moved by the interval; and the
// energy between the harmonics against the input's.
//
// Prints a table; writes a pitch plot per case into `out` when not empty.
// Returns false (with a message) when the recordings are not installed.
bool runRealVoices(const std::string& out, unsigned long block, const std::string& only = {});
} // namespace Quality
} // namespace tonra
