#include "processor/PluginProcessor.h"

#include "files/FileReading.h"
#include "files/NumberText.h"
#include "files/XmlReading.h"
#include "parameters/GenericTemplates.h"
#include "presets/AppProperties.h"
#include "presets/PresetManager.h"

#include <cmath>

namespace tonra
{
namespace
{
// The kernel is handed sub-blocks it has work buffers for.
static_assert(PluginProcessor::maxSubBlock > 0 && (unsigned long) PluginProcessor::maxSubBlock <= maxBlockFrames,
              "sub-blocks longer than the core's work buffers");

// The host sees curved ranges in steps of 1/1000 of their travel.
float roundToThousandth(float x)
{
    return std::round(x * 1000.0f) / 1000.0f;
}

juce::NormalisableRange<float> makeRange(const Parameter& p)
{
    using Range = juce::NormalisableRange<float>;
    Range::ValueRemapFunction from0to1 = [](float start, float end, float position) {
        return start + position * (end - start);
    };
    Range::ValueRemapFunction to0to1 = [](float start, float end, float value) {
        return (value - start) / (end - start);
    };
    if (p.curve != nullptr && p.inverseCurve != nullptr)
    {
        const auto curve = p.curve;
        const auto inverse = p.inverseCurve;
        from0to1 = [curve](float start, float end, float position) {
            return GenericTemplates::map(curve, start, end, roundToThousandth(position));
        };
        to0to1 = [inverse](float start, float end, float value) {
            return roundToThousandth(GenericTemplates::map(inverse, start, end, value));
        };
    }
    else if (!p.snap)
    {
        return Range(p.minValue, p.maxValue);
    }
    Range::ValueRemapFunction snap;
    if (p.snap)
        snap = p.snap;
    return Range(p.minValue, p.maxValue, std::move(from0to1), std::move(to0to1), std::move(snap));
}

// A host parameter that reads typed text as the core parameter does: what it
// shows, plain numbers in its unit, the usual unit suffixes. A text that names
// no value leaves the parameter where it is.
template <typename HostParameter>
class TypedHostParameter : public HostParameter
{
public:
    template <typename... Args>
    explicit TypedHostParameter(const Parameter& source_, Args&&... args)
        : HostParameter(std::forward<Args>(args)...), source(source_)
    {
    }

private:
    float getValueForText(const juce::String& text) const override
    {
        const auto* self = static_cast<const juce::AudioProcessorParameter*>(this);
        const auto value = source.valueFromString(text.toStdString());
        if (!value)
            return self->getValue();
        // A curved range moves in thousandths of its travel, so the nearest
        // step may show a neighbour of the typed value ("999ms" for "1.0s"):
        // a step close by that shows the typed value is taken instead.
        const float nearest = this->convertTo0to1(*value);
        const juce::String wanted(source.stringFromValue(*value));
        if (self->getText(nearest, 1024) == wanted)
            return nearest;
        for (int k = 1; k <= 3; ++k)
            for (const float candidate : { nearest - 0.001f * float(k), nearest + 0.001f * float(k) })
                if (candidate >= 0.0f && candidate <= 1.0f && self->getText(candidate, 1024) == wanted)
                    return candidate;
        return nearest;
    }

