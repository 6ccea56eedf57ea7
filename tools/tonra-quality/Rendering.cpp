/*
 * Runs a mono signal through a freshly built kernel while timing it, and finds the C-major note
 * nearest a pitch so that corrected output can be scored. render initialises the kernel, sets it
 * up and applies every setting before it attaches buffers and runs the first block. It copies the
 * input into both channels of one bus, lets the kernel process each block in place and keeps only
 * the left channel.
 */
#include "Rendering.h"

#include "dsp/TonraDSPKernel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tonra
{
namespace Quality
{
Rendered render(const std::vector<float>& input, double rate, const Settings& settings, unsigned long block)
{
    TonraDSPKernel kernel;
    kernel.init(2, rate);
    kernel.setup();
    for (const auto& [index, value] : settings)
        kernel.setParameter((unsigned long) index, value);

    std::vector<float> left(block), right(block);
    BufferList bus;
    bus.channels[0] = left.data();
    bus.channels[1] = right.data();
    // The same bus is given as input and output, so each block is processed in place and `left`
    // holds the result once process returns.
    kernel.setBuffers(std::vector<BufferList*> { &bus }, std::vector<BufferList*> { &bus });

    Rendered r;
    r.output.assign(input.size(), 0.0f);
    const auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < input.size(); at += block)
    {
        // The last block may be short: 1000 samples in blocks of 256 give three full blocks and
        // one of 232.
        const size_t n = std::min<size_t>(block, input.size() - at);
        std::copy(input.begin() + long(at), input.begin() + long(at + n), left.begin());
        std::copy(input.begin() + long(at), input.begin() + long(at + n), right.begin());
        kernel.process((unsigned long) n, 0, 0);
        std::copy(left.begin(), left.begin() + long(n), r.output.begin() + long(at));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.latency = kernel.getLatency();
    return r;
}

double nearestCMajor(double note)
{
    static const int degrees[] = { 0, 2, 4, 5, 7, 9, 11 };
    // Degrees are tried in the octave below, the one holding the note and the one above, so 11.8
    // finds 12 in the next octave; on a tie such as 11.5 the strict comparison keeps the first
    // candidate found, 11.
    const double octave = std::floor(note / 12.0) * 12.0;
    double best = 1e9;
    for (int o = -12; o <= 12; o += 12)
        for (int d : degrees)
            if (std::fabs(octave + o + d - note) < std::fabs(best - note))
                best = octave + o + d;
    return best;
}
} // namespace Quality
} // namespace tonra
