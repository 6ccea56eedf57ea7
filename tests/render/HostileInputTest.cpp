// tonra-render against damaged and hostile files, one table per reader
// (audio, state, preset, settings, command line) and for the files it
// writes. Every row checks the exit code, the message, and that no file the
// run was not meant to write changed (nor anything was left behind).
#include "CommandLine.h"
#include "MidiInput.h"
#include "OutputFiles.h"
#include "RenderTestSupport.h"
#include "processor/OnlineInfoLookup.h"
#include "processor/TonraProcessor.h"
#include "support/ChildProcessFolder.h"
#include "support/HostileXml.h"
#include "support/MidiFileBytes.h"

#include <csignal>
#include <cstdlib>
#include <functional>
#include <unistd.h>

using namespace tonra;

using namespace rendertest;

namespace
{
// A WAV header with the given fields and `actualBytes` bytes of data after
// it, whatever the header says.
juce::MemoryBlock wavBytes(juce::uint32 declaredBytes, size_t actualBytes, juce::uint32 rate = 48000,
                           int channels = 1, int bits = 16, int formatTag = 1)
{
    // Writes the 44-byte header of a plain WAV file, little-endian, then actualBytes zeros; only
    // the data chunk's length field carries declaredBytes, so wavBytes(0xffffffff, 4096) claims 4
    // GB over 2,048 mono 16-bit frames.
    juce::MemoryOutputStream out;
    // Bytes per frame: 2 for mono 16-bit, 8 for the mono 64-bit float case.
    const int blockAlign = channels * bits / 8;
    out.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after it plus the bytes really written, so the
    // outer chunk stays truthful and only the data length lies.
    out.writeInt(int(36 + actualBytes));
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    // Standard WAV format tags: 1 is integer PCM, 3 is IEEE float and 6 is A-law, as the rows
    // below use them.
    out.writeShort((short) formatTag);
    out.writeShort((short) channels);
    out.writeInt((int) rate);
    // Byte rate is rate times blockAlign, 96,000 for mono 16-bit at 48 kHz.
    out.writeInt(int(rate * (juce::uint32) blockAlign));
    out.writeShort((short) blockAlign);
    out.writeShort((short) bits);
    out.write("data", 4);
    out.writeInt((int) declaredBytes);
    out.writeRepeatedByte(0, actualBytes);
    return out.getMemoryBlock();
}

// Builds a small AIFF-C file, big-endian throughout: one channel, 100 frames, 16 bits, the given
// four-character compression type, and 100 zero bytes of sound data.
juce::MemoryBlock aiffcBytes(const char* compression)
{
    juce::MemoryOutputStream comm, out;
    comm.writeShortBigEndian(1);
    comm.writeIntBigEndian(100);
    comm.writeShortBigEndian(16);
    const unsigned char rate48k[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 };
    comm.write(rate48k, 10);
    comm.write(compression, 4);
    // Two zero bytes end COMM with an empty compression name, keeping the chunk at an even length.
    comm.writeShort(0);
    out.write("FORM", 4);
    // FORM size is 4 for "AIFC", 8 plus the COMM body for COMM, and 8 for the SSND header plus its
    // 8 offset and block-size bytes and 100 data bytes.
    out.writeIntBigEndian(int(4 + 8 + comm.getDataSize() + 8 + 8 + 100));
    out.write("AIFC", 4);
    out.write("COMM", 4);
    out.writeIntBigEndian((int) comm.getDataSize());
    out << comm.getMemoryBlock();
    out.write("SSND", 4);
    out.writeIntBigEndian(8 + 100);
    out.writeRepeatedByte(0, 8 + 100);
    return out.getMemoryBlock();
}

// The user preset folder under TONRA_DOCUMENTS_DIR, created so presets can be written into it;
// TearDown removes it after each test.
juce::File userPresetFolder()
{
    const auto folder = juce::File(juce::SystemStats::getEnvironmentVariable("TONRA_DOCUMENTS_DIR", {}))
                            .getChildFile("QUARVO/QUARVO Tonra/Presets");
    folder.createDirectory();
    return folder;
}

// The settings file under TONRA_SETTINGS_DIR; TearDown deletes it so a hostile file from one test
// never meets the next.
juce::File settingsFile()
{
    return juce::File(juce::SystemStats::getEnvironmentVariable("TONRA_SETTINGS_DIR", {}))
        .getChildFile("QUARVO Tonra.settings");
}

// Each test gets a fresh temporary folder holding in.wav, 4,800 frames of stereo 16-bit at 48 kHz,
// and the path out.wav, which SetUp does not create.
class HostileInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder("tonra-hostile");
        input = folder.getChildFile("in.wav");
        writeWav(input, makeSignal(2, 4800), 48000.0, 16);
        out = folder.getChildFile("out.wav");
    }
    void TearDown() override
    {
        folder.deleteRecursively();
        userPresetFolder().deleteRecursively();
        settingsFile().deleteFile();
    }

    // Only builds a path; the file need not exist, which the rows for missing files rely on.
    juce::String path(const char* name) const { return folder.getChildFile(name).getFullPathName(); }

    juce::File make(const char* name, const juce::MemoryBlock& bytes) const
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return file;
    }
    // Written as given, with no byte-order mark and no line-ending conversion, so text files hold
    // exactly these bytes.
    juce::File make(const char* name, const juce::String& text) const
    {
        const auto file = folder.getChildFile(name);
        file.replaceWithText(text, false, false, nullptr);
        return file;
    }
    // A FIFO: a reader that opened it for reading would wait for a writer that never comes.
    juce::File makePipe(const char* name) const
    {
        const auto file = folder.getChildFile(name);
        ::mkfifo(file.getFullPathName().toRawUTF8(), 0644);
        return file;
    }

    struct Row
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        juce::StringArray messages;  // each must appear in the output
        juce::StringArray written;   // files the run adds or replaces ("+out.wav", "~out.wav")
        // Left at 0 by every row except the full-disk ones, which hand a byte limit to
        // runRenderer.
        juce::int64 fileSizeLimit = 0;
    };

    // Runs each row against the folder as the row finds it, and checks that
    // the run changed exactly what the row says.
    void check(const std::vector<Row>& rows)
    {
        for (const auto& row : rows)
        {
            // Taken per row, so each row is judged only by what its own run changed.
            const auto before = snapshot(folder);
            const auto run = runRenderer(row.arguments, row.fileSizeLimit);
            EXPECT_EQ(run.exitCode, row.exitCode) << row.name << ": " << run.output;
            for (const auto& message : row.messages)
                EXPECT_TRUE(run.output.contains(message)) << row.name << ": expected \"" << message << "\" in " << run.output;
            // Both lists are sorted before comparing, so the order in which changes() reports them
            // does not matter.
            auto changed = changes(before, snapshot(folder));
            changed.sort(false);
            auto expected = row.written;
            expected.sort(false);
            // Equality is exact: a stray temporary, a half-written output or a touched input all
            // make the row fail.
            EXPECT_EQ(changed, expected) << row.name << ": " << run.output;
            // Undo what a successful row wrote, so the next row meets the same folder.
            for (const auto& c : changed)
                if (c.startsWith("+"))
                    folder.getChildFile(c.substring(1)).deleteRecursively();
        }
    }

    juce::File folder, input, out;
};