    const Parameter& source;
};

std::unique_ptr<juce::RangedAudioParameter> makeHostParameter(const Parameter& p)
{
    const juce::ParameterID pid(p.id, 1);
    const juce::String name(p.id);
    const Parameter* source = &p;

    if (p.unit == ParameterUnit::Integer)
    {
        return std::make_unique<TypedHostParameter<juce::AudioParameterInt>>(
            p, pid, name, int(p.minValue), int(p.maxValue), int(p.defaultValue),
            juce::AudioParameterIntAttributes().withStringFromValueFunction([source](int v, int) {
                return juce::String(source->stringFromValue(float(v)));
            }));
    }
    if (p.unit == ParameterUnit::OnOff)
        return std::make_unique<TypedHostParameter<juce::AudioParameterBool>>(p, pid, name, p.defaultValue != 0.0f);

    return std::make_unique<TypedHostParameter<juce::AudioParameterFloat>>(
        p, pid, name, makeRange(p), p.defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction([source](float v, int) {
            return juce::String(source->stringFromValue(v));
        }));
}

const char* const stateType = "Parameters";
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout(ParameterList& list)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (auto* p : list.dspParameters)
        layout.add(makeHostParameter(*p));
    return layout;
}

PluginProcessor::PluginProcessor(DSPKernel* kernel_, std::string productId_, PresetManager* presetManager_,
                                 const BusesProperties& buses)
    : juce::AudioProcessor(buses),
      kernel(kernel_),
      productId(std::move(productId_)),
      treeState(*this, &undoManager, stateType, createParameterLayout(*kernel_->getParameters())),
      presetManager(presetManager_),
      hostSynced(new std::atomic<bool>[kernel_->getParameters()->getCount()])
{
    const auto count = kernel->getParameters()->getCount();
    for (size_t i = 0; i < count; ++i)
        hostSynced[i].store(false);

    appProperties = std::make_unique<AppProperties>();
    midiTimeOrigin = juce::Time::getMillisecondCounterHiRes() * 10.0;
    midiBlocks.resize(64);
    for (auto& block : midiBlocks)
        block.messages.reserve(64);

    startTimerHz(timerRate);

    hostParameters.assign(count, nullptr);
    for (auto* p : kernel->getParameters()->dspParameters)
        hostParameters[(size_t) p->index] = treeState.getParameter(p->id);

    for (auto* p : kernel->getParameters()->dspParameters)
    {
        treeState.addParameterListener(p->id, this);
        kernel->setParameter((unsigned long) p->index, p->defaultValue);
    }

    presetManager->init(this, kernel, treeState.copyState().createCopy());
    retrieveFavoritePresets();

    onlineLookup = std::make_unique<OnlineInfoLookup>(OnlineInfoLookup::configuredBaseAddress(),
                                                      juce::String(productId));
    onlineLookup->start();
}

PluginProcessor::~PluginProcessor()
{
    stopTimer();
    cancelPendingUpdate();
    onlineLookup.reset();
    // Favourites are saved whenever they change; saving them again here would
    // overwrite what another instance has saved since.
    for (auto* p : kernel->getParameters()->dspParameters)
        treeState.removeParameterListener(p->id, this);
    presetManager.reset();
    delete kernel;
    kernel = nullptr;
}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void PluginProcessor::prepareToPlay(double sampleRate, int)
{
    const int channels = getBusCount(false) > 0 ? getChannelCountOfBus(false, 0) : 0;
    kernel->init(channels, sampleRate);
    kernel->setup();
    // Whatever played before, playback starts from what a fresh instance
    // holds: the same state and input give the same samples every time.
    kernel->clear();
    // Nothing has played yet, so there is nothing to glide from: playback
    // starts on the values the host restored or set, not on a ramp from the
    // defaults.
    for (auto* p : kernel->getParameters()->dspParameters)
        p->init();
    // Hosts read the latency after preparing, and prepareToPlay is never the
    // audio callback: it is told here at once.
    wantedLatency.store(kernel->getLatency(), std::memory_order_relaxed);
    reportLatency();
}

void PluginProcessor::reset()
{
    // Hosts call this when playback stops, on a thread of their choice: the
    // kernel clears itself and its parameters land on their values at the
    // start of its next block.
    kernel->requestClear();
    kernel->requestParameterJump();
}

void PluginProcessor::checkTransport()
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return;
    if (auto bpm = position->getBpm())
        kernel->tempo = *bpm;
    if (auto ppq = position->getPpqPosition())
        kernel->ppqPosition = *ppq;
    if (auto sig = position->getTimeSignature())
    {
        kernel->timeSigNumerator = double(sig->numerator);
        kernel->timeSigDenominator = sig->denominator;
    }
    kernel->isPlaying = position->getIsPlaying();
    if (auto samples = position->getTimeInSamples())
        kernel->timeInSamples = double(*samples);
    if (auto loop = position->getLoopPoints())
    {
        kernel->loopStartPpq = loop->ppqStart;
        kernel->loopEndPpq = loop->ppqEnd;
    }
}

