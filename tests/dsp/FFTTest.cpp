/*
 * Checks the real FFT's output layout against directly computed sums, and its refusal of sizes it
 * cannot handle. ooura_init prepares a size, and mayer_realfft then transforms a buffer in place.
 * A size of 32, or one larger than the prepared size, is refused, and the buffer is left
 * untouched.
 */
#include "dsp/FFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
TEST(FFT, PacksCosineAndSineSumsAsTheDetectorReadsThem)
{
    for (int n : { 64, 256, 2048 })
    {
        FFT fft;
        ASSERT_EQ(fft.ooura_init(n), 1);
        std::vector<float> x((size_t) n);
        for (int j = 0; j < n; ++j)
            x[size_t(j)] = float(std::sin(0.37 * j) + 0.5 * std::cos(1.9 * j + 0.3) + 0.01 * j);
        std::vector<float> data = x;
        ASSERT_TRUE(fft.mayer_realfft(n, data.data()));

        const double pi = 3.14159265358979323846;
        double worst = 0.0;
        double scale = 0.0;
        // Bins 0 and n/2 have only a cosine sum. For n = 64, data[0] to data[32] hold the cosine
        // sums, and data[63] down to data[33] hold the sine sums of bins 1 to 31, with the sine
        // taken positive.
        for (int k = 0; k <= n / 2; ++k)
        {
            double re = 0.0;
            double im = 0.0;
            for (int j = 0; j < n; ++j)
            {
                re += x[size_t(j)] * std::cos(2.0 * pi * j * k / n);
                im += x[size_t(j)] * std::sin(2.0 * pi * j * k / n);
            }
            scale = std::max(scale, std::hypot(re, im));
            worst = std::max(worst, std::fabs(data[size_t(k)] - re));
            if (k > 0 && k < n / 2)
                worst = std::max(worst, std::fabs(data[size_t(n - k)] - im));
        }
        // The error is measured relative to the largest bin magnitude, because the sums grow with
        // n.
        EXPECT_LT(worst, 1e-5 * scale) << "n = " << n;
    }
}

TEST(FFT, SmallOrUnpreparedSizesAreLeftUntouched)
{
    FFT fft;
    EXPECT_EQ(fft.ooura_init(32), 0);
    EXPECT_EQ(fft.ooura_init(100), 0); // not a power of two
    ASSERT_EQ(fft.ooura_init(128), 1);
    std::vector<float> data(512, 1.0f);
    EXPECT_FALSE(fft.mayer_realfft(32, data.data()));
    EXPECT_FALSE(fft.mayer_realfft(512, data.data())); // larger than prepared
    EXPECT_EQ(data[0], 1.0f);
    EXPECT_TRUE(fft.mayer_realfft(64, data.data()));
    // Sixty-four ones sum to 64 in bin 0, so the smaller size is transformed even after the
    // refused calls.
    EXPECT_FLOAT_EQ(data[0], 64.0f);
}
} // namespace
