#pragma once

#include <cstdint>

namespace tonra
{
namespace QuarvoDSP
{
// Cheap deterministic white noise in [-1, 1) from a 32-bit linear
// congruential generator.
class Noise
{
public:
    float next()
    {
        const float out = float(int64_t(state & 0x7fffffffu) - (int64_t(1) << 30)) * (1.0f / 1073741824.0f);
        state = state * 0x19fb4787u + 0x16d1b86bu;
        return out;
    }

    uint32_t state = 404933u;
};
} // namespace QuarvoDSP
} // namespace tonra
