#include "dsp/ScaleQuantiser.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
ScaleQuantiser::ScaleQuantiser()
{
    for (size_t d = 0; d < 12; ++d)
        degrees[d] = float(d);
    degreeCount = 12;
    updateAllowed();
}

void ScaleQuantiser::setDegrees(const float* newDegrees, size_t count)
{
    degreeCount = std::min(count, maxDegrees);
    std::copy(newDegrees, newDegrees + degreeCount, degrees.begin());
    // Ties between equally distant degrees go to the lower one, which the
    // ascending scan in nearest() relies on.
    std::sort(degrees.begin(), degrees.begin() + long(degreeCount));
    updateAllowed();
}

void ScaleQuantiser::setKey(int newKey)
{
    key = pitchClassOf(newKey);
    updateAllowed();
}

void ScaleQuantiser::setEnabledPitchClasses(uint32_t mask)
{
    enabled = mask & allPitchClasses;
    updateAllowed();
}

void ScaleQuantiser::setReference(float hz)
{
    reference = (hz > 0.0f && std::isfinite(hz)) ? hz : defaultReference;
    offset = reference == defaultReference ? 0.0f : float(12.0 * std::log2(double(reference) / double(defaultReference)));
}

void ScaleQuantiser::updateAllowed()
{
    anyAllowed = false;
    for (size_t d = 0; d < degreeCount; ++d)
    {
        allowed[d] = isEnabled(key + int(std::lround(degrees[d])));
        anyAllowed = anyAllowed || allowed[d];
    }
}

bool ScaleQuantiser::inScale(int pitchClass) const
{
    const int pc = pitchClassOf(pitchClass);
    for (size_t d = 0; d < degreeCount; ++d)
        if (pitchClassOf(key + int(std::lround(degrees[d]))) == pc)
            return true;
    return false;
}

float ScaleQuantiser::nearestOnGrid(float note) const
{
    return std::round(note - offset) + offset;
}

std::optional<float> ScaleQuantiser::nearest(float note) const
{
    if (!anyAllowed)
        return std::nullopt;

    // On the reference's grid, the note is rel semitones above the key's
    // pitch class (0 to 11 also for notes below the key), t with its fraction.
    const float y = note - offset;
    const float r = std::round(y);
    float rel = std::fmod(std::trunc(r - float(key)), 12.0f);
    if (rel < 0.0f)
        rel += 12.0f;
    const float t = (y - r) + rel;

    // Degrees are searched in this octave and its two neighbours, so that a
    // note just under the octave reaches the key above it (and one just over
    // the key the top degree below); with notes switched off the nearest one
    // left may lie up to six semitones away, still within them. Ascending
    // scan, strictly smaller distance: of two equally distant degrees the
    // lower wins.
    float best = t;
    float bestDistance = INFINITY;
    for (float octave : { -12.0f, 0.0f, 12.0f })
        for (size_t d = 0; d < degreeCount; ++d)
        {
            if (!allowed[d])
                continue;
            const float candidate = degrees[d] + octave;
            const float distance = std::fabs(candidate - t);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = candidate;
            }
        }
    return ((r - rel) + best) + offset;
}

namespace
{
constexpr float apart = 0.01f;
}

std::optional<float> ScaleQuantiser::nextAbove(float note) const
{
    if (!anyAllowed)
        return std::nullopt;
    // The key's octave at or below the note, and the one above it, hold
    // every allowed note up to an octave above the note.
    const float y = note - offset;
    const float base = std::floor((y - float(key)) / 12.0f) * 12.0f + float(key);
    float best = INFINITY;
    for (float octave : { 0.0f, 12.0f, 24.0f })
        for (size_t d = 0; d < degreeCount; ++d)
        {
            const float candidate = base + octave + degrees[d];
            if (allowed[d] && candidate > y + apart && candidate < best)
                best = candidate;
        }
    return best + offset;
}

std::optional<float> ScaleQuantiser::nextBelow(float note) const
{
    if (!anyAllowed)
        return std::nullopt;
    const float y = note - offset;
    const float base = std::floor((y - float(key)) / 12.0f) * 12.0f + float(key);
    float best = -INFINITY;
    for (float octave : { -12.0f, 0.0f, 12.0f })
        for (size_t d = 0; d < degreeCount; ++d)
        {
            const float candidate = base + octave + degrees[d];
            if (allowed[d] && candidate < y - apart && candidate > best)
                best = candidate;
        }
    return best + offset;
}
} // namespace tonra