namespace
{
// A juce::MidiMessage keeps a message of up to this many bytes inside itself;
// a longer one (a system exclusive) would be copied to the heap.
constexpr int inlineMidiBytes = int(sizeof(void*));

bool isNoteEvent(const juce::uint8* data, int size)
{
    if (size < 3)
        return false;
    const int kind = data[0] & 0xf0;
    return kind == 0x80 || kind == 0x90;
}
} // namespace

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    checkTransport();
    // The host hears of a new latency from the message thread (the timer),
    // never from here.
    wantedLatency.store(kernel->getLatency(), std::memory_order_relaxed);

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
    {
        midi.clear();
        return;
    }
    // A reset asked for before this block happens before its MIDI arrives.
    kernel->settleRequests();

    // Cut the block at note events so that they land on their own sample.
    // Nothing here grows: the sub-block list and each sub-block's messages
    // have their room from construction. Notes past the last sub-block join
    // it, messages past a sub-block's room and system exclusives (which no
    // kernel here reads) are not passed on.
    size_t blockCount = 1;
    midiBlocks[0].start = 0;
    midiBlocks[0].end = (uint64_t) numSamples;
    midiBlocks[0].messages.clear();
    for (const auto metadata : midi)
    {
        const bool isNote = isNoteEvent(metadata.data, metadata.numBytes);
        // Positions outside the block are clamped into it.
        const auto position = (uint64_t) juce::jlimit(0, numSamples - 1, metadata.samplePosition);
        if (isNote && position != midiBlocks[blockCount - 1].start && blockCount < midiBlocks.size())
        {
            midiBlocks[blockCount - 1].end = position;
            auto& next = midiBlocks[blockCount++];
            next.start = position;
            next.end = (uint64_t) numSamples;
            next.messages.clear();
        }
        auto& messages = midiBlocks[blockCount - 1].messages;
        if (metadata.numBytes > 0 && metadata.numBytes <= inlineMidiBytes && messages.size() < messages.capacity())
            messages.emplace_back(metadata.data, metadata.numBytes, double(metadata.samplePosition));
    }

    for (size_t b = 0; b < blockCount; ++b)
    {
        const auto& block = midiBlocks[b];
        handleMidiMessages(block.messages);
        for (uint64_t offset = block.start; offset < block.end; offset += maxSubBlock)
        {
            const auto frames = std::min<uint64_t>(maxSubBlock, block.end - offset);
            process(buffer, (unsigned long) frames, (unsigned long) offset);
        }
    }

    midi.clear();
    checkOutMidiEvents(midi);
}

void PluginProcessor::handleMidiMessages(const std::vector<juce::MidiMessage>& messages)
{
    for (const auto& m : messages)
    {
        const double t = juce::Time::getMillisecondCounterHiRes() * 10.0 - midiTimeOrigin + m.getTimeStamp();
        kernel->handleMIDIEvent(const_cast<juce::uint8*>(m.getRawData()), (long long) t,
                                (long long) m.getTimeStamp());
    }
}

void PluginProcessor::parameterChanged(const juce::String& id, float value)
{
    for (auto* p : kernel->getParameters()->dspParameters)
    {
        if (id == p->id.c_str())
        {
            kernel->setParameter((unsigned long) p->index, value);
            hostSynced[(size_t) p->index].store(true, std::memory_order_relaxed);
            if (!replacingState.load(std::memory_order_acquire))
                applyParameterRules(p->index, value);
        }
    }
    presetManager->parameterHasChanged();
}

void PluginProcessor::applyParameterRules(int, float)
{
}

juce::RangedAudioParameter* PluginProcessor::getHostParameter(int index) const
{
    return hostParameters.at((size_t) index);
}

void PluginProcessor::setParameterValue(int index, float value, int sourceIndex)
{
    const auto count = kernel->getParameters()->getCount();
    if (index < 0 || (size_t) index >= count)
        throw std::out_of_range("parameter index");
    if (pendingHostValues.count(sourceIndex) == 0 && hostSynced[(size_t) index].load())
    {
        pendingHostValues[index] = value;
        triggerAsyncUpdate();
    }
    hostSynced[(size_t) index].store(true);
}

