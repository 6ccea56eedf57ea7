#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace tonra
{
// Finds the key of a sung melody from its pitch: the Krumhansl-Schmuckler
// key-finding method (Carol Krumhansl and Mark Schmuckler's), with Krumhansl
// and Kessler's probe-tone profiles of major and minor keys.
//
// The pitch, point by point in time order, is averaged over 150 ms (a
// vibrato averages out) and counted, by the time it lasts, for the pitch
// class nearest to the average wherever that average holds still (a glide
// between notes does not count). The duration-weighted histogram of the
// twelve pitch classes is then correlated with each major and minor
// profile, turned to each of the twelve keys; the best correlation wins.
//
// Notes are fractional MIDI notes on the grid the key is to be named on
// (subtract the reference pitch's offset first).
//
// Threads: any one thread at a time; it allocates (not for the audio thread).
class KeyFinder
{
public:
    static constexpr double averaging = 0.15; // seconds
    // The average moving more than this (semitones) within 50 ms is a glide.
    static constexpr double steadiness = 0.35;
    // A key is named with confidence once this much steady pitch has been
    // heard and the best key fits at least this well (a correlation).
    static constexpr double enoughSeconds = 4.0;
    static constexpr double clearFit = 0.5;

    struct Candidate
    {
        int key = 0;        // 0 = C ... 11 = B
        bool minor = false; // natural minor, else major
        double score = 0.0; // correlation, -1 to 1
        // "A Natural Minor", "F#/Gb Major": the plug-in's own texts.
        std::string name() const;
    };

    // A point of the pitch track; a note below 0 means no pitch there.
    void point(double seconds, float note);
    void clear();

    // Seconds of steady pitch counted so far.
    double heard() const { return counted; }
    const std::array<double, 12>& histogram() const { return weights; }
    // The 24 keys, the most likely first. All scores 0 before anything was
    // heard.
    std::vector<Candidate> rank() const;

    // The scale parameter's index of a candidate: 1 (Major) or 2 (Natural Minor).
    static int scaleIndexOf(const Candidate& c) { return c.minor ? 2 : 1; }

private:
    std::deque<std::pair<double, float>> recent;    // the last 150 ms
    std::deque<std::pair<double, double>> averages; // the average, over the last 50 ms
    std::array<double, 12> weights {};
    double counted = 0.0;
    double lastTime = -1.0;
};
} // namespace tonra
