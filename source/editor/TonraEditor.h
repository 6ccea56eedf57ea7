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
// Threads: as Editor. The tick is the one reader of the kernel's pitch feed.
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

private:
    PitchPage* pitchPage = nullptr;
    TonraDSPKernel* kernel = nullptr;
    std::array<std::atomic<float>*, TonraParam::Count> values {};
};
} // namespace tonra