TEST_F(HostileInput, AudioIsBelievedOnlyAsFarAsTheFileHoldsIt)
{
    const auto in = input.getFullPathName(), o = out.getFullPathName();
    // 4,096 bytes of mono 16-bit are 2,048 frames, the count the messages below report.
    make("claims-4gb.wav", wavBytes(0xffffffffu, 4096));
    make("claims-1gb.wav", wavBytes(1u << 30, 4096));
    // 2,000,000,000 Hz and 4,000 Hz lie on either side of the supported range the message names, 8
    // kHz to 384 kHz.
    make("rate-2ghz.wav", wavBytes(4096, 4096, 2000000000u));
    make("rate-4khz.wav", wavBytes(4096, 4096, 4000u));
    make("float64.wav", wavBytes(4096, 4096, 48000, 1, 64, 3));
    make("alaw.wav", wavBytes(4096, 4096, 48000, 1, 8, 6));
    make("ima4.aif", aiffcBytes("ima4"));
    // Twelve bytes: the RIFF and WAVE tags with no fmt chunk at all.
    make("no-format.wav", juce::MemoryBlock("RIFF\x04\0\0\0WAVE", 12));
    make("text.wav", juce::String("this is not audio"));
    makePipe("pipe.wav");
    folder.getChildFile("folder.wav").createDirectory();
    // Read, this would give zero bytes without end; the renderer must refuse it as not a regular
    // file.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(folder.getChildFile("zero.wav"), true));

    // Real files cut short: 24-bit WAV and FLAC of 48,000 frames.
    const auto full = makeSignal(1, 48000);
    const auto cutWav = folder.getChildFile("cut.wav");
    writeWav(cutWav, full, 48000.0, 24);
    // Cutting 36,000 frames of 3 bytes from the end leaves 12,000 of the 48,000 the header
    // announces.
    ASSERT_EQ(::truncate(cutWav.getFullPathName().toRawUTF8(), cutWav.getSize() - 36000 * 3), 0);
    juce::FlacAudioFormat flac;
    const auto cutFlac = folder.getChildFile("cut.flac");
    writeAudio(flac, cutFlac, full, 48000.0, 16);
    // Half a FLAC file leaves an unpredictable number of frames, so its row checks only the
    // warning.
    ASSERT_EQ(::truncate(cutFlac.getFullPathName().toRawUTF8(), cutFlac.getSize() / 2), 0);

    // Exit 0 with a warning renders what the file holds; exit 3 refuses the input and must leave
    // the folder untouched.
    check({
        { "4 GB claimed by 4 KB", { path("claims-4gb.wav"), o }, 0,
          { "warning: claims-4gb.wav is cut short", "the file holds 2,048" }, { "+out.wav" } },
        { "1 GB claimed by 4 KB", { path("claims-1gb.wav"), o }, 0, { "the file holds 2,048; rendering those 2,048" },
          { "+out.wav" } },
        { "24-bit WAV cut short", { cutWav.getFullPathName(), o }, 0,
          { "announces 48,000 frames, the file holds 12,000" }, { "+out.wav" } },
        { "FLAC cut short", { cutFlac.getFullPathName(), o }, 0, { "cut.flac is cut short" }, { "+out.wav" } },
        { "2 GHz", { path("rate-2ghz.wav"), o }, 3, { "unsupported sample rate", "2000000000 Hz", "8 kHz to 384 kHz" }, {} },
        { "4 kHz", { path("rate-4khz.wav"), o }, 3, { "unsupported sample rate", "4000 Hz" }, {} },
        { "64-bit float", { path("float64.wav"), o }, 3, { "unsupported format", "64-bit float WAV" }, {} },
        { "A-law", { path("alaw.wav"), o }, 3, { "unsupported format", "A-law" }, {} },
        { "AIFF-C", { path("ima4.aif"), o }, 3, { "unsupported format", "AIFF-C with \"ima4\" compression" }, {} },
        { "WAV without format", { path("no-format.wav"), o }, 3, { "looks like a WAV file, but it is damaged" }, {} },
        { "text", { path("text.wav"), o }, 3, { "not a WAV, AIFF, FLAC or Ogg Vorbis file" }, {} },
        { "a pipe", { path("pipe.wav"), o }, 3, { "not a regular file" }, {} },
        { "/dev/zero", { path("zero.wav"), o }, 3, { "not a regular file" }, {} },
        { "a folder", { path("folder.wav"), o }, 3, { "is a folder" }, {} },
        { "missing", { path("missing.wav"), o }, 3, { "no such file" }, {} },
    });

    // What is there is rendered, and only that: no padding with silence.
    ASSERT_EQ(runRenderer({ cutWav.getFullPathName(), o, "--quiet" }).exitCode, 0);
    auto rendered = openAudio(out);
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(rendered->lengthInSamples, 12000);
}

