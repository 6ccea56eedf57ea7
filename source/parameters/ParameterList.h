#pragma once

#include "parameters/Parameter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tonra
{
struct ParameterBuffer
{
    float* values = nullptr; // the ramper's buffer, not owned
    bool changed = false;
    unsigned long voiceCount = 1;
};

// Per-sub-block view of every smoothed parameter, indexed by parameter index.
// Audio thread only. Sized up front so that checkout never allocates.
class ParameterBufferList
{
public:
    explicit ParameterBufferList(size_t initialSize = 0) : buffers(initialSize) {}
    virtual ~ParameterBufferList() = default;

    void checkSize(unsigned long index);
    void writeAt(unsigned long index, float* values, bool changed, unsigned long frames);
    float* getBuffer(unsigned long voice, unsigned long index);
    float* operator[](unsigned long index) { return getBuffer(0, index); }
    bool hasChanged(unsigned long index) const { return index < buffers.size() && buffers[index].changed; }

    std::vector<ParameterBuffer> buffers;
    unsigned long frameCount = 0;
};

// Owns the parameters of one kernel, offered by index, by id and in the order
// they were added. Built once on the constructing thread; afterwards only the
// parameters' value state changes (see Parameter.h).
class ParameterList
{
public:
    explicit ParameterList(int count);
    virtual ~ParameterList();

    ParameterList(const ParameterList&) = delete;
    ParameterList& operator=(const ParameterList&) = delete;

    virtual std::vector<uint64_t> getFavourites() = 0;
    virtual std::vector<uint64_t> getUnrandomizable() { return {}; }
    virtual bool displayModulations() { return true; }

    void addDSPParameter(Parameter* p);
    void addTemplate(unsigned long index, std::string id, const ParameterTemplate& t, float defaultValue);

    Parameter* getDSPParameter(int index) const;
    ParameterBase* getParameter(const std::string& id) const;
    size_t getCount() const { return parametersByIndex.size(); }

    void prepareParameters();
    void checkOutBuffers(unsigned long frames, ParameterBufferList* list);

    uint64_t rampFrames = 0;
    std::vector<ParameterBase*> parametersByIndex;
    std::vector<Parameter*> dspParameters;
};
} // namespace tonra
