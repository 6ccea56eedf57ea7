/*
 * Builds the four synthetic test voices from scripted pitch contours on a SyntheticVoice. The sung
 * voices are phrases of held notes with vibrato, joined by glides. The spoken voices are stretches
 * of a pitch that keeps moving as a sum of three sinusoids, broken by pauses. Each TestVoice pairs
 * its voice with the pitch range the estimator searches and the note Flatten should produce.
 */
#include "Signals.h"

#include <cmath>

namespace tonra
{
namespace Quality
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double breathDb = 60.0;
constexpr double vibratoDepth = 0.30; // semitones
constexpr double vibratoRate = 5.5;   // hertz

// One phrase of held notes: vibrato on every note, glides between them.
void phrase(SyntheticVoice& v, const std::vector<double>& notes, double shift)
{
    // Holds and glides repeat every four notes through `i % 4`, so a phrase of any length can use
    // them.
    const double holds[] = { 0.9, 0.7, 1.0, 0.8 };
    const double glides[] = { 0.25, 0.2, 0.3, 0.22 };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        v.vibrato(notes[i] + shift, vibratoDepth, vibratoRate, holds[i % 4]);
        // There is a glide only between two notes, never after the last note of a phrase.
        if (i + 1 < notes.size())
            v.glide(notes[i] + shift, notes[i + 1] + shift, glides[i % 4]);
    }
}

SyntheticVoice sung(double shift, bool lowNote)
{
    SyntheticVoice v;
    v.setBreath(breathDb).setVowel(SyntheticVoice::Vowel::A);
    v.silence(0.3);
    phrase(v, { 64.3, 67.35, 68.55, 64.78 }, shift);
    v.silence(0.25);
    phrase(v, { 62.4, 60.3, 71.3, 72.25 }, shift);
    v.silence(0.25);
    // The low phrase ignores `shift`, so its notes stay at 41.35 and 43.25 whatever octave the
    // rest is moved to.
    if (lowNote)
        phrase(v, { 41.35, 43.25 }, 0.0); // F2 + 35 cents, 87 Hz
    else
        phrase(v, { 60.3, 62.4 }, shift);
    v.silence(0.3);
    return v;
}

SyntheticVoice spoken(double centre, SyntheticVoice::Vowel vowel)
{
    SyntheticVoice v;
    v.setBreath(breathDb).setVowel(vowel);
    const double stretches[] = { 0.45, 0.2, 0.6, 0.35, 0.15, 0.5, 0.3, 0.55, 0.25, 0.4 };
    const double pauses[] = { 0.08, 0.12, 0.05, 0.15, 0.07, 0.1, 0.06, 0.14, 0.09, 0.11 };
    // `t` is the absolute time at which each stretch starts, counted from after the 0.3 s lead-in.
    // The contour is evaluated at start + local, so it carries on through each pause as if the
    // pause were voiced.
    double t = 0.3;
    v.silence(0.3);
    // Each round of ten stretches lasts 3.75 s of voice plus 0.97 s of pauses, 4.72 s in all.
    for (int round = 0; round < 2; ++round)
    {
        for (size_t i = 0; i < 10; ++i)
        {
            const double start = t;
            // The same contour runs on through the pauses, as intonation does.
            v.curve(
                [centre, start](double local) {
                    const double s = start + local;
                    // The amplitudes add up to 4 semitones, so the contour never leaves centre ±
                    // 4.
                    return centre + 2.2 * std::sin(2.0 * pi * 0.7 * s + 0.4) + 1.2 * std::sin(2.0 * pi * 1.9 * s + 1.7) +
                           0.6 * std::sin(2.0 * pi * 4.3 * s + 2.9);
                },
                stretches[i]);
            v.silence(pauses[i]);
            t += stretches[i] + pauses[i];
        }
    }
    v.silence(0.2);
    return v;
}
} // namespace

TestVoice sungFemale()
{
    return { "sung, female", sung(0.0, false), 220.0, 1100.0, 60.0 };
}

TestVoice sungMale()
{
    // An octave below the female voice, with its last phrase swapped for the low one; the 75 to
    // 600 Hz search range has to reach down to that phrase.
    return { "sung, male", sung(-12.0, true), 75.0, 600.0, 48.0 };
}

TestVoice spokenMale()
{
    return { "spoken, male", spoken(50.0, SyntheticVoice::Vowel::O), 100.0, 600.0, 48.0 };
}

TestVoice spokenFemale()
{
    return { "spoken, female", spoken(60.0, SyntheticVoice::Vowel::E), 160.0, 1100.0, 60.0 };
}

std::vector<TestVoice> allVoices()
{
    return { sungFemale(), sungMale(), spokenMale(), spokenFemale() };
}
} // namespace Quality
} // namespace tonra
