#pragma once

// Pending messages on the message thread, handled as JUCE's loop would.

namespace juce
{
// JUCE's own step of its message loop; the tests build without modal loops,
// so they pump pending messages (button clicks and async updates are posted)
// themselves.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tonra
{
namespace testsupport
{
// Handles every message pending now (and those they post), then returns.
inline void handlePendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}
} // namespace testsupport
} // namespace tonra