TEST_F(HostileInput, StatesAreReadBoundedAndTheirValuesChecked)
{
    using hostile::Disguise;
    const auto in = input.getFullPathName(), o = out.getFullPathName();
    // 100,000 levels plainly, and 40,000 hidden behind comments, against a limit of 32.
    make("deep.state", hostile::stateBlock(hostile::nestedState(100000)));
    make("behind-comments.state", hostile::stateBlock(hostile::nestedState(40000, Disguise::comments)));
    // One attribute of 1,048,576 characters pushes the state past the 1 MB limit on its own.
    make("huge.state", hostile::stateBlock("<Parameters x=\"" + juce::String::repeatedString("x", 1 << 20) + "\"/>"));
    // The bad gain sits next to a valid Key of 9, so it shows whether the rest of the state is
    // still taken.
    make("nan.state", hostile::stateBlock("<Parameters PresetName=\"Default\"><PARAM id=\"OutputGain\" value=\"nan\"/>"
                                          "<PARAM id=\"Key\" value=\"9\"/></Parameters>"));
    makePipe("pipe.state");
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(folder.getChildFile("zero.state"), true));

    // Rows with only --state and --save-state render no audio; only the NaN row succeeds, with a
    // warning, and only that row may add saved.state.
    check({
        { "nested 100,000 deep", { in, o, "--state", path("deep.state") }, 3,
          { "is not a QUARVO Tonra state", "nested deeper than 32 levels" }, {} },
        { "nested behind comments", { in, o, "--state", path("behind-comments.state") }, 3, { "nested deeper" }, {} },
        { "larger than 1 MB", { in, o, "--state", path("huge.state") }, 3, { "larger than 1 MB" }, {} },
        { "a pipe", { in, o, "--state", path("pipe.state") }, 3, { "not a regular file" }, {} },
        { "/dev/zero", { in, o, "--state", path("zero.state") }, 3, { "not a regular file" }, {} },
        { "deep, saving only", { "--state", path("deep.state"), "--save-state", path("saved.state") }, 3,
          { "nested deeper" }, {} },
        { "not a number", { "--state", path("nan.state"), "--save-state", path("saved.state") }, 0,
          { "warning: nan.state: OutputGain \"nan\" is not a number" }, { "+saved.state" } },
    });

    // The state written from it plays at the default gain and holds no NaN.
    ASSERT_EQ(runRenderer({ "--state", path("nan.state"), "--save-state", path("saved.state") }).exitCode, 0);
    juce::MemoryBlock saved;
    folder.getChildFile("saved.state").loadFileAsData(saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int) saved.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_FALSE(xml->toString().containsIgnoreCase("nan"));
    // The rejected value leaves OutputGain at 0 while Key 9 from the same state is still taken.
    EXPECT_EQ(xml->getChildByAttribute("id", "OutputGain")->getDoubleAttribute("value"), 0.0);
    EXPECT_EQ(xml->getChildByAttribute("id", "Key")->getDoubleAttribute("value"), 9.0);
}

