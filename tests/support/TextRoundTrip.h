#pragma once

// What a host does with a parameter's text: it shows getText() in its generic
// controls and automation lanes and turns what the user types (or the text it
// showed) back into a value with getValueForText().
#include "parameters/TonraParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace tonra
{
// For every parameter of the table, at `points` + 1 places of its travel: the
// text shown reads back as a value that shows the same text and sits near the
// place it came from (the shown text is rounded, and a curved range spreads
// one text over more of the travel near its start).
inline void expectShownTextsReadBack(juce::AudioProcessor& processor, int points = 200)
{
    TonraParameterList table;
    for (const auto* dsp : table.dspParameters)
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        for (auto* p : processor.getParameters())
            if (p->getName(100) == juce::String(dsp->id))
                parameter = p;
        ASSERT_NE(parameter, nullptr) << dsp->id;
        // One shown value of a switch or a choice covers its share of the travel.
        const bool whole = dsp->unit == ParameterUnit::Integer || dsp->unit == ParameterUnit::OnOff;
        const float tolerance = whole ? 0.5f / (dsp->maxValue - dsp->minValue) + 1.0e-3f : 0.15f;
        for (int i = 0; i <= points; ++i)
        {
            const float travel = float(i) / float(points);
            const auto shown = parameter->getText(travel, 1024);
            const float back = parameter->getValueForText(shown);
            EXPECT_EQ(parameter->getText(back, 1024), shown) << dsp->id << " at " << travel;
            EXPECT_NEAR(back, travel, tolerance) << dsp->id << " \"" << shown << "\"";
        }
    }
}
} // namespace tonra
