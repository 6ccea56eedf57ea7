/*
 * End-to-end tests that run the tonra-render executable as a separate process over real WAV files
 * in a temporary folder and check its exit code, its console text and the files it leaves behind.
 * Each fixture test starts from a half-second stereo 220 Hz sine written by SetUp, and TearDown
 * removes the whole folder. Options travel as argument lists through runRenderer, and results are
 * checked by reading audio back with JUCE readers, parsing the pitch CSV, decoding saved state as
 * XML or comparing output files byte for byte. A few tests instead call library code in-process:
 * Render::plotRows, Demo::measure and TonraParameterList, which fixes the expected parameter
 * listing.
 */
#include "Demo.h"
#include "PitchPlot.h"
#include "Renderer.h"
#include "dsp/MusicUtils.h"
#include "parameters/TonraParameterList.h"
#include "RenderTestSupport.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
using rendertest::runRenderer;

class RenderCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT_TRUE only ends SetUp, not the test. The tests still run afterwards, so a folder
        // that failed to be created shows up as later failures.
        folder = makeTemporaryFolder("tonra-render-test");
        ASSERT_TRUE(folder.isDirectory());
        input = folder.getChildFile("in.wav");
        // 48000 / 2 frames at 48 kHz is 0.5 s. Written as 24-bit stereo, the file holds 24000 × 2
        // × 3 = 144000 bytes of samples, which the full-disk test relies on to pass its size
        // limit.
        writeWav(input, makeSignal(2, 48000 / 2), 48000.0, 24);
    }
    void TearDown() override { folder.deleteRecursively(); }

    static juce::AudioBuffer<float> makeSignal(int channels, int length)
    {
        juce::AudioBuffer<float> audio(channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample(c, i, 0.3f * std::sin(2.0f * juce::MathConstants<float>::pi * 220.0f * float(i) / 48000.0f));
        return audio;
    }

    static void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
    {
        // Any old file is removed first, so the writer starts from an empty file.
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
        // An ASSERT here returns only from writeWav. The caller carries on and fails later when it
        // reads the file.
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }

    static std::unique_ptr<juce::AudioFormatReader> open(const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // Returns null for a missing or unreadable file, which the tests use as their test of
        // whether a file holds audio.
        return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
    }

    // Everything in the folder but the input: what a failed run must not leave.
    juce::StringArray leftovers() const
    {
        juce::StringArray names;
        // The first pass lists visible files and folders other than the input. The second pass
        // adds hidden files, that is names starting with a dot, which the first pass skips.
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            if (f != input)
                names.add(f.getFileName());
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, ".*"))
            names.add(f.getFileName());
        return names;
    }

    juce::File folder, input;
};

