/*
 * Routes MIDI between the host, the kernel and an optional on-screen keyboard listener. Incoming
 * messages go to the base class first and are then mirrored to the listener. process hands an
 * output bus to a MidiKernel when the plug-in has audio output. checkOutMidiEvents turns the
 * kernel's queued events into host MIDI and also reports note events to the listener. Everything
 * runs on the audio thread, so the listener is called from there.
 */
#include "processor/MidiProcessor.h"

#include "kernel/MidiKernel.h"

namespace tonra
{
MidiProcessor::MidiProcessor(DSPKernel* kernel_, std::string productId_, PresetManager* presetManager_,
                             const BusesProperties& buses)
    : PluginProcessor(kernel_, std::move(productId_), presetManager_, buses)
{
}

void MidiProcessor::handleMidiMessages(const std::vector<juce::MidiMessage>& messages)
{
    PluginProcessor::handleMidiMessages(messages);
    if (!hasKeyboard() || keyboardListener == nullptr)
        return;
    for (const auto& m : messages)
    {
        // A note-on with velocity 0 is not counted here but falls to the next test, which treats
        // it as a note-off.
        if (m.isNoteOn(false))
            keyboardListener->noteOn(m.getNoteNumber());
        else if (m.isNoteOff(true))
            keyboardListener->noteOff(m.getNoteNumber());
        else if (m.isPitchWheel() && m.getChannel() == 1)
            keyboardListener->pitchWheel(float(m.getPitchWheelValue()) / 16383.0f);
        else if (m.isController() && m.getControllerNumber() == 1 && m.getChannel() == 1)
            keyboardListener->modulationWheel(float(m.getControllerValue()) / 127.0f);
        else if (m.isController() && m.getControllerNumber() == 113)
            xAxisValueChanged(float(m.getControllerValue()) / 127.0f * 2.0f - 1.0f);
        else if (m.isController() && m.getControllerNumber() == 114)
            yAxisValueChanged(float(m.getControllerValue()) / 127.0f * 2.0f - 1.0f);
    }
}

void MidiProcessor::process(juce::AudioBuffer<float>& buffer, unsigned long frameCount, unsigned long startSample)
{
    if (hasAudioOutput())
    {
        // Created on the first call; later calls only refresh the channel pointers.
        if (instrumentOutputs == nullptr)
            instrumentOutputs = std::make_unique<BufferList>();
        auto out = getBusBuffer(buffer, false, 0);
        for (int c = 0; c < BufferList::maxChannels; ++c)
            (*instrumentOutputs)[c] = c < out.getNumChannels() ? out.getWritePointer(c) : nullptr;
        if (auto* midiKernel = dynamic_cast<MidiKernel*>(kernel))
            midiKernel->setBuffers(instrumentOutputs.get());
    }
    // Runs whether or not the kernel was given buffers; bus index 0 is always used.
    kernel->process(frameCount, startSample, 0);
}

void MidiProcessor::midiPanic()
{
    PluginProcessor::midiPanic();
    if (keyboardListener != nullptr)
        for (int note = 0; note < 128; ++note)
            keyboardListener->noteOff(note);
}

void MidiProcessor::checkOutMidiEvents(juce::MidiBuffer& out)
{
    auto* midiKernel = dynamic_cast<MidiKernel*>(kernel);
    if (midiKernel == nullptr)
        return;
    for (const auto& e : midiKernel->outgoingEvents)
    {
        // Only two- and three-byte messages are forwarded; events of any other length are dropped.
        const int length = juce::MidiMessage::getMessageLengthFromFirstByte(e.status);
        if (length == 3)
            out.addEvent(juce::MidiMessage(e.status, e.data1, e.data2), int(e.sampleOffset));
        else if (length == 2)
            out.addEvent(juce::MidiMessage(e.status, e.data1), int(e.sampleOffset));
    }
    // Cleared after forwarding, so each event reaches the host only once.
    midiKernel->outgoingEvents.clear();

    if (!hasKeyboard() || keyboardListener == nullptr)
        return;
    // Scans the whole output buffer, so note events already in it are shown on the keyboard along
    // with the kernel's.
    for (const auto metadata : out)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn(false))
            keyboardListener->noteOn(m.getNoteNumber());
        else if (m.isNoteOff(true))
            keyboardListener->noteOff(m.getNoteNumber());
    }
}
} // namespace tonra
