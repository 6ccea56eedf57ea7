#pragma once

#include <juce_core/juce_core.h>

namespace tonra
{
// Addresses the header opens in the user's browser. Texts from the network
// are untrusted: only a plain http or https address of sane length is ever
// handed to the system.
namespace WebAddress
{
constexpr int maximumLength = 2048;

bool isOpenable(const juce::String& text);

// Opens `text` in the default browser when it is openable; false otherwise.
bool open(const juce::String& text);

juce::String makerSite();
juce::String productPage(const juce::String& productId);
} // namespace WebAddress
} // namespace tonra
