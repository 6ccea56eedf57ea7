/*
 * Pins the rules of the version-text and web-address helpers with tables of inputs and expected
 * results, printing the input on each failure. Versions compare component by component as numbers,
 * and unreadable parts parse as zero. Only plain dotted digit texts count as well formed.
 * Addresses must be plain http or https with a valid host before isOpenable or open accepts them,
 * and the product page must pass the same check.
 */
#include "ui/header/VersionHelper.h"
#include "ui/header/WebAddress.h"

#include <gtest/gtest.h>

using namespace tonra;

namespace
{
TEST(VersionHelper, ComparesComponentsAsNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    // 2 reads as 2.0.0, so its first component decides against 1.0.5. An empty text reads as
    // 0.0.0, so 1.0.5 is not less than it.
    const Case cases[] = {
        { "1.0.5", "1.0.10", true },  // not text order
        { "1.0.5", "1.0.5", false },  // equal
        { "1.0.5", "2", true },       // missing components count as 0
        { "1.0.5", "1.0.4", false },
        { "1.0.5", "1.1", true },
        { "1.0.5", "0.9.99", false },
        { "1.0.5", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionHelper::lessThanVersion(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(VersionHelper, ParsesUnreadableComponentsAsZero)
{
    struct Case
    {
        const char* text;
        int expected[3];
    };
    const Case cases[] = { { "1.0.5", { 1, 0, 5 } }, { "2", { 2, 0, 0 } }, { "1.4", { 1, 4, 0 } },
                           { "abc", { 0, 0, 0 } },   { "", { 0, 0, 0 } } };
    // Seeded with -1 and reused across the cases, so each parse must overwrite all three
    // components for the checks to pass.
    int v[3] { -1, -1, -1 };
    for (const auto& c : cases)
    {
        VersionHelper::parse(v, c.text);
        EXPECT_EQ(v[0], c.expected[0]) << c.text;
        EXPECT_EQ(v[1], c.expected[1]) << c.text;
        EXPECT_EQ(v[2], c.expected[2]) << c.text;
    }
    // A leading component too large for an int must still come out non-negative, and the later
    // components must still parse.
    VersionHelper::parse(v, "99999999999999999999.1.2"); // far past an int: no overflow
    EXPECT_GE(v[0], 0);
    EXPECT_EQ(v[1], 1);
}

TEST(VersionHelper, TrustsOnlyPlainVersionTexts)
{
    for (const char* good : { "2", "1.0", "1.0.10", "123456.0.1" })
        EXPECT_TRUE(VersionHelper::isWellFormed(good)) << good;
    // At most three components, digits only, and at most six digits each: 123456.0.1 passes while
    // 1234567 fails.
    for (const char* bad : { "", "1.", ".1", "1..2", "1.0.5.1", "1.0.5 ", "v1.0.6", "1.0.6-beta", "1234567",
                             "<html>", "1,0,6" })
        EXPECT_FALSE(VersionHelper::isWellFormed(bad)) << bad;
}

TEST(WebAddress, OpensOnlyPlainHttpAndHttpsAddresses)
{
    for (const char* good : { "https://quarvo.audio/help", "http://example.com", "HTTPS://Example.com:8443/a?b=c#d" })
        EXPECT_TRUE(WebAddress::isOpenable(good)) << good;

    // Refused: other schemes, an empty host, a space or line break, user info, a port above 65535,
    // a host starting with a hyphen, a bare path, a host of maximumLength letters, and non-ASCII
    // bytes in the host.
    const juce::String bad[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com",
        "https://",
        "https://exa mple.com",
        " https://example.com",
        "https://example.com/\n",
        "https://user@evil.example/",
        "https://example.com:99999/",
        "https://-bad.example/",
        "/usr/bin/xterm",
        "https://" + juce::String::repeatedString("a", WebAddress::maximumLength) + ".com",
        juce::String(juce::CharPointer_UTF8("https://ex\xc3\xa4mple.com")),
    };
    for (const auto& text : bad)
        EXPECT_FALSE(WebAddress::isOpenable(text)) << text;
    // open applies the same check and returns false instead of opening the address.
    EXPECT_FALSE(WebAddress::open("file:///etc/passwd"));
}

TEST(WebAddress, ProductPageIsOnTheMakersSite)
{
    // The page is the maker's site followed by a slash and the given name.
    const auto page = WebAddress::productPage("tonra");
    EXPECT_TRUE(page.startsWith(WebAddress::makerSite()));
    EXPECT_TRUE(page.endsWith("/tonra"));
    EXPECT_TRUE(WebAddress::isOpenable(page));
}
} // namespace
