#pragma once

#include "editor/lookandfeel/ButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonra
{
// The MIDI section's actions under its controls: LEARN (a scale from the
// notes played), FIND KEY (the key of what has been sung, proposed on the
// button and applied by a click), PANIC (every MIDI note released) and a
// light that shows MIDI arriving.
//
// Threads: message thread only. The editor's tick feeds it and it repaints
// only what changed.
class MidiPanel : public juce::Component
{
public:
    explicit MidiPanel(juce::Colour colour);
    ~MidiPanel() override;

    std::function<void(bool learning)> onLearn;
    std::function<void()> onFindKey;
    std::function<void()> onPanic;

    bool isLearning() const { return learn.getToggleState(); }
    void setLearning(bool on);
    // The key FIND KEY would set ("A NATURAL MINOR"), or empty when not
    // enough has been sung to tell.
    void setProposal(const juce::String& key);
    const juce::String& getProposal() const { return proposal; }
    // Whether MIDI has arrived lately.
    void setActivity(bool on);
    bool getActivity() const { return active; }

    juce::Button& getLearnButton() { return learn; }
    juce::Button& getFindKeyButton() { return findKey; }
    juce::Button& getPanicButton() { return panic; }

    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    juce::Colour colour;
    ButtonLookAndFeel look;
    // Drawn as the section's switches: outlined, filled while on.
    juce::ToggleButton learn { "LEARN" };
    juce::ToggleButton findKey { "FIND KEY" };
    juce::ToggleButton panic { "PANIC" };
    juce::String proposal;
    bool active = false;
    juce::Rectangle<float> light;
};
} // namespace tonra
