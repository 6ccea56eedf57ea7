#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tonra
{
// Asks the maker's web service, once, for the latest version text and the
// help address of a product.
//
// Threads: created, started and destroyed by the processor on the message
// thread; run() performs the two requests on its own thread. The texts are
// written before `complete` is set (release) and only read after it is seen
// (acquire), so a reader never sees them half-written. Destruction cancels a
// request in flight and never waits for the network: a host may create and
// destroy many instances quickly while offline.
class OnlineInfoLookup : private juce::Thread
{
public:
    static constexpr int timeoutMs = 3000;

    // An empty base address disables the lookup: it completes at once, empty.
    OnlineInfoLookup(juce::String baseAddress, juce::String productId);
    ~OnlineInfoLookup() override;

    void start();
    bool isComplete() const { return complete.load(std::memory_order_acquire); }
    // Valid once isComplete() is true.
    const juce::String& getLatestVersion() const { return latestVersion; }
    const juce::String& getWebUrl() const { return webUrl; }

    // The address in effect: the TONRA_INFO_URL environment variable when it
    // is set (even empty), else the address the plug-in was built with,
    // unless the program has switched that off (see below).
    static juce::String configuredBaseAddress();
    // A program that is not a plug-in (tonra-render) switches the built-in
    // address off: it then looks up nothing unless the user sets
    // TONRA_INFO_URL. The plug-in keeps its lookup.
    static void useBuiltInAddress(bool use);
    static juce::URL makeRequest(const juce::String& baseAddress, const juce::String& path,
                                 const juce::String& productId);

private:
    void run() override;
    juce::String fetch(const juce::String& path);

    const juce::String baseAddress;
    const juce::String productId;
    juce::String latestVersion;
    juce::String webUrl;
    std::atomic<bool> complete { false };

    juce::CriticalSection streamLock; // guards `stream` between run() and cancellation
    juce::WebInputStream* stream = nullptr;
};
} // namespace tonra