float PluginProcessor::valueOfUnnamedParameter(const Parameter& p)
{
    auto* value = treeState.getRawParameterValue(p.id);
    return value != nullptr ? value->load() : p.defaultValue;
}

float PluginProcessor::getParameterValue(int index)
{
    const auto* p = kernel->getParameters()->getDSPParameter(index);
    if (auto* raw = treeState.getRawParameterValue(p->id))
        return raw->load();
    return p->defaultValue;
}

bool PluginProcessor::idMatchesParameter(const juce::String& id, int index)
{
    return id == kernel->getParameters()->getDSPParameter(index)->id.c_str();
}

void PluginProcessor::timerCallback()
{
    reportLatency();
    updateParameters();
    if (!onlineTextsCopied && onlineLookup != nullptr && onlineLookup->isComplete())
    {
        latestVersion = onlineLookup->getLatestVersion();
        webUrl = onlineLookup->getWebUrl();
        onlineTextsCopied = true;
    }
}

void PluginProcessor::reportLatency()
{
    const int latency = wantedLatency.load(std::memory_order_relaxed);
    if (latency != getLatencySamples())
        setLatencySamples(latency);
}

void PluginProcessor::updateParameters()
{
    for (const auto& [index, value] : pendingHostValues)
    {
        const auto* p = kernel->getParameters()->getDSPParameter(index);
        if (auto* hostParameter = treeState.getParameter(p->id))
        {
            hostParameter->beginChangeGesture();
            hostParameter->setValueNotifyingHost(hostParameter->convertTo0to1(value));
            hostParameter->endChangeGesture();
        }
    }
    pendingHostValues.clear();
}

void PluginProcessor::undo()
{
    if (undoManager.canUndo())
        undoManager.undo();
}

void PluginProcessor::redo()
{
    if (undoManager.canRedo())
        undoManager.redo();
}

void PluginProcessor::randomize()
{
    undoManager.beginNewTransaction();
    for (const auto& [p, value] : kernel->randomize())
    {
        auto* hostParameter = treeState.getParameter(p->id);
        if (hostParameter == nullptr)
            continue;
        const float current = hostParameter->convertFrom0to1(hostParameter->getValue());
        if (std::abs(current - value) > 1.0e-6f * std::max(1.0f, std::abs(value)))
            hostParameter->setValueNotifyingHost(hostParameter->convertTo0to1(value));
    }
}

void PluginProcessor::replaceTreeState(juce::ValueTree tree)
{
    kernel->requestClear();
    replacingState.store(true, std::memory_order_release);
    treeState.replaceState(tree);
    replacingState.store(false, std::memory_order_release);
}

void PluginProcessor::saveFavoritePresets(juce::String text)
{
    appProperties->saveFavoritePresets(text);
}

void PluginProcessor::retrieveFavoritePresets()
{
    const auto text = appProperties->retrieveFavoritePresets();
    if (text.isNotEmpty())
        presetManager->retrieveFavoritePresets(text);
}

void PluginProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    const juce::String name = presetManager->getCurrentPresetName();
    auto tree = treeState.copyState();
    presetManager->parser->getExtraStateInformation(tree);
    tree.setProperty("PresetName", name, nullptr);
    tree.setProperty("HasPresetBeenModified", presetManager->isModified.load() ? 1 : 0, nullptr);
    if (auto xml = tree.createXml())
        copyXmlToBinary(*xml, destination);
}

