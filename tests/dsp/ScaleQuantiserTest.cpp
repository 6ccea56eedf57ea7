/*
 * Checks ScaleQuantiser's note snapping. make builds a quantiser from a named scale in
 * MusicUtils::scalesIntervals, a key, a twelve-bit mask of enabled pitch classes and an A4
 * reference, and each test then queries nearest, nearestOnGrid, referenceOffset, inScale or
 * isTarget. Table cases pin down three behaviours: ties go to the lower note, notes switched off
 * are skipped, and there is no result when no note of the scale is left on. A separate brute-force
 * search over MIDI notes is compared with nearest across every scale, several keys, masks and
 * references.
 */
#include "dsp/MusicUtils.h"
#include "dsp/ScaleQuantiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace tonra;

namespace
{
// Setters are called in the order degrees, key, mask, reference, so the degrees come straight from
// the shared scale table the oracle also reads.
ScaleQuantiser make(const char* scale, int key, uint32_t enabled = ScaleQuantiser::allPitchClasses,
                    float reference = 440.0f)
{
    ScaleQuantiser q;
    const auto& d = MusicUtils::scalesIntervals.at(scale);
    q.setDegrees(d.data(), d.size());
    q.setKey(key);
    q.setEnabledPitchClasses(enabled);
    q.setReference(reference);
    return q;
}

// Clears one bit per listed pitch class from the all-on mask; without({ 4 }) clears bit 4, which
// switches E off in a C scale. Listing a class twice clears the same bit again and changes
// nothing.
uint32_t without(std::initializer_list<int> pitchClasses)
{
    uint32_t mask = ScaleQuantiser::allPitchClasses;
    for (int pc : pitchClasses)
        mask &= ~(1u << pc);
    return mask;
}

// An oracle that shares nothing with the quantiser: every MIDI note whose
// pitch class is an allowed note of the scale, placed on the reference's
// grid, the nearest one to x (the lower one of two equally near).
std::optional<double> bruteForceNearest(double x, const std::vector<float>& degrees, int key, uint32_t enabled,
                                        double reference)
{
    // The reference moves the whole grid by the same number of semitones. For 432 Hz this is 12
    // log2(432/440) ≈ -0.318, so A4 sits at 68.682.
    const double offset = 12.0 * std::log2(reference / 440.0);
    std::optional<double> best;
    double bestDistance = 1e9;
    // The range -24..159 reaches well past the 30..100 inputs the comparison uses, so an allowed
    // note on each side of x lies inside it whenever any pitch class is allowed.
    for (int n = -24; n < 160; ++n)
    {
        // The double modulo keeps negative notes in 0..11: n = -1 gives ((-1 % 12) + 12) % 12 =
        // 11.
        const int pc = ((n % 12) + 12) % 12;
        bool allowed = false;
        for (float d : degrees)
            allowed = allowed || ((key + int(d)) % 12 == pc && ((enabled >> pc) & 1u));
        if (!allowed)
            continue;
        const double candidate = n + offset;
        const double distance = std::fabs(candidate - x);
        // A candidate must be better by more than 1e-9. Because n ascends, an exact tie keeps the
        // lower note already stored.
        if (distance < bestDistance - 1e-9)
        {
            bestDistance = distance;
            best = candidate;
        }
    }
    // Empty when no pitch class is allowed, which must match an empty result from nearest.
    return best;
}

TEST(ScaleQuantiser, NearestAllowedNote)
{
    struct Case
    {
        const char* name;
        const char* scale;
        int key;
        uint32_t enabled;
        float note;
        float expected;
    } cases[] = {
        { "C major, C# + 0.4 goes up to D", "Major", 0, ScaleQuantiser::allPitchClasses, 61.4f, 62.0f },
        { "C major, exactly C#: the lower C", "Major", 0, ScaleQuantiser::allPitchClasses, 61.0f, 60.0f },
        { "C major, E off: E goes to F, the nearer one left", "Major", 0, without({ 4 }), 64.2f, 65.0f },
        { "C major, D off: D sits between C and E, the lower wins", "Major", 0, without({ 2 }), 62.0f, 60.0f },
        { "C major, B off: B reaches the C above", "Major", 0, without({ 11 }), 71.1f, 72.0f },
        { "C major, C off: just over C goes down to B", "Major", 0, without({ 0 }), 60.3f, 59.0f },
        { "C major, only G left: the nearer of the G above and below", "Major", 0, 1u << 7, 61.2f, 67.0f },
        { "notes outside the scale switched off change nothing", "Major", 0, without({ 1, 3, 6, 8, 10 }), 61.4f, 62.0f },
        { "A minor pentatonic, D off: sung D goes to E", "Minor Pentatonic", 9, without({ 2 }), 62.6f, 64.0f },
        { "chromatic, F# off: F# + 0.1 goes to G", "Chromatic", 0, without({ 6 }), 66.1f, 67.0f },
    };
    // Each case builds its own quantiser at the default 440 Hz reference, so the expected values
    // are plain MIDI notes.
    for (const auto& c : cases)
    {
        const auto q = make(c.scale, c.key, c.enabled);
        const auto n = q.nearest(c.note);
        ASSERT_TRUE(n.has_value()) << c.name;
        EXPECT_NEAR(*n, c.expected, 1e-5f) << c.name;
    }
}

TEST(ScaleQuantiser, NothingWhenEveryNoteOfTheScaleIsOff)
{
    // Notes outside the scale still on do not count.
    auto q = make("Major", 0, without({ 0, 2, 4, 5, 7, 9, 11 }));
    // Only out-of-scale classes are on here, yet nothing is returned.
    EXPECT_FALSE(q.nearest(61.4f).has_value());
    // A zero mask also gives nothing, even for an in-scale A.
    q.setEnabledPitchClasses(0);
    EXPECT_FALSE(q.nearest(69.0f).has_value());
    // One note back on is enough, wherever the voice is.
    q.setEnabledPitchClasses(1u << 9);
    ASSERT_TRUE(q.nearest(62.0f).has_value());
    // With only A on, 62 is 5 semitones above A3 (57) and 7 below A4 (69), so the nearer A3 wins.
    EXPECT_NEAR(*q.nearest(62.0f), 57.0f, 1e-5f);
}

TEST(ScaleQuantiser, ReferenceMovesTheGrid)
{
    struct Case
    {
        float reference;
        double offset; // 12 log2(reference / 440)
    } cases[] = { { 440.0f, 0.0 }, { 432.0f, -0.3176665 }, { 415.0f, -1.0127062 }, { 466.1638f, 1.0 }, { 400.0f, -1.6500422 } };
    for (const auto& c : cases)
    {
        const auto q = make("Chromatic", 0, ScaleQuantiser::allPitchClasses, c.reference);
        EXPECT_NEAR(q.referenceOffset(), c.offset, 1e-5) << c.reference;
        // A voice a little sharp or flat of the reference's A4 goes to it,
        // and that note sounds at the reference.
        const float a4 = 69.0f + float(c.offset);
        // Offsets up to 0.45 stay within half a semitone of the shifted A4 on the chromatic grid,
        // so both lookups must return that A4.
        for (float off : { -0.3f, 0.0f, 0.2f, 0.45f })
        {
            EXPECT_NEAR(*q.nearest(a4 + off), a4, 1e-4f) << c.reference << " " << off;
            EXPECT_NEAR(q.nearestOnGrid(a4 + off), a4, 1e-4f) << c.reference << " " << off;
        }
        // Converting the snapped note back to hertz must give the reference itself, to one part in
        // ten thousand.
        EXPECT_NEAR(MusicUtils::noteToFrequency(*q.nearest(a4 + 0.2f)), c.reference, c.reference * 1e-4f);
    }
    // Exactly 440 leaves the grid untouched, bit for bit.
    EXPECT_EQ(make("Major", 0).referenceOffset(), 0.0f);
    // A value no reference can have counts as 440 Hz.
    ScaleQuantiser q;
    q.setReference(std::nanf(""));
    EXPECT_EQ(q.getReference(), 440.0f);
    // A negative reference has no logarithm, and the offset must still come out as exactly zero.
    q.setReference(-3.0f);
    EXPECT_EQ(q.referenceOffset(), 0.0f);
}

TEST(ScaleQuantiser, AgreesWithABruteForceSearch)
{
    const float references[] = { 440.0f, 432.0f, 451.3f };
    // Masks range from all on, through one or two notes off and a sparse mask, to a single pitch
    // class. The single class lies outside many scales and so often gives no result.
    const uint32_t masks[] = { ScaleQuantiser::allPitchClasses, without({ 4 }), without({ 0, 7 }), 0x421u, 1u << 3 };
    int checked = 0;
    for (const auto& [name, degrees] : MusicUtils::scalesIntervals)
        for (int key : { 0, 5, 9, 11 })
            for (uint32_t enabled : masks)
                for (float reference : references)
                {
                    const auto q = make(name.c_str(), key, enabled, reference);
                    // A 0.137 step lands at many different fractions between grid notes across the
                    // 30..100 span.
                    for (float x = 30.0f; x < 100.0f; x += 0.137f)
                    {
                        const auto expected = bruteForceNearest(x, degrees, key, enabled, reference);
                        const auto got = q.nearest(x);
                        // Both sides must agree on whether any note is allowed before their values
                        // are compared.
                        ASSERT_EQ(got.has_value(), expected.has_value()) << name << " key " << key << " x " << x;
                        if (got)
                        {
                            // The 2e-4 semitone tolerance absorbs float rounding in the quantiser
                            // against the double-precision oracle.
                            ASSERT_NEAR(*got, *expected, 2e-4) << name << " key " << key << " mask " << enabled
                                                               << " ref " << reference << " x " << x;
                            ++checked;
                        }
                    }
                }
    // Guards against the loops comparing too few points, for instance if most combinations
    // returned nothing.
    EXPECT_GT(checked, 10000);
}

TEST(ScaleQuantiser, ScaleMembershipOfPitchClasses)
{
    const auto q = make("Major", 2, without({ 6 })); // D major, F# off
    // Indexed by pitch class from C: C#, D, E, F#, G, A and B are in D major.
    const bool inDMajor[] = { false, true, true, false, true, false, true, true, false, true, false, true };
    for (int pc = 0; pc < 12; ++pc)
    {
        EXPECT_EQ(q.inScale(pc), inDMajor[pc]) << pc;
        // isTarget also needs the mask bit, so F# is in the scale but is not a target.
        EXPECT_EQ(q.isTarget(pc), inDMajor[pc] && pc != 6) << pc;
    }
    EXPECT_TRUE(q.inScale(-10)); // D two octaves down counts too
    // pitchClassOf wraps negative notes into 0..11, as the oracle's double modulo does.
    EXPECT_EQ(ScaleQuantiser::pitchClassOf(-1), 11);
}
} // namespace
