/*
 * Reads a Standard MIDI File in two stages. checkLayout first validates the header and every chunk
 * length against the file size, and builds a copy holding only a six-byte header and the announced
 * MTrk chunks; juce::MidiFile then parses that copy. Events from all tracks are merged by tick and
 * turned into seconds through the tempo map or the SMPTE division. Only channel messages are kept
 * as Events. atSamples places them at sample positions before the end of the input.
 */
#include "MidiInput.h"

#include "files/FileReading.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace MidiInput
{
namespace
{
uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint16_t bigEndian16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// Compares four bytes; callers make sure four bytes are there.
bool isChunk(const uint8_t* p, const char* type)
{
    return std::equal(p, p + 4, reinterpret_cast<const uint8_t*>(type));
}

// What is wrong with the file's layout, or empty. `tidy` receives the file
// as the reader expects it: a six-byte header and the announced tracks,
// without chunks of other kinds (which the format says to skip) or what
// follows the last track.
juce::String checkLayout(const uint8_t* data, size_t size, juce::MemoryBlock& tidy)
{
    // 14 bytes: the 8-byte chunk header plus the 6-byte header body.
    if (size < 14)
        return "is not a Standard MIDI File (too short for a header)";
    if (!isChunk(data, "MThd"))
        return "is not a Standard MIDI File (it does not start with MThd)";
    const uint32_t headerLength = bigEndian32(data + 4);
    // size is at least 14 here, so size - 8 cannot wrap. A header longer than 6 bytes is accepted
    // and its extra bytes are skipped.
    if (headerLength < 6 || headerLength > size - 8)
        return "is not a Standard MIDI File (its header claims " + juce::String((juce::int64) headerLength) + " bytes)";
    const int format = bigEndian16(data + 8);
    const int tracks = bigEndian16(data + 10);
    // Read as signed: a negative division is SMPTE time.
    const auto division = int16_t(bigEndian16(data + 12));
    if (format == 2)
        return "is a format 2 MIDI file (independent patterns), which has no one time line to play; save it as "
               "format 0 or 1";
    if (format > 2)
        return "is not a Standard MIDI File (format " + juce::String(format) + ")";
    if (tracks == 0)
        return "holds no tracks";
    if (format == 0 && tracks != 1)
        return "is a format 0 MIDI file announcing " + juce::String(tracks) + " tracks (format 0 has one)";
    if (division == 0)
        return "has a time division of 0 ticks per quarter note";
    if (division < 0)
    {
        // The high byte is minus the frame rate. For example, 0xE728 is -6360, whose high byte
        // gives -25, so 25 frames and 0x28 = 40 ticks per frame.
        const int frames = -(division >> 8);
        const int ticks = division & 0xff;
        if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || ticks == 0)
            return "has an unusable SMPTE time division (" + juce::String(frames) + " frames, " + juce::String(ticks)
                   + " ticks per frame)";
    }

    // The copy's header length is rewritten to 6 whatever the file claims, matching the six bytes
    // appended next.
    tidy.reset();
    tidy.append(data, 8);
    tidy[7] = 6;
    tidy[4] = tidy[5] = tidy[6] = 0;
    tidy.append(data + 8, 6);
    size_t at = 8 + headerLength;
    int found = 0;
    while (found < tracks)
    {
        // `at` never passes `size`, because every chunk length is checked before it is stepped
        // over, so these subtractions cannot wrap.
        if (size - at < 8)
            return "is truncated: the header announces " + juce::String(tracks) + " tracks, the file holds "
                   + juce::String(found);
        const uint32_t length = bigEndian32(data + at + 4);
        if (length > size - at - 8)
            return "is truncated or damaged: a chunk claims " + juce::String((juce::int64) length) + " bytes where "
                   + juce::String((juce::int64) (size - at - 8)) + " remain";
        // Chunks of other kinds are stepped over and not counted.
        if (isChunk(data + at, "MTrk"))
        {
            tidy.append(data + at, 8 + size_t(length));
            ++found;
        }
        at += 8 + length;
    }
    return {};
}

// The seconds of every event from its ticks, through the tempo map.
void applyTempoMap(std::vector<std::pair<double, juce::MidiMessage>>& ticked, int division)
{
    // SMPTE time has a fixed number of ticks per second, and tempo events do not change it. 29
    // stands for 30000/1001 frames a second; 25 frames with 40 ticks each gives 1000 ticks a
    // second.
    if (division < 0)
    {
        const int frames = -(division >> 8);
        const double fps = frames == 29 ? 30000.0 / 1001.0 : double(frames);
        const double ticksPerSecond = fps * double(division & 0xff);
        for (auto& [time, message] : ticked)
            time /= ticksPerSecond;
        return;
    }
    // Half a second per quarter note; with a division of 480 that is 1/960 s per tick.
    double secondsPerTick = 0.5 / double(division); // 120 beats a minute until told otherwise
    double lastTick = 0.0, lastSeconds = 0.0;
    for (auto& [time, message] : ticked)
    {
        // Each event's time is reached at the rate in force before it, so a tempo event changes
        // only the events after it. This needs the events in tick order.
        const double seconds = lastSeconds + (time - lastTick) * secondsPerTick;
        lastTick = time;
        lastSeconds = seconds;
        if (message.isTempoMetaEvent())
        {
            const double quarter = message.getTempoSecondsPerQuarterNote();
            if (quarter > 0.0 && std::isfinite(quarter))
                secondsPerTick = quarter / double(division);
        }
        time = seconds;
    }
}
} // namespace

