// Cost of TonraDSPKernel::process on a sung vowel. Every benchmark reports
// "rtf": seconds of audio processed per second of CPU time.
#include "dsp/SyntheticVoice.h"
#include "dsp/TonraDSPKernel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;

std::vector<float> voiceAt(double rate)
{
    SyntheticVoice v;
    v.sustain(61.4, 0.6).glide(61.4, 64.3, 0.3).vibrato(64.3, 0.4, 5.5, 0.8).sustain(57.7, 0.6).silence(0.2);
    return v.render(rate);
}

// Feeds a looped source through one TonraDSPKernel block by block, always with the same number of
// frames, so every benchmark times only process() on steady input.
struct Rig
{
    Rig(double rate, unsigned long block, const std::vector<float>& source_) : source(source_), frames(block)
    {
        kernel.init(2, rate);
        kernel.setup();
        left.assign(block, 0.0f);
        right.assign(block, 0.0f);
        inBus.channels[0] = left.data();
        inBus.channels[1] = right.data();
        // The one stereo bus is both input and output, so the kernel works in place, and block()
        // refills left and right from the source before every call so that no processed output is
        // fed back in.
        kernel.setBuffers(std::vector<BufferList*> { &inBus }, std::vector<BufferList*> { &inBus });
    }

    void settle()
    {
        // Eight untimed blocks (4096 frames, about 85 ms at 48 kHz) before the timed loop starts.
        for (int i = 0; i < 8; ++i)
            block();
    }

    void block()
    {
        for (unsigned long i = 0; i < frames; ++i)
        {
            const float s = source[position];
            left[i] = s;
            right[i] = s;
            // Wraps to the start at the end of the source, so a benchmark can run for any number
            // of iterations.
            position = position + 1 < source.size() ? position + 1 : 0;
        }
        kernel.process(frames, 0, 0);
    }

    TonraDSPKernel kernel;
    // Only a reference: the vector must outlive the Rig, which is why every source passed in here
    // is a static.
    const std::vector<float>& source;
    unsigned long frames;
    size_t position = 0;
    std::vector<float> left;
    std::vector<float> right;
    BufferList inBus;
};

void run(benchmark::State& state, Rig& rig, double rate)
{
    rig.settle();
    for (auto _ : state)
    {
        rig.block();
        benchmark::DoNotOptimize(rig.left.data());
        benchmark::ClobberMemory();
    }
    // Frames processed converted to seconds of audio, then divided by the elapsed time by kIsRate.
    // Example: 1000 iterations of 512 frames at 48 kHz is 10.67 s of audio; if that took 0.1 s,
    // rtf is about 107.
    state.counters["rtf"] =
        benchmark::Counter(double(state.iterations()) * double(rig.frames) / rate, benchmark::Counter::kIsRate);
}

const std::vector<float>& voice48k()
{
    // Rendered once on first use and shared by every benchmark at 48 kHz.
    static const std::vector<float> v = voiceAt(48000.0);
    return v;
}

void tenVoicePreset(TonraDSPKernel& k)
{
    k.setParameter(TuneState, 1);
    k.setParameter(UnisonVoiceCount, 10);
    k.setParameter(UnisonDetune, 25);
    k.setParameter(UnisonStereo, 100);
    k.setParameter(VibratoAmount, 30);
    k.setParameter(Formant, 2);
    k.setParameter(Stereo, 45);
    k.setParameter(DryWet, 80);
}

void BM_Default(benchmark::State& state)
{
    Rig rig(48000.0, 512, voice48k());
    run(state, rig, 48000.0);
}
BENCHMARK(BM_Default);

void BM_TenVoices(benchmark::State& state)
{
    Rig rig(48000.0, 512, voice48k());
    tenVoicePreset(rig.kernel);
    run(state, rig, 48000.0);
}
BENCHMARK(BM_TenVoices);

void BM_RealTime(benchmark::State& state)
{
    Rig rig(48000.0, 512, voice48k());
    rig.kernel.setParameter(RealTime, 1);
    run(state, rig, 48000.0);
}
BENCHMARK(BM_RealTime);

