#pragma once

#include <string>

namespace MusicUtils
{
// Pitch-class name and octave: 60 gives "C4", 69 gives "A4", 0 gives "C-1".
std::string noteNumberToNoteName(int n);
} // namespace MusicUtils
