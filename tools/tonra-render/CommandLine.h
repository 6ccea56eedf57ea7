#pragma once

#include <juce_core/juce_core.h>

// The renderer's command line: parses the options, runs the job, prints the
// summary or the error, and returns the exit code.
namespace CommandLine
{
int run(const juce::StringArray& args);
juce::String usage();
} // namespace CommandLine
