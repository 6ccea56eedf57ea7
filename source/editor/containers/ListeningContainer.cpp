/*
 * Keeps a container subscribed to its parameter's tree: attach registers the listener and pushes
 * the current plain value once, and stopListening unregisters it.
 */
#include "editor/containers/ListeningContainer.h"

namespace tonra
{
ListeningContainer::~ListeningContainer()
{
    stopListening();
}

void ListeningContainer::stopListening()
{
    if (tree != nullptr && parameter != nullptr)
        tree->removeParameterListener(juce::String(parameter->id), this);
    tree = nullptr;
}

void ListeningContainer::attach(juce::AudioProcessorValueTreeState& tree_)
{
    if (parameter == nullptr)
        return;
    tree = &tree_;
    const juce::String id(parameter->id);
    tree->addParameterListener(id, this);
    hostParameter = tree->getParameter(id);
    // The first call gives the container the current value at once, without waiting for a change.
    if (hostParameter != nullptr)
        parameterChanged(id, hostParameter->convertFrom0to1(hostParameter->getValue()));
}
} // namespace tonra
