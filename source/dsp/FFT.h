#pragma once

#include <array>

namespace tonra
{
// Forward real transform with the packing the pitch detector reads:
// data[0] = R[0], data[n/2] = R[n/2], data[k] = R[k] and data[n-k] = I[k]
// for 1 <= k < n/2, where R[k] = sum x[j] cos(2 pi j k / n) and
// I[k] = sum x[j] sin(2 pi j k / n).
//
// Threads: ooura_init() plans and allocates and must run off the audio thread
// (the kernel's setup); planning is serialised across all instances because
// the FFT library's planner is not thread-safe. mayer_realfft() only executes
// prepared plans and may run on the audio thread.
class FFT
{
public:
    FFT() = default;
    ~FFT();
    FFT(const FFT&) = delete;
    FFT& operator=(const FFT&) = delete;

    // Prepares every power-of-two size from 64 up to n. Returns 0 when n is
    // below 64 or preparation failed, 1 otherwise.
    int ooura_init(int n);

    // In place, n a power of two. Sizes below 64 or not prepared are left
    // untouched; the function reports whether it transformed.
    bool mayer_realfft(int n, float* data);

    int maxSize = 0;

private:
    void release();

    static constexpr int maxLog2 = 24;
    std::array<void*, maxLog2 + 1> plans {};
    float* work = nullptr;
};
} // namespace tonra
