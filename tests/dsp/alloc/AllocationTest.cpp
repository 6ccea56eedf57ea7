// Proves that TonraDSPKernel::process() never touches the heap once setup()
// has run, with every feature switched on, every block length and parameter
// changes arriving on the audio thread.

#include "CountingAllocator.h"
#include "KernelRig.h"

#include "dsp/SyntheticVoice.h"
#include "dsp/TonraDSPKernel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;

TEST(KernelAllocations, CountingWorks)
{
    // The counter must see an allocation, or the test below proves nothing.
    const long before = allocationCount();
    auto* v = new std::vector<float>(100);
    delete v;
    EXPECT_GT(allocationCount(), before);
#if defined(TONRA_COUNTS_C_ALLOCATIONS)
    const long beforeC = allocationCount();
    void* p = std::malloc(64);
    std::free(p);
    EXPECT_GT(allocationCount(), beforeC);
#endif
}

TEST(KernelAllocations, NoneInsideProcessAfterSetup)
{
    std::mt19937 rng(7);
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        TonraDSPKernel kernel;
        kernel.init(2, rate);
        // Every feature on before setup, so that setup sees the heaviest case.
        kernel.setParameter(TuneState, 1);
        kernel.setParameter(UnisonVoiceCount, 10);
        kernel.setParameter(VibratoAmount, 80);
        kernel.setParameter(Formant, 5);
        kernel.setParameter(Stereo, 90);
        kernel.setParameter(DryWet, 70);
        kernel.setup();

        SyntheticVoice v;
        v.sustain(50.2, 0.3).glide(50.2, 71.7, 0.3).vibrato(64, 0.5, 5, 0.4).silence(0.2).sustain(80.4, 0.3);
        const std::vector<float> voice = v.render(rate);
        std::vector<float> left(8192);
        std::vector<float> right(8192);
        BufferList bus;
        bus.channels[0] = left.data();
        bus.channels[1] = right.data();
        const std::vector<BufferList*> buses { &bus };
        kernel.setBuffers(buses, buses);

        std::uniform_int_distribution<int> frames(1, 8192);
        std::uniform_int_distribution<int> index(0, Count - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        size_t pos = 0;
        const long before = allocationCount();
        for (int block = 0; block < 300; ++block)
        {
            const unsigned long n = (unsigned long) frames(rng);
            for (unsigned long i = 0; i < n; ++i, ++pos)
                left[i] = right[i] = voice[pos % voice.size()];
            // Host automation delivered on the audio thread, between blocks.
            const int p = index(rng);
            const Parameter* parameter = kernel.getParameters()->getDSPParameter(p);
            kernel.setParameter((unsigned long) p, parameter->minValue + unit(rng) * (parameter->maxValue - parameter->minValue));
            if (block % 50 == 0)
                kernel.requestClear();
            kernel.process(n, 0, 0);
        }
        EXPECT_EQ(allocationCount() - before, 0) << rate << " Hz";
        // The pitch feed was written all along.
        EXPECT_GT(kernel.pitchFeed.pushedCount(), 500u) << rate << " Hz";
    }
}

TEST(KernelAllocations, NoneInThePitchFeed)
{
    PitchFeed feed(256);
    std::vector<PitchFeed::Point> out(64);
    const long before = allocationCount();
    for (uint64_t n = 0; n < 10000; ++n)
    {
        feed.push({ n, 60.0f, 61.0f, 61.0f });
        if (n % 100 == 0)
            feed.read(out.data(), out.size());
    }
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(feed.dropped(), 0u); // the ring was overrun, and still nothing was allocated
}

TEST(KernelAllocations, NoneUnderABurstOfMidi)
{
    // 10,000 MIDI events before every block (notes, the pedal, bends, all
    // notes off, system bytes and garbage among them), MIDI notes in
    // charge: the notes state never touches the heap.
    TonraDSPKernel kernel;
    kernel.init(2, 48000.0);
    kernel.setParameter(TuneState, 1);
    kernel.setParameter(MidiNotes, 1);
    kernel.setup();
    SyntheticVoice v;
    v.sustain(57.3, 0.5).glide(57.3, 64.4, 0.2).sustain(64.4, 0.5);
    const std::vector<float> voice = v.render(48000.0);
    std::vector<float> left(512), right(512);
    BufferList bus;
    bus.channels[0] = left.data();
    bus.channels[1] = right.data();
    const std::vector<BufferList*> buses { &bus };
    kernel.setBuffers(buses, buses);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    const uint8_t kinds[] = { 0x80, 0x90, 0xB0, 0xE0, 0xC0, 0xF0 };
    size_t pos = 0;
    const long before = allocationCount();
    for (int block = 0; block < 40; ++block)
    {
        for (int e = 0; e < 10000; ++e)
        {
            unsigned char data[3] = { uint8_t(kinds[size_t(e) % 6] | (byte(rng) & 0x0F)), uint8_t(byte(rng) & 0x7F),
                                      uint8_t(byte(rng)) };
            if (e % 97 == 0)
                data[0] = uint8_t(byte(rng)); // anything at all
            kernel.handleMIDIEvent(data, 0, 0);
        }
        if (block % 10 == 5)
            kernel.requestMidiPanic();
        for (size_t i = 0; i < left.size(); ++i, ++pos)
            left[i] = right[i] = voice[pos % voice.size()];
        kernel.process((unsigned long) left.size(), 0, 0);
    }
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_GT(kernel.midiTargets().noteOns.load(), 10000u); // the events went in
}
} // namespace
