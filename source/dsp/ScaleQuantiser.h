#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tonra
{
// Finds the note a sung pitch is corrected to: the nearest note of the key's
// scale whose pitch class is switched on, on a note grid tuned to the
// reference pitch.
//
// Notes are fractional MIDI note numbers on the 440 Hz grid (69 is 440 Hz),
// as everywhere in the engine. A reference other than 440 Hz moves the grid
// by referenceOffset() semitones: with A4 = 432 Hz the corrected A4 is note
// 68.68, which sounds at 432 Hz.
//
// Threads: a plain value. The kernel builds the settings from its parameters
// at the start of a block, on the audio thread, and hands each voice a copy;
// the editor keeps a copy of its own. Nothing here allocates.
class ScaleQuantiser
{
public:
    static constexpr size_t maxDegrees = 24;
    // Bit 0 is C, bit 11 is B: absolute pitch classes, whatever the key.
    static constexpr uint32_t allPitchClasses = 0xFFF;
    static constexpr float defaultReference = 440.0f;

    ScaleQuantiser();

    // Semitones above the key, ascending; at most maxDegrees are kept.
    void setDegrees(const float* degrees, size_t count);
    // 0 (C) to 11 (B).
    void setKey(int key);
    void setEnabledPitchClasses(uint32_t mask);
    // A4 in Hz; anything not above 0 (or not a number) counts as 440 Hz.
    void setReference(float hz);

    // Whether any note of the scale is switched on.
    bool hasNotes() const { return anyAllowed; }
    int getKey() const { return key; }
    uint32_t getEnabledPitchClasses() const { return enabled; }
    float getReference() const { return reference; }
    size_t getDegreeCount() const { return degreeCount; }
    float getDegree(size_t i) const { return degrees[i]; }

    // Semitones the reference moves the grid by: 12 log2(reference / 440).
    float referenceOffset() const { return offset; }

    // The nearest allowed note to `note`; of two equally distant notes the
    // lower one. Nothing when no note of the scale is switched on.
    std::optional<float> nearest(float note) const;

    // The nearest allowed note strictly above (below) `note`, more than a
    // hundredth of a semitone away. Nothing when no note is switched on.
    std::optional<float> nextAbove(float note) const;
    std::optional<float> nextBelow(float note) const;

    // The nearest note of the reference grid, whatever the scale.
    float nearestOnGrid(float note) const;

    // Whether the pitch class (0 = C) belongs to the key's scale, and whether
    // it is one a note can be corrected to.
    bool inScale(int pitchClass) const;
    bool isTarget(int pitchClass) const { return inScale(pitchClass) && isEnabled(pitchClass); }
    bool isEnabled(int pitchClass) const { return (enabled >> (unsigned) pitchClassOf(pitchClass)) & 1u; }

    // 0..11 for any whole number of semitones above C.
    static int pitchClassOf(int semitones) { return ((semitones % 12) + 12) % 12; }

private:
    void updateAllowed();

    std::array<float, maxDegrees> degrees {};
    // For each degree, whether its pitch class is switched on.
    std::array<bool, maxDegrees> allowed {};
    size_t degreeCount = 0;
    bool anyAllowed = false;
    int key = 0;
    uint32_t enabled = allPitchClasses;
    float reference = defaultReference;
    float offset = 0.0f;
};
} // namespace tonra
