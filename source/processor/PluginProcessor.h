#pragma once

#include "kernel/DSPKernel.h"
#include "parameters/BlockLength.h"
#include "presets/PresetManagerDelegate.h"
#include "processor/OnlineInfoLookup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tonra
{
class PresetManager;
class AppProperties;

// The host-facing frame: parameter bridge, saved state, undo/redo, randomise
// and the hand-off of the host's blocks to the kernel.
//
// Threads:
// - constructed and destroyed on the message thread;
// - prepareToPlay/processBlock run on the host's audio thread and are the only
//   callers of the kernel's processing;
// - parameterChanged() runs on whatever thread changes a host parameter (the
//   audio thread included): it only starts a ramp in the kernel (lock-free, see
//   ParameterRamper), sets this index's hostSynced flag (an atomic) and raises
//   the preset library's modified flag (atomic);
// - setParameterValue(), the timer, undo/redo, randomize() and the preset
//   library run on the message thread; pendingHostValues is theirs alone.
//   The editor's values reach the host parameters right after the message
//   that set them (an async update on the message thread), or at the latest
//   on the next timer tick;
// - the timer ticks ten times a second: it only hands on what other threads
//   left for it (below), and a plug-in in a session of dozens costs them no
//   more wake-ups than that;
// - the online lookup runs on its own thread and publishes its texts once
//   complete; the timer copies them into latestVersion/webUrl, which the editor
//   reads on the message thread;
// - the rules between parameters (applyParameterRules) run on the thread of
//   the change that triggers them: on the message thread they may set host
//   parameters at once; elsewhere they may only hand values over through
//   atomics for the timer to set;
// - the latency: processBlock stores the kernel's latency in wantedLatency
//   (atomic); the timer hands it to the host when it differs from the
//   reported one, so the host is never told from the audio callback, nor
//   every block. prepareToPlay (never the audio callback) tells it at once.
class PluginProcessor : public juce::AudioProcessor,
                        public PresetManagerDelegate,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::Timer,
                        private juce::AsyncUpdater
{
public:
    struct MidiEventBlock
    {
        uint64_t start = 0;
        uint64_t end = 0;
        std::vector<juce::MidiMessage> messages;
    };

    // Host blocks are cut into sub-blocks no longer than the kernel's work buffers.
    static constexpr int maxSubBlock = int(maxBlockFrames);

    PluginProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                    const BusesProperties& buses);
    ~PluginProcessor() override;

    // juce::AudioProcessor
    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    // Hosts and validators reject an unnamed program.
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    // Back to a fresh instance's DSP state at the start of the next block.
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // The state as XML when `data` is one this plug-in wrote, null otherwise
    // (what setStateInformation accepts), with `problem` saying why. The text
    // is read through the bounded XML reader and may be at most
    // maximumStateBytes long.
    static constexpr size_t maximumStateBytes = size_t(1) << 20;
    static std::unique_ptr<juce::XmlElement> parseState(const void* data, int sizeInBytes,
                                                        juce::String* problem = nullptr);
    // Makes `state` give every parameter a plain finite number inside its
    // range: a value that is not one ("nan", "5-3") takes keep(parameter),
    // the value it has now; a parameter the state does not name takes
    // unnamed(parameter) (keep(parameter) without it); a value outside the
    // range is clamped. One note per refused or clamped value.
    static juce::StringArray repairStateValues(juce::XmlElement& state, const ParameterList& parameters,
                                               const std::function<float(const Parameter&)>& keep,
                                               const std::function<float(const Parameter&)>& unnamed = {});
    // The value a restored state gives a parameter it does not name: the
    // one it has now. A product whose states may predate some of its
    // parameters gives those their defaults instead.
    virtual float valueOfUnnamedParameter(const Parameter& p);

    // Bridge
    void parameterChanged(const juce::String& id, float value) override;
    virtual bool hasKeyboard() { return false; }
    virtual void randomize();
    void timerCallback() override;
    // How often the timer hands on the latency, the online texts and what the
    // rules left for it.
    static constexpr int timerRate = 10;
    void updateParameters();
    // Tells the host the kernel's latency if it changed (message thread).
    void reportLatency();
    // The plug-in's rules between parameters (one parameter following
    // another), applied after every host parameter change except while a
    // whole state or preset is put in place. Runs on the thread of the change.
    virtual void applyParameterRules(int index, float value);
    // The host parameter of a parameter index (fixed after construction).
    juce::RangedAudioParameter* getHostParameter(int index) const;
    void setParameterValue(int index, float value, int sourceIndex);
    float getParameterValue(int index);
    bool idMatchesParameter(const juce::String& id, int index);
    void undo();
    void redo();

    // PresetManagerDelegate
    void replaceTreeState(juce::ValueTree tree) override;
    void saveFavoritePresets(juce::String text) override;
    void retrieveFavoritePresets() override;
    ParameterList* getParameters() override { return kernel->getParameters(); }
    juce::ValueTree getCurrentTreeState() override { return treeState.copyState(); }

    virtual void handleMidiMessages(const std::vector<juce::MidiMessage>& messages);
    virtual void process(juce::AudioBuffer<float>& buffer, unsigned long frameCount, unsigned long startSample) = 0;
    virtual void midiPanic() { kernel->midiPanic(); }
    virtual void checkOutMidiEvents(juce::MidiBuffer&) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(ParameterList& list);

    DSPKernel* getKernel() const { return kernel; }
    PresetManager* getPresetManager() const { return presetManager.get(); }
    juce::AudioProcessorValueTreeState& getTreeState() { return treeState; }
    juce::UndoManager& getUndoManager() { return undoManager; }
    const std::string& getProductId() const { return productId; }

    // The online texts, empty until the lookup has answered.
    juce::String latestVersion;
    juce::String webUrl;

    // Where the editor was when it last closed (not part of the saved state).
    int currentPage = 0;
    bool hasSavedSize = false;
    float savedWidth = -1.0f;
    float savedHeight = -1.0f;

protected:
    void checkTransport();

    DSPKernel* kernel;
    std::string productId;
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState treeState;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<AppProperties> appProperties;
    std::map<int, float> pendingHostValues;
    std::unique_ptr<std::atomic<bool>[]> hostSynced;
    double midiTimeOrigin = 0.0;
    std::atomic<int> wantedLatency { 0 };
    std::vector<juce::RangedAudioParameter*> hostParameters;
    // True while a state or preset replaces the whole tree: its values stand
    // as stored, no rule moves one after another.
    std::atomic<bool> replacingState { false };

private:
    void handleAsyncUpdate() override { updateParameters(); }
    std::vector<MidiEventBlock> midiBlocks;
    std::unique_ptr<OnlineInfoLookup> onlineLookup;
    bool onlineTextsCopied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
} // namespace tonra
