#pragma once

namespace PSOLA
{
// One input pitch mark. Positions count from the first sample of the current
// block; negative ones lie in the past.
struct InputGrainData
{
    bool voiced = false;
    int position = 0;
    int period = 0; // samples to the next mark
};

// One output grain: a two-period slice cut at an input mark and laid at an
// output mark, rising over riseLength and falling over fallLength.
struct OutputGrainData
{
    bool voiced = false;
    int inputPosition = 0;
    int inputPeriod = 0;
    int outputPosition = 0;
    int riseLength = 0;
    int fallLength = 0;
    float ratio = 1.0f;
    int stereoOffset = 0;
    int played = 0;

    int riseActive() const { return inputPeriod < riseLength ? inputPeriod : riseLength; }
    int fallActive() const { return inputPeriod < fallLength ? inputPeriod : fallLength; }
    int totalLength() const { return riseActive() + fallActive(); }
};
} // namespace PSOLA
