#pragma once

#include "Renderer.h"

#include <vector>

namespace tonra
{
// Reading a Standard MIDI File for --midi: the notes, pitch bends and
// controllers a host would play beside the audio.
//
// The file is checked before JUCE's reader sees it: only a regular file of
// at most 16 MB is read; it must start with an MThd header of format 0 or
// 1 with at least one track and a usable time division; every chunk must
// fit in what the file holds and the tracks the header announces must all
// be there. Anything else is refused with a message saying what is wrong.
//
// All tracks are merged; times go through the tempo map (tempo changes on
// any track, as format 1 keeps them on the first), or through the SMPTE
// division, in one pass. Only channel messages are kept (running status is
// resolved by the reader): meta events and system exclusives say nothing a
// host would send to an effect.
namespace MidiInput
{
constexpr size_t largestFile = 16 * 1024 * 1024;

struct Event
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

// Reads `file` into `events`, in time order (events at the same time keep
// the order of their tracks, and within a track the file's order). On
// failure the outcome carries exit code 3 and the message.
Render::Outcome read(const juce::File& file, std::vector<Event>& events);

// The same from bytes already in memory; `name` is used in messages.
Render::Outcome parse(const juce::MemoryBlock& bytes, const juce::String& name, std::vector<Event>& events);

// The events as host MIDI: each at the sample its time falls on (rounded
// to the nearest), those at or past `length` samples left out.
std::vector<Render::TimedMidi> atSamples(const std::vector<Event>& events, double sampleRate, int64_t length);
} // namespace MidiInput
} // namespace tonra
