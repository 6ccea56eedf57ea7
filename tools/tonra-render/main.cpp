// tonra-render IN OUT [options]: the plug-in's processor over an audio file.
#include "CommandLine.h"

#include <juce_events/juce_events.h>

#include <csignal>

int main(int argc, char** argv)
{
    // A file-size limit must fail a write, not kill the process half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    tonra::CommandLine::prepareProcess();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return tonra::CommandLine::run(args);
}
