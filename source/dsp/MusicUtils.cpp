#include "dsp/MusicUtils.h"

namespace MusicUtils
{
std::string noteNumberToNoteName(int n)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return std::string(names[(n + 240) % 12]) + std::to_string(n / 12 - 1);
}
} // namespace MusicUtils
