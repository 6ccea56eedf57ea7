/*
 * Decides whether a text may be opened as a web page, and builds the maker's addresses. open
 * launches the default browser only after isOpenable has accepted the text.
 */
#include "ui/header/WebAddress.h"

namespace tonra
{
namespace WebAddress
{
bool isOpenable(const juce::String& text)
{
    if (text.isEmpty() || text.length() > maximumLength)
        return false;
    // Printable ASCII only: no spaces, controls or look-alike characters
    // that could hide where the address really goes.
    for (auto c : text)
        if (c <= 0x20 || c >= 0x7f)
            return false;

    // Only the scheme test uses lower case. The rest is taken from the original text.
    const auto lower = text.toLowerCase();
    juce::String rest;
    if (lower.startsWith("https://"))
        rest = text.substring(8);
    else if (lower.startsWith("http://"))
        rest = text.substring(7);
    else
        return false;

    // The authority ends at the first slash, question mark or hash.
    const auto authority = rest.upToFirstOccurrenceOf("/", false, false)
                               .upToFirstOccurrenceOf("?", false, false)
                               .upToFirstOccurrenceOf("#", false, false);
    // No user:password@ part, which could disguise the host.
    if (authority.containsChar('@') || authority.containsChar('\\'))
        return false;
    // A port after the last colon is split off. For example, "host.example:8080" gives host
    // "host.example". An authority like ":80" keeps its colon and fails the character check.
    const auto host = authority.upToLastOccurrenceOf(":", false, false).isNotEmpty() && authority.containsChar(':')
                          ? authority.upToLastOccurrenceOf(":", false, false)
                          : authority;
    if (host.isEmpty() || host.startsWithChar('.') || host.startsWithChar('-'))
        return false;
    if (!host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
        return false;
    if (authority.containsChar(':'))
    {
        const auto port = authority.fromLastOccurrenceOf(":", false, false);
        // A port must be one to five digits and no higher than 65535.
        if (port.isEmpty() || !port.containsOnly("0123456789") || port.length() > 5 || port.getIntValue() > 65535)
            return false;
    }
    // The last check is JUCE's own URL validation.
    return juce::URL(text).isWellFormed();
}

bool open(const juce::String& text)
{
    if (!isOpenable(text))
        return false;
    // Returns false without launching anything when the text is refused.
    return juce::URL(text).launchInDefaultBrowser();
}

juce::String makerSite()
{
    return juce::String("https://") + "quarvo" + ".audio";
}

juce::String productPage(const juce::String& productId)
{
    // The product ID is escaped, so it cannot add path segments or a query to the address.
    return makerSite() + "/products/" + juce::URL::addEscapeChars(productId, false);
}
} // namespace WebAddress
} // namespace tonra