Render::Outcome parse(const juce::MemoryBlock& bytes, const juce::String& name, std::vector<Event>& events)
{
    events.clear();
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    juce::MemoryBlock tidy;
    const auto problem = checkLayout(data, bytes.getSize(), tidy);
    if (problem.isNotEmpty())
        return { Render::inputError, name + " " + problem };

    // Reads `tidy` in place, so `tidy` must outlive the stream, as it does here.
    juce::MemoryInputStream stream(tidy, false);
    juce::MidiFile file;
    if (!file.readFrom(stream, false))
        return { Render::inputError, name + " could not be read as a MIDI file" };

    std::vector<std::pair<double, juce::MidiMessage>> ticked;
    size_t total = 0;
    for (int t = 0; t < file.getNumTracks(); ++t)
        total += size_t(file.getTrack(t)->getNumEvents());
    ticked.reserve(total);
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* holder : *file.getTrack(t))
            ticked.emplace_back(holder->message.getTimeStamp(), holder->message);
    // Tracks one after the other, each in time order: a stable sort by
    // time merges them and keeps each track's order.
    std::stable_sort(ticked.begin(), ticked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The division comes from the original bytes, which the copy repeats unchanged.
    applyTempoMap(ticked, int16_t(bigEndian16(data + 12)));

    for (const auto& [seconds, message] : ticked)
    {
        const auto* raw = message.getRawData();
        // Keeps status bytes 0x80 to 0xEF, the channel messages; meta events, including tempo
        // (already applied above), and system messages are dropped.
        if (message.getRawDataSize() < 1 || raw[0] < 0x80 || raw[0] >= 0xF0 || !std::isfinite(seconds))
            continue;
        events.push_back({ seconds, message });
    }
    return {};
}

Render::Outcome read(const juce::File& file, std::vector<Event>& events)
{
    const auto bytes = Files::readRegularFile(file, largestFile);
    if (!bytes.ok)
    {
        // A missing file gets its own wording; every other problem is appended to the path.
        if (bytes.problem == "does not exist")
            return { Render::inputError, "no such MIDI file: " + file.getFullPathName() };
        return { Render::inputError, "the MIDI file " + file.getFullPathName() + " " + bytes.problem };
    }
    return parse(bytes.data, file.getFullPathName(), events);
}

// Rounds to the nearest sample and clamps negative times to 0. It stops at the first event at or
// past `length`, which relies on parse's time order. For example, 1.25 s at 48 kHz lands on sample
// 60000.
std::vector<Render::TimedMidi> atSamples(const std::vector<Event>& events, double sampleRate, int64_t length)
{
    std::vector<Render::TimedMidi> timed;
    timed.reserve(events.size());
    for (const auto& e : events)
    {
        const double at = std::round(e.seconds * sampleRate);
        if (at >= double(length))
            break; // in time order: the rest is past the end too
        timed.push_back({ int64_t(std::max(0.0, at)), e.message });
    }
    return timed;
}
} // namespace MidiInput
} // namespace tonra
