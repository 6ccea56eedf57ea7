#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tonra
{
namespace Quality
{
// Parameter index and host value, applied before the first block.
using Settings = std::vector<std::pair<int, float>>;

struct Rendered
{
    std::vector<float> output;
    long latency = 0;
    double seconds = 0.0; // CPU time of the processing alone
};

// The input (mono) through a fresh kernel in stereo blocks of `block`
// frames; the left output.
Rendered render(const std::vector<float>& input, double rate, const Settings& settings, unsigned long block);

// The note of C major nearest to `note`.
double nearestCMajor(double note);
} // namespace Quality
} // namespace tonra
