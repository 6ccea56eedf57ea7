#include "kernel/NotesState.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
std::atomic<uint64_t> NotesState::noteIterator { 0 };

namespace
{
float shape(float e, float k)
{
    if (k == 0.0f)
        return e;
    return (e - e * k) / (1.0f + k - 2.0f * std::fabs(e) * k);
}
} // namespace

NotesState::NotesState(const float* pitchCurve_, const float* allocationCurve_)
    : pitchCurve(pitchCurve_), allocationCurve(allocationCurve_)
{
}

void NotesState::addNote(uint32_t note, uint32_t velocity, uint32_t channel, int64_t auxiliary)
{
    auxiliary = std::clamp<int64_t>(auxiliary, 0, 8192);
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [&](const Note& n) {
                                   return n.note == note && n.velocity == velocity && n.channel == channel
                                          && n.auxiliary == auxiliary;
                               }),
                notes.end());
    Note n;
    n.note = note;
    n.velocity = velocity;
    n.channel = channel;
    n.auxiliary = auxiliary;
    n.normalisedPitch = shape((float(note) - 60.0f) / 60.0f, pitchCurve != nullptr ? *pitchCurve : 0.0f);
    const float allocation = allocationCallback ? allocationCallback(notes.size()) : 0.0f;
    n.allocation = shape(allocation, allocationCurve != nullptr ? *allocationCurve : 0.0f);
    n.stamp = noteIterator.fetch_add(1);
    notes.push_back(n);
    heldNoteNumbers.insert(note);
    changed = true;
}

void NotesState::removeNote(uint32_t note, bool force)
{
    if (sustainDown && !force)
    {
        for (auto& n : notes)
            if (n.note == note)
                n.releasedWhileSustained = true;
        return;
    }
    for (auto it = notes.begin(); it != notes.end();)
    {
        if (it->note == note)
        {
            const Note erased = *it;
            it = notes.erase(it);
            if (notes.empty())
            {
                lastNote = erased.note;
                lastChannel = erased.channel;
            }
        }
        else
        {
            ++it;
        }
    }
    heldNoteNumbers.erase(note);
    changed = true;
}

void NotesState::setSustainState(bool down)
{
    sustainDown = down;
    if (down)
        return;
    std::vector<uint32_t> released;
    for (const auto& n : notes)
        if (n.releasedWhileSustained)
            released.push_back(n.note);
    for (auto note : released)
        removeNote(note, false);
}

std::vector<Note> NotesState::notesForChannel(uint32_t channel) const
{
    std::vector<Note> out;
    for (const auto& n : notes)
        if (n.channel == channel)
            out.push_back(n);
    return out;
}

void NotesState::removeAll()
{
    notes.clear();
    heldNoteNumbers.clear();
    sustainDown = false;
    changed = true;
}
} // namespace tonra
