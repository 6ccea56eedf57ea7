#pragma once

#include "dsp/SyntheticVoice.h"

namespace tonra
{
// The phrase the renderer's demo corrects and the host comparison tests play:
// off-key sustained notes, a glide, vibrato and silences, about 5.5 seconds.
SyntheticVoice demoPhrase();
} // namespace tonra