TEST_F(RenderCommand, BadInputIsRefusedWithAClearMessage)
{
    const auto out = folder.getChildFile("out.wav").getFullPathName();
    const auto garbage = folder.getChildFile("garbage.wav");
    garbage.replaceWithText("this is not audio");
    const auto surround = folder.getChildFile("surround.wav");
    writeWav(surround, makeSignal(3, 4800), 48000.0, 16);
    const auto in = input.getFullPathName();

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };
    // Each case gives the arguments, the exit code the test expects and a piece of the message.
    // The same out path is shared by every case, and none of them may create it.
    const std::vector<Case> cases = {
        { "missing input", { folder.getChildFile("nope.wav").getFullPathName(), out }, 3, "no such file" },
        { "not audio", { garbage.getFullPathName(), out }, 3, "cannot read" },
        { "three channels", { surround.getFullPathName(), out }, 3, "has 3 channels" },
        { "unknown preset", { in, out, "--preset", "No Such Preset" }, 2, "unknown preset" },
        { "unknown parameter", { in, out, "--set", "Loudness=3" }, 2, "unknown parameter" },
        { "out of range", { in, out, "--set", "CorrectionSpeed=500" }, 2, "between 0 and 200 ms" },
        { "unknown value text", { in, out, "--set", "Scale=Lydian" }, 2, "one of: Chromatic, Major" },
        { "not ID=VALUE", { in, out, "--set", "Key" }, 2, "expected ID=VALUE" },
        { "output is the input", { in, in }, 4, "would overwrite the input" },
        { "unknown option", { in, out, "--loud" }, 2, "unknown option" },
        { "bad block size", { in, out, "--block", "0" }, 2, "--block" },
        { "missing OUT", { in }, 2, "expected IN and OUT" },
        { "missing state", { in, out, "--state", folder.getChildFile("nope.state").getFullPathName() }, 3,
          "no such state file" },
        { "not a state", { in, out, "--state", garbage.getFullPathName() }, 3, "is not a QUARVO Tonra state" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderer(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.output;
        EXPECT_TRUE(run.output.contains(c.message)) << c.name << ": " << run.output;
        // out is never written by any case, so one leftover file would make every later case fail
        // this check too.
        EXPECT_FALSE(juce::File(out).exists()) << c.name;
    }
    // The input is untouched by the refused run that named it as the output.
    EXPECT_TRUE(open(input) != nullptr);
}

TEST_F(RenderCommand, ExistingOutputNeedsForce)
{
    const auto out = folder.getChildFile("out.wav");
    out.replaceWithText("keep me");
    // The output already exists with text in it. Without --force the run must refuse with code 4,
    // name the flag and leave the text in place.
    auto run = runRenderer({ input.getFullPathName(), out.getFullPathName() });
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.output.contains("--force"));
    EXPECT_EQ(out.loadFileAsString(), "keep me");

    run = runRenderer({ input.getFullPathName(), out.getFullPathName(), "--force", "--quiet" });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(open(out), nullptr);

    const auto state = folder.getChildFile("settings.state");
    state.replaceWithText("keep me too");
    // The same guard covers --save-state, even in a run with no IN or OUT.
    run = runRenderer({ "--preset", "Vibrato", "--save-state", state.getFullPathName() });
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.output.contains("--force"));
    EXPECT_EQ(state.loadFileAsString(), "keep me too");
}

