/*
 * Fetches two short texts from a web service on a background thread: the latest version text and a
 * help address, each requested with the product id as a query parameter. The base address can come
 * from an environment variable, from a built-in default or be empty, in which case no request is
 * made. The destructor and fetch share `stream` under `streamLock`, so a running request can be
 * cancelled at shutdown. `complete` is set with release order once both results are final, and
 * readers load it before reading them.
 */
#include "processor/OnlineInfoLookup.h"

#include <cstdlib>

namespace tonra
{
namespace
{
constexpr const char* versionPath = "latest-version";
constexpr const char* helpPath = "help";
constexpr const char* productParameter = "product";
// A reply longer than this is not a version text or an address.
constexpr int maxReplyBytes = 4096;
// Process-wide; turning it off makes configuredBaseAddress empty unless the environment variable
// is set.
std::atomic<bool> builtInAddressInUse { true };
} // namespace

OnlineInfoLookup::OnlineInfoLookup(juce::String base, juce::String product)
    : juce::Thread("Tonra online lookup"), baseAddress(std::move(base)), productId(std::move(product))
{
}

OnlineInfoLookup::~OnlineInfoLookup()
{
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl(streamLock);
        // Cancels a request blocked in connect or read so the thread can notice the exit flag
        // promptly.
        if (stream != nullptr)
            stream->cancel();
    }
    // Waits one second longer than a connection timeout before the thread is stopped forcibly.
    stopThread(timeoutMs + 1000);
}

void OnlineInfoLookup::start()
{
    if (baseAddress.isEmpty())
    {
        complete.store(true, std::memory_order_release);
        return;
    }
    startThread();
}

juce::String OnlineInfoLookup::configuredBaseAddress()
{
    // The environment variable wins even when it trims to empty, which leaves the lookup with no
    // address.
    if (const char* fromEnvironment = std::getenv("TONRA_INFO_URL"))
        return juce::String::fromUTF8(fromEnvironment).trim();
    return builtInAddressInUse.load() ? juce::String(TONRA_INFO_URL) : juce::String();
}

void OnlineInfoLookup::useBuiltInAddress(bool use)
{
    builtInAddressInUse.store(use);
}

juce::URL OnlineInfoLookup::makeRequest(const juce::String& base, const juce::String& path,
                                        const juce::String& product)
{
    // Trailing slashes are trimmed so that exactly one separates base and path.
    auto address = base.trimCharactersAtEnd("/") + "/" + path;
    return juce::URL(address).withParameter(productParameter, product);
}

juce::String OnlineInfoLookup::fetch(const juce::String& path)
{
    juce::WebInputStream request(makeRequest(baseAddress, path, productId), false);
    request.withConnectionTimeout(timeoutMs).withNumRedirectsToFollow(2);
    {
        const juce::ScopedLock sl(streamLock);
        // Checked under the same lock the destructor takes: either the destructor sees this stream
        // and cancels it, or this sees the exit request and never connects.
        if (threadShouldExit())
            return {};
        stream = &request;
    }

    juce::String body;
    if (request.connect(nullptr) && !request.isError() && request.getStatusCode() == 200)
    {
        juce::MemoryBlock data;
        char chunk[512];
        // The loop stops once the data exceeds maxReplyBytes; such a reply is then discarded and
        // the result is empty.
        while (!threadShouldExit() && !request.isExhausted() && data.getSize() <= (size_t) maxReplyBytes)
        {
            const int n = request.read(chunk, sizeof chunk);
            if (n <= 0)
                break;
            data.append(chunk, (size_t) n);
        }
        if (data.getSize() <= (size_t) maxReplyBytes)
            body = data.toString();
    }

    const juce::ScopedLock sl(streamLock);
    // Cleared under the lock before the local stream is destroyed, so the destructor never cancels
    // a dead object.
    stream = nullptr;
    return body;
}

void OnlineInfoLookup::run()
{
    latestVersion = fetch(versionPath);
    if (!threadShouldExit())
        webUrl = fetch(helpPath);
    // Set even after an exit request or failed fetches, so a waiter always sees completion, with
    // possibly empty results.
    complete.store(true, std::memory_order_release);
}
} // namespace tonra
