#pragma once

#include "editor/Editor.h"
#include "editor/pitch/PitchPage.h"
#include "parameters/TonraParameterList.h"

#include <array>
#include <atomic>

namespace tonra
{
class TonraProcessor;
class TonraDSPKernel;

// The editor with this product's per-control options and its pitch page.
// LINK (the formant following the pitch) is the processor's rule; the editor
// only shows it.
//
// MIDI on the pitch page: the notes held are lit on the keyboard and marked
// on the graph, the light shows MIDI arriving; LEARN switches on the pitch
// classes played (the first note played sets SCALE to Chromatic and
// switches every note off first), all of it one undo step; FIND KEY proposes
// the key of what has been sung since the last reset and sets KEY and SCALE
// to it on a click, one undo step; PANIC releases every MIDI note.
//
// Threads: as Editor. The tick is the one reader of the kernel's pitch feed
// and of its MIDI counters (atomics); everything here runs on the message
// thread.
class TonraEditor : public Editor
{
public:
    TonraEditor(PluginProcessor& processor, PluginDesign* design, ContainerBuilder* builder);

    void tick() override;

    // This product's per-control options.
    void configureControls();

    PitchPage* getPitchPage() const { return pitchPage; }
    // The tuning the pitch page shows, from the host parameters.
    PitchPage::Tuning currentTuning() const;

    // The MIDI section's actions (what its buttons do).
    void setLearning(bool on);
    void findKey();
    void panic();

private:
    void setHostValue(int index, float value);
    void settleHistory();
    void updateMidi();

    PitchPage* pitchPage = nullptr;
    TonraDSPKernel* kernel = nullptr;
    std::array<std::atomic<float>*, TonraParam::Count> values {};
    uint32_t lastMessages = 0;
    int lightTicks = 0;
    bool learning = false;
    bool learnedAny = false;
    int keyTicks = 0;
};
} // namespace tonra
