#pragma once

namespace tonra
{
// The most frames the real-time core processes in one go. Every per-sample
// work buffer (the parameters' ramps, the DSP blocks' scratch arrays, the
// kernel's input copies) holds this many, and longer host blocks are cut
// into sub-blocks of at most this length before they reach the core.
constexpr unsigned long maxBlockFrames = 4096;
} // namespace tonra
