#pragma once

#include "dsp/NoteChooser.h"

#include <cstdint>

namespace tonra
{
// One voice's correction towards the note the NoteChooser holds.
//
// What the voice sings, for a voice at note x whose centre (x without its
// vibrato) is c, while the note H is held:
//
//   y = H + hp(c - H) + v(x - c)
//
// hp() lets through what changes faster than the correction follows: a
// first-order high-pass whose time constant is a third of CorrectionSpeed,
// so a lasting deviation from the note is 95 % corrected after
// CorrectionSpeed, and at speed 0 nothing at all is left. v() is the
// singer's own vibrato, x - c: through the same high-pass at NaturalVibrato
// 0, blended towards all of it as NaturalVibrato goes to +100 %, and towards
// none of it as it goes to -100 %. The centre stays corrected either way.
//
// A new note (and the start of a phrase, from the voice's own pitch) is
// reached by a straight glide from where the output stands, in exactly
// CorrectionSpeed: that is what the speed means. The glide runs once per
// note, whatever the pitch does meanwhile.
//
// Humanize: a note held longer than sustainedAfter is corrected as if the
// speed were slower, coming in over sustainedFade, up to
// (1 + humanizeFactor) x CorrectionSpeed + humanizeFloor at 100 %. A short
// note keeps CorrectionSpeed.
//
// Threads: the voice's, on the audio thread. No allocation.
class PitchCorrection
{
public:
    struct Settings
    {
        float amount = 0.0f;         // 0 to 1: how much of the correction is applied
        float speed = 0.0f;          // seconds to reach a new note
        float humanize = 0.0f;       // 0 to 1
        float naturalVibrato = 0.0f; // -1 to 1
    };

    static constexpr double deviationShare = 1.0 / 3.0;
    static constexpr double sustainedAfter = 0.33;
    static constexpr double sustainedFade = 0.25;
    static constexpr double humanizeFactor = 3.0;
    static constexpr double humanizeFloor = 0.15;

    void reset();

    // Semitones to add to a voice at `note` (a MIDI note, transposed) at
    // output time `time`, the input there heard at `inputTime` (both in
    // samples at `rate`), while `choice` is in force; the choice's centre is
    // moved by `transpose` like the note.
    float correct(double time, double inputTime, float note, const NoteChooser::Choice& choice, float transpose,
                  const Settings& settings, double rate);

    // The note the correction heads for (noPitch while it does nothing).
    float target() const { return active ? heldNote : Units::noPitch; }

private:
    bool active = false;
    uint32_t noteId = 0;
    uint32_t phraseId = 0;
    float heldNote = Units::noPitch;
    double lastTime = 0.0;
    float slowCentre = 0.0f;    // low-passed c - H
    float slowDeviation = 0.0f; // low-passed x - c
    float output = 0.0f;        // the note sung at the last mark
    float glideFrom = 0.0f;     // the glide's distance at its start
    double glideLeft = 0.0;     // samples
    double glideLength = 0.0;
};
} // namespace tonra
