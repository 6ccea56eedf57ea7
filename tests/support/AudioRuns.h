#pragma once

// Playing audio through a processor as a host does, for tests that compare
// whole runs sample by sample.
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <random>

namespace tonra
{
// Stereo noise, the same for the same seed.
inline juce::AudioBuffer<float> noise(unsigned seed, int length)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    juce::AudioBuffer<float> audio(2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample(c, i, u(rng));
    return audio;
}

// Plays a stereo `input` through the processor in host blocks of at most
// blockSize frames; returns the output.
inline juce::AudioBuffer<float> play(juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                     int blockSize)
{
    juce::AudioBuffer<float> output(input);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, input.getNumSamples() - start);
        block.setSize(2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, input, c, start, n);
        processor.processBlock(block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom(c, start, block, c, 0, n);
    }
    return output;
}

// Samples that differ between two stereo runs (0 for identical ones).
inline int differingSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int n = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            n += a.getSample(c, i) != b.getSample(c, i) ? 1 : 0;
    return n;
}
} // namespace tonra
