/*
 * Tests the XML checks. checkXmlText scans the text before any parsing and refuses deep nesting,
 * document types, undeclared entities, broken constructs and texts over 1 MB; parseXml must report
 * the same refusal. Hostile documents from the support helpers hide closing tags in comments,
 * attribute values and CDATA. The depth must therefore be counted by reading tokens, while
 * markup-like text inside those tokens must not cause false refusals. Further tests check that
 * accepted text parses as JUCE reads it and that readXmlFile first applies the regular-file and
 * size checks.
 */
#include "files/XmlReading.h"
#include "support/HostileXml.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace tonra;

namespace
{
using hostile::Disguise;

TEST(XmlReading, TheNestingLimitIsEnforcedTokenByToken)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* refusal; // empty: accepted
    };
    const std::vector<Case> cases = {
        { "32 levels", hostile::nested(32, Disguise::none, "x"), "" },
        { "33 levels", hostile::nested(33), "nested deeper than 32 levels" },
        { "100,000 levels", hostile::nested(100000), "nested deeper than 32 levels" },
        { "closing tags hidden in comments", hostile::nested(40000, Disguise::comments), "nested deeper" },
        { "closing tags hidden in attribute values", hostile::nested(40000, Disguise::attributes), "nested deeper" },
        { "closing tags hidden in CDATA", hostile::nested(40000, Disguise::cdata), "nested deeper" },
        // What is markup-like inside those is ignored when counting: no false refusals.
        { "markup in a comment", "<a><!-- <b><c><d> --></a>", "" },
        { "markup in attribute values", "<a x=\"<b>\" y='<c>'><d/></a>", "" },
        { "markup in CDATA", "<a><![CDATA[<b><c>]]></a>", "" },
        { "a processing instruction", "<?xml version=\"1.0\"?><?pi <a>?><a/>", "" },
        { "predefined entities and character references", "<a t=\"&lt;&AMP;&#10;&#x41;\">&gt;&quot;&apos;</a>", "" },
        { "a document type", "<!DOCTYPE a><a/>", "document type" },
        { "an entity declaration", "<!DOCTYPE p [<!ENTITY e \"&e;&e;\">]><p>&e;</p>", "document type" },
        { "an undeclared entity", "<a>&e;</a>", "entity" },
        { "an overlong character reference", "<a>&#1234567890123;</a>", "entity" },
        { "an unterminated comment", "<a><!-- </a>", "unterminated comment" },
        { "an unterminated CDATA section", "<a><![CDATA[ </a>", "unterminated CDATA" },
        { "an unterminated attribute", "<a b=\"></a>", "unterminated attribute" },
        { "an unquoted attribute", "<a b=c></a>", "malformed attribute" },
        { "mismatched tags", "<a><b></a></b>", "mismatched" },
        { "a closing tag first", "</a><a/>", "without an opening tag" },
        { "an unclosed element", "<a><b></b>", "unclosed" },
        { "no element", "just text", "no element" },
        { "an empty text", "", "no element" },
        { "more than 1 MB", "<a>" + juce::String::repeatedString("x", (1 << 20)) + "</a>", "larger than 1 MB" },
    };
    for (const auto& c : cases)
    {
        // Returns an empty text when the text is accepted, otherwise the reason for refusing it.
        const auto refusal = Files::checkXmlText(c.text);
        if (juce::String(c.refusal).isEmpty())
        {
            EXPECT_EQ(refusal, "") << c.name;
            // Every accepted text in the table must also parse.
            EXPECT_NE(Files::parseXml(c.text), nullptr) << c.name;
        }
        else
        {
            // For a refused text, parseXml returns null and puts the same reason in problem.
            EXPECT_TRUE(refusal.contains(c.refusal)) << c.name << ": " << refusal;
            juce::String problem;
            EXPECT_EQ(Files::parseXml(c.text, &problem), nullptr) << c.name;
            EXPECT_TRUE(problem.contains(c.refusal)) << c.name << ": " << problem;
        }
    }
}

TEST(XmlReading, AcceptedTextsParseAsJuceReadsThem)
{
    // A plist with a declaration, a comment and a character reference. &#32; is a space, so the
    // value reads "Natural Minor".
    const auto xml = Files::parseXml("<?xml version=\"1.0\"?>\n<!-- a -->\n<plist version=\"1.0\"><dict>"
                                     "<key>Scale</key><string>Natural&#32;Minor</string></dict></plist>");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "plist");
    // The string element is the second child of dict, after key.
    EXPECT_EQ(xml->getFirstChildElement()->getChildElement(1)->getAllSubText(), "Natural Minor");

    // Well-formed for the scanner, broken for JUCE: refused as not well-formed.
    juce::String problem;
    // The scanner allows text before the root element, but JUCE does not, so parseXml still
    // returns null with a problem.
    EXPECT_EQ(Files::parseXml("text before <a/>", &problem), nullptr);
    EXPECT_TRUE(problem.isNotEmpty());
}

TEST(XmlReading, FilesAreReadOnlyWhenRegularAndSmallEnough)
{
    const auto folder = makeTemporaryFolder("tonra-xml");
    const auto good = folder.getChildFile("good.xml");
    good.replaceWithText("<a><b/></a>");
    const auto deep = folder.getChildFile("deep.xml");
    // 100000 levels, written to disk, are refused by the reader with the same nesting message as
    // in text.
    deep.replaceWithText(hostile::nested(100000));
    juce::String problem;
    EXPECT_NE(Files::readXmlFile(good, &problem), nullptr) << problem;
    EXPECT_EQ(Files::readXmlFile(deep, &problem), nullptr);
    EXPECT_TRUE(problem.contains("nested deeper")) << problem;
    // /dev/zero is refused before any reading or parsing, with the message used by the file
    // reading helpers.
    EXPECT_EQ(Files::readXmlFile(juce::File("/dev/zero"), &problem), nullptr);
    EXPECT_TRUE(problem.contains("not a regular file")) << problem;
    folder.deleteRecursively();
}
} // namespace
