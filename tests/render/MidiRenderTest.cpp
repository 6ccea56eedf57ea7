// tonra-render with a MIDI file beside the audio, and finding the key of a
// take: what users run, as a process, on files of known content.
#include "MidiInput.h"
#include "RenderTestSupport.h"
#include "dsp/SyntheticVoice.h"
#include "support/MidiFileBytes.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <vector>

using namespace tonra;
using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> toBuffer(const std::vector<float>& samples)
{
    juce::AudioBuffer<float> audio(1, (int) samples.size());
    std::copy(samples.begin(), samples.end(), audio.getWritePointer(0));
    return audio;
}

void writeBytes(const juce::File& file, const midifile::Bytes& bytes)
{
    file.replaceWithData(bytes.data(), bytes.size());
}

// Median output pitch of a --pitch-csv file between two times.
double medianOutput(const juce::File& csv, double from, double to)
{
    std::vector<double> notes;
    const auto lines = juce::StringArray::fromLines(csv.loadFileAsString().trim());
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto cells = juce::StringArray::fromTokens(lines[i], ",", "");
        const double t = cells[0].getDoubleValue();
        if (t >= from && t <= to && cells[2].getDoubleValue() > 0.0)
            notes.push_back(cells[2].getDoubleValue());
    }
    if (notes.size() < 5)
        return -1.0;
    std::nth_element(notes.begin(), notes.begin() + long(notes.size() / 2), notes.end());
    return notes[notes.size() / 2];
}

class MidiRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder("tonra-midi-render");
        ASSERT_TRUE(folder.isDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File folder;
};

// Tempo 120 on the first track, 80 from tick 960 (one second in); the notes
// on the second, with running status: E4 from 0.5 s, G4 from 1.0 s, A4 bent
// up a semitone (half of a 2-semitone range) from 2.0 s to 2.9 s. Against a
// voice on C#4 the A is taken in the octave below: A3, bent to A#3.
midifile::Bytes melody()
{
    midifile::Track tempo;
    tempo.tempo(0, 500000).tempo(960, 750000);
    midifile::Track notes;
    notes.event(480, { 0x90, 64, 100 })     // 0.5 s
        .event(480, { 64, 0 })              // 1.0 s, running status
        .event(0, { 67, 100 })
        .event(640, { 0x80, 67, 0 })        // 2.0 s (640 ticks at 80 a minute)
        .event(0, { 0xe0, 0x00, 0x60 })     // bend +4096 of 8192
        .event(0, { 0x90, 69, 100 })
        .event(576, { 69, 0 });             // 2.9 s
    return midifile::file(1, 480, { tempo, notes });
}

