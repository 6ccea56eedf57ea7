#pragma once

#include "editor/PluginDesign.h"

#include <memory>

class Section;

// This product's editor: one page split into eighths (TUNE, VIBRATO, the
// central TONRA section over four eighths, UNISON, OUTPUT).
class TonraDesign : public PluginDesign
{
public:
    TonraDesign();
    ~TonraDesign() override;

    std::vector<Page*> getUiStack() override { return { page.get() }; }
    std::map<int, ParameterUISettings> getUiSettings() override;
    std::vector<ParameterGroup*> getParameterGroups() override { return { unisonGroup.get() }; }
    std::vector<MutableGroup*> getMutableGroups() override { return { mutableGroup.get() }; }
    juce::XmlElement* getAppLogo() override { return appLogo.get(); }

private:
    std::unique_ptr<juce::XmlElement> appLogo;
    std::unique_ptr<Section> tuneSection, voiceSection, vibratoSection, unisonSection, outputSection;
    std::unique_ptr<Page> page;
    std::unique_ptr<MutableGroup> mutableGroup;
    std::unique_ptr<ParameterGroup> unisonGroup;
};
