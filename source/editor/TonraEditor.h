#pragma once

#include "editor/Editor.h"

#include <atomic>

class TonraProcessor;

// The editor with this product's one rule: while LINK is on, the formant
// follows the pitch, whether the pitch moves in the editor or by automation.
//
// Threads: a pitch or LINK change may be reported on the audio thread. There
// only the wanted formant is stored (atomics); the timer, on the message
// thread, asks the processor to move the formant.
class TonraEditor : public Editor
{
public:
    TonraEditor(PluginProcessor& processor, PluginDesign* design, ContainerBuilder* builder);

    void timerCallback() override;
    void parameterChanged(const juce::String& id, float value) override;

    // Moves the formant if a link copy is waiting; the timer calls it.
    void applyLink();

    // This product's per-control options.
    void configureControls();

private:
    std::atomic<bool> linkOn { false };
    std::atomic<bool> formantPending { false };
    std::atomic<float> pendingFormant { 0.0f };
};
