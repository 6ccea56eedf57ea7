/*
 * Runs audio through the processor block by block, as a render would, and after each block drains
 * the kernel's pitch feed into a KeyFinder. Voiced notes are shifted by the REFERENCE offset, 12 *
 * log2(reference / 440) semitones, so a note in tune with the reference lands on a whole number.
 * For example, a reference of 442 gives about 0.0785. find produces the ranked Result; doubt and
 * report only turn it into text.
 */
#include "KeyDetection.h"

#include "dsp/TonraDSPKernel.h"
#include "parameters/TonraParameterList.h"

#include <cmath>

namespace tonra
{
namespace KeyDetection
{
Result find(TonraProcessor& processor, const juce::AudioBuffer<float>& audio, int blockSize)
{
    // Without the kernel the result stays empty, which doubt reports as no pitch found.
    auto* kernel = dynamic_cast<TonraDSPKernel*>(processor.getKernel());
    Result result;
    if (kernel == nullptr)
        return result;
    const double rate = processor.getSampleRate();
    const float reference = processor.getParameterValue(TonraParam::Reference);
    const float offset = reference > 0.0f ? float(12.0 * std::log2(double(reference) / 440.0)) : 0.0f;

    KeyFinder finder;
    std::vector<PitchFeed::Point> points(PitchFeed::defaultCapacity);
    const auto take = [&] {
        const size_t n = kernel->pitchFeed.read(points.data(), points.size());
        for (size_t i = 0; i < n; ++i)
        {
            const auto& p = points[i];
            // Points at -1000 or below carry no pitch and reach the finder as -1.
            const bool voiced = p.inputNote > -1000.0f;
            finder.point(double(p.time) / rate, voiced ? p.inputNote - offset : -1.0f);
        }
    };

    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    const int latency = kernel->getLatency();
    juce::AudioBuffer<float> work(channels, blockSize);
    juce::MidiBuffer midi;
    // Runs length + latency frames so that the input's last frames reach the tracker, feeding
    // silence past the end. For example, with length 1000, latency 300 and blocks of 512, the
    // blocks start at 0, 512 and 1024, and the last one holds 276 frames, all silent.
    for (int position = 0; position < length + latency; position += blockSize)
    {
        const int n = std::min(blockSize, length + latency - position);
        for (int c = 0; c < channels; ++c)
        {
            // Clears the whole channel first, so the part after a short copy is silence.
            work.clear(c, 0, blockSize);
            if (position < length)
                work.copyFrom(c, 0, audio, c, position, std::min(n, length - position));
        }
        // Wraps work's channels at n frames, so the last block can be shorter without a copy.
        juce::AudioBuffer<float> block(work.getArrayOfWritePointers(), channels, n);
        processor.processBlock(block, midi);
        take(); // after every block: the feed holds a few blocks' points
    }
    result.ranked = finder.rank();
    result.heard = finder.heard();
    return result;
}

// Checked in order: nothing heard, too little heard, poor best fit. Empty means the top key is
// usable.
juce::String doubt(const Result& result)
{
    if (result.ranked.empty() || result.heard <= 0.0)
        return "no steady sung or played pitch was found";
    if (result.heard < KeyFinder::enoughSeconds)
        return "only " + juce::String(result.heard, 1) + " s of steady pitch was found";
    if (result.ranked.front().score < KeyFinder::clearFit)
        return "the notes fit no key well (best score " + juce::String(result.ranked.front().score, 2) + ")";
    return {};
}

juce::String report(const Result& result, int runnersUp)
{
    juce::String text;
    if (result.ranked.empty())
        return text;
    const auto& best = result.ranked.front();
    text << juce::String(best.name()) << "\n";
    text << "  score " << juce::String(best.score, 2) << " from " << juce::String(result.heard, 1)
         << " s of steady pitch\n";
    // Stops at runnersUp or at the end of the list, whichever comes first.
    for (int i = 1; i <= runnersUp && i < (int) result.ranked.size(); ++i)
        text << "  runner-up: " << juce::String(result.ranked[(size_t) i].name()) << " (score "
             << juce::String(result.ranked[(size_t) i].score, 2) << ")\n";
    // Drops the last line's newline.
    return text.trimEnd();
}
} // namespace KeyDetection
} // namespace tonra
