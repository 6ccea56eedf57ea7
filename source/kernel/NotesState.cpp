/*
 * Keeps held notes in a fixed array in arrival order and maintains a bit set of held note numbers.
 * addNote drops an identical earlier note and evicts the oldest when the array is full. removeNote
 * either marks notes as released, while the pedal is down, or erases every note with that number.
 * setSustainState releases the marked notes when the pedal lifts. Every change sets changed for
 * the owner to consume.
 */
#include "kernel/NotesState.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
// Static, so stamps keep increasing across every NotesState instance.
std::atomic<uint64_t> NotesState::noteIterator { 0 };

namespace
{
float shape(float e, float k)
{
    // A rational curve where k=0 is the identity. e=0.5 with k=0.5 gives 0.25/1.0 = 0.25. fabs
    // makes negative inputs bend symmetrically.
    if (k == 0.0f)
        return e;
    return (e - e * k) / (1.0f + k - 2.0f * std::fabs(e) * k);
}
} // namespace

NotesState::NotesState(const float* pitchCurve_, const float* allocationCurve_)
    : pitchCurve(pitchCurve_), allocationCurve(allocationCurve_)
{
}

void NotesState::erase(size_t index)
{
    // Shifts every later note down one slot, keeping arrival order.
    std::copy(notes.items.begin() + long(index) + 1, notes.items.begin() + long(notes.count), notes.items.begin() + long(index));
    --notes.count;
}

void NotesState::addNote(uint32_t note, uint32_t velocity, uint32_t channel, int64_t auxiliary)
{
    if (note > 127)
        return;
    auxiliary = std::clamp<int64_t>(auxiliary, 0, 8192);
    // Walks backwards so that erasing does not skip the next entry.
    for (size_t i = notes.count; i-- > 0;)
    {
        const Note& n = notes.items[i];
        if (n.note == note && n.velocity == velocity && n.channel == channel && n.auxiliary == auxiliary)
            erase(i);
    }
    if (notes.count == capacity)
        erase(0); // full: the oldest note gives way
    Note n;
    n.note = note;
    n.velocity = velocity;
    n.channel = channel;
    n.auxiliary = auxiliary;
    // Before shaping, note 60 maps to 0, note 0 to -1 and note 120 to 1; note 127 gives about
    // 1.117.
    n.normalisedPitch = shape((float(note) - 60.0f) / 60.0f, pitchCurve != nullptr ? *pitchCurve : 0.0f);
    // The callback sees the count before this note is added. Without a callback the allocation is
    // 0.
    const float allocation = allocationCallback ? allocationCallback(notes.count) : 0.0f;
    n.allocation = shape(allocation, allocationCurve != nullptr ? *allocationCurve : 0.0f);
    n.stamp = noteIterator.fetch_add(1);
    notes.items[notes.count++] = n;
    heldNoteNumbers.set(note);
    changed = true;
}

void NotesState::removeNote(uint32_t note, bool force)
{
    if (sustainDown && !force)
    {
        // While the pedal is down, every held note of that number, on any channel, is only
        // flagged.
        for (auto& n : notes)
            if (n.note == note)
                n.releasedWhileSustained = true;
        return;
    }
    // Erases every note of that number regardless of channel. lastNote and lastChannel record the
    // note whose removal emptied the list.
    for (size_t i = notes.count; i-- > 0;)
    {
        if (notes.items[i].note != note)
            continue;
        const Note erased = notes.items[i];
        erase(i);
        if (notes.count == 0)
        {
            lastNote = erased.note;
            lastChannel = erased.channel;
        }
    }
    if (note < 128)
        heldNoteNumbers.reset(note);
    changed = true;
}

void NotesState::setSustainState(bool down)
{
    sustainDown = down;
    if (down)
        return;
    // Released while the pedal was down: let go now, oldest first.
    for (size_t i = 0; i < notes.count;)
    {
        // i advances only when nothing was removed, because removal shifts the next note into slot
        // i.
        if (notes.items[i].releasedWhileSustained)
            removeNote(notes.items[i].note, false);
        else
            ++i;
    }
}

size_t NotesState::countForChannel(uint32_t channel) const
{
    return size_t(std::count_if(notes.begin(), notes.end(), [channel](const Note& n) { return n.channel == channel; }));
}

void NotesState::removeAll()
{
    // Only the count is reset, so old entries stay in the array unread; lastNote and lastChannel
    // are kept.
    notes.count = 0;
    heldNoteNumbers.reset();
    sustainDown = false;
    changed = true;
}
} // namespace tonra
