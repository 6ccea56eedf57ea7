#pragma once

#include "parameters/Units.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tonra
{
// A sung vowel with a known pitch: a glottal pulse train following a contour
// of notes, glides, vibrato and silences, shaped by a few formant resonators.
// Deterministic, so tests and demos can compare what comes out of the voice
// chain with the true pitch at every instant.
//
//   SyntheticVoice v;
//   v.sustain(61.4, 0.5).glide(61.4, 64.0, 0.2).vibrato(64.0, 0.5, 5.5, 1.0).silence(0.3);
//   std::vector<float> audio = v.render(48000.0);
//   double note = v.noteAt(0.25); // 61.4
//
// Consecutive voiced segments join without a break (legato); a voiced
// stretch fades in and out over 10 ms at its ends. Breath noise, when set,
// runs under the whole phrase.
class SyntheticVoice
{
public:
    enum class Vowel
    {
        A,
        E,
        I,
        O,
        U
    };

    struct Segment
    {
        double seconds = 0.0;
        double startNote = 0.0;   // MIDI note with fraction
        double endNote = 0.0;     // glides linearly in pitch to this note
        double vibratoDepth = 0.0; // semitones, peak
        double vibratoRate = 0.0;  // hertz
        bool voiced = false;
        // When set, the note at each moment (seconds into the segment)
        // instead of the glide and vibrato above.
        std::function<double(double)> contour;
    };

    static constexpr double noPitch = Units::noPitch;

    SyntheticVoice& sustain(double note, double seconds);
    SyntheticVoice& glide(double fromNote, double toNote, double seconds);
    SyntheticVoice& vibrato(double note, double depthSemitones, double rateHz, double seconds);
    SyntheticVoice& silence(double seconds);
    // Any pitch contour: note(t) for t from 0 to seconds.
    SyntheticVoice& curve(std::function<double(double)> note, double seconds);
    SyntheticVoice& add(const Segment& segment);

    SyntheticVoice& setVowel(Vowel v)
    {
        vowel = v;
        return *this;
    }
    // White breath noise under the whole phrase, this many decibels below
    // the voice's RMS level (0 for none). Deterministic.
    SyntheticVoice& setBreath(double decibelsBelowVoice)
    {
        breath = decibelsBelowVoice;
        return *this;
    }
    // Peak level of the rendered voice (linear).
    SyntheticVoice& setLevel(double peak)
    {
        level = peak;
        return *this;
    }

    double duration() const;
    // The true pitch as a MIDI note at time t (seconds), or noPitch in a
    // silence or past the end.
    double noteAt(double t) const;
    double frequencyAt(double t) const;
    // The segment playing at time t, or null past the end.
    const Segment* segmentAt(double t, double* segmentStart = nullptr) const;

    std::vector<float> render(double sampleRate) const;

    const std::vector<Segment>& getSegments() const { return segments; }

private:
    std::vector<Segment> segments;
    Vowel vowel = Vowel::A;
    double level = 0.5;
    double breath = 0.0;
};
} // namespace tonra
