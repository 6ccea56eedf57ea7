/*
 * Builds the crossfade scratch with every exponent entry preset to 1.5.
 */
#include "dsp/DryWet.h"

#include "dsp/SignalProcessing.h"

namespace tonra
{
namespace QuarvoDSP
{
DryWet::DryWet()
{
    SignalProcessing::fill(exponent.data, 1.5f, (unsigned long) exponent.size);
}
} // namespace QuarvoDSP
} // namespace tonra
