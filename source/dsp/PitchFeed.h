#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tonra
{
// The pitch the engine hears and makes, handed from the audio thread to the
// editor: a fixed ring of points, one producer and one consumer.
//
// Threads:
// - constructed (the ring is allocated here) and destroyed on the message
//   thread, while no audio runs;
// - push() runs on the audio thread only: it never allocates, locks or waits.
//   A full ring simply overwrites its oldest point;
// - read() runs on one consumer thread (the editor's timer on the message
//   thread): it copies what arrived since its last read, oldest first.
//
// Hand-off: every slot carries a sequence number next to its fields, all of
// them atomics. The producer marks a slot as being written (an odd number),
// writes the fields (each a release store, so the mark is seen before any of
// them), then publishes the slot with the even number that names the point
// it holds, and only then the count of points pushed. The reader takes a
// point only when the slot's number is that of the point it wants both
// before and after reading the fields (each an acquire load, so the second
// look cannot come before them): a point overwritten meanwhile (the reader
// fell more than a ring behind) is counted as dropped, never read half old
// and half new. No fences, which ThreadSanitizer cannot follow.
class PitchFeed
{
public:
    static constexpr float noPitch = -1500.0f;
    static constexpr size_t defaultCapacity = 8192;

    struct Point
    {
        uint64_t time = 0;         // sample index of the processed stream (output time)
        float inputNote = noPitch; // the input's pitch, fractional MIDI note on the 440 Hz grid
        float outputNote = noPitch; // the pitch the lead voice makes of it
        float targetNote = noPitch; // the note the correction aims at
    };

    // The capacity is rounded up to a power of two.
    explicit PitchFeed(size_t capacity = defaultCapacity)
    {
        size_t n = 1;
        while (n < std::max<size_t>(capacity, 2))
            n <<= 1;
        slotCount = n;
        mask = n - 1;
        slots = std::make_unique<Slot[]>(n);
    }

    PitchFeed(const PitchFeed&) = delete;
    PitchFeed& operator=(const PitchFeed&) = delete;

    size_t capacity() const { return slotCount; }

    // Audio thread.
    void push(const Point& p) noexcept
    {
        const uint64_t n = written.load(std::memory_order_relaxed);
        Slot& s = slots[size_t(n) & mask];
        s.sequence.store(2 * n + 1, std::memory_order_relaxed);
        s.time.store(p.time, std::memory_order_release);
        s.inputNote.store(p.inputNote, std::memory_order_release);
        s.outputNote.store(p.outputNote, std::memory_order_release);
        s.targetNote.store(p.targetNote, std::memory_order_release);
        s.sequence.store(2 * n + 2, std::memory_order_release);
        written.store(n + 1, std::memory_order_release);
    }

    // Consumer thread. Copies at most maxCount of the points pushed since the
    // last read into destination, oldest first, and returns how many. When
    // more are waiting than fit, the newest maxCount are kept.
    size_t read(Point* destination, size_t maxCount) noexcept
    {
        const uint64_t end = written.load(std::memory_order_acquire);
        uint64_t from = nextToRead;
        // What the producer has lapped is gone; so is what does not fit.
        const uint64_t keep = std::min<uint64_t>(uint64_t(slotCount), uint64_t(maxCount));
        if (end - from > keep)
        {
            droppedCount += (end - keep) - from;
            from = end - keep;
        }

        size_t count = 0;
        for (uint64_t n = from; n < end; ++n)
        {
            const Slot& s = slots[size_t(n) & mask];
            const uint64_t expected = 2 * n + 2;
            if (s.sequence.load(std::memory_order_acquire) != expected)
            {
                ++droppedCount;
                continue;
            }
            Point p;
            p.time = s.time.load(std::memory_order_acquire);
            p.inputNote = s.inputNote.load(std::memory_order_acquire);
            p.outputNote = s.outputNote.load(std::memory_order_acquire);
            p.targetNote = s.targetNote.load(std::memory_order_acquire);
            if (s.sequence.load(std::memory_order_relaxed) != expected)
            {
                ++droppedCount;
                continue;
            }
            destination[count++] = p;
        }
        nextToRead = end;
        return count;
    }

    // Consumer thread: forgets whatever is waiting.
    void skipToNewest() noexcept { nextToRead = written.load(std::memory_order_acquire); }

    // Points pushed so far (any thread), and points the consumer lost because
    // it fell behind or asked for fewer (consumer thread).
    uint64_t pushedCount() const noexcept { return written.load(std::memory_order_acquire); }
    uint64_t dropped() const noexcept { return droppedCount; }

private:
    struct Slot
    {
        std::atomic<uint64_t> sequence { 0 };
        std::atomic<uint64_t> time { 0 };
        std::atomic<float> inputNote { noPitch };
        std::atomic<float> outputNote { noPitch };
        std::atomic<float> targetNote { noPitch };
    };

    std::unique_ptr<Slot[]> slots;
    size_t slotCount = 0;
    size_t mask = 0;
    std::atomic<uint64_t> written { 0 };
    // The consumer's own.
    uint64_t nextToRead = 0;
    uint64_t droppedCount = 0;
};
} // namespace tonra