TEST_F(HostileInput, PresetsThatCannotBeReadAreErrorsAndEveryPresetCanBeNamed)
{
    using hostile::Disguise;
    const auto presets = userPresetFolder();
    // Both nest far past the 32-level limit, the second behind comments.
    juce::File(presets.getChildFile("Broken.tnprs")).replaceWithText(hostile::preset(hostile::nested(100000)));
    juce::File(presets.getChildFile("Sly.tnprs")).replaceWithText(hostile::preset(hostile::nested(40000, Disguise::comments)));
    ::mkfifo(presets.getChildFile("Pipe.tnprs").getFullPathName().toRawUTF8(), 0644);
    // A user preset with a factory preset's name: fully dry, so it renders the input.
    juce::File(presets.getChildFile("Chipmunk.tnprs")).replaceWithText(hostile::preset("<key>DryWet</key><real>0</real>"));
    // Names that would drive the terminal or split a listing.
    juce::File(presets.getChildFile(juce::String("\x1b[31mred") + ".tnprs")).replaceWithText(hostile::preset(""));
    // A newline in a file name would split one listing line into two if printed raw.
    juce::File(presets.getChildFile("two\nlines.tnprs")).replaceWithText(hostile::preset(""));

    const auto in = input.getFullPathName(), o = out.getFullPathName();
    // Names match without case, so "sly" finds USER/SLY; exit 2 marks a name that is unknown or
    // ambiguous, exit 3 a preset that cannot be read.
    check({
        { "nested", { in, o, "--preset", "Broken" }, 3,
          { "cannot read the preset USER/BROKEN", "nested deeper than 32 levels" }, {} },
        { "made to fool a depth guard", { in, o, "--preset", "sly" }, 3, { "USER/SLY", "nested deeper" }, {} },
        { "a pipe", { in, o, "--preset", "Pipe" }, 3, { "USER/PIPE", "not a regular file" }, {} },
        { "unknown", { in, o, "--preset", "No Such Preset" }, 2, { "unknown preset" }, {} },
        { "two of that name", { in, o, "--preset", "Chipmunk" }, 2,
          { "names 2 presets: FACTORY/CHIPMUNK, USER/CHIPMUNK" }, {} },
        { "the user's one by its folder", { in, o, "--preset", "user/chipmunk", "--float" }, 0, {}, { "+out.wav" } },
        { "state only, broken preset", { "--preset", "Broken", "--save-state", path("s.state") }, 3,
          { "cannot read the preset" }, {} },
    });

    // The user's CHIPMUNK is the dry one.
    ASSERT_EQ(runRenderer({ in, o, "--preset", "USER/CHIPMUNK", "--float", "--quiet" }).exitCode, 0);
    auto dry = openAudio(out);
    juce::AudioBuffer<float> x(2, 4800), y(2, 4800);
    openAudio(input)->read(&x, 0, 4800, 0, true, true);
    dry->read(&y, 0, 4800, 0, true, true);
    float worst = 0.0f;
    // Channel 0 of the dry render must match the input to within 1e-4, showing that the user's
    // preset, not the factory one, was used.
    for (int i = 0; i < 4800; ++i)
        worst = std::max(worst, std::abs(x.getSample(0, i) - y.getSample(0, i)));
    EXPECT_LT(worst, 1.0e-4f);

    const auto listing = runRenderer({ "--list-presets" });
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    const auto lines = juce::StringArray::fromLines(listing.output.trim());
    // The six user presets written above, one line each, plus 23 others, so no name was split
    // across lines.
    EXPECT_EQ(lines.size(), 23 + 6) << listing.output;
    // Control characters come out as \x and two upper-case hex digits, ESC as \x1B and newline as
    // \x0A, so the next check finds no raw escape byte.
    for (const char* expected : { "FACTORY/CHIPMUNK", "USER/CHIPMUNK", "USER/BROKEN", "USER/PIPE",
                                  "USER/\\x1B[31MRED", "USER/TWO\\x0ALINES" })
        EXPECT_TRUE(lines.contains(expected)) << expected << " in " << listing.output;
    EXPECT_FALSE(listing.output.containsChar(0x1b));
}

