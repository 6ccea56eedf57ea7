/*
 * Collects the run's inputs and output targets, checks every target before anything is written,
 * then fills each target's temporary and moves them all into place only after every temporary is
 * finished. protect and plan must come before open, write or writeWav. plan refuses a target that
 * is a protected input (unless its option is the named exception), that is already planned, or
 * that Files::checkTarget refuses. open creates each temporary on first use and keeps it in the
 * Planned entry. commit finishes every temporary before committing any, and abandon drops them all
 * on any failure.
 */
#include "OutputFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonra
{
OutputFiles::OutputFiles(bool force_) : force(force_)
{
}

void OutputFiles::protect(const juce::File& file, const juce::String& what, const juce::String& unless)
{
    // An empty File means the option was not given, so there is nothing to protect.
    if (file != juce::File())
        inputs.push_back({ file, what, unless });
}

juce::String OutputFiles::plan(const juce::File& file, const juce::String& option)
{
    // Inputs are checked before other targets and compared with sameFile, so two spellings of one
    // path are caught, and a name that is both an input and a target is reported as an input.
    for (const auto& input : inputs)
        if (option != input.unless && Files::sameFile(file, input.file))
            return "the output would overwrite the " + input.what + ": " + file.getFullPathName() + " (" + option + ")";
    for (const auto& other : planned)
        if (Files::sameFile(file, other.file))
            return file.getFullPathName() + " is named twice, by " + other.option + " and " + option;

    // The Target filled in by checkTarget is kept, so open later creates the temporary for exactly
    // what was checked here.
    Planned p { file, option, {}, nullptr };
    const auto refusal = Files::checkTarget(file, force, p.target, "exists (use --force to replace it)");
    if (refusal.isNotEmpty())
        return file.getFullPathName() + " " + refusal;
    planned.push_back(std::move(p));
    return {};
}

OutputFiles::Planned* OutputFiles::find(const juce::File& file)
{
    // Matches by File equality rather than sameFile, so open must be given the same File that was
    // passed to plan.
    for (auto& p : planned)
        if (p.file == file)
            return &p;
    return nullptr;
}

Files::PendingFile* OutputFiles::open(const juce::File& file, juce::String& problem)
{
    auto* p = find(file);
    if (p == nullptr)
    {
        jassertfalse; // every target is planned before it is written
        problem = file.getFullPathName() + " was not checked before writing";
        return nullptr;
    }
    // Created once per target; later calls for the same file return the same temporary.
    if (p->pending == nullptr)
    {
        juce::String why;
        p->pending = Files::PendingFile::create(p->target, why);
        if (p->pending == nullptr)
        {
            problem = file.getFullPathName() + " " + why;
            return nullptr;
        }
    }
    return p->pending.get();
}

bool OutputFiles::write(const juce::File& file, const void* data, size_t size, juce::String& problem)
{
    auto* pending = open(file, problem);
    if (pending == nullptr)
        return false;
    pending->write(data, size);
    juce::String why;
    if (!pending->finish(why))
    {
        problem = file.getFullPathName() + " " + why;
        return false;
    }
    return true;
}

bool OutputFiles::writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                           bool floatOutput, juce::String& problem)
{
    auto* pending = open(file, problem);
    if (pending == nullptr)
        return false;
    {
        juce::WavAudioFormat wav;
        // The writer owns the stream it is given; the stream only borrows the file.
        auto stream = pending->createStream();
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
            stream.get(), sampleRate, (unsigned) audio.getNumChannels(), floatOutput ? 32 : 24, {}, 0));
        if (writer == nullptr)
        {
            problem = "cannot write " + file.getFullPathName() + " as WAV";
            return false;
        }
        // Ownership passes to the writer only once the writer exists; if creation failed, the
        // unique_ptr still deletes the stream.
        stream.release();
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
        // The header is completed when the writer goes; every write it makes,
        // that one included, is checked by the file itself.
    }
    juce::String why;
    if (!pending->finish(why))
    {
        problem = file.getFullPathName() + " " + why;
        return false;
    }
    return true;
}

bool OutputFiles::commit(juce::String& problem)
{
    // First pass: a target that was never opened, or one whose finish fails, stops the run before
    // any target is touched.
    for (auto& p : planned)
    {
        juce::String why;
        if (p.pending == nullptr || !p.pending->finish(why))
        {
            problem = p.file.getFullPathName() + " " + (why.isNotEmpty() ? why : juce::String("was not written"));
            abandon();
            return false;
        }
    }
    juce::StringArray written;
    // Second pass commits in plan order; a failure here comes after earlier targets are already in
    // place, so their names are added to the message.
    for (auto& p : planned)
    {
        juce::String why;
        if (!p.pending->commit(force, why))
        {
            problem = p.file.getFullPathName() + " " + why;
            if (!written.isEmpty())
                problem << " (already written: " << written.joinIntoString(", ") << ")";
            abandon();
            return false;
        }
        written.add(p.file.getFullPathName());
    }
    return true;
}

void OutputFiles::abandon()
{
    for (auto& p : planned)
        p.pending.reset();
}
} // namespace tonra
