/*
 * Computes, per output mark, the semitone shift that moves a voice towards the held note.
 * Deviations split into a slowly following part that is removed and a fast part that passes. Each
 * new note starts with a linear glide from where the output last stood, and state carries between
 * calls through the member fields.
 */
#include "dsp/PitchCorrection.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
void PitchCorrection::reset()
{
    *this = PitchCorrection();
}

float PitchCorrection::correct(double time, double inputTime, float note, const NoteChooser::Choice& choice,
                               float transpose, const Settings& s, double rate)
{
    // Any of these cases leaves active false, so the next valid call is treated as a fresh note.
    if (!(s.amount > 0.0f) || !choice.voiced || !(choice.note > Units::noPitch) || !(note > Units::noPitch) ||
        !std::isfinite(note))
    {
        active = false;
        return 0.0f;
    }

    const float held = choice.note;
    const float centre = choice.centre > Units::noPitch ? choice.centre + transpose : note;
    const float offCentre = centre - held;
    const float deviation = note - centre;
    const double speed = std::isfinite(s.speed) ? std::clamp(double(s.speed), 0.0, 10.0) : 0.0;

    // Humanize: slower on a note held long enough to be a sustained one.
    double effective = speed;
    const float humanize = std::isfinite(s.humanize) ? std::clamp(s.humanize, 0.0f, 1.0f) : 0.0f;
    if (humanize > 0.0f)
    {
        double k = std::clamp(((inputTime - choice.since) / rate - sustainedAfter) / sustainedFade, 0.0, 1.0);
        // Smoothstep of how long the note has been held: k is 0 before 0.33 s and 1 after 0.58 s.
        // At speed 0.2 s and full humanize, the effective speed becomes 0.2 + 3 × 0.2 + 0.15 =
        // 0.95 s.
        k = k * k * (3.0 - 2.0 * k);
        effective += double(humanize) * k * (humanizeFactor * speed + humanizeFloor);
    }
    const double timeConstant = effective * deviationShare * rate;

    const bool fresh = !active || choice.id != noteId;
    if (fresh)
    {
        // Deviations are counted from the new note's start.
        slowCentre = offCentre;
        slowDeviation = deviation;
    }
    else
    {
        const double elapsed = std::max(time - lastTime, 0.0);
        // A time constant of zero gives a = 1, so the slow parts equal the current ones and no
        // deviation passes.
        const float a = timeConstant > 0.0 ? float(1.0 - std::exp(-elapsed / timeConstant)) : 1.0f;
        slowCentre += (offCentre - slowCentre) * a;
        slowDeviation += (deviation - slowDeviation) * a;
    }
    const float passedCentre = offCentre - slowCentre;
    const float passedDeviation = deviation - slowDeviation;
    const float nv = std::isfinite(s.naturalVibrato) ? std::clamp(s.naturalVibrato, -1.0f, 1.0f) : 0.0f;
    const float vibrato = nv >= 0.0f ? passedDeviation + nv * (deviation - passedDeviation) : (1.0f + nv) * passedDeviation;
    const float aim = held + passedCentre + vibrato;

    if (fresh)
    {
        // One glide from where the output stands (the voice itself at a
        // phrase's start) to the new note.
        glideFrom = (active && choice.phrase == phraseId ? output : note) - aim;
        glideLength = speed * rate;
        glideLeft = glideLength;
    }
    else
    {
        glideLeft = std::max(0.0, glideLeft - std::max(time - lastTime, 0.0));
    }
    const float sung = glideLeft > 0.0 ? aim + glideFrom * float(glideLeft / glideLength) : aim;

    output = sung;
    heldNote = held;
    noteId = choice.id;
    phraseId = choice.phrase;
    lastTime = time;
    active = true;
    // MIDI pitch bend moves the corrected voice as it comes.
    const float bend = std::isfinite(choice.bend) ? choice.bend : 0.0f;
    return (sung + bend - note) * std::clamp(s.amount, 0.0f, 1.0f);
}
} // namespace tonra