// Settings problems never stop the renderer: each case must still list presets and render with
// exit 0.
TEST_F(HostileInput, HostileSettingsFilesAreLeftAloneAndChangeNothing)
{
    using hostile::Disguise;
    struct Case
    {
        const char* name;
        std::function<void(const juce::File&)> make;
    };
    const Case cases[] = {
        { "nested XML", [](const juce::File& f) { f.replaceWithText(hostile::settingsXml(hostile::nested(100000))); } },
        { "XML made to fool a depth guard",
          [](const juce::File& f) { f.replaceWithText(hostile::settingsXml(hostile::nested(40000, Disguise::cdata))); } },
        { "a link to /dev/zero", [](const juce::File& f) { juce::File("/dev/zero").createSymbolicLink(f, true); } },
        { "a pipe", [](const juce::File& f) { ::mkfifo(f.getFullPathName().toRawUTF8(), 0644); } },
    };
    for (const auto& c : cases)
    {
        // Each case starts with no settings file, then puts its own hostile one in place.
        const auto settings = settingsFile();
        settings.deleteFile();
        c.make(settings);
        // Taken after the hostile file is placed, so the check shows the renderer neither rewrote
        // nor removed it.
        const auto before = snapshot(settings.getParentDirectory());
        const auto listing = runRenderer({ "--list-presets" });
        EXPECT_EQ(listing.exitCode, 0) << c.name << ": " << listing.output;
        EXPECT_TRUE(listing.output.contains("FACTORY/CHIPMUNK")) << c.name;
        // --force lets each case replace the out.wav an earlier case wrote.
        const auto render = runRenderer({ input.getFullPathName(), out.getFullPathName(), "--force", "--quiet" });
        EXPECT_EQ(render.exitCode, 0) << c.name << ": " << render.output;
        EXPECT_EQ(changes(before, snapshot(settings.getParentDirectory())), juce::StringArray()) << c.name;
        settings.deleteFile();
    }
}

TEST_F(HostileInput, CommandLinesThatWouldBeMisreadAreRefused)
{
    const auto in = input.getFullPathName(), o = out.getFullPathName();
    // Exit 2 marks a misread command line: arithmetic, a bare exponent, two points and "nan" are
    // not numbers, and a fraction is refused where a whole number is needed; the last row shows
    // that units such as dB are still taken.
    check({
        { "5-3", { in, o, "--set", "OutputGain=5-3" }, 2, { "\"5-3\" is not a value of OutputGain" }, {} },
        { "e5", { in, o, "--set", "OutputGain=e5" }, 2, { "\"e5\" is not a value of OutputGain" }, {} },
        { "1.2.3", { in, o, "--set", "OutputGain=1.2.3" }, 2, { "\"1.2.3\" is not a value" }, {} },
        { "nan", { in, o, "--set", "OutputGain=nan" }, 2, { "\"nan\" is not a value" }, {} },
        { "a key between keys", { in, o, "--set", "Key=3.7" }, 2, { "Key takes a whole number", "got 3.7" }, {} },
        { "half a switch", { in, o, "--set", "TuneState=0.5" }, 2, { "TuneState takes a whole number" }, {} },
        { "demo with IN and OUT", { "--demo", path("demo"), in, o }, 2, { "--demo takes no IN and OUT" }, {} },
        { "demo with a preset", { "--demo", path("demo"), "--preset", "Chipmunk" }, 2,
          { "--preset is not used with --demo" }, {} },
        { "a plot without a render", { "--save-state", path("s.state"), "--plot", path("p.png") }, 2,
          { "--plot needs IN and OUT" }, {} },
        { "an option twice", { in, o, "--plot", path("a.png"), "--plot", path("b.png") }, 2, { "--plot is given twice" }, {} },
        { "a listing with files", { "--list-presets", in }, 2, { "--list-presets takes no IN and OUT" }, {} },
        { "an empty file name", { in, o, "--plot", "" }, 2, { "--plot needs a" }, {} },
        { "a key that is not auto", { in, o, "--key", "A" }, 2, { "--key takes auto", "--set Key=A" }, {} },
        { "a key found and set", { in, o, "--key", "auto", "--set", "Scale=Major" }, 2,
          { "leave out --set Key and --set Scale" }, {} },
        { "MIDI without a render", { "--save-state", path("s.state"), "--midi", path("m.mid") }, 2,
          { "--midi needs IN and OUT" }, {} },
        { "a key search with an output", { "--detect-key", in, o }, 2, { "--detect-key takes no IN and OUT" }, {} },
        { "a key search with MIDI", { "--detect-key", in, "--midi", path("m.mid") }, 2,
          { "--midi is not used with --detect-key" }, {} },
        // What is meant is still taken.
        { "whole numbers and units", { in, o, "--set", "Key=9", "--set", "OutputGain=-3dB", "--set", "TuneState=1" }, 0,
          {}, { "+out.wav" } },
    });
}

juce::MemoryBlock block(const midifile::Bytes& bytes)
{
    return juce::MemoryBlock(bytes.data(), bytes.size());
}

// A short tune on one track, with running status.
midifile::Bytes tune()
{
    midifile::Track t;
    // Events after the first leave out the 0x90 status, and note-ons with velocity 0 end each
    // note; each note lasts 240 ticks.
    t.event(0, { 0x90, 60, 100 }).event(240, { 60, 0 }).event(0, { 64, 100 }).event(240, { 64, 0 });
    return midifile::file(0, 480, { t });
}

