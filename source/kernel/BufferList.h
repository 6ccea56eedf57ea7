#pragma once

namespace tonra
{
// The two channel pointers of one bus, pointing into the host's buffer; an
// entry is null when the bus has no such channel.
struct BufferList
{
    static constexpr int maxChannels = 2;

    float* channels[maxChannels] = { nullptr, nullptr };

    float*& operator[](int channel) { return channels[channel]; }
    float* operator[](int channel) const { return channels[channel]; }
};
} // namespace tonra
