#pragma once

#include "editor/PluginDesign.h"

#include <memory>

namespace tonra
{
class PitchPage;
class Section;

// Container kinds of this product beyond the framework's.
namespace TonraContainerType
{
enum : int
{
    // One octave of note switches (NoteKeyboardContainer).
    NoteKeyboard = 100
};
} // namespace TonraContainerType

// This product's editor: two pages. The controls page is split into eighths
// (TUNE, VIBRATO, the central TONRA section over four eighths, UNISON,
// OUTPUT); the pitch page shows the pitch graph, the tuners, the note
// switches and the reference pitch.
class TonraDesign : public PluginDesign
{
public:
    TonraDesign();
    ~TonraDesign() override;

    std::vector<Page*> getUiStack() override;
    std::map<int, ParameterUISettings> getUiSettings() override;
    std::vector<ParameterGroup*> getParameterGroups() override { return { unisonGroup.get(), notesGroup.get() }; }
    std::vector<MutableGroup*> getMutableGroups() override { return { mutableGroup.get() }; }
    juce::XmlElement* getAppLogo() override { return appLogo.get(); }

    PitchPage* getPitchPage() const { return pitchPage.get(); }

private:
    std::unique_ptr<juce::XmlElement> appLogo;
    std::unique_ptr<Section> tuneSection, voiceSection, vibratoSection, unisonSection, outputSection;
    std::unique_ptr<Section> graphSection, tunerSection, tuningSection, midiSection;
    std::unique_ptr<Page> page;
    std::unique_ptr<PitchPage> pitchPage;
    std::unique_ptr<MutableGroup> mutableGroup;
    std::unique_ptr<ParameterGroup> unisonGroup;
    std::unique_ptr<ParameterGroup> notesGroup;
};
} // namespace tonra