TEST_F(HostileInput, MidiFilesThatAreNotWhatTheyClaimAreRefused)
{
    const auto in = input.getFullPathName(), o = out.getFullPathName();
    const auto good = tune();
    // Dropping the last 5 bytes leaves the track chunk claiming 19 bytes where 14 remain.
    auto truncated = good;
    truncated.resize(truncated.size() - 5);
    auto hugeChunk = good;
    // Bytes 18 to 21 are the track chunk's length, after the 14-byte header chunk and the MTrk
    // tag, so setting all four to 0xff claims 4,294,967,295 bytes.
    hugeChunk[18] = hugeChunk[19] = hugeChunk[20] = hugeChunk[21] = 0xff;
    auto moreTracks = good;
    // Byte 11 is the low byte of the track count and byte 9 the low byte of the format.
    moreTracks[11] = 3; // the header promises three
    moreTracks[9] = 1;  // format 1
    auto format2 = good;
    format2[9] = 2;
    auto noDivision = good;
    // Bytes 12 and 13 hold the time division.
    noDivision[12] = noDivision[13] = 0;
    auto badSmpte = good;
    // A high byte with its top bit set asks for SMPTE timing at minus that many frames per second;
    // 27 is none of the rates 24, 25, 29 or 30.
    badSmpte[12] = 0xE5; // -27 frames a second
    badSmpte[13] = 4;
    auto zeroTracks = good;
    zeroTracks[11] = 0;
    make("song.mid", block(good));
    make("truncated.mid", block(truncated));
    make("huge-chunk.mid", block(hugeChunk));
    make("more-tracks.mid", block(moreTracks));
    make("format2.mid", block(format2));
    make("no-division.mid", block(noDivision));
    make("bad-smpte.mid", block(badSmpte));
    make("no-tracks.mid", block(zeroTracks));
    make("text.mid", juce::String("MThd is what this text starts with, and nothing more"));
    make("wav.mid", wavBytes(100, 100));
    {
        // One byte over the limit.
        juce::MemoryBlock big(MidiInput::largestFile + 1, true);
        big.copyFrom(good.data(), 0, good.size());
        make("big.mid", big);
    }
    folder.getChildFile("folder.mid").createDirectory();
    makePipe("pipe.mid");

    const auto midi = [&](const char* name) { return juce::StringArray { in, o, "--midi", path(name) }; };
    // In the good row, in.wav lasts 0.1 s at 48 kHz; at the default 120 beats a minute and 480
    // ticks a beat, the events at tick 240 and later fall at 0.25 s and after, so only the first
    // note-on plays.
    check({
        { "missing", midi("missing.mid"), 3, { "no such MIDI file" }, {} },
        { "a folder", midi("folder.mid"), 3, { "is a folder" }, {} },
        { "a pipe", midi("pipe.mid"), 3, { "is not a regular file" }, {} },
        { "too large", midi("big.mid"), 3, { "larger than 16 MB" }, {} },
        { "text", midi("text.mid"), 3, { "is not a Standard MIDI File" }, {} },
        { "audio", midi("wav.mid"), 3, { "is not a Standard MIDI File", "MThd" }, {} },
        { "truncated", midi("truncated.mid"), 3, { "truncated", "claims 19 bytes where 14 remain" }, {} },
        { "a chunk of 4 GB", midi("huge-chunk.mid"), 3, { "claims 4294967295 bytes" }, {} },
        { "tracks missing", midi("more-tracks.mid"), 3, { "announces 3 tracks, the file holds 1" }, {} },
        { "format 2", midi("format2.mid"), 3, { "format 2", "save it as format 0 or 1" }, {} },
        { "no division", midi("no-division.mid"), 3, { "time division of 0" }, {} },
        { "bad SMPTE", midi("bad-smpte.mid"), 3, { "unusable SMPTE time division (27 frames" }, {} },
        { "no tracks", midi("no-tracks.mid"), 3, { "holds no tracks" }, {} },
        // What is well formed is taken.
        { "a good file", midi("song.mid"), 0,
          { "MIDI file song.mid (1 event played)", "3 events after the end of the audio left out",
            "add --set TuneState=On" },
          { "+out.wav" } },
    });
}