// Correction to the scale against correction to MIDI notes: the note
// choice reads held notes instead of the scale, and a melody's notes
// arrive every quarter of a second.
void BM_ScaleCorrection(benchmark::State& state)
{
    Rig rig(48000.0, 512, voice48k());
    rig.kernel.setParameter(TuneState, 1);
    run(state, rig, 48000.0);
}
BENCHMARK(BM_ScaleCorrection);

void BM_MidiCorrection(benchmark::State& state)
{
    Rig rig(48000.0, 512, voice48k());
    rig.kernel.setParameter(TuneState, 1);
    rig.kernel.setParameter(MidiNotes, 2);
    const unsigned char melody[] = { 60, 64, 67, 62, 65, 57 };
    size_t blocks = 0, note = 0;
    const auto play = [&] {
        // Acts on every 24th block, starting with the first. 24 blocks of 512 frames is 12288
        // frames, 0.256 s at 48 kHz. Each time it sends a note-off for the current note, moves on,
        // and sends a note-on for the next. On the first call, 60 is released without ever having
        // sounded, and 64 starts.
        if (blocks++ % 24 != 0)
            return;
        unsigned char off[3] = { 0x80, melody[note], 0 };
        rig.kernel.handleMIDIEvent(off, 0, 0);
        note = (note + 1) % sizeof(melody);
        unsigned char on[3] = { 0x90, melody[note], 100 };
        rig.kernel.handleMIDIEvent(on, 0, 0);
    };
    // Same warm-up as settle(), but the melody keeps its notes arriving during it.
    for (int i = 0; i < 8; ++i)
    {
        play();
        rig.block();
    }
    for (auto _ : state)
    {
        play();
        rig.block();
        benchmark::DoNotOptimize(rig.left.data());
        benchmark::ClobberMemory();
    }
    state.counters["rtf"] =
        benchmark::Counter(double(state.iterations()) * double(rig.frames) / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MidiCorrection);

void BM_UnisonVoices(benchmark::State& state)
{
    Rig rig(48000.0, 512, voice48k());
    rig.kernel.setParameter(UnisonVoiceCount, float(state.range(0)));
    run(state, rig, 48000.0);
}
BENCHMARK(BM_UnisonVoices)->DenseRange(1, 10);

void BM_SampleRate(benchmark::State& state)
{
    const double rate = double(state.range(0)) * 100.0;
    // Re-rendered at each argument's rate, and static so that the Rig's reference stays valid.
    static std::vector<float> source;
    source = voiceAt(rate);
    Rig rig(rate, 512, source);
    run(state, rig, rate);
}
// Arguments are hundreds of hertz: 441 runs at 44100 Hz.
BENCHMARK(BM_SampleRate)->Arg(441)->Arg(480)->Arg(882)->Arg(960)->Arg(1764)->Arg(1920);

void BM_BlockSize(benchmark::State& state)
{
    Rig rig(48000.0, (unsigned long) state.range(0), voice48k());
    run(state, rig, 48000.0);
}
// Block sizes 32, 64 and so on, doubling up to 4096: eight runs.
BENCHMARK(BM_BlockSize)->RangeMultiplier(2)->Range(32, 4096);

// Denormal-range input (a fading tail, a tiny offset) must cost no more than
// the voice itself.
void BM_DenormalInput(benchmark::State& state)
{
    // Each sample is at most 1e-39 in size, which is below the smallest normal float (about
    // 1.18e-38), so the whole second of input is subnormal.
    static const std::vector<float> tiny = [] {
        std::vector<float> v(48000);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = 1.0e-39f * float(std::sin(0.05 * double(i)));
        return v;
    }();
    Rig rig(48000.0, 512, tiny);
    tenVoicePreset(rig.kernel);
    run(state, rig, 48000.0);
}
BENCHMARK(BM_DenormalInput);
} // namespace

BENCHMARK_MAIN();
