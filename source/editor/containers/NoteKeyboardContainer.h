#pragma once

#include "dsp/ScaleQuantiser.h"
#include "editor/containers/UIContainer.h"

#include <array>
#include <atomic>

namespace tonra
{
// One octave of keys, C to B, each the on/off switch of its pitch class for
// the correction. The keys of the current key's scale are filled in the
// section colour, brightly while on; a key switched off is crossed out.
//
// Threads: parameter notifications may arrive on any thread; they only store
// the values (atomics) and raise pendingUpdate. update(), on the message
// thread, takes them over and repaints if anything changed. Clicks write the
// host parameters on the message thread, one undoable gesture per click.
class NoteKeyboardContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // `noteC` is C's switch; `linked` holds the switches of C# to B, then the
    // key and the scale parameters.
    NoteKeyboardContainer(ParameterBase* noteC, std::string title, std::vector<ParameterBase*> linked);
    ~NoteKeyboardContainer() override;

    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void parameterChanged(const juce::String& id, float value) override;
    void update() override;
    void setMainColor(juce::Colour c) override;
    void setIsGrey(bool grey) override;

    // What is drawn (message thread): switch states and the scale.
    bool isOn(int pitchClass) const { return shownOn[(size_t) pitchClass]; }
    bool isInScale(int pitchClass) const { return shown.inScale(pitchClass); }
    // The key (pitch class) under a point of the container, or -1.
    int keyAt(juce::Point<float> p) const;
    juce::Rectangle<float> getKeyBounds(int pitchClass) const;
    // Switches a key as a click does.
    void toggle(int pitchClass);
    // The pitch classes MIDI holds (bit 0 is C), lit on the keys
    // (message thread).
    void setHeldClasses(uint32_t classes);
    bool isHeld(int pitchClass) const { return (held >> pitchClass) & 1u; }
    juce::Colour heldColour { 0xFF977BE4 };

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    // A switch has no value to type: right clicks do nothing here.
    void handleMouseDown(const juce::MouseEvent&) override {}

private:
    void stopListening();
    bool isBlack(int pitchClass) const;

    std::array<ParameterBase*, 12> notes {};
    ParameterBase* keyParameter = nullptr;
    ParameterBase* scaleParameter = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;

    std::array<std::atomic<bool>, 12> on {};
    std::atomic<int> key { 0 };
    std::atomic<int> scale { 1 };
    std::atomic<bool> pendingUpdate { true };
    uint32_t held = 0;

    std::array<bool, 12> shownOn {};
    ScaleQuantiser shown;
    juce::Rectangle<float> keys;
};
} // namespace tonra