TEST(HostileInputMidi, DamagedBytesAnywhereAreReadOrRefusedNeverMore)
{
    // Every byte of a format 1 file with a tempo map, running status, a
    // system exclusive and meta events, set in turn to values that mean
    // something to a reader (lengths, statuses, running status, the end of a
    // variable-length number): each is read or refused, and what is read
    // holds only channel messages at finite times, in order.
    midifile::Track tempo;
    // The tempo track sets 500,000 microseconds a beat, names itself with a meta text event, then
    // changes to 400,000 after 960 ticks.
    tempo.tempo(0, 500000).event(0, { 0xff, 0x03, 0x04, 'S', 'o', 'n', 'g' }).tempo(960, 400000);
    midifile::Track notes;
    // A system exclusive, a note, a pitch bend, a controller after 16,383 ticks (the largest
    // two-byte variable-length number), and a note-off.
    notes.event(0, { 0xf0, 0x03, 0x7e, 0x7f, 0xf7 })
        .event(0, { 0x90, 60, 100 })
        .event(240, { 60, 0 })
        .event(0, { 0xe0, 0x00, 0x50 })
        .event(0x3fff, { 0xb0, 64, 127 })
        .event(10, { 0x80, 60, 0 });
    const auto original = midifile::file(1, 480, { tempo, notes });
    int read = 0, refused = 0;
    // Each byte position gets 8 values in turn, each on a fresh copy, so damage never adds up.
    for (size_t i = 0; i < original.size(); ++i)
        for (uint8_t value : { 0x00, 0x01, 0x7f, 0x80, 0x81, 0xf0, 0xf7, 0xff })
        {
            auto bytes = original;
            bytes[i] = value;
            std::vector<MidiInput::Event> events;
            const auto outcome = MidiInput::parse(block(bytes), "damaged.mid", events);
            if (outcome.exitCode != 0)
            {
                ++refused;
                // Every refusal is exit 3 with a message that starts with the file's name.
                EXPECT_EQ(outcome.exitCode, 3);
                EXPECT_TRUE(outcome.message.startsWith("damaged.mid ")) << outcome.message;
                continue;
            }
            ++read;
            double last = 0.0;
            for (const auto& e : events)
            {
                ASSERT_TRUE(std::isfinite(e.seconds));
                EXPECT_GE(e.seconds, last);
                last = e.seconds;
                const auto status = e.message.getRawData()[0];
                // 0x80 to 0xEF are channel messages; system exclusives, meta events and stray data
                // bytes must never come out.
                EXPECT_TRUE(status >= 0x80 && status < 0xf0);
            }
        }
    // Both counts above zero show that the sweep reached both the reading and the refusing paths.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(HostileInput, OutputsAreCheckedBeforeAnyWorkAndWrittenAllOrNothing)
{
    const auto in = input.getFullPathName(), o = out.getFullPathName();
    make("old.png", juce::String("previous plot"));
    make("old.csv", juce::String("previous csv"));
    make("old.state", juce::String("previous state"));
    make("old.wav", juce::String("previous take"));
    folder.getChildFile("empty").createDirectory();
    makePipe("pipe.wav");
    // One link leads to a pipe, the other to old.wav, which the --force row writes through.
    folder.getChildFile("pipe.wav").createSymbolicLink(folder.getChildFile("link-to-pipe.wav"), true);
    folder.getChildFile("old.wav").createSymbolicLink(folder.getChildFile("link.wav"), true);
    // A real state from the renderer, so rows that read it can fail only because of their output.
    ASSERT_EQ(runRenderer({ "--save-state", path("good.state") }).exitCode, 0);
    // 251 letters and ".wav" make 255 bytes, the longest name allowed; the row before it uses 256.
    const juce::String longName = juce::String::repeatedString("n", 251) + ".wav";

    // Exit 4 marks a refused output, reported before any rendering, with nothing written.
    check({
        { "--plot onto the input", { in, o, "--plot", in }, 4, { "would overwrite the input" }, {} },
        { "--pitch-csv onto the input", { in, o, "--pitch-csv", in }, 4, { "would overwrite the input" }, {} },
        { "--save-state onto the input", { in, o, "--save-state", in, "--force" }, 4, { "would overwrite the input" }, {} },
        { "--plot onto OUT", { in, o, "--plot", o }, 4, { "is named twice, by OUT and --plot" }, {} },
        { "--plot onto the state read", { in, o, "--state", path("good.state"), "--plot", path("good.state"), "--force" },
          4, { "would overwrite the state given to --state" }, {} },
        { "an existing plot", { in, o, "--plot", path("old.png") }, 4, { "old.png exists (use --force" }, {} },
        { "an existing CSV", { in, o, "--pitch-csv", path("old.csv") }, 4, { "old.csv exists (use --force" }, {} },
        { "an existing state", { "--save-state", path("old.state") }, 4, { "old.state exists (use --force" }, {} },
        { "--plot at an empty folder", { in, o, "--plot", path("empty"), "--force" }, 4, { "empty is a folder" }, {} },
        { "OUT a pipe", { in, path("pipe.wav"), "--force" }, 4, { "not a regular file" }, {} },
        { "OUT a link to a pipe", { in, path("link-to-pipe.wav"), "--force" }, 4, { "not a regular file" }, {} },
        { "OUT named beyond 255 bytes", { in, path("x") + juce::String::repeatedString("n", 255) }, 4,
          { "longer than 255 bytes" }, {} },
        { "OUT named near 255 bytes", { in, folder.getChildFile(longName).getFullPathName() }, 0, {}, { "+" + longName } },
        { "OUT a link, with --force", { in, path("link.wav"), "--force" }, 0, {}, { "~old.wav" } },
        { "the state updated in place", { "--state", path("good.state"), "--set", "Key=2", "--save-state",
                                          path("good.state"), "--force" },
          0, {}, { "~good.state" } },
    });
    // The link survives the forced write, and old.wav, listed as replaced, now opens as audio: the
    // write went through the link to its target.
    EXPECT_TRUE(folder.getChildFile("link.wav").isSymbolicLink());
    EXPECT_NE(openAudio(folder.getChildFile("old.wav")), nullptr);
}

TEST_F(HostileInput, AFullDiskWritesNothingAndSaysSo)
{
    // A file-size limit stands in for a full disk (per file, as prlimit sets it).
    const auto second = folder.getChildFile("second.wav");
    // One second of stereo, so its output is far larger than the small limits below.
    writeWav(second, makeSignal(2, 48000), 48000.0, 16);
    const auto in = second.getFullPathName(), o = out.getFullPathName();
    const auto probe = folder.getChildFile("probe.wav");
    // The probe render gives the exact size of the 24-bit output, so the first row's limit falls
    // 300 bytes before its end.
    ASSERT_EQ(runRenderer({ in, probe.getFullPathName(), "--quiet" }).exitCode, 0);
    const auto wavBytes24 = probe.getSize();
    probe.deleteFile();
    make("old.state", juce::String("previous state"));
    make("old.csv", juce::String("previous csv"));
    make("old.wav", juce::String("previous take"));
    const auto shortInput = folder.getChildFile("short.wav");
    writeWav(shortInput, makeSignal(1, 1000), 48000.0, 16); // its output (3 KB) is far smaller than its plot

    // Each limit is below what the row must write; an empty change list shows that old.wav,
    // old.state and old.csv keep their earlier contents.
    check({
        { "24-bit WAV cut 300 bytes short", { in, path("old.wav"), "--force", "--quiet" }, 4,
          { "old.wav cannot be written: the disk is full" }, {}, wavBytes24 - 300 },
        { "the plot does not fit, the WAV would", { shortInput.getFullPathName(), o, "--plot", path("p.png") }, 4,
          { "p.png cannot be written: the disk is full" }, {}, 8000 },
        { "a state alone", { "--preset", "Vibrato", "--save-state", path("old.state"), "--force" }, 4,
          { "old.state cannot be written: the disk is full" }, {}, 100 },
        { "WAV and CSV", { in, path("old.wav"), "--pitch-csv", path("old.csv"), "--force" }, 4, { "the disk is full" }, {},
          1000 },
    });
}

TEST_F(HostileInput, TheDemoReplacesItsFilesOnlyWithForce)
{
    const auto demo = folder.getChildFile("demo");
    demo.createDirectory();
    // A file of the user's with a name the demo writes; it must stay untouched without --force.
    demo.getChildFile("report.txt").replaceWithText("my notes");
    const auto before = snapshot(demo);
    auto run = runRenderer({ "--demo", demo.getFullPathName() });
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_TRUE(run.output.contains("report.txt exists (use --force")) << run.output;
    // A refusal changes nothing in the demo folder, not even files the demo would not write.
    EXPECT_EQ(changes(before, snapshot(demo)), juce::StringArray());

    run = runRenderer({ "--demo", demo.getFullPathName(), "--force", "--quiet" });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // With --force the demo's own report replaces the user's notes.
    EXPECT_TRUE(demo.getChildFile("report.txt").loadFileAsString().contains("95th percentile"));
}

TEST(RenderProcess, LooksNothingUpOnlineUnlessAskedAndRemovesItsTemporariesWhenInterrupted)
{
    ChildProcessFolder shared("tonra-render-interrupted");
    const auto child = [&] {
        // With TONRA_INFO_URL unset no base address may be configured, so nothing is looked up
        // online unless asked.
        unsetenv("TONRA_INFO_URL");
        CommandLine::prepareProcess();
        // Exit codes 1 to 3 tell which check failed, since a passing run must end by SIGTERM
        // instead.
        if (OnlineInfoLookup::configuredBaseAddress().isNotEmpty())
            std::exit(1);
        // The address is never contacted; it only shows that the variable is read back as given.
        setenv("TONRA_INFO_URL", "http://127.0.0.1:9/info", 1);
        if (OnlineInfoLookup::configuredBaseAddress() != "http://127.0.0.1:9/info")
            std::exit(2);

        OutputFiles outputs(false);
        const auto target = shared.folder.getChildFile("out.wav");
        // plan returns an empty problem text when the target can be written.
        if (outputs.plan(target, "OUT").isNotEmpty())
            std::exit(3);
        juce::String problem;
        auto* pending = outputs.open(target, problem);
        juce::MemoryBlock data(100000, true);
        pending->write(data.getData(), data.getSize());
        // The signal arrives with 100,000 bytes pending; the process must still die by SIGTERM,
        // and the shared folder must then hold no file at all, neither out.wav nor a temporary.
        std::raise(SIGTERM);
    };
    EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(shared.names(), juce::StringArray());
}
} // namespace
