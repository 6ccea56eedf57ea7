#include "dsp/DemoPhrase.h"

namespace tonra
{
SyntheticVoice demoPhrase()
{
    SyntheticVoice v;
    v.setLevel(0.5)
        .silence(0.2)
        .sustain(60.4, 0.8) // C, 40 cents sharp
        .glide(60.4, 64.3, 0.25)
        .sustain(64.3, 0.8) // E, 30 cents sharp
        .sustain(66.6, 0.7) // between F# and G
        .silence(0.25)
        .vibrato(62.35, 0.25, 5.5, 0.9) // D, 35 cents sharp, with vibrato
        .sustain(70.8, 0.6)             // B, 20 cents flat
        .sustain(67.25, 0.8)            // G, 25 cents sharp
        .silence(0.3);
    return v;
}
} // namespace tonra
