/*
 * Gates every XML text on its way to JUCE: readXmlFile reads at most maximumXmlBytes of a regular
 * file, parseXml runs checkXmlText and only then XmlDocument, and checkXmlText caps the UTF-8 size
 * before handing the bytes to XmlScanner. The scanner makes one forward pass and keeps only a
 * stack of open element names, stored as offsets into the text, so the text must stay alive while
 * it runs. Each refusal is a short phrase that parseXml wraps as "is not a readable XML document
 * (...)".
 */
#include "files/XmlReading.h"

#include "files/FileReading.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace tonra
{
namespace Files
{
namespace
{
// The scanner works on the UTF-8 bytes; every character with a meaning in
// XML's syntax is ASCII.
class XmlScanner
{
public:
    // `s` and `n` are the raw bytes; `view` over the same bytes serves only the terminator
    // searches in skipPast.
    XmlScanner(const char* text, size_t size, int maximumDepth)
        : s(text), n(size), view(text, size), maximumDepth(maximumDepth)
    {
    }

    // Each branch moves `i` itself. Bytes outside markup are skipped one at a time, except '&',
    // which must open one of the allowed references. An empty result means the text passed.
    juce::String run()
    {
        size_t i = 0;
        bool sawElement = false;
        while (i < n)
        {
            const char c = s[i];
            if (c == '&')
            {
                if (!skipReference(i))
                    return "an entity other than &amp; &lt; &gt; &quot; &apos; or a character reference";
                continue;
            }
            if (c != '<')
            {
                ++i;
                continue;
            }

            // The order matters: "<!--" and "<![CDATA[" are tested before the general "<!", so
            // only other declarations reach the refusal.
            if (startsWith(i, "<!--"))
            {
                if (!skipPast(i, 4, "-->"))
                    return "an unterminated comment";
            }
            else if (startsWith(i, "<![CDATA["))
            {
                if (!skipPast(i, 9, "]]>"))
                    return "an unterminated CDATA section";
            }
            else if (startsWith(i, "<!"))
            {
                return "a document type declaration";
            }
            else if (startsWith(i, "<?"))
            {
                if (!skipPast(i, 2, "?>"))
                    return "an unterminated processing instruction";
            }
            else if (startsWith(i, "</"))
            {
                // A closing tag is a name, optional white space and '>'. It must match the
                // innermost open name byte for byte, so "<a><b></a>" gives "mismatched tags".
                size_t p = i + 2;
                const auto name = readName(p);
                skipWhitespace(p);
                if (name.second == 0 || p >= n || s[p] != '>')
                    return "a malformed closing tag";
                if (open.empty())
                    return "a closing tag without an opening tag";
                const auto& top = open.back();
                if (top.second != name.second || std::memcmp(s + top.first, s + name.first, name.second) != 0)
                    return "mismatched tags";
                open.pop_back();
                i = p + 1;
            }
            else
            {
                const auto problem = readStartTag(i);
                if (problem.isNotEmpty())
                    return problem;
                // A self-closing tag counts as well; a text holding only comments, processing
                // instructions and character data gives "no element".
                sawElement = true;
            }
        }
        if (!open.empty())
            return "unclosed elements";
        if (!sawElement)
            return "no element";
        return {};
    }

private:
    using Name = std::pair<size_t, size_t>; // start, length

    // The bounds test comes first, so a literal that would run past the end never reads beyond
    // `n`.
    bool startsWith(size_t at, const char* literal) const
    {
        const auto length = std::strlen(literal);
        return at + length <= n && std::memcmp(s + at, literal, length) == 0;
    }

    // Moves `i` past the first `terminator` after the opening of `openingLength` bytes.
    bool skipPast(size_t& i, size_t openingLength, const char* terminator) const
    {
        // The search starts after the opening, so an opening cannot end itself: in "<!-->" the
        // "-->" begins inside "<!--" and is not a terminator.
        const auto end = view.find(terminator, i + openingLength);
        if (end == std::string_view::npos)
            return false;
        i = end + std::strlen(terminator);
        return true;
    }

    // JUCE's notion of white space, for ASCII.
    static bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

    // The characters JUCE accepts in tag and attribute names; anything
    // beyond ASCII is left for JUCE to judge.
    static bool isNameChar(char c)
    {
        // Every byte from 0x80 up, that is each byte of a multi-byte UTF-8 character, passes as a
        // name character.
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalnum(u) != 0 || c == '_' || c == '-' || c == ':' || c == '.';
    }

    void skipWhitespace(size_t& p) const
    {
        while (p < n && isSpace(s[p]))
            ++p;
    }

    Name readName(size_t& p) const
    {
        const size_t start = p;
        while (p < n && isNameChar(s[p]))
            ++p;
        return { start, p - start };
    }

    // The five predefined entities (in any letter case, as JUCE reads them)
    // and decimal or hexadecimal character references. `i` is on the '&'.
    bool skipReference(size_t& i) const
    {
        // The names carry their ';', so "&amp" without one matches none of them, while "&AMP;"
        // matches.
        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = std::strlen(name);
            if (i + 1 + length <= n && juce::String(s + i + 1, length).equalsIgnoreCase(name))
            {
                i += 1 + length;
                return true;
            }
        }
        size_t p = i + 1;
        if (p >= n || s[p] != '#')
            return false;
        ++p;
        const bool hex = p < n && (s[p] == 'x' || s[p] == 'X');
        if (hex)
            ++p;
        const size_t digitsStart = p;
        while (p < n && (hex ? std::isxdigit(static_cast<unsigned char>(s[p])) != 0 : (s[p] >= '0' && s[p] <= '9')))
            ++p;
        const size_t digits = p - digitsStart;
        // Refuses "&#;", "&#x;", a reference missing its ';', and more than 8 hex or 12 decimal
        // digits.
        if (digits == 0 || digits > (hex ? 8u : 12u) || p >= n || s[p] != ';')
            return false;
        i = p + 1;
        return true;
    }

    // `i` is on the '<' and is moved past the tag only on success. Attributes are read in a loop
    // until '>' or "/>".
    juce::String readStartTag(size_t& i)
    {
        size_t p = i + 1;
        const auto name = readName(p);
        if (name.second == 0)
            return "a malformed tag";
        for (;;)
        {
            skipWhitespace(p);
            if (p >= n)
                return "an unterminated tag";
            if (s[p] == '>')
            {
                // Only a tag ending in '>' is pushed, so self-closing elements never count toward
                // the depth. With the default of 32, the 33rd nested open element is refused.
                open.push_back(name);
                if ((int) open.size() > maximumDepth)
                    return "elements nested deeper than " + juce::String(maximumDepth) + " levels";
                i = p + 1;
                return {};
            }
            if (s[p] == '/')
            {
                if (p + 1 < n && s[p + 1] == '>')
                {
                    i = p + 2;
                    return {};
                }
                return "a malformed tag";
            }
            const auto attribute = readName(p);
            if (attribute.second == 0)
                return "a malformed tag";
            skipWhitespace(p);
            if (p >= n || s[p] != '=')
                return "a malformed attribute";
            ++p;
            skipWhitespace(p);
            // Values must be quoted with ' or ", and the same mark ends them. An unquoted value is
            // refused.
            if (p >= n || (s[p] != '"' && s[p] != '\''))
                return "a malformed attribute";
            const char quote = s[p++];
            while (p < n && s[p] != quote)
            {
                if (s[p] == '&')
                {
                    if (!skipReference(p))
                        return "an entity other than &amp; &lt; &gt; &quot; &apos; or a character reference";
                }
                else
                {
                    ++p;
                }
            }
            if (p >= n)
                return "an unterminated attribute value";
            ++p;
        }
    }

    const char* s;
    size_t n;
    std::string_view view;
    int maximumDepth;
    std::vector<Name> open;
};
} // namespace

juce::String checkXmlText(const juce::String& text, int maximumDepth)
{
    // The size is measured in UTF-8 bytes and tested before any scanning.
    const auto size = text.getNumBytesAsUTF8();
    if (size > maximumXmlBytes)
        return "larger than " + describeSize(maximumXmlBytes);
    return XmlScanner(text.toRawUTF8(), size, maximumDepth).run();
}

std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text, juce::String* problem, int maximumDepth)
{
    const auto refusal = checkXmlText(text, maximumDepth);
    if (refusal.isNotEmpty())
    {
        if (problem != nullptr)
            *problem = "is not a readable XML document (" + refusal + ")";
        return nullptr;
    }
    juce::XmlDocument document(text);
    auto element = document.getDocumentElement();
    // When no `problem` pointer is given, a parse failure just returns null.
    if (element == nullptr && problem != nullptr)
        *problem = "is not well-formed XML (" + document.getLastParseError() + ")";
    return element;
}

std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file, juce::String* problem)
{
    // Uses the same byte limit as checkXmlText; the reader's own problem text is passed on
    // unchanged.
    auto read = readRegularFile(file, maximumXmlBytes);
    if (!read.ok)
    {
        if (problem != nullptr)
            *problem = read.problem;
        return nullptr;
    }
    return parseXml(textFromBytes(read.data), problem);
}
} // namespace Files
} // namespace tonra
