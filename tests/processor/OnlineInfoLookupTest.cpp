/*
 * Tests the background lookup of two texts, a latest version and a web address, against a small
 * HTTP server on loopback that runs on a thread of its own. The server records each request line
 * and answers by path. It can also hold connections open without replying, to act as a silent
 * service. The processor takes its address from the TONRA_INFO_URL environment variable, and each
 * test that sets it clears it back to an empty string, the value that switches the lookup off.
 */
#include "processor/OnlineInfoLookup.h"
#include "processor/TonraProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

using namespace tonra;

namespace
{
// A web service on loopback: answers each request by its path, or, when
// `answer` is off, accepts connections and never replies.
class LocalService : public juce::Thread
{
public:
    explicit LocalService(bool answer_) : juce::Thread("local service"), answer(answer_)
    {
        listener.createListener(0, "127.0.0.1");
        startThread();
    }
    ~LocalService() override
    {
        // Closing the listener makes waitForNextConnection return null so run() returns; the exit
        // flag alone is only checked between connections.
        signalThreadShouldExit();
        listener.close();
        stopThread(4000);
    }
    int port() const { return listener.getBoundPort(); }
    juce::String base() const { return "http://127.0.0.1:" + juce::String(port()) + "/api"; }

    juce::StringArray requests; // written before `served` is raised
    std::atomic<int> served { 0 };

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr)
                return;
            // Read the whole request head: it may arrive in pieces.
            juce::String head;
            char buffer[2048];
            // Reads until the blank line that ends the headers, or until nothing arrives for 3 s;
            // no body is read, as the lookup only sends GET requests.
            while (!head.contains("\r\n\r\n") && client->waitUntilReady(true, 3000) == 1)
            {
                const int got = client->read(buffer, sizeof buffer, false);
                if (got <= 0)
                    break;
                head += juce::String(buffer, (size_t) got);
            }
            // Held sockets stay open until the service is destroyed, so the client waits on a live
            // connection instead of seeing it closed.
            if (!answer)
            {
                held.push_back(std::move(client)); // keep it open, say nothing
                continue;
            }
            const auto requestLine = head.upToFirstOccurrenceOf("\r\n", false, false);
            requests.add(requestLine);
            // Any path other than /latest-version gets the help address, so the two lookups are
            // told apart by that substring alone.
            const juce::String body = requestLine.contains("/latest-version") ? "1.4.2" : "https://quarvo.audio/help/tonra";
            const juce::String reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                       + juce::String(body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
            client->write(reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
            // Raised only after the write, so a client may already have the reply before served
            // counts it.
            ++served;
        }
    }

    bool answer;
    juce::StreamingSocket listener;
    std::vector<std::unique_ptr<juce::StreamingSocket>> held;
};

// Polls every 10 ms until done() holds or the time runs out, and returns quietly either way so the
// assertions after it report a timeout.
void waitFor(const std::function<bool()>& done, int milliseconds)
{
    for (int waited = 0; waited < milliseconds && !done(); waited += 10)
        juce::Thread::sleep(10);
}

TEST(OnlineInfoLookup, FetchesBothTextsWithTheProductId)
{
    LocalService service(true);
    OnlineInfoLookup lookup(service.base(), "tonra");
    lookup.start();
    // Waits on served as well as on completion, because the lookup can finish before the server
    // thread counts its second reply.
    waitFor([&] { return lookup.isComplete() && service.served == 2; }, 10000);
    ASSERT_TRUE(lookup.isComplete());
    EXPECT_EQ(lookup.getLatestVersion(), "1.4.2");
    EXPECT_EQ(lookup.getWebUrl(), "https://quarvo.audio/help/tonra");
    ASSERT_EQ(service.served.load(), 2);
    // The version request comes first and the help request second; both carry the product id as a
    // query.
    EXPECT_TRUE(service.requests[0].startsWith("GET /api/latest-version?product=tonra ")) << service.requests[0];
    EXPECT_TRUE(service.requests[1].startsWith("GET /api/help?product=tonra ")) << service.requests[1];
}

TEST(OnlineInfoLookup, AnEmptyAddressSwitchesItOff)
{
    OnlineInfoLookup lookup("", "tonra");
    lookup.start();
    // No waiting: with an empty address, start() leaves the lookup complete at once.
    EXPECT_TRUE(lookup.isComplete());
    EXPECT_TRUE(lookup.getLatestVersion().isEmpty());
    EXPECT_TRUE(lookup.getWebUrl().isEmpty());
}

TEST(OnlineInfoLookup, TheEnvironmentOverridesTheBuiltInAddress)
{
    setenv("TONRA_INFO_URL", "http://127.0.0.1:9/x", 1);
    EXPECT_EQ(OnlineInfoLookup::configuredBaseAddress(), "http://127.0.0.1:9/x");
    // An empty variable gives an empty address rather than the built-in one; later tests rely on
    // this to switch the lookup off.
    setenv("TONRA_INFO_URL", "", 1);
    EXPECT_TRUE(OnlineInfoLookup::configuredBaseAddress().isEmpty());
}

// A service that never answers must hold up neither the creation nor the
// destruction of processors: a host may make and drop many instances at once.
TEST(OnlineInfoLookup, ASilentServiceDoesNotHoldUpInstances)
{
    LocalService silent(false);
    setenv("TONRA_INFO_URL", silent.base().toRawUTF8(), 1);
    for (int i = 0; i < 10; ++i)
    {
        std::unique_ptr<TonraProcessor> p(TonraProcessor::create());
        // One timer tick per instance, then destruction, while the server holds every connection
        // open; the loop ends only if neither step waits for a reply.
        p->timerCallback();
        EXPECT_TRUE(p->latestVersion.isEmpty());
    }
    setenv("TONRA_INFO_URL", "", 1);
}

TEST(OnlineInfoLookup, TheProcessorPublishesTheTextsThroughItsTimer)
{
    LocalService service(true);
    setenv("TONRA_INFO_URL", service.base().toRawUTF8(), 1);
    std::unique_ptr<TonraProcessor> p(TonraProcessor::create());
    // The variable is cleared right after creation and the texts still arrive, so the address is
    // only needed while the processor is made.
    setenv("TONRA_INFO_URL", "", 1);
    waitFor([&] {
        // The texts reach the processor's fields only through its timer, so each poll ticks it by
        // hand.
        p->timerCallback();
        return p->webUrl.isNotEmpty();
    }, 10000);
    EXPECT_EQ(p->latestVersion, "1.4.2");
    EXPECT_EQ(p->webUrl, "https://quarvo.audio/help/tonra");
}
} // namespace
