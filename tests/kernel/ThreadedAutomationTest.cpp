// Host automation arrives on other threads while the audio thread processes:
// every parameter is changed from a second thread during processing. Run under
// ThreadSanitizer by the sanitizer build; here it also checks the output stays
// finite and the ramps end on the last values sent.
#include "dsp/TonraDSPKernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

using namespace tonra;

namespace
{
TEST(ThreadedAutomation, EveryParameterFromASecondThreadWhileProcessing)
{
    TonraDSPKernel kernel;
    kernel.init(2, 48000);
    kernel.setup();

    const int frames = 256;
    std::vector<float> left(frames), right(frames);
    BufferList io;
    io[0] = left.data();
    io[1] = right.data();
    std::vector<BufferList*> buses { &io };
    kernel.setBuffers(buses, buses);

    auto* list = kernel.getParameters();
    std::atomic<bool> stop { false };
    std::thread automation([&] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int n = 0; n < 4000; ++n)
            for (auto* p : list->dspParameters)
                kernel.setParameter((unsigned long) p->index, p->minValue + unit(rng) * (p->maxValue - p->minValue));
        stop = true;
    });
    // The editor's side of the pitch feed, reading while the audio thread pushes.
    std::atomic<uint64_t> pointsRead { 0 };
    std::atomic<bool> audioDone { false };
    std::thread display([&] {
        std::vector<PitchFeed::Point> points(512);
        for (bool last = false; !last;)
        {
            last = audioDone.load();
            pointsRead += kernel.pitchFeed.read(points.data(), points.size());
        }
    });

    float phase = 0.0f;
    int blocks = 0;
    while (!stop || blocks < 200)
    {
        for (int i = 0; i < frames; ++i)
        {
            left[(size_t) i] = right[(size_t) i] = 0.3f * std::sin(phase);
            phase = std::fmod(phase + 0.05f, 6.2831853f);
        }
        kernel.process(frames, 0, 0);
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(std::isfinite(left[(size_t) i]) && std::isfinite(right[(size_t) i]));
        ++blocks;
    }
    audioDone = true;
    automation.join();
    display.join();
    EXPECT_GT(kernel.pitchFeed.pushedCount(), 0u);
    EXPECT_EQ(pointsRead.load() + kernel.pitchFeed.dropped(), kernel.pitchFeed.pushedCount());

    // After the last change every ramp settles on its final request.
    for (auto* p : list->dspParameters)
        kernel.setParameter((unsigned long) p->index, p->defaultValue);
    for (int i = 0; i < 400; ++i)
        kernel.process(frames, 0, 0);
    for (auto* p : list->dspParameters)
    {
        if (p->hasFlag(NoRamp))
            continue;
        const float* b = kernel.parameterBuffers[(unsigned long) p->index];
        ASSERT_NE(b, nullptr) << p->id;
        EXPECT_NEAR(b[frames - 1], p->defaultValue * p->scale, 1e-4f) << p->id;
    }
}
} // namespace
