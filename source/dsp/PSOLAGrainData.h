#pragma once

#include <cstdint>

namespace tonra
{
namespace PSOLA
{
// One output grain: a slice of the input, windowed so that it rises from
// riseFrom to its peak (the output mark) and falls to fallTo, added to the
// output. Times are absolute output sample positions (fractional).
//
// A voiced grain reads the input at `source` at its peak, and `rate` input
// samples per output sample around it (the formant ratio). A direct grain
// reads the input exactly `delay` samples back (the shifter's latency), so a
// run of direct grains passes the input through unchanged: that is how
// unvoiced sound and an unshifted voice come out, to the sample.
//
// Consecutive grains meet at the output marks: a grain falls over the same
// span over which the next one rises, with windows that add up to one.
struct OutputGrainData
{
    double riseFrom = 0.0; // the previous output mark, or one input period before the peak if later
    double peak = 0.0;
    double fallTo = 0.0;   // the next output mark, or one input period after the peak if sooner
    double source = 0.0;   // input position read at the peak (voiced grains)
    // Between two input cycles the grain is a mix of both, each read at its
    // own mark: the second mark and its share (0: the first alone).
    double nextSource = 0.0;
    float blend = 0.0f;
    double limit = 0.0;    // longest rise or fall: one input period (voiced grains)
    float rate = 1.0f;     // input samples read per output sample
    int stereoOffset = 0;  // samples between the channels' reads
    bool voiced = false;
    bool endKnown = false; // fallTo is known once the next output mark is laid
    // Between two direct grains the input passes through as it is: the
    // first renders that span as a plain copy and the second skips it.
    bool plainFall = false;
    bool plainRise = false;
};
} // namespace PSOLA
} // namespace tonra
