#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tonra
{
struct Note
{
    uint32_t note = 0;
    uint32_t velocity = 0;
    uint32_t channel = 0;
    float normalisedPitch = 0.0f;
    float allocation = 0.0f;
    int64_t auxiliary = 0;
    uint64_t stamp = 0;
    bool releasedWhileSustained = false;
};

// Held notes of a MIDI kernel, in arrival order. Audio thread only, and
// nothing here allocates: the notes live in a fixed array (a note on every
// key of every channel fits), the held numbers in a bit set.
class NotesState
{
public:
    static constexpr size_t capacity = 16 * 128;

    // The held notes in arrival order, as a fixed-size sequence.
    class Notes
    {
    public:
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        const Note* begin() const { return items.data(); }
        const Note* end() const { return items.data() + count; }
        Note* begin() { return items.data(); }
        Note* end() { return items.data() + count; }
        const Note& operator[](size_t i) const { return items[i]; }
        const Note& back() const { return items[count - 1]; }

    private:
        friend class NotesState;
        std::array<Note, capacity> items {};
        size_t count = 0;
    };

    NotesState(const float* pitchCurve, const float* allocationCurve);
    virtual ~NotesState() = default;
    virtual void notesProcessed() { changed = false; }

    void addNote(uint32_t note, uint32_t velocity, uint32_t channel, int64_t auxiliary);
    void removeNote(uint32_t note, bool force);
    void setSustainState(bool down);
    size_t countForChannel(uint32_t channel) const;
    void removeAll();

    static std::atomic<uint64_t> noteIterator;

    uint32_t lastNote = 60;
    uint32_t lastChannel = 0;
    bool sustainDown = false;
    const float* pitchCurve;
    const float* allocationCurve;
    std::function<float(size_t heldCount)> allocationCallback;
    Notes notes;
    std::bitset<128> heldNoteNumbers;
    bool changed = false;

private:
    void erase(size_t index);
};
} // namespace tonra