TEST_F(MidiRender, TheNotesOfAMidiFileAreTheTargetsOnTheirSamples)
{
    // A voice holding C#4 40 cents sharp for three seconds.
    const auto in = folder.getChildFile("in.wav");
    writeWav(in, toBuffer(SyntheticVoice().sustain(61.4, 3.2).render(rate)), rate, 24);
    const auto mid = folder.getChildFile("melody.mid");
    writeBytes(mid, melody());

    struct Case
    {
        const char* name;
        juce::StringArray settings;
        double beforeTheFirstNote;
    } cases[] = {
        { "no word on MIDI NOTES: Only, the voice as sung until a note", {}, 61.4 },
        { "Auto: the scale (C major) until a note", { "MidiNotes=Auto" }, 62.0 },
    };
    for (const auto& c : cases)
    {
        const auto out = folder.getChildFile("out.wav");
        const auto csv = folder.getChildFile("pitch.csv");
        juce::StringArray arguments { in.getFullPathName(), out.getFullPathName(), "--force", "--midi",
                                      mid.getFullPathName(), "--pitch-csv", csv.getFullPathName(), "--set",
                                      "TuneState=On", "--set", "CorrectionSpeed=0" };
        for (const auto& s : c.settings)
            arguments.addArray({ "--set", s });
        const auto run = runRenderer(arguments);
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_TRUE(run.output.contains("MIDI file melody.mid (7 events played)")) << run.output;
        EXPECT_FALSE(run.output.contains("warning")) << run.output;

        EXPECT_NEAR(medianOutput(csv, 0.1, 0.42), c.beforeTheFirstNote, 0.05) << c.name;
        EXPECT_NEAR(medianOutput(csv, 0.58, 0.95), 64.0, 0.05) << c.name;
        EXPECT_NEAR(medianOutput(csv, 1.08, 1.95), 67.0, 0.05) << c.name;
        EXPECT_NEAR(medianOutput(csv, 2.1, 2.85), 58.0, 0.05) << c.name;
        if (c.settings.isEmpty())
            EXPECT_NEAR(medianOutput(csv, 2.98, 3.1), 61.4, 0.05) << c.name;
    }

    // MIDI NOTES set to Off on the command line: the file is played and ignored.
    const auto out = folder.getChildFile("off.wav");
    const auto csv = folder.getChildFile("off.csv");
    const auto run = runRenderer({ in.getFullPathName(), out.getFullPathName(), "--midi", mid.getFullPathName(),
                                   "--pitch-csv", csv.getFullPathName(), "--set", "TuneState=On", "--set",
                                   "MidiNotes=Off", "--set", "CorrectionSpeed=0" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NEAR(medianOutput(csv, 1.08, 1.95), 62.0, 0.05);
}

TEST(MidiFileTimes, TempoMapsSmpteAndTheSamplesTheyFallOn)
{
    struct Case
    {
        const char* name;
        midifile::Bytes bytes;
        std::vector<double> seconds;
    };
    midifile::Track tempo;
    tempo.tempo(0, 500000).tempo(960, 750000); // 120, then 80 a minute from 1 s
    midifile::Track notes;
    notes.event(480, { 0x90, 60, 1 }).event(960, { 60, 0 }).event(320, { 0xb0, 64, 127 });
    midifile::Track late; // a second note track, merged by time
    late.event(1200, { 0x91, 62, 1 });
    midifile::Track smpte;
    smpte.event(25, { 0x90, 60, 1 }).event(975, { 0x80, 60, 0 });
    midifile::Track noTempo; // 120 a minute until told otherwise
    noTempo.event(96, { 0x90, 60, 1 });
    const Case cases[] = {
        { "format 1: tempo changes on the first track time the others",
          midifile::file(1, 480, { tempo, notes, late }), { 0.5, 1.375, 1.75, 2.25 } },
        { "SMPTE: 25 frames of 40 ticks", midifile::file(0, int16_t(0xE728), { smpte }), { 0.025, 1.0 } },
        { "no tempo given: 120 a minute", midifile::file(0, 96, { noTempo }), { 0.5 } },
    };
    for (const auto& c : cases)
    {
        std::vector<MidiInput::Event> events;
        const auto outcome = MidiInput::parse(juce::MemoryBlock(c.bytes.data(), c.bytes.size()), c.name, events);
        ASSERT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.message;
        ASSERT_EQ(events.size(), c.seconds.size()) << c.name;
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_NEAR(events[i].seconds, c.seconds[i], 1e-9) << c.name << " event " << i;
    }

    // At 48 kHz, the nearest sample; the events at or after the end are left out.
    std::vector<MidiInput::Event> events;
    const auto bytes = midifile::file(1, 480, { tempo, notes, late });
    ASSERT_EQ(MidiInput::parse(juce::MemoryBlock(bytes.data(), bytes.size()), "t", events).exitCode, 0);
    const auto timed = MidiInput::atSamples(events, 48000.0, 84000); // 1.75 s long
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[0].sample, 24000);
    EXPECT_EQ(timed[1].sample, 66000);
    EXPECT_EQ(MidiInput::atSamples(events, 44100.0, 1000000)[2].sample, 77175); // 1.75 s
}

// A tonal tune: scale degrees in semitones above the tonic.
constexpr int majorTune[] = { 0, 4, 7, 12, 11, 7, 9, 5, 4, 2, 0, 7, 4, 2, 0 };
constexpr int minorTune[] = { 0, 3, 7, 12, 10, 7, 8, 5, 3, 2, 0, 7, 3, 2, 0 };

std::vector<float> sungTune(int tonic, bool minor, double cents)
{
    SyntheticVoice voice;
    int i = 0;
    for (int degree : minor ? minorTune : majorTune)
    {
        // Each note a little off, by turns sharp and flat, with vibrato,
        // the notes joined by short glides.
        const double note = tonic + degree + (i % 2 == 0 ? cents : -cents * 0.6) / 100.0;
        voice.vibrato(note, 0.35, 5.5, 0.42);
        ++i;
    }
    voice.silence(0.2);
    return voice.render(rate);
}

TEST_F(MidiRender, DetectKeyNamesTheKeyOfASungTune)
{
    struct Case
    {
        int tonic;
        bool minor;
        double cents;
        const char* expected;
    } cases[] = {
        { 57, true, 30.0, "A Natural Minor" },
        { 54, false, -30.0, "F#/Gb Major" },
        { 61, true, 20.0, "C#/Db Natural Minor" },
        { 58, false, 25.0, "A#/Bb Major" },
    };
    for (const auto& c : cases)
    {
        const auto in = folder.getChildFile("tune.wav");
        writeWav(in, toBuffer(sungTune(c.tonic, c.minor, c.cents)), rate, 24);
        const auto run = runRenderer({ "--detect-key", in.getFullPathName() });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto lines = juce::StringArray::fromLines(run.output.trim());
        EXPECT_EQ(lines[0], c.expected) << run.output;
        EXPECT_TRUE(run.output.contains("runner-up: ")) << run.output;
    }

    // --key auto sets what it finds on a render, and says so.
    const auto in = folder.getChildFile("tune.wav");
    writeWav(in, toBuffer(sungTune(57, true, 30.0)), rate, 24);
    const auto state = folder.getChildFile("found.state");
    const auto run = runRenderer({ in.getFullPathName(), folder.getChildFile("out.wav").getFullPathName(), "--key",
                                   "auto", "--save-state", state.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.contains("Key and Scale set to A Natural Minor, found in tune.wav")) << run.output;
    juce::MemoryBlock saved;
    state.loadFileAsData(saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    std::map<juce::String, float> values;
    for (auto* p : xml->getChildWithTagNameIterator("PARAM"))
        values[p->getStringAttribute("id")] = (float) p->getDoubleAttribute("value");
    EXPECT_EQ(values["Key"], 9.0f);
    EXPECT_EQ(values["Scale"], 2.0f);

    // Silence has no key: said, with what to do instead.
    const auto silent = folder.getChildFile("silent.wav");
    juce::AudioBuffer<float> nothing(1, 48000);
    nothing.clear();
    writeWav(silent, nothing, rate, 16);
    const auto none = runRenderer({ "--detect-key", silent.getFullPathName() });
    EXPECT_EQ(none.exitCode, 3) << none.output;
    EXPECT_TRUE(none.output.contains("no steady sung or played pitch")) << none.output;
    const auto noneAuto = runRenderer({ silent.getFullPathName(), folder.getChildFile("x.wav").getFullPathName(),
                                        "--key", "auto" });
    EXPECT_EQ(noneAuto.exitCode, 3) << noneAuto.output;
    EXPECT_TRUE(noneAuto.output.contains("--set Key=")) << noneAuto.output;
    EXPECT_FALSE(folder.getChildFile("x.wav").exists());
}
} // namespace
