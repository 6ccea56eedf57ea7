#pragma once

#include "dsp/Buffer.h"
#include "dsp/PSOLAGrainData.h"
#include "dsp/PitchShifterPSOLAParameters.h"
#include "dsp/PitchShifterPSOLAVoice.h"
#include "dsp/PitchTracking.h"
#include "dsp/ProcessBlock.h"
#include "dsp/RingBuffer.h"
#include "parameters/ParameterRamper.h"

#include <cstdint>
#include <memory>
#include <vector>

// Pitch-synchronous overlap-add engine: keeps each channel's input history,
// analyses the pitch of channel 0 once every N input samples, lays input pitch
// marks one period apart, and lets its voices place and render output grains.
// Normal mode looks ahead with a latency of N samples; real-time mode has none.
//
// Threads: init() allocates (histories, ring, pools) and runs while no audio
// is processed. process(), clear() and the setters run on the audio thread.
// The kernel applies parameter changes that arrive on other threads at the
// start of a block, so nothing here is shared between threads.
class PitchShifterPSOLA : public MultiChannelProcessBlock<PitchShifterPSOLAParameters<ProcessBlockParameters>>
{
public:
    using Parameters = PitchShifterPSOLAParameters<ProcessBlockParameters>;
    using VoiceParameters = PitchShifterPSOLAVoiceParameters<ProcessBlockParameters>;

    // History that grain reads may reach before the oldest kept input.
    static constexpr long headRoom = 4096;
    static constexpr float lowestAcceptedNote = 20.0f;
    static constexpr float highestAcceptedNote = 96.0f;
    static constexpr float voicedFromNote = 36.0f;
    static constexpr float silenceLevel = 0.001f;
    // Where the smoothed input pitch starts before the first analysis (A3).
    static constexpr float initialInputPitch = 57.0f;
    static constexpr int initialPeriod = 200;

    // One channel's input history. The history is a window that slides
    // forward through a longer array, one block at a time, and is moved back
    // to the array's start only when it reaches the end, instead of moving
    // 2N samples after every block.
    struct ChannelData
    {
        explicit ChannelData(uint64_t length) : data(length), size(length) {}
        virtual ~ChannelData() = default;
        Buffer<float> data;
        uint64_t size;
        uint64_t start = 0; // where the window begins
    };

    explicit PitchShifterPSOLA(size_t voiceCount = 10, bool perVoiceBuffers = false);
    ~PitchShifterPSOLA() override;

    PitchShifterPSOLA(const PitchShifterPSOLA&) = delete;
    PitchShifterPSOLA& operator=(const PitchShifterPSOLA&) = delete;

    void init(int channels, double rate) override;
    void clear() override;
    void process(float* buffer, unsigned long frames, unsigned long channel, Parameters parameters) override;

    // The mode change starts the next block from silence with the new latency.
    void setRealTime(bool on)
    {
        if (on != realTime)
        {
            realTime = on;
            needsClear = true;
        }
    }
    // Every voice's next output mark becomes voice 0's.
    void alignVoices();

    uint32_t getLatency() const { return realTime ? 0u : uint32_t(analysisLength); }
    const std::vector<PSOLA::InputGrainData>& getInputMarks() const { return inputMarks; }
    float getSmoothedPitchGoal() const { return inputPitch->getGoal(); }

    std::vector<PitchShifterPSOLAVoice*> voices;
    bool realTime = false;
    uint64_t analysisLength = 4096;
    PitchTracking* tracker;
    RingBuffer<float> analysisRing;
    ParameterRamper* inputPitch;
    std::vector<std::unique_ptr<ChannelData>> channels;
    int period = initialPeriod;
    bool voiced = false;
    float periodFraction = 0.0f;
    std::vector<PSOLA::InputGrainData> inputMarks;
    Buffer<float> readPositions;
    Buffer<float> window;
    bool perVoiceBuffers;
    std::vector<Buffer<float>> outputBuffers;
    bool needsClear = false;
    bool syncVoices = false;
    bool silenceArmed = false;

private:
    void analyse();
    void layInputMarks(unsigned long frames);
    void ageInputMarks(unsigned long frames);

    // The window: head room, 2N kept samples, the longest block, and 2N
    // more that grain reads past the newest input may reach.
    uint64_t historyLength = 0;
};