std::unique_ptr<juce::XmlElement> PluginProcessor::parseState(const void* data, int sizeInBytes, juce::String* problem)
{
    const auto refuse = [problem](const juce::String& why) {
        if (problem != nullptr)
            *problem = why;
        return std::unique_ptr<juce::XmlElement>();
    };
    // The block copyXmlToBinary writes: a magic number, the text's length,
    // the UTF-8 text and a zero byte. It is read here rather than with
    // getXmlFromBinary, so that the text goes through the bounded XML reader:
    // a host hands over whatever its project file holds.
    constexpr juce::uint32 xmlMagic = 0x21324356;
    constexpr int headerBytes = 8;
    if (data == nullptr || sizeInBytes <= headerBytes)
        return refuse("is too short to be a state");
    if (size_t(sizeInBytes) > maximumStateBytes)
        return refuse("is larger than " + Files::describeSize(maximumStateBytes));
    if (juce::ByteOrder::littleEndianInt(data) != xmlMagic)
        return refuse("does not start like a state");
    const auto length = (int) juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (length <= 0)
        return refuse("holds no text");
    const auto text =
        juce::String::fromUTF8(static_cast<const char*>(data) + headerBytes, std::min(sizeInBytes - headerBytes, length));

    juce::String xmlProblem;
    auto xml = Files::parseXml(text, &xmlProblem);
    if (xml == nullptr)
        return refuse(xmlProblem);
    if (!xml->hasTagName(stateType))
        return refuse("is not a state of this plug-in (its root is <" + xml->getTagName() + ">)");
    return xml;
}

juce::StringArray PluginProcessor::repairStateValues(juce::XmlElement& state, const ParameterList& parameters,
                                                    const std::function<float(const Parameter&)>& keep,
                                                    const std::function<float(const Parameter&)>& unnamed)
{
    juce::StringArray notes;
    for (const auto* parameter : parameters.dspParameters)
    {
        const juce::String id(parameter->id);
        juce::XmlElement* child = nullptr;
        for (auto* candidate : state.getChildWithTagNameIterator("PARAM"))
            if (candidate->getStringAttribute("id") == id)
                child = candidate;
        if (child == nullptr)
        {
            // JUCE's tree state keeps the value of a parameter the state does
            // not name, but would save it without a value afterwards. The
            // value is given here, in the order of ids a fresh instance has.
            int at = 0;
            for (auto* other : state.getChildIterator())
            {
                if (other->hasTagName("PARAM") && other->getStringAttribute("id").compare(id) > 0)
                    break;
                ++at;
            }
            child = new juce::XmlElement("PARAM");
            child->setAttribute("id", id);
            child->setAttribute("value", unnamed ? unnamed(*parameter) : keep(*parameter));
            state.insertChildElement(child, at);
            continue;
        }
        if (!child->hasAttribute("value"))
        {
            child->setAttribute("value", keep(*parameter));
            continue;
        }

        const auto text = child->getStringAttribute("value");
        const auto value = Files::parseDecimal(text);
        if (!value)
        {
            notes.add(id + " \"" + text + "\" is not a number; left as it was");
            child->setAttribute("value", keep(*parameter));
            continue;
        }
        const auto clamped = juce::jlimit(double(parameter->minValue), double(parameter->maxValue), *value);
        if (clamped != *value)
        {
            notes.add(id + " " + text + " is outside " + juce::String(parameter->minValue) + " .. "
                      + juce::String(parameter->maxValue) + "; set to " + juce::String(clamped));
            child->setAttribute("value", clamped);
        }
    }
    return notes;
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    auto xml = parseState(data, sizeInBytes);
    if (xml == nullptr)
        return;
    repairStateValues(
        *xml, *kernel->getParameters(),
        [this](const Parameter& p) {
            auto* value = treeState.getRawParameterValue(p.id);
            return value != nullptr ? value->load() : p.defaultValue;
        },
        [this](const Parameter& p) { return valueOfUnnamedParameter(p); });

    kernel->requestClear();
    replacingState.store(true, std::memory_order_release);
    treeState.replaceState(juce::ValueTree::fromXml(*xml));
    replacingState.store(false, std::memory_order_release);
    // Hosts may restore a state after prepareToPlay (LV2 prepares at
    // instantiation): playback still starts on the restored values.
    kernel->requestParameterJump();
    presetManager->parser->setExtraStateInformation(xml.get());
    presetManager->restoredPresetName = xml->getStringAttribute("PresetName");
    presetManager->isModified = xml->getBoolAttribute("HasPresetBeenModified", false);
    presetManager->setPreset(presetManager->restoredPresetName, false);
}
} // namespace tonra
