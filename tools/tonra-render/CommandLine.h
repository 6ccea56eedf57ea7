#pragma once

#include <juce_core/juce_core.h>

namespace tonra
{
// The renderer's command line: parses the options, runs the job, prints the
// summary or the error, and returns the exit code.
namespace CommandLine
{
int run(const juce::StringArray& args);
// What main() does before run(): no online lookup unless TONRA_INFO_URL is
// set, and temporaries removed when the run is interrupted.
void prepareProcess();
juce::String usage();
} // namespace CommandLine
} // namespace tonra
