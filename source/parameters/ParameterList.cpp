/*
 * ParameterList owns heap-allocated parameters in one slot per index and keeps a second list in
 * the order they were added. Each audio block, prepareParameters() and then checkOutBuffers() pull
 * every DSP parameter's ramp buffer into the ParameterBufferList slot of its index. The buffer
 * list only records pointers and change flags, and it grows whenever an index beyond its size is
 * written or read.
 */
#include "parameters/ParameterList.h"

#include <cstdlib>

namespace tonra
{
void ParameterBufferList::checkSize(unsigned long index)
{
    // This grows the list to index + 1 slots, which allocates. Sizing the list to the parameter
    // count beforehand keeps this branch from running on the audio thread.
    if (index >= buffers.size())
        buffers.resize(index + 1);
}

void ParameterBufferList::writeAt(unsigned long index, float* values, bool changed, unsigned long frames)
{
    frameCount = frames;
    if (changed)
    {
        checkSize(index);
        buffers[index].values = values;
        buffers[index].changed = true;
    }
    else if (index < buffers.size())
    {
        // An unchanged parameter keeps its earlier buffer pointer and only loses its flag. An
        // index that was never written is not added.
        buffers[index].changed = false;
    }
}

float* ParameterBufferList::getBuffer(unsigned long, unsigned long index)
{
    checkSize(index);
    // The result is null until writeAt() has stored a changed buffer for this index. The voice
    // argument is ignored.
    return buffers[index].values;
}

ParameterList::ParameterList(int count) : parametersByIndex((size_t) count, nullptr)
{
}

ParameterList::~ParameterList()
{
    for (auto* p : parametersByIndex)
        delete p;
}

void ParameterList::addDSPParameter(Parameter* p)
{
    if (p->id.find(':') != std::string::npos)
        std::abort(); // ids are used as keys in presets and the host tree
    parametersByIndex.at((size_t) p->index) = p;
    dspParameters.push_back(p);
}

void ParameterList::addTemplate(unsigned long index, std::string id, const ParameterTemplate& t, float defaultValue)
{
    addDSPParameter(new Parameter(int(index), std::move(id), t, defaultValue, 0));
}

Parameter* ParameterList::getDSPParameter(int index) const
{
    return dynamic_cast<Parameter*>(parametersByIndex.at((size_t) index));
}

ParameterBase* ParameterList::getParameter(const std::string& id) const
{
    for (auto* p : parametersByIndex)
        if (p != nullptr && p->id == id)
            return p;
    return nullptr;
}

void ParameterList::prepareParameters()
{
    for (auto* p : dspParameters)
        p->prepare(rampFrames);
}

void ParameterList::checkOutBuffers(unsigned long frames, ParameterBufferList* list)
{
    for (auto* p : dspParameters)
    {
        bool changed = false;
        float* b = p->checkoutValue(frames, &changed);
        if (b != nullptr)
            list->writeAt((unsigned long) p->index, b, changed, frames);
    }
}
} // namespace tonra
