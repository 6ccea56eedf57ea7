#pragma once

#include "dsp/Buffer.h"
#include "dsp/FFT.h"
#include "dsp/ProcessBlock.h"
#include "parameters/Units.h"
#include "parameters/ParameterRamper.h"

#include <array>
#include <vector>

namespace tonra
{
// Estimates the fundamental of one frame as a fractional MIDI note (-1500 when
// there is none). The method is the sinusoidal peak-picking pitch estimator
// of Miller Puckette's sigmund~ for Pure Data:
//  1. a real transform of the frame zero-padded to twice its length; the
//     difference of neighbouring bins applies a sine window to it;
//  2. up to 20 peaks picked one by one, each the bin standing highest above
//     a mask that every peak found raises around itself (so a peak's own
//     skirts are not taken for peaks), placed between bins from the window's
//     shape;
//  3. two passes that subtract from every peak the leakage of its two
//     neighbours and estimate it again;
//  4. a histogram over pitch, 48 steps per octave, into which each of the 12
//     loudest peaks votes for itself and for the 15 fundamentals it could be
//     a harmonic of (lower votes for higher harmonics): a voice's harmonics
//     all vote for its fundamental. The fullest step, if it holds at least
//     0.4 of all the votes, refined between steps and then from the peaks
//     that are its harmonics, is the pitch.
// Keeps no memory between frames. The shifter runs it on the latest N
// samples once per analysis length: it starts the cycle tracker on a voice
// and checks it (CycleTracker.h).
//
// Threads: init() and prepare() allocate and plan the transform, off the audio
// thread; process() runs on the audio thread and never allocates.
class PitchTracking : public MonoProcessBlock<ProcessBlockParameters>
{
public:
    struct peak
    {
        float freq = 0.0f;
        float amp = 0.0f;
        float ampReal = 0.0f;
        float ampImag = 0.0f;
        float pit = 0.0f;
        float db = 0.0f;
        float salience = 0.0f;
        float taken = 0.0f;
    };

    static constexpr int maxPeaks = 20;
    static constexpr int maxChosenPeaks = 12;
    static constexpr float noPitch = Units::noPitch;

    PitchTracking();

    // Stores the rate and prepares for frames of the analysis length at it.
    void init(int channels, double rate) override;
    // Sizes the work arrays and the transform for frames of up to n samples.
    void prepare(unsigned long n);
    // Forgets the last frame's pitch and the smoothing of it.
    void clear() override
    {
        pitch = 0.0f;
        smoothing.reset(0.0f);
    }

    // Analyses npts samples (oldest first); the parameters are not used.
    // A frame longer than prepared, or shorter than 32 samples, has no pitch.
    void process(float* buffer, unsigned long npts, ProcessBlockParameters parameters) override;
    // The same on samples the caller keeps: returns the note.
    float analyse(const float* samples, unsigned long npts);

    // The analysis frame length at a sample rate: the largest power of two
    // not above 50 ms.
    static unsigned long analysisLengthFor(double rate);

    unsigned long getCapacity() const { return capacity; }

    float pitch = 0.0f;
    ParameterRamper smoothing { 0.0f };
    Buffer<float> maskWork;
    Buffer<float> work2;
    Buffer<float> work3;
    FFT fft;

    // Exposed for tests: the peaks of the last frame.
    const peak* lastPeaks() const { return peaks.data(); }
    int lastPeakCount() const { return peakCount; }

    // The histogram step on its own, so its choice rules can be checked with
    // hand-made peaks.
    float sigmund_getpitch(int count, peak* list, int npts, float rate, float nharmonics, float amppowerlaw);

private:
    int getRawPeaks(int n, const float* samples, int maxCount, peak* list, float* power, float maxFreq, float rate);
    void sigmund_tweak(int n, const float* re, const float* im, int count, peak* list, float fperbin);

    unsigned long capacity = 0;
    Buffer<float> spectrum;
    Buffer<float> reStore;
    Buffer<float> imStore;
    Buffer<float> powers;
    Buffer<float> mask;
    Buffer<float> weights;
    std::array<peak, maxPeaks> peaks {};
    std::array<peak, maxPeaks + 1> ordered {};
    int peakCount = 0;

    // The peak search: the bins that stand above their neighbours' leakage
    // (in ascending order) with the excess each had when last brought up to
    // date, in groups with their largest excess and how many peaks had been
    // found then; and the mask each found peak raises.
    static constexpr int groupSize = 32;
    struct Remask
    {
        int best = 0;
        float power = 0.0f;
        int lo = 0;
        int hi = 0;
    };
    std::vector<int> candidateBin;
    std::vector<float> candidateExcess;
    std::vector<float> groupTop;
    std::vector<int> groupStamp;
    std::array<Remask, maxPeaks> remasks {};

    static constexpr int lowGuard = 4;
    static constexpr int highGuard = 8;
};
} // namespace tonra
