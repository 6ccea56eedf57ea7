#pragma once

#include "kernel/FilterDSPKernel.h"
#include "parameters/TonraParameterList.h"

// The plug-in's kernel. For now it owns the full parameter table and passes
// audio through untouched; the voice DSP chain plugs in here.
class TonraDSPKernel : public FilterDSPKernel
{
public:
    TonraDSPKernel();

    void clear() override {}
    void setup() override;
    void process(unsigned long frameCount, unsigned long startSample, long bus) override;
    void updateParameter(unsigned long index, float value) override;
    float getFineTunedRandomize(std::map<int, float> chosen, int index, float value) override;
    int getLatency() override { return 0; }

    ParameterBufferList parameterBuffers { TonraParam::Count };
};
