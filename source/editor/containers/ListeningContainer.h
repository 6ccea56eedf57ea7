#pragma once

#include "editor/containers/UIContainer.h"

#include <atomic>

namespace tonra
{
// A container that follows its host parameter itself instead of through a
// JUCE attachment: a change may be reported on any thread, so the kinds that
// derive from this only store the value there and raise pendingUpdate; their
// update() applies it on the message thread.
class ListeningContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    using UIContainer::UIContainer;
    ~ListeningContainer() override;

    // Starts listening and takes the parameter's current value.
    void attach(juce::AudioProcessorValueTreeState& tree) override;

protected:
    // Derived destructors call this first, so that no report reaches a
    // half-destroyed container.
    void stopListening();

    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::RangedAudioParameter* hostParameter = nullptr;
    std::atomic<bool> pendingUpdate { false };
};
} // namespace tonra
