#pragma once

#include "editor/TonraEditor.h"
#include "processor/TonraProcessor.h"
#include "ui/header/PluginHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tonra
{
// Counts the redraws of the controls: every repaint of a visible child reaches
// the top-level component's cached image. The header (whose preset name may
// settle once after the library's background pass) is not counted.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter(int headerBottom_) : headerBottom(headerBottom_) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        if (area.getY() >= headerBottom)
        {
            ++count;
            areas.push_back(area);
        }
        return true;
    }
    void releaseResources() override {}
    int headerBottom;
    int count = 0;
    std::vector<juce::Rectangle<int>> areas;
};

// A processor with its editor open, as a host would have it.
struct EditorFixture : ::testing::Test
{
    std::unique_ptr<TonraProcessor> processor { TonraProcessor::create() };
    std::unique_ptr<TonraEditor> editor { open() };

    TonraEditor* open() { return dynamic_cast<TonraEditor*>(processor->createEditor()); }

    void reopen()
    {
        editor.reset();
        editor.reset(open());
    }

    juce::RangedAudioParameter* host(int index)
    {
        return processor->getTreeState().getParameter(
            juce::String(processor->getKernel()->getParameters()->getDSPParameter(index)->id));
    }

    // Sets a host value as automation would: straight on the host parameter.
    void automate(int index, float plain)
    {
        auto* h = host(index);
        h->setValueNotifyingHost(h->convertTo0to1(plain));
    }

    float value(int index) { return processor->getParameterValue(index); }

    // Shows the editor at its design size, settled, and counts its redraws
    // from then on (the editor owns the counter).
    RepaintCounter* countRepaints()
    {
        editor->setVisible(true);
        editor->setSize(1100, 590);
        for (int i = 0; i < 3; ++i)
            tick();
        auto* counter = new RepaintCounter(editor->getHeader()->getBottom());
        editor->setCachedComponentImage(counter);
        counter->count = 0; // installing it redraws everything once
        return counter;
    }

    // One editor tick and one processor tick, in the order the message thread may run them.
    void tick()
    {
        editor->tick();
        processor->timerCallback();
    }

    template <typename T>
    T* container(int index)
    {
        auto* c = dynamic_cast<T*>(editor->getContainer(index));
        EXPECT_NE(c, nullptr) << index;
        return c;
    }
};
} // namespace tonra
