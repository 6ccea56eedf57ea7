#include "dsp/PitchFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tonra;

namespace
{
// A point whose fields all follow from n, so that a point read half from one
// push and half from another shows.
PitchFeed::Point pointFor(uint64_t n)
{
    PitchFeed::Point p;
    p.time = n;
    p.inputNote = float(n % 1000);
    p.outputNote = float(n % 1000) + 0.5f;
    p.targetNote = float(n % 1000) + 0.25f;
    return p;
}

bool isWhole(const PitchFeed::Point& p)
{
    const float base = float(p.time % 1000);
    return p.inputNote == base && p.outputNote == base + 0.5f && p.targetNote == base + 0.25f;
}

TEST(PitchFeed, ReadsWhatArrivedSinceTheLastReadOldestFirst)
{
    PitchFeed feed(16);
    std::vector<PitchFeed::Point> out(64);
    EXPECT_EQ(feed.read(out.data(), out.size()), 0u);
    for (uint64_t n = 0; n < 5; ++n)
        feed.push(pointFor(n));
    ASSERT_EQ(feed.read(out.data(), out.size()), 5u);
    for (uint64_t n = 0; n < 5; ++n)
    {
        EXPECT_EQ(out[n].time, n);
        EXPECT_TRUE(isWhole(out[n]));
    }
    EXPECT_EQ(feed.read(out.data(), out.size()), 0u);
    feed.push(pointFor(5));
    ASSERT_EQ(feed.read(out.data(), out.size()), 1u);
    EXPECT_EQ(out[0].time, 5u);
    EXPECT_EQ(feed.dropped(), 0u);
}

TEST(PitchFeed, AFullRingLosesItsOldestPoints)
{
    struct Case
    {
        size_t capacity;    // asked for; rounded up to a power of two
        size_t ringSize;
        uint64_t pushed;
        size_t readAtMost;
        uint64_t firstRead; // the oldest point the reader still gets
    } cases[] = {
        { 8, 8, 20, 64, 12 },   // the producer lapped the reader
        { 6, 8, 7, 64, 0 },     // rounded up: nothing lost
        { 16, 16, 10, 3, 7 },   // the reader takes fewer: the newest three
        { 1, 2, 5, 64, 3 },
    };
    for (const auto& c : cases)
    {
        PitchFeed feed(c.capacity);
        EXPECT_EQ(feed.capacity(), c.ringSize);
        for (uint64_t n = 0; n < c.pushed; ++n)
            feed.push(pointFor(n));
        std::vector<PitchFeed::Point> out(c.readAtMost);
        const size_t count = feed.read(out.data(), out.size());
        ASSERT_EQ(count, size_t(c.pushed - c.firstRead)) << c.capacity;
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(out[i].time, c.firstRead + i);
        EXPECT_EQ(feed.dropped(), c.firstRead);
        EXPECT_EQ(feed.pushedCount(), c.pushed);
    }
}

TEST(PitchFeed, SkippingForgetsWhatWaits)
{
    PitchFeed feed(8);
    for (uint64_t n = 0; n < 5; ++n)
        feed.push(pointFor(n));
    feed.skipToNewest();
    feed.push(pointFor(5));
    PitchFeed::Point out[8];
    ASSERT_EQ(feed.read(out, 8), 1u);
    EXPECT_EQ(out[0].time, 5u);
}

// The audio thread pushes as fast as it can while the reader reads in small
// bites: every point read is whole and newer than the one before, and every
// point pushed is either read or counted as dropped. ThreadSanitizer checks
// the hand-off in the sanitizer build.
TEST(PitchFeedThreads, ProducerAndConsumerOnTwoThreads)
{
    PitchFeed feed(64);
    constexpr uint64_t total = 200000;
    std::atomic<bool> done { false };
    std::thread producer([&] {
        for (uint64_t n = 0; n < total; ++n)
            feed.push(pointFor(n));
        done = true;
    });

    std::vector<PitchFeed::Point> out(24);
    uint64_t read = 0;
    uint64_t last = 0;
    bool first = true;
    bool finished = false;
    while (!finished)
    {
        finished = done.load();
        const size_t count = feed.read(out.data(), out.size());
        for (size_t i = 0; i < count; ++i)
        {
            ASSERT_TRUE(isWhole(out[i])) << out[i].time;
            ASSERT_TRUE(first || out[i].time > last) << out[i].time << " after " << last;
            last = out[i].time;
            first = false;
        }
        read += count;
    }
    producer.join();
    read += feed.read(out.data(), out.size());
    EXPECT_EQ(read + feed.dropped(), total);
    EXPECT_GT(read, 0u);
}
} // namespace
