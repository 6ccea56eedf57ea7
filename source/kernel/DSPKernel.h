#pragma once

#include "kernel/BufferList.h"
#include "parameters/ParameterList.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tonra
{
// The real-time half of a plug-in: parameters, rates, transport and the
// processing entry.
//
// Threads: constructed and destroyed on the message thread while no audio
// runs. init() and setup() run in the processor's prepareToPlay, on whatever
// thread the host prepares on (often the message thread), never while
// process() runs; they may allocate. process(), clear() and the MIDI
// handling run on the audio thread (the host's processBlock), and never
// allocate. setParameter() may run on any thread: smoothed parameters hand
// over through their ramper (ParameterRamper.h), NoRamp parameters through
// updateParameter(), which a concrete kernel implements with atomics.
// requestClear() may run on any thread; the flag is consumed at the start of
// the next process, or earlier by settleRequests() (audio thread), which a
// host block calls before it hands over its MIDI so that a clear asked for
// before the block does not drop the block's notes. randomize() runs on the
// message thread.
class DSPKernel
{
public:
    DSPKernel();
    virtual ~DSPKernel();

    DSPKernel(const DSPKernel&) = delete;
    DSPKernel& operator=(const DSPKernel&) = delete;

    virtual void clear() = 0;
    virtual float getFineTunedRandomize(std::map<int, float> chosen, int index, float value);
    virtual std::string destinationNameToParameter(std::string name) { return name; }
    virtual void setup() {}
    virtual void midiPanic() {}
    virtual void process(unsigned long frameCount, unsigned long startSample, long bus);
    virtual void handleMIDIEvent(unsigned char* data, long long timeStamp, long long sampleOffset);
    virtual void updateParameter(unsigned long index, float value) = 0;
    virtual int getLatency() { return 0; }
    virtual void startRamp(unsigned long index, float value, unsigned long frames);

    void allocParameters(ParameterList* list);
    void initParameters();
    void init(int channels, double sampleRate);
    void setParameter(unsigned long index, float value) { startRamp(index, value, (unsigned long) rampFrames); }
    float getParameter(unsigned long index);
    ParameterList* getParameters() const { return parameters; }
    void requestClear() { clearRequested.store(true, std::memory_order_release); }
    // Applies a pending clear and parameter jump now (audio thread).
    void settleRequests();
    // Every smoothed parameter lands on its latest value at the start of the
    // next process call instead of gliding there: for a restored state, which
    // is a new starting point rather than a move.
    void requestParameterJump() { jumpRequested.store(true, std::memory_order_release); }
    std::vector<std::pair<Parameter*, float>> randomize();
    // The kernel's own random numbers (randomize() and its hooks draw from
    // them; the message thread's, like randomize()).
    uint32_t random();
    float randomUnit(); // [0, 1)

    // Host transport, written by the processor before every block.
    double tempo = 120.0;
    double timeSigNumerator = 4.0;
    int64_t timeSigDenominator = 4;
    double ppqPosition = 0.0;
    bool isPlaying = false;
    double timeInSamples = 0.0;
    double loopStartPpq = 0.0;
    double loopEndPpq = 0.0;

    BufferList* outputBufferList = nullptr;
    float inverseNyquist = 0.0f;
    float nyquist = 0.0f;
    uint64_t rampFrames = 0;
    double sampleRate = 44100.0;
    int32_t channelCount = 2;

    std::vector<std::vector<float>> feedbackBuffers;
    std::vector<uint8_t> feedbackFlags;
    bool feedbackEnabled = true;

protected:
    ParameterList* parameters = nullptr;
    bool parametersAlloc = false;
    bool parametersInit = false;
    std::atomic<bool> clearRequested { false };
    std::atomic<bool> jumpRequested { false };
    uint64_t randomState = 1;
};
} // namespace tonra
