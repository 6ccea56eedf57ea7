// A host that owes nothing to JUCE: jalv runs the LV2 under a private JACK
// server (dummy driver, no audio hardware), and jack_iodelay measures the
// delay through it, which must equal the latency jalv reports for it.
#include "support/TemporaryFolder.h"
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tonra;

namespace
{
bool installed(const char* tool)
{
    return juce::File("/usr/bin").getChildFile(tool).existsAsFile();
}

juce::String runToEnd(const juce::StringArray& command)
{
    juce::ChildProcess p;
    if (!p.start(command))
        return {};
    auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish(20000);
    return out;
}

// The plug-in's state as jalv loads it: our blob with DryWet at 0, so the
// measured signal takes the latency-matched dry path only.
juce::File writeJalvState(const juce::File& folder)
{
    juce::XmlElement root("Parameters");
    root.setAttribute("PresetName", "DEFAULT");
    root.setAttribute("HasPresetBeenModified", 1);
    auto* p = root.createNewChildElement("PARAM");
    p->setAttribute("id", "DryWet");
    p->setAttribute("value", 0.0);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(root, blob);

    const juce::String prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    const juce::String uri = TONRA_LV2_URI;
    folder.createDirectory();
    folder.getChildFile("manifest.ttl")
        .replaceWithText(prefixes + "<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri
                         + "> ;\n\trdfs:seeAlso <state.ttl> .\n");
    folder.getChildFile("state.ttl")
        .replaceWithText(prefixes + "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri + "> ;\n\tstate:state [\n\t\t<"
                         + uri + ":StateString> \"" + blob.toBase64Encoding() + "\"\n\t] .\n");
    return folder;
}

// The last delay jack_iodelay printed, in frames (-1 when it measured nothing).
double measure(const juce::StringArray& connections)
{
    juce::ChildProcess iodelay;
    if (!iodelay.start(juce::StringArray { "timeout", "4", "stdbuf", "-o0", "jack_iodelay" }))
        return -1;
    juce::Thread::sleep(700);
    for (int i = 0; i + 1 < connections.size(); i += 2)
        runToEnd({ "jack_connect", connections[i], connections[i + 1] });
    const auto text = iodelay.readAllProcessOutput().replaceCharacter('\r', '\n');
    iodelay.waitForProcessToFinish(10000);
    double frames = -1;
    for (const auto& line : juce::StringArray::fromLines(text))
        if (line.contains("frames") && line.contains("total roundtrip"))
            frames = line.trim().upToFirstOccurrenceOf(" ", false, false).getDoubleValue();
    return frames;
}

TEST(JackHost, MeasuredDelayEqualsTheReportedLatency)
{
    for (const char* tool : { "jackd", "jalv", "jack_iodelay", "jack_connect", "jack_lsp", "jack_wait" })
        ASSERT_TRUE(installed(tool)) << tool << " is missing: scripts/setup installs it";

    // One fixed name: JACK keeps a small table of servers, and every new name
    // would take a slot of it.
    const juce::String serverName = "tonra-test";
    runToEnd({ "pkill", "-TERM", "-x", "-f", "jackd -n tonra-test -d dummy.*" });
    setenv("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("LV2_PATH", TONRA_LV2_DIRECTORY, 1);

    juce::ChildProcess server;
    ASSERT_TRUE(server.start(juce::StringArray { "jackd", "-n", serverName, "-d", "dummy", "-r", "48000", "-p", "512" }));
    runToEnd({ "jack_wait", "-w", "-t", "10" });

    const auto stateFolder = makeTemporaryFolder("tonra-jalv-state");
    writeJalvState(stateFolder);
    juce::ChildProcess jalv;
    const auto command = "sleep 60 | exec jalv -x -n tonra -l '" + stateFolder.getFullPathName() + "' '"
                         + TONRA_LV2_URI + "'";
    ASSERT_TRUE(jalv.start(juce::StringArray { "/bin/sh", "-c", command }));

    juce::String ports;
    for (int attempt = 0; attempt < 100 && !ports.contains("tonra:audio_out_1"); ++attempt)
    {
        juce::Thread::sleep(100);
        ports = runToEnd({ "jack_lsp", "-l", "tonra:audio_out_1" });
    }
    ASSERT_TRUE(ports.contains("tonra:audio_out_1")) << "jalv did not start: " << jalv.readAllProcessOutput();

    // The latency jalv reports for the plug-in, from its output port.
    const auto range = ports.fromFirstOccurrenceOf("playback latency = [", false, false).trim();
    const int reported = range.upToFirstOccurrenceOf(" ", false, false).getIntValue();
    EXPECT_EQ(reported, 2048);

    // What the loop alone costs (the server breaks the cycle with one period),
    // then the loop through the plug-in.
    const double loop = measure({ "jack_delay:out", "jack_delay:in" });
    const double through = measure({ "jack_delay:out", "tonra:audio_in_1", "tonra:audio_out_1", "jack_delay:in" });
    ASSERT_GT(loop, 0.0);
    ASSERT_GT(through, 0.0);
    EXPECT_NEAR(through - loop, double(reported), 1.0) << "loop " << loop << ", through the plug-in " << through;

    // Stop both gracefully, so that the server frees its slot in JACK's table.
    runToEnd({ "pkill", "-TERM", "-f", "jalv -x -n tonra -l " + stateFolder.getFullPathName() });
    runToEnd({ "pkill", "-TERM", "-f", "jackd -n " + serverName + " -d dummy" });
    jalv.waitForProcessToFinish(5000);
    server.waitForProcessToFinish(5000);
    stateFolder.deleteRecursively();
}
} // namespace
