#pragma once

#include <cstddef>
#include <vector>

namespace tonra
{
// What the quality harness measures on a voice, with code of its own: it
// shares nothing with the plug-in's detector or cycle tracker, so the figures
// measure the result rather than echo what the processor believed.
namespace Quality
{
// Pitch of audio every `hop` samples, from frames of `frame` samples centred
// on each time: the difference function of de Cheveigne and Kawahara
// normalised by its cumulative mean, computed through FFTW, its first dip
// under a threshold refined by a parabola. 0 where there is no clear pitch.
struct PitchTrack
{
    double sampleRate = 48000.0;
    long hop = 240;
    std::vector<double> hz; // one value per hop; hz[i] is at sample i * hop

    // Linear between hops; 0 when either neighbour has no pitch.
    double at(double sample) const;
};

PitchTrack trackPitch(const std::vector<float>& audio, double sampleRate, double lowestHz, double highestHz,
                      double hopSeconds = 0.002);

// Share of energy between the harmonics, over the stretches where `voiced`
// is set for a sample and the track has a pitch.
//
// The audio is first band-limited to 8 kHz, then each stretch is resampled
// in step with its own pitch (256 points per cycle along the track's phase),
// which makes every cycle the same length however the pitch moves: vibrato
// and glides become a steady tone. Windows of 16 cycles (4-term
// Blackman-Harris, every 4 cycles) then have each harmonic h at bin 16 h;
// the energy within 4 bins of a harmonic (the window's main lobe) is
// harmonic, the rest up to the last harmonic below 7.5 kHz lies between the
// harmonics. A small scaling of each window's frequency axis is searched so
// that a slightly wrong track is not counted as noise. Windows over a jump
// of the pitch (faster than 6000 cents a second, such as a correction
// stepping to the next note) are left out: a jump has no harmonics to
// measure against.
struct HarmonicNoise
{
    double betweenDb = 0.0;  // 10 log10(energy between / energy in all)
    size_t windows = 0;
    size_t skipped = 0;      // windows left out over a jump
};

HarmonicNoise harmonicNoise(const std::vector<float>& audio, double sampleRate, const PitchTrack& track,
                            const std::vector<bool>& voiced);

// Percentiles of |values|.
double percentile(std::vector<double> values, double p);
} // namespace Quality
} // namespace tonra
