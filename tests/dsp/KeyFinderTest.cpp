#include "dsp/KeyFinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tonra;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct SungNote
{
    int degree;     // semitones above the tonic
    double seconds; // held for
};

// A tonal tune: it starts and ends on the tonic, leans on the fifth and
// walks the scale. Degrees in semitones above the tonic.
std::vector<SungNote> tune(bool minor)
{
    const int third = minor ? 3 : 4;
    const int sixth = minor ? 8 : 9;
    const int seventh = minor ? 10 : 11;
    return { { 0, 0.6 },       { 2, 0.3 },  { third, 0.3 }, { 5, 0.3 },  { 7, 0.6 },  { sixth, 0.3 }, { 7, 0.3 },
             { 5, 0.3 },       { third, 0.6 }, { 2, 0.3 },  { 0, 0.6 },  { 7, 0.45 }, { third, 0.45 }, { 0, 0.3 },
             { seventh - 12, 0.3 }, { 0, 0.9 } };
}

// Sings the tune in `key` from an octave chosen by the key, each note off by
// up to 30 cents with a 5.5 Hz vibrato of 40 cents, glides of 80 ms between
// notes, and feeds the finder a point every 5 ms.
KeyFinder sing(int key, bool minor)
{
    KeyFinder f;
    uint32_t state = 0x9E3779B9u ^ uint32_t(key * 31 + (minor ? 7 : 0));
    auto offset = [&] {
        state = state * 1664525u + 1013904223u;
        return (double(state) / 4294967296.0 * 2.0 - 1.0) * 0.3;
    };
    const double tonic = 57.0 + double((key + 3) % 12); // the key's tonic, from A3 to G#4
    double t = 0.0;
    double previous = -1.0;
    for (const auto& n : tune(minor))
    {
        const double centre = tonic + n.degree + offset();
        if (previous >= 0.0)
            for (double u = 0.0; u < 0.08; u += 0.005, t += 0.005)
                f.point(t, float(previous + (centre - previous) * u / 0.08));
        for (double u = 0.0; u < n.seconds; u += 0.005, t += 0.005)
            f.point(t, float(centre + 0.4 * std::sin(2.0 * pi * 5.5 * u)));
        previous = centre;
    }
    return f;
}

TEST(KeyFinder, NamesTheKeyOfATonalTuneInEveryKey)
{
    for (bool minor : { false, true })
        for (int key = 0; key < 12; ++key)
        {
            const KeyFinder f = sing(key, minor);
            const auto ranked = f.rank();
            ASSERT_EQ(ranked.size(), 24u);
            EXPECT_EQ(ranked[0].key, key) << (minor ? "minor " : "major ") << key << ": found " << ranked[0].name();
            EXPECT_EQ(ranked[0].minor, minor) << (minor ? "minor " : "major ") << key << ": found " << ranked[0].name();
            EXPECT_GT(ranked[0].score, ranked[1].score);
            EXPECT_GT(f.heard(), 4.0);
        }
}

TEST(KeyFinder, NamesAsThePlugInDoesAndCountsOnlySteadyPitch)
{
    KeyFinder::Candidate c;
    c.key = 9;
    c.minor = true;
    EXPECT_EQ(c.name(), "A Natural Minor");
    c.key = 6;
    c.minor = false;
    EXPECT_EQ(c.name(), "F#/Gb Major");
    EXPECT_EQ(KeyFinder::scaleIndexOf(c), 1);

    // A glide over two octaves is no note; silence neither.
    KeyFinder f;
    for (double t = 0.0; t < 1.5; t += 0.005)
        f.point(t, float(48.0 + 16.0 * t));
    for (double t = 1.5; t < 2.5; t += 0.005)
        f.point(t, -1500.0f);
    EXPECT_EQ(f.heard(), 0.0);
    for (const auto& r : f.rank())
        EXPECT_EQ(r.score, 0.0);
}
} // namespace
