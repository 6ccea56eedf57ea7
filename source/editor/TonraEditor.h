#pragma once

#include "editor/Editor.h"

class TonraProcessor;

// The editor with this product's per-control options. LINK (the formant
// following the pitch) is the processor's rule; the editor only shows it.
//
// Threads: as Editor.
class TonraEditor : public Editor
{
public:
    TonraEditor(PluginProcessor& processor, PluginDesign* design, ContainerBuilder* builder);

    // This product's per-control options.
    void configureControls();
};
