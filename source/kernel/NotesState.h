#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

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

// Held notes of a MIDI kernel, in arrival order. Audio thread only.
class NotesState
{
public:
    NotesState(const float* pitchCurve, const float* allocationCurve);
    virtual ~NotesState() = default;
    virtual void notesProcessed() { changed = false; }

    void addNote(uint32_t note, uint32_t velocity, uint32_t channel, int64_t auxiliary);
    void removeNote(uint32_t note, bool force);
    void setSustainState(bool down);
    std::vector<Note> notesForChannel(uint32_t channel) const;
    void removeAll();

    static std::atomic<uint64_t> noteIterator;

    uint32_t lastNote = 60;
    uint32_t lastChannel = 0;
    bool sustainDown = false;
    const float* pitchCurve;
    const float* allocationCurve;
    std::function<float(size_t heldCount)> allocationCallback;
    std::vector<Note> notes;
    std::set<uint32_t> heldNoteNumbers;
    bool changed = false;
};
} // namespace tonra