TEST_F(RenderCommand, SavedStateStandsInForThePresetAndSettings)
{
    // The state a host would store: written alone, then rendered from, with
    // --set applying on top of it as it does on top of a preset.
    const auto state = folder.getChildFile("settings.state");
    // The state is saved without rendering any audio. The preset and the Key override are both
    // stored in it.
    auto run = runRenderer({ "--preset", "Quant & Vib", "--set", "Key=A", "--save-state", state.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(state.existsAsFile());

    // options is taken by value so it can be changed here. IN and OUT are inserted at the front,
    // which puts them in the positional order the renderer expects.
    const auto render = [&](const juce::String& name, juce::StringArray options) {
        const auto out = folder.getChildFile(name);
        options.insert(0, input.getFullPathName());
        options.insert(1, out.getFullPathName());
        const auto r = runRenderer(options);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        juce::MemoryBlock bytes;
        out.loadFileAsData(bytes);
        return std::make_pair(r.output, bytes);
    };
    const auto fromPreset = render("preset.wav", { "--preset", "Quant & Vib", "--set", "Key=A" });
    const auto fromState = render("state.wav", { "--state", state.getFullPathName() });
    EXPECT_GT(fromState.second.getSize(), 1000u);
    // The whole files are compared, headers included, so audio from state and audio from preset
    // plus --set must match bit for bit.
    EXPECT_EQ(fromPreset.second, fromState.second);
    // The state keeps the preset name, and the renderer prints it in upper case.
    EXPECT_TRUE(fromState.first.contains("preset QUANT & VIB")) << fromState.first;

    const auto presetOnTop =
        render("preset-on-top.wav", { "--preset", "Quant & Vib", "--set", "Key=A", "--set", "Pitch=-5" });
    const auto stateOnTop = render("state-on-top.wav", { "--state", state.getFullPathName(), "--set", "Pitch=-5" });
    EXPECT_EQ(presetOnTop.second, stateOnTop.second);
    // This shows that the Pitch=-5 override really changed the audio, so the equality just before
    // it is not true by accident.
    EXPECT_NE(presetOnTop.second, fromState.second);

    // Rendering can write the state of its settings too.
    const auto second = folder.getChildFile("second.state");
    render("again.wav", { "--state", state.getFullPathName(), "--save-state", second.getFullPathName() });
    // A state saved while rendering from a state matches it byte for byte: loading and saving
    // changes nothing.
    EXPECT_EQ(second.loadFileAsString(), state.loadFileAsString());
}

TEST_F(RenderCommand, LinkMovesTheFormantWithoutAnEditor)
{
    const auto state = folder.getChildFile("linked.state");
    auto run = runRenderer({ "--set", "Link=On", "--set", "Pitch=5", "--save-state", state.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    juce::MemoryBlock bytes;
    ASSERT_TRUE(state.loadFileAsData(bytes));
    // getXmlFromBinary decodes the block written by --save-state and returns null if the block is
    // not a state block.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(bytes.getData(), (int) bytes.getSize());
    ASSERT_NE(xml, nullptr);
    const auto* formant = xml->getChildByAttribute("id", "Formant");
    ASSERT_NE(formant, nullptr);
    // With Link on, the stored Formant follows Pitch: 5 in, 5 out.
    EXPECT_DOUBLE_EQ(formant->getDoubleAttribute("value"), 5.0);

    // It sounds as the same settings with the formant set by hand.
    const auto linked = folder.getChildFile("linked.wav");
    const auto byHand = folder.getChildFile("by-hand.wav");
    run = runRenderer({ input.getFullPathName(), linked.getFullPathName(), "--set", "Link=On", "--set", "Pitch=5" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    run = runRenderer({ input.getFullPathName(), byHand.getFullPathName(), "--set", "Pitch=5", "--set", "Formant=5" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    juce::MemoryBlock a, b;
    linked.loadFileAsData(a);
    byHand.loadFileAsData(b);
    EXPECT_GT(a.getSize(), 1000u);
    // The size check above stops this equality from passing on two empty or missing files.
    EXPECT_EQ(a, b);
}

TEST_F(RenderCommand, AFullDiskLosesNothing)
{
    // A file-size limit stands in for a full disk: the write fails part-way.
    const auto out = folder.getChildFile("out.wav");
    out.replaceWithText("the previous take");
    juce::ChildProcess process;
    // ulimit -f caps the size of any file the shell's children may write, so the renderer's
    // 144000-byte output fails part-way. exec makes the renderer replace the shell, so the exit
    // code seen here is the renderer's own.
    const juce::String command = "ulimit -f 8; exec '" TONRA_RENDER_EXECUTABLE "' '" + input.getFullPathName() + "' '"
                                 + out.getFullPathName() + "' --force --quiet";
    ASSERT_TRUE(process.start(juce::StringArray { "/bin/sh", "-c", command }));
    const auto output = process.readAllProcessOutput();
    // The output is read to the end before waiting, so the child cannot block on a full pipe.
    process.waitForProcessToFinish(60000);
    EXPECT_EQ(process.getExitCode(), 4u) << output;
    EXPECT_TRUE(output.contains("the disk is full")) << output;
    EXPECT_EQ(out.loadFileAsString(), "the previous take");
    // The old take survives and nothing else is left, hidden temporary files included.
    EXPECT_EQ(leftovers(), juce::StringArray { "out.wav" });
}

TEST_F(RenderCommand, OptionFormsAndSideOutputs)
{
    const auto out = folder.getChildFile("out.wav");
    const auto csv = folder.getChildFile("pitch.csv");
    const auto plot = folder.getChildFile("pitch.png");
    const auto run = runRenderer({ input.getFullPathName(), out.getFullPathName(), "--preset", "chipmunk", "--set",
                                   "Key=A", "--set", "Scale=Natural Minor", "--set", "CorrectionSpeed=5", "--set",
                                   "TuneState=On", "--set", "OutputGain=-3dB", "--block", "64", "--float",
                                   "--pitch-csv", csv.getFullPathName(), "--plot", plot.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The renderer reports 2048 samples of latency, and its output length below equals the
    // input's.
    EXPECT_TRUE(run.output.contains("latency of 2048 samples removed")) << run.output;
    EXPECT_TRUE(run.output.contains("preset CHIPMUNK")) << run.output;

    auto reader = open(out);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    // 48000 / 2 = 24000 frames, the same length as the input. This holds even though the 64-frame
    // blocks do not divide 24000 (24000 / 64 = 375 rem 0 — they do; the point is that no frames
    // are added or lost).
    EXPECT_EQ(reader->lengthInSamples, 48000 / 2);
    EXPECT_EQ(reader->bitsPerSample, 32u);
    // --float gives 32-bit floating-point WAV.
    EXPECT_TRUE(reader->usesFloatingPointData);

    const auto lines = juce::StringArray::fromLines(csv.loadFileAsString().trim());
    EXPECT_EQ(lines[0], "time_s,input_pitch,output_pitch");
    EXPECT_GT(lines.size(), 20);
    // The sine at 220 Hz is A3 (57); the chipmunk is an octave up.
    int octaveUp = 0;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto cells = juce::StringArray::fromTokens(lines[i], ",", "");
        // Rows are counted when the input is within 0.2 of 57 and the output within 0.3 of 69,
        // that is 57 + 12. Rows outside those ranges are simply not counted.
        if (std::abs(cells[1].getFloatValue() - 57.0f) < 0.2f && std::abs(cells[2].getFloatValue() - 69.0f) < 0.3f)
            ++octaveUp;
    }
    // More than half the rows must show the octave shift. This allows for the rows at the start
    // where pitch is not yet found.
    EXPECT_GT(octaveUp, lines.size() / 2);

    const auto image = juce::ImageFileFormat::loadFrom(plot);
    EXPECT_EQ(image.getWidth(), 1600);
    // Expected files: out.wav, pitch.csv and pitch.png, beside the input.
    EXPECT_EQ(leftovers().size(), 3);
}

TEST_F(RenderCommand, ReferenceAndNoteSwitchesFromTheCommandLine)
{
    // The input is a steady A3 (220 Hz, note 57 on the 440 Hz grid).
    struct Case
    {
        const char* name;
        juce::StringArray settings;
        double expectedNote;
    } cases[] = {
        { "A3 against A4 = 432 Hz", { "Scale=Chromatic", "Reference=432" }, 57.0 + 12.0 * std::log2(432.0 / 440.0) },
        { "the reference typed with its unit", { "Scale=Chromatic", "Reference=445.5 Hz" }, 57.0 + 12.0 * std::log2(445.5 / 440.0) },
        { "C minor pentatonic: A3 goes to B flat", { "Scale=Minor Pentatonic" }, 58.0 },
        { "B flat switched off: A3 goes to G", { "Scale=Minor Pentatonic", "NoteASharp=Off" }, 55.0 },
        { "every note of C major off: unchanged",
          { "Scale=Major", "NoteC=Off", "NoteD=Off", "NoteE=Off", "NoteF=Off", "NoteG=Off", "NoteA=0", "NoteB=off" },
          57.0 },
    };
    for (const auto& c : cases)
    {
        const auto out = folder.getChildFile("out.wav");
        const auto csv = folder.getChildFile("pitch.csv");
        juce::StringArray arguments { input.getFullPathName(), out.getFullPathName(), "--force", "--quiet",
                                      "--pitch-csv", csv.getFullPathName(), "--set", "TuneState=On", "--set",
                                      "CorrectionSpeed=0", "--set", "Key=C" };
        for (const auto& s : c.settings)
            arguments.addArray({ "--set", s });
        const auto run = runRenderer(arguments);
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output;

        std::vector<float> notes;
        const auto lines = juce::StringArray::fromLines(csv.loadFileAsString().trim());
        for (int i = 1; i < lines.size(); ++i)
        {
            const auto cells = juce::StringArray::fromTokens(lines[i], ",", "");
            // Rows within the first 0.15 s are skipped because the detector is still settling
            // there. Rows with output pitch 0 are skipped as unvoiced.
            if (cells[0].getDoubleValue() > 0.15 && cells[2].getFloatValue() > 0.0f)
                notes.push_back(cells[2].getFloatValue());
        }
        ASSERT_GT(notes.size(), 5u) << c.name;
        // nth_element places the median at the middle index without a full sort. With an even
        // count, the upper of the two middle values is used.
        std::nth_element(notes.begin(), notes.begin() + long(notes.size() / 2), notes.end());
        // Both the 0.03 tolerance and the median make each case depend on steady-state pitch, not
        // on outliers.
        EXPECT_NEAR(notes[notes.size() / 2], c.expectedNote, 0.03) << c.name;
    }

    const auto refused = runRenderer({ input.getFullPathName(), folder.getChildFile("x.wav").getFullPathName(), "--set",
                                       "Reference=500" });
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.output.contains("Reference must be between 400 and 480 Hz")) << refused.output;
}

TEST(RenderPlot, RowsOfTheReferenceGridAndTheNotesSwitchedOn)
{
    ScaleQuantiser tuning;
    const auto& major = MusicUtils::scalesIntervals.at("Major");
    tuning.setDegrees(major.data(), major.size());
    // allPitchClasses with bit 2 cleared switches D (pitch class 2) off and leaves the rest of the
    // mask as it was.
    tuning.setEnabledPitchClasses(ScaleQuantiser::allPitchClasses & ~(1u << 2)); // D off
    tuning.setReference(432.0f);
    const float offset = 12.0f * std::log2(432.0f / 440.0f);
    // The range 59..62 gives three rows, notes 60 to 62.
    const auto rows = Render::plotRows(tuning, 59.0f, 62.0f);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].note, 60);
    // The row's pitch is moved by the reference offset, about -0.318 at 432 Hz.
    EXPECT_NEAR(rows[0].pitch, 60.0f + offset, 1e-4f);
    EXPECT_TRUE(rows[0].target);
    EXPECT_EQ(rows[1].note, 61);
    EXPECT_FALSE(rows[1].inScale);
    EXPECT_EQ(rows[2].note, 62);
    EXPECT_TRUE(rows[2].inScale);
    // D is in C major but switched off, so it is in the scale without being a target.
    EXPECT_FALSE(rows[2].target);
}

TEST_F(RenderCommand, OutputIsAlignedWithTheInput)
{
    // Only the latency-matched dry path: after compensation, the input itself.
    for (const char* realTime : { "RealTime=Off", "RealTime=On" })
    {
        const auto out = folder.getChildFile("aligned.wav");
        const auto run = runRenderer({ input.getFullPathName(), out.getFullPathName(), "--set", "DryWet=0", "--set",
                                       realTime, "--float", "--force", "--quiet", "--block", "100" });
        ASSERT_EQ(run.exitCode, 0) << run.output;
        auto a = open(input), b = open(out);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        ASSERT_EQ(a->lengthInSamples, b->lengthInSamples);
        juce::AudioBuffer<float> x(2, (int) a->lengthInSamples), y(2, (int) b->lengthInSamples);
        a->read(&x, 0, x.getNumSamples(), 0, true, true);
        b->read(&y, 0, y.getNumSamples(), 0, true, true);
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < x.getNumSamples(); ++i)
                worst = std::max(worst, std::abs(x.getSample(c, i) - y.getSample(c, i)));
        // The 1e-6 tolerance allows for converting 24-bit integer samples to float and back, not
        // for any shift in time.
        EXPECT_LT(worst, 1.0e-6f) << realTime;
    }
}

TEST(RenderListings, ParametersInHostOrderAndPresets)
{
    const auto params = runRenderer({ "--list-params" });
    ASSERT_EQ(params.exitCode, 0);
    auto lines = juce::StringArray::fromLines(params.output.trim());
    TonraParameterList table;
    // One line per parameter plus one header line. The next assert ties that count to
    // TonraParam::Count.
    ASSERT_EQ(lines.size(), int(table.dspParameters.size()) + 1);
    ASSERT_EQ(table.dspParameters.size(), size_t(TonraParam::Count));
    for (size_t i = 0; i < table.dspParameters.size(); ++i)
        EXPECT_TRUE(lines[(int) i + 1].startsWith(juce::String(table.dspParameters[i]->id) + " ")) << lines[(int) i + 1];
    EXPECT_TRUE(params.output.contains("Chromatic, Major, Natural Minor"));
    EXPECT_TRUE(params.output.contains("0.25 .. 20"));
    // The later parameters, generated from the same table.
    EXPECT_TRUE(params.output.contains("Reference          400 .. 480      440       Hz")) << params.output;
    EXPECT_TRUE(params.output.contains("NoteCSharp         0 .. 1          On              Off, On")) << params.output;

    const auto presets = runRenderer({ "--list-presets" });
    ASSERT_EQ(presets.exitCode, 0);
    lines = juce::StringArray::fromLines(presets.output.trim());
    // DEFAULT comes first, then 22 factory presets ending with WINEEERIE.
    EXPECT_EQ(lines.size(), 23);
    EXPECT_EQ(lines[0], "DEFAULT");
    EXPECT_EQ(lines[1], "FACTORY/A 440");
    EXPECT_EQ(lines[22], "FACTORY/WINEEERIE");
}

TEST(RenderDemo, CorrectsTheOffKeyPhraseToTheScale)
{
    const auto parent = makeTemporaryFolder("tonra-demo-test");
    const auto folder = parent.getChildFile("demo");
    // The folder does not exist yet, so the renderer itself must create it.
    const auto run = runRenderer({ "--demo", folder.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : { "input.wav", "output.wav", "pitch.png", "report.txt" })
        EXPECT_TRUE(folder.getChildFile(name).existsAsFile()) << name;

    // The report's figures, measured again here on the written files.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> in(formats.createReaderFor(folder.getChildFile("input.wav")));
    std::unique_ptr<juce::AudioFormatReader> out(formats.createReaderFor(folder.getChildFile("output.wav")));
    ASSERT_TRUE(in != nullptr && out != nullptr);
    // One channel is read from each file, and each buffer is sized to its own file's length.
    juce::AudioBuffer<float> x(1, (int) in->lengthInSamples), y(1, (int) out->lengthInSamples);
    in->read(&x, 0, x.getNumSamples(), 0, true, true);
    out->read(&y, 0, y.getNumSamples(), 0, true, true);
    const auto report = Demo::measure(x, y, in->sampleRate);
    EXPECT_GT(report.frames, 100u);
    EXPECT_GT(report.medianBefore, 20.0);
    // Demo::measure recomputes the figures, so the files, not just the report text, must show the
    // correction from above 20 to below 5.
    EXPECT_LT(report.medianAfter, 5.0);
    EXPECT_LT(report.percentile95After, 10.0);
    EXPECT_TRUE(folder.getChildFile("report.txt").loadFileAsString().contains("95th percentile"));
    // The parent folder is removed only at the end of the test.
    parent.deleteRecursively();
}
} // namespace
