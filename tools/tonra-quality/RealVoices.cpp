/*
 * Measures the processor on recorded and sampled voices found on the system. Each take is either a
 * set of files read to mono 48 kHz, normalised to a -6 dBFS peak and joined with silences, or a
 * melody rendered with FluidSynth from a sound font. The input's own pitch track decides which
 * frames are voiced. Each case (correction to C major or a transposition, with and without
 * real-time) renders every take and tracks the output, and judge reports the median error in
 * cents, the share of voiced frames with an output pitch, and the energy between the harmonics,
 * printed as a difference from the input's own figure.
 */
#include "RealVoices.h"

#include "Measures.h"
#include "Plot.h"
#include "Rendering.h"

#include "parameters/TonraParameterList.h"
#include "parameters/Units.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tonra
{
namespace Quality
{
namespace
{
using namespace TonraParam;
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// A voice to test, with the frequency range its pitch is tracked in.
struct Take
{
    std::string name;
    std::vector<float> audio;
    double lowestHz = 60.0;
    double highestHz = 1000.0;
};

// A file, mono, at 48 kHz (windowed-sinc resampling), peak at -6 dBFS.
std::vector<float> readAt48k(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return {};
    // Caps the read at 2^24 samples, about 5.8 minutes at 48 kHz, so the length fits the int the
    // buffer takes.
    const int length = int(std::min<juce::int64>(reader->lengthInSamples, 1 << 24));
    juce::AudioBuffer<float> buffer(int(reader->numChannels), length);
    reader->read(&buffer, 0, length, 0, true, true);
    std::vector<float> mono(size_t(length), 0.0f);
    // Averages the channels; for example, stereo samples of 0.4 and 0.2 give 0.3.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
            mono[size_t(i)] += buffer.getSample(c, i) / float(buffer.getNumChannels());

    // Input samples per output sample: 44.1 kHz gives 0.91875, so 44100 input samples make 48000
    // output samples.
    const double ratio = reader->sampleRate / rate;
    std::vector<float> out(size_t(double(length) / ratio), 0.0f);
    juce::Interpolators::WindowedSinc sinc;
    mono.resize(mono.size() + 64, 0.0f); // the interpolator reads a little ahead
    sinc.process(ratio, mono.data(), out.data(), int(out.size()));
    float peak = 0.0f;
    for (float x : out)
        peak = std::max(peak, std::fabs(x));
    // Scaling to a peak of 0.5 gives the -6 dBFS; an all-silent file is left at zero.
    if (peak > 0.0f)
        for (float& x : out)
            x *= 0.5f / peak;
    return out;
}

// Appends the audio followed by gapSeconds of silence, so every file, the last included, is
// followed by a gap.
void append(std::vector<float>& to, const std::vector<float>& more, double gapSeconds)
{
    to.insert(to.end(), more.begin(), more.end());
    to.insert(to.end(), size_t(gapSeconds * rate), 0.0f);
}

// Starts with 0.2 s of silence. Missing files are skipped, and a file that cannot be read adds
// only its gap, so a take may hold nothing but silence.
Take filesTake(const std::string& name, const std::vector<std::string>& paths, double gap, double lo, double hi)
{
    Take t { name, {}, lo, hi };
    t.audio.assign(size_t(0.2 * rate), 0.0f);
    for (const auto& p : paths)
    {
        const juce::File f(p);
        if (f.existsAsFile())
            append(t.audio, readAt48k(f), gap);
    }
    return t;
}

// Every file of a folder whose name matches, in name order, at most `count`.
std::vector<std::string> folder(const std::string& path, const std::string& pattern, int count)
{
    std::vector<std::string> found;
    auto files = juce::File(path).findChildFiles(juce::File::findFiles, false, pattern);
    // Sorting puts the files in name order, so the first `count` are the same from run to run.
    files.sort();
    for (const auto& f : files)
        if (int(found.size()) < count)
            found.push_back(f.getFullPathName().toStdString());
    return found;
}

// A MIDI note number, how far off it the note is sung in cents (positive is sharp), and its
// length.
struct SungNote
{
    int note;
    double cents;   // how far off the note it is sung
    double seconds;
};

// A melody of the sound font's "Voice Oohs" (General MIDI program 54),
// each note bent off pitch, with a vibrato of `vibratoCents` at 5.5 Hz,
// rendered by FluidSynth. Empty when FluidSynth or the font is missing.
std::vector<float> sampledVoice(const std::vector<SungNote>& melody, double vibratoCents)
{
    const juce::File font("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!font.existsAsFile())
        return {};
    // The temporary file's name is used as a folder holding the MIDI and WAV files.
    const auto dir = juce::File::createTempFile("tonra-quality");
    dir.createDirectory();
    const auto mid = dir.getChildFile("melody.mid");
    const auto wav = dir.getChildFile("melody.wav");

    juce::MidiMessageSequence track;
    const double ticksPerSecond = 960.0 * 2.0; // 960 per quarter at 120 bpm
    // Program 53 counting from zero is General MIDI program 54.
    track.addEvent(juce::MidiMessage::programChange(1, 53), 0.0);
    double t = 0.3;
    auto bend = [&](double cents, double at) {
        // The default bend range: 2 semitones either way.
        const int value = std::clamp(int(std::lround(8192.0 + cents / 200.0 * 8192.0)), 0, 16383);
        track.addEvent(juce::MidiMessage::pitchWheel(1, value), at * ticksPerSecond);
    };
    for (const auto& n : melody)
    {
        // The note's offset is set 10 ms before its note-on, so the note starts already bent.
        bend(n.cents, t - 0.01);
        track.addEvent(juce::MidiMessage::noteOn(1, n.note, (juce::uint8) 100), t * ticksPerSecond);
        // The vibrato grows in over 150 ms, as a singer's does.
        for (double u = 0.0; u < n.seconds; u += 0.01)
        {
            // The vibrato restarts at zero phase with each note, and its depth ramps from zero to
            // full over 150 ms; u = 0.075 gives half depth.
            const double grown = std::min(1.0, u / 0.15);
            bend(n.cents + grown * vibratoCents * std::sin(2.0 * pi * 5.5 * u), t + u);
        }
        // The note-off comes 20 ms before the next note starts, leaving a short gap between notes.
        track.addEvent(juce::MidiMessage::noteOff(1, n.note), (t + n.seconds - 0.02) * ticksPerSecond);
        t += n.seconds;
    }
    // Links each note-on with its note-off before the sequence is written.
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote(960);
    file.addTrack(track);
    {
        juce::FileOutputStream stream(mid);
        if (!stream.openedOk() || !file.writeTo(stream))
            return {};
    }

    juce::ChildProcess fluidsynth;
    const juce::StringArray args { "fluidsynth", "-ni", "-R", "0", "-C", "0", "-g", "0.5", "-r", "48000",
                                   "-F", wav.getFullPathName(), font.getFullPathName(), mid.getFullPathName() };
    // Waits up to two minutes. On any failure the temporary folder is removed and an empty take is
    // returned.
    if (!fluidsynth.start(args, 0) || !fluidsynth.waitForProcessToFinish(120000) || !wav.existsAsFile())
    {
        dir.deleteRecursively();
        return {};
    }
    auto audio = readAt48k(wav);
    dir.deleteRecursively();
    return audio;
}

struct Judged
{
    double median = 0.0;   // cents
    double noiseDb = 0.0;  // energy between the harmonics
    double coverage = 0.0; // share of the input's voiced frames with an output pitch
};

// For an even count this takes the upper median, found by a partial sort of the copy; it returns 0
// for no values.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// semitones < 1000: the output should be the input moved by that much;
// otherwise the nearest note of C major.
Judged judge(const Take& take, const PitchTrack& inTrack, const std::vector<float>& audio, long latency,
             double semitones, PitchTrack& outTrack)
{
    // 1000 marks correction to the scale; any other value is a transposition that shifts the
    // expected pitch.
    const bool scale = semitones > 999.0;
    const double shift = scale ? 0.0 : semitones;
    // Widens the tracker's range to follow the output. Transposing down lowers the floor and
    // transposing up raises the ceiling, so -12 halves lowestHz. When correcting, the range widens
    // by factors of 0.94 and 1.06, about a semitone each way.
    outTrack = trackPitch(audio, rate, take.lowestHz * std::exp2(std::min(shift, 0.0) / 12.0) * (scale ? 0.94 : 1.0),
                          take.highestHz * std::exp2(std::max(shift, 0.0) / 12.0) * (scale ? 1.06 : 1.0));
    std::vector<bool> mask(audio.size(), false);
    std::vector<double> errors;
    size_t voiced = 0;
    // The voiced frames are those of the input's track. Each one's hop of samples, moved by the
    // latency, is added to the mask that harmonicNoise measures over.
    for (size_t i = 0; i < inTrack.hz.size(); ++i)
    {
        if (inTrack.hz[i] <= 0.0)
            continue;
        const size_t sample = i * size_t(inTrack.hop) + size_t(latency);
        for (size_t s = sample; s < std::min(audio.size(), sample + size_t(inTrack.hop)); ++s)
            mask[s] = true;
        ++voiced;
        // The output pitch is read at the frame's start in output time, interpolated between the
        // output's hops.
        const double out = outTrack.at(double(sample));
        if (out <= 0.0)
            continue;
        const double note = Units::hzToNote(out);
        const double in = Units::hzToNote(inTrack.hz[i]);
        // The error in cents is the distance from the nearest C major note when correcting,
        // otherwise the distance from the input's note moved by the shift. For example, input 60.1
        // transposed by +7 with an output of 67.15 gives 5 cents.
        errors.push_back(100.0 * std::fabs(scale ? note - nearestCMajor(note) : note - (in + shift)));
    }
    Judged j;
    j.median = median(errors);
    // Coverage is the share of voiced input frames whose output has a pitch; it is 0 when the
    // input has no voiced frame.
    j.coverage = voiced > 0 ? double(errors.size()) / double(voiced) : 0.0;
    j.noiseDb = harmonicNoise(audio, rate, outTrack, mask).betweenDb;
    return j;
}

// The expected line is the input's pitch read at input time (output sample less latency), moved by
// the interval; when correcting, the input itself is drawn on a C major grid.
void plot(const std::string& out, const std::string& name, const PitchTrack& track, const PitchTrack& input,
          long latency, double semitones)
{
    if (out.empty())
        return;
    std::vector<double> expected(track.hz.size(), 0.0);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const double at = double(i) * double(track.hop) - double(latency);
        const double in = input.at(at);
        if (in > 0.0)
            expected[i] = Units::hzToNote(in) + (semitones > 999.0 ? 0.0 : semitones);
    }
    // '+' becomes 'p' so that the +7 and -7 cases write different file names.
    std::string file = name;
    for (auto& c : file)
        if (c == '+')
            c = 'p';
        else if (c == ' ' || c == ',' || c == '/' || c == '(' || c == ')' || c == '\'')
            c = '-';
    plotPitch(out + "/real-" + file + ".png", name, track, expected, semitones > 999.0);
}
} // namespace

bool runRealVoices(const std::string& out, unsigned long block, const std::string& only)
{
    const std::string asterisk = "/usr/share/asterisk/sounds/";
    std::vector<Take> takes;
    takes.push_back(filesTake("read speech, woman", { asterisk + "en_US_f_Allison/demo-congrats.wav" }, 0.3, 110.0, 500.0));
    takes.push_back(filesTake("read speech, man", { asterisk + "it_IT_m_Carlo/demo-congrats.wav" }, 0.3, 60.0, 320.0));
    takes.push_back(filesTake("spoken words, man",
                              { "/usr/share/puredata/doc/sound/voice.wav", "/usr/share/puredata/doc/sound/voice2.wav" },
                              0.4, 60.0, 350.0));
    {
        std::vector<std::string> syllables;
        for (const char* language : { "fr", "it", "es", "nl" })
            for (const auto& f : folder("/usr/share/klettres/" + std::string(language) + "/syllab", "*.ogg", 6))
                syllables.push_back(f);
        takes.push_back(filesTake("children's-game syllables", syllables, 0.25, 100.0, 700.0));
    }
    const std::vector<SungNote> high { { 64, 35, 0.9 },  { 67, -28, 0.7 }, { 69, 40, 0.8 }, { 71, -38, 0.9 },
                                       { 72, 25, 1.0 },  { 69, -45, 0.7 }, { 67, 30, 0.8 }, { 65, -25, 0.7 },
                                       { 64, 42, 1.2 } };
    const std::vector<SungNote> low { { 45, 30, 0.9 }, { 47, -35, 0.7 }, { 48, 42, 0.8 }, { 50, -22, 0.9 },
                                      { 52, 38, 1.0 }, { 53, -40, 0.8 }, { 52, 25, 0.7 }, { 48, -30, 1.2 } };
    takes.push_back({ "sampled ooh, high, wide vibrato", sampledVoice(high, 70.0), 150.0, 900.0 });
    takes.push_back({ "sampled ooh, low", sampledVoice(low, 15.0), 60.0, 400.0 });

    // Drops takes shorter than one second at 48 kHz, which includes takes whose files were all
    // missing, since those hold only their silences.
    takes.erase(std::remove_if(takes.begin(), takes.end(), [](const Take& t) { return t.audio.size() < size_t(rate); }),
                takes.end());
    // When some takes are missing it reports this and carries on; it returns false only when none
    // is left.
    if (takes.size() < 6)
    {
        std::printf("\nReal voices: %zu of 6 recordings found; `bash scripts/setup --with-voices` installs them "
                    "(klettres-data, asterisk-core-sounds-en-wav, asterisk-core-sounds-it-wav, puredata-doc, "
                    "timgm6mb-soundfont, fluidsynth).\n",
                    takes.size());
        if (takes.empty())
            return false;
    }

    struct Case
    {
        std::string name;
        double semitones; // 1000: correct to C major
        Settings settings;
    };
    // Correction to C major at speed 0; the transposition cases set only Pitch and RealTime.
    const Settings correct = { { TuneState, 1 }, { TuneCorrection, 100 }, { Scale, 1 }, { Key, 0 }, { CorrectionSpeed, 0 } };
    std::vector<Case> cases;
    for (bool realTime : { false, true })
    {
        const std::string mode = realTime ? "real-time, " : "";
        const float rt = realTime ? 1.0f : 0.0f;
        Settings c = correct;
        c.push_back({ RealTime, rt });
        cases.push_back({ mode + "correct", 1000.0, c });
        // Each mode adds one correction case and four transpositions, ten cases in all.
        for (int k : { 7, -7, 12, -12 })
            cases.push_back({ mode + "transpose " + (k > 0 ? "+" : "") + std::to_string(k), double(k),
                              { { Pitch, float(k) }, { RealTime, rt } } });
    }

    std::printf("\nReal voices at 48 kHz, blocks of %lu: median cents from the scale (correct) or from the input moved "
                "by the interval (transpose), and energy between the harmonics against the input's (dB).\n\n",
                block);
    std::printf("| case |");
    for (const auto& t : takes)
        std::printf(" %s |", t.name.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < takes.size(); ++i)
        std::printf("---|");
    // The first row judges each input against the scale with no latency, which gives the noise
    // baseline subtracted in every row below it.
    std::printf("\n| the input itself (from the scale) |");
    std::vector<PitchTrack> inputs;
    std::vector<double> inputNoise;
    for (const auto& t : takes)
    {
        // Each input is tracked once, and its voiced frames decide which output frames every case
        // is judged on.
        inputs.push_back(trackPitch(t.audio, rate, t.lowestHz, t.highestHz));
        PitchTrack same;
        const Judged j = judge(t, inputs.back(), t.audio, 0, 1000.0, same);
        inputNoise.push_back(j.noiseDb);
        std::printf(" %.1f, %.1f dB |", j.median, j.noiseDb);
    }
    std::printf("\n");
    for (const auto& c : cases)
    {
        // `only` selects one case by its full name, for example "real-time, transpose +7".
        if (!only.empty() && c.name != only)
            continue;
        std::printf("| %s |", c.name.c_str());
        for (size_t i = 0; i < takes.size(); ++i)
        {
            const Rendered r = render(takes[i].audio, rate, c.settings, block);
            PitchTrack track;
            const Judged j = judge(takes[i], inputs[i], r.output, r.latency, c.semitones, track);
            // Where the estimator finds a pitch in less than 60 % of the
            // voiced frames (a man's voice taken below 60 Hz, say) its
            // figures say nothing.
            if (j.coverage < 0.6)
                std::printf(" - (pitch on %d %%) |", int(j.coverage * 100));
            else
                std::printf(" %.1f, %+.1f dB%s |", j.median, j.noiseDb - inputNoise[i],
                            j.coverage < 0.9 ? (" (pitch on " + std::to_string(int(j.coverage * 100)) + " %)").c_str() : "");
            std::fflush(stdout);
            // Plots every case and take, including those whose coverage is too low for the table
            // to give figures.
            plot(out, c.name + ", " + takes[i].name, track, inputs[i], r.latency, c.semitones);
        }
        std::printf("\n");
    }
    return true;
}
} // namespace Quality
} // namespace tonra
