/*
 * Tests PresetParser in both directions: presetFromValueTree turns a state tree into plist-style
 * text with CRLF line ends, and valueTreeFromPreset reads such text back onto a copy of a default
 * state. The fixture builds one parameter list, a default state from it and a parser, and read()
 * parses a text against those defaults. The cases check the exact written layout against a stored
 * factory file, how categories, named integers and malformed numbers are read, that unreadable or
 * null input leaves the defaults, that write, read and write again is stable, how numbers are
 * formatted and which pack description wins.
 */
#include "PresetTestSupport.h"

#include "presets/PresetParser.h"
#include "support/HostileXml.h"

#include <gtest/gtest.h>

using namespace tonra;

using namespace presettest;

namespace
{
// Members are built in declaration order, so parameters must stay above defaults, which
// makeDefaultState derives from it.
struct ParserFixture : ::testing::Test
{
    // Every call reads against the same untouched defaults, so each test sees only the entries of
    // its own text applied on top of the default values.
    PresetParser::PresetData read(const juce::String& text)
    {
        juce::XmlDocument document(text);
        return parser.valueTreeFromPreset(defaults, &document, &parameters);
    }

    TonraParameterList parameters;
    juce::ValueTree defaults = makeDefaultState(parameters);
    PresetParser parser;
};

// The stored form of "Chipmunk", byte for byte.
const char* const chipmunkFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "\r\n"
    "<plist version=\"1.0\">\r\n"
    "  <dict>\r\n"
    "    <key>CorrectionSpeed</key>\r\n    <real>19.9795</real>\r\n"
    "    <key>DryWet</key>\r\n    <real>100</real>\r\n"
    "    <key>Fine</key>\r\n    <real>0</real>\r\n"
    "    <key>FlattenNote</key>\r\n    <string>C4</string>\r\n"
    "    <key>Formant</key>\r\n    <real>12</real>\r\n"
    "    <key>Key</key>\r\n    <string>C</string>\r\n"
    "    <key>Link</key>\r\n    <real>1</real>\r\n"
    "    <key>OutputGain</key>\r\n    <real>0</real>\r\n"
    "    <key>Pitch</key>\r\n    <real>12</real>\r\n"
    "    <key>PitchShiftingMode</key>\r\n    <string>Transpose</string>\r\n"
    "    <key>RealTime</key>\r\n    <real>0</real>\r\n"
    "    <key>Scale</key>\r\n    <string>Major</string>\r\n"
    "    <key>Stereo</key>\r\n    <real>0</real>\r\n"
    "    <key>TuneCorrection</key>\r\n    <real>100</real>\r\n"
    "    <key>TuneState</key>\r\n    <real>0</real>\r\n"
    "    <key>UnisonDetune</key>\r\n    <real>20</real>\r\n"
    "    <key>UnisonStereo</key>\r\n    <real>100</real>\r\n"
    "    <key>UnisonVoiceCount</key>\r\n    <real>1</real>\r\n"
    "    <key>VibratoAmount</key>\r\n    <real>0</real>\r\n"
    "    <key>VibratoAttack</key>\r\n    <real>0</real>\r\n"
    "    <key>VibratoSpeed</key>\r\n    <real>7.98955</real>\r\n"
    "  </dict>\r\n"
    "</plist>\r\n";
} // namespace

TEST_F(ParserFixture, WritesTheStoredLayoutByteForByte)
{
    // Only the five values that differ from the default state in the stored "Chipmunk" text are
    // set; every other parameter is written at its default.
    auto state = defaults.createCopy();
    setValue(state, "CorrectionSpeed", 19.9795f);
    setValue(state, "Formant", 12.0f);
    setValue(state, "Link", 1.0f);
    setValue(state, "Pitch", 12.0f);
    setValue(state, "VibratoSpeed", 7.98955f);

    // An empty category list writes no Categories entry, which matches the stored text, since it
    // has none.
    const auto document = parser.presetFromValueTree(state, &parameters, {});
    ASSERT_NE(document, nullptr);
    // Every parameter is written, in the order of ids: the later ones sit
    // among the first 21.
    int added = 0;
    // The literal holds only part of the parameters; once withoutLaterDefaults drops the other
    // entries and reports their number through added, the rest must match the literal byte for
    // byte, CRLF line ends included.
    EXPECT_EQ(withoutLaterDefaults(document->toString(), &added), juce::String(chipmunkFile));
    // The parameters from TonraParam::Reference up to Count are the ones the literal lacks, so
    // exactly that many entries must have been dropped.
    EXPECT_EQ(added, TonraParam::Count - TonraParam::Reference);
    // Every entry after Link here is one the literal lacks, which shows later parameters sorted in
    // among the old ones by id, and named integers such as MidiChannel written as text.
    EXPECT_TRUE(document->toString().contains("    <key>Link</key>\r\n    <real>1</real>\r\n"
                                              "    <key>MidiBendRange</key>\r\n    <real>2</real>\r\n"
                                              "    <key>MidiChannel</key>\r\n    <string>Omni</string>\r\n"
                                              "    <key>MidiNotes</key>\r\n    <string>Off</string>\r\n"
                                              "    <key>NaturalVibrato</key>\r\n    <real>0</real>\r\n"
                                              "    <key>NoteA</key>\r\n    <real>1</real>\r\n"));
    // The shipped factory file must hold the same bytes, so the writer and the stored preset
    // cannot drift apart unnoticed.
    EXPECT_EQ(factoryFileText("Chipmunk.tnprs"), juce::String(chipmunkFile));
}

TEST_F(ParserFixture, CategoriesAreWrittenFirstInLowerCaseAndReadBackInLowerCase)
{
    // Mixed-case categories go in; the writer lower-cases them and puts the Categories array first
    // in the dict, ahead of CorrectionSpeed.
    const auto document = parser.presetFromValueTree(defaults, &parameters, { "Vocal", "LEAD" });
    const auto text = document->toString();
    EXPECT_TRUE(text.contains("  <dict>\r\n"
                              "    <key>Categories</key>\r\n"
                              "    <array>\r\n"
                              "      <string>vocal</string>\r\n"
                              "      <string>lead</string>\r\n"
                              "    </array>\r\n"
                              "    <key>CorrectionSpeed</key>\r\n"))
        << text;

    // Reading drops the empty string element and lower-cases the others, so three elements give
    // two categories.
    juce::XmlDocument mixedCase(presetText("<key>Categories</key><array><string>Bright</string><string/>"
                                           "<string>AIRY</string></array>"));
    EXPECT_EQ(parser.categoriesFromPreset(&mixedCase), (std::vector<juce::String> { "bright", "airy" }));

    // Reading the parser's own output gives back the lower-cased list in the order it was written.
    juce::XmlDocument reread(text);
    EXPECT_EQ(parser.categoriesFromPreset(&reread), (std::vector<juce::String> { "vocal", "lead" }));
}

TEST_F(ParserFixture, ReadsNamedIntegersByTheirText)
{
    struct Case
    {
        const char* id;
        const char* text;
        int expected;
    };
    // A text that matches no name reads as 0, the value of the first name, and is then clamped
    // into the parameter's range; that is why "Z9" and "C2" end on the same note.
    const Case cases[] = {
        { "Scale", "Chromatic", 0 },
        { "Scale", "Natural Minor", 2 },
        { "Scale", "natural minor", 0 }, // letter case matters
        { "Key", "F#/Gb", 6 },
        { "FlattenNote", "A4", 69 },
        { "FlattenNote", "C2", 36 },
        { "FlattenNote", "Z9", 36 }, // unknown: 0, kept inside the note range
        { "PitchShiftingMode", "Flatten", 1 },
    };
    for (const auto& c : cases)
    {
        // Each case is its own one-entry preset, so no other entry can affect the value checked.
        const auto data = read(presetText(juce::String("<key>") + c.id + "</key><string>" + c.text + "</string>"));
        EXPECT_EQ(int(valueOf(data.tree, c.id)), c.expected) << c.id << " " << c.text;
    }
}

TEST_F(ParserFixture, ReadsNumbersAsTextAndSkipsWhatIsNotAValue)
{
    // An integer element is read like a real, and a real counts only when its whole text is one
    // finite number, so nan, inf, empty text, "5-3", "e5" and "1.2.3" are skipped; so are a string
    // element for a numeric parameter, an empty Scale string, an unknown id and an empty key.
    const auto data = read(presetText("<key>DryWet</key><integer>42</integer>"
                                      "<key>Pitch</key><real>-3.5</real>"
                                      "<key>Formant</key><real>nan</real>"
                                      "<key>Stereo</key><real>abc</real>"
                                      "<key>OutputGain</key><real/>"
                                      "<key>UnisonDetune</key><real>5-3</real>"
                                      "<key>UnisonStereo</key><real>e5</real>"
                                      "<key>VibratoAmount</key><real>1.2.3</real>"
                                      "<key>VibratoAttack</key><real>inf</real>"
                                      "<key>Scale</key><string/>"
                                      "<key>NoSuchParameter</key><real>7</real>"
                                      "<key>UnisonVoiceCount</key><string>5</string>"
                                      "<key/><real>1</real>"));
    // Comparing the text checks the read value exactly, with no float tolerance.
    EXPECT_EQ(valueOf(data.tree, "DryWet").toString(), "42");
    EXPECT_EQ(valueOf(data.tree, "Pitch").toString(), "-3.5");
    // A skipped entry leaves the default value in place rather than clearing or zeroing it.
    for (const char* untouched : { "Formant", "Stereo", "OutputGain", "Scale", "UnisonVoiceCount", "UnisonDetune",
                                   "UnisonStereo", "VibratoAmount", "VibratoAttack" })
        EXPECT_EQ(valueOf(data.tree, untouched), valueOf(defaults, untouched)) << untouched;
    // Unknown ids are not added to the tree as new children.
    EXPECT_FALSE(data.tree.getChildWithProperty("id", "NoSuchParameter").isValid());
    // Nor are any of these entries kept in extraStrings.
    EXPECT_TRUE(data.extraStrings.empty());
}

TEST_F(ParserFixture, UnreadableDocumentsGiveTheUnchangedState)
{
    // Covers empty and non-XML text, an unclosed document, a plist without a dict, 100000 unclosed
    // tags ahead of a valid entry, deep nesting hidden behind comments, attributes or CDATA, and
    // an entity defined through itself.
    const juce::String texts[] = {
        "",
        "not xml at all",
        "<plist version=\"1.0\"><dict><key>DryWet</key><real>5</real>", // truncated
        "<plist version=\"1.0\"/>",                                      // no dict
        juce::String::repeatedString("<a>", 100000) + "<key>DryWet</key><real>5</real>",
        hostile::preset(hostile::nested(40000, hostile::Disguise::comments)),
        hostile::preset(hostile::nested(40000, hostile::Disguise::attributes)),
        hostile::preset(hostile::nested(40000, hostile::Disguise::cdata)),
        "<!DOCTYPE p [<!ENTITY a \"&a;\">]><plist><dict><key>DryWet</key><real>&a;</real></dict></plist>",
    };
    for (const auto& text : texts)
    {
        // The text passes through acceptDocumentText first; whether it is refused there or fails
        // to parse, the state read must equal the defaults.
        juce::XmlDocument document(PresetParser::acceptDocumentText(text));
        EXPECT_TRUE(parser.valueTreeFromPreset(defaults, &document, &parameters).tree.isEquivalentTo(defaults))
            << text.substring(0, 60);
    }
    // Null input is handled by all three readers: the defaults come back, there are no categories,
    // and the PackInfo still reports the pack directory type.
    EXPECT_TRUE(parser.valueTreeFromPreset(defaults, nullptr, &parameters).tree.isEquivalentTo(defaults));
    EXPECT_TRUE(parser.categoriesFromPreset(nullptr).empty());
    EXPECT_EQ(parser.packInfoFromPlist(nullptr).directoryType, PackInfo::pack);
}

TEST_F(ParserFixture, ReadingNeverChangesTheGivenState)
{
    // Entries are applied to a copy, so the defaults passed in must be unchanged afterwards.
    const auto before = defaults.createCopy();
    read(presetText("<key>DryWet</key><real>5</real>"));
    EXPECT_TRUE(defaults.isEquivalentTo(before));
}

TEST_F(ParserFixture, WriteThenReadKeepsEveryValue)
{
    // Values off every grid, including NamedIntegers stored away from their first entry.
    auto state = defaults.createCopy();
    std::map<juce::String, float> values;
    for (auto* p : parameters.dspParameters)
    {
        const auto span = p->maxValue - p->minValue;
        // The fraction 0.7371293 puts each value at an irregular point of its range, so a writer
        // that rounds to a grid or snaps to the first name would be caught.
        float v = p->minValue + span * 0.7371293f;
        // Integer-like kinds are rounded to a whole number they can hold: a range of 0 to 11 gives
        // 8.108, which is stored as 8.
        if (p->hasFlag(NamedInteger) || p->unit == ParameterUnit::Integer || p->unit == ParameterUnit::OnOff)
            v = std::floor(v + 0.5f);
        values[p->id] = v;
        setValue(state, p->id, v);
    }

    const auto written = parser.presetFromValueTree(state, &parameters, {});
    const auto data = read(written->toString());
    for (const auto& [id, expected] : values)
    {
        const auto got = float(double(valueOf(data.tree, id)));
        // The tolerance is 1e-5 relative plus 1e-6 absolute, so a value near 100 may be off by
        // about 0.001; six significant digits keep the error within 5e-6 relative.
        EXPECT_NEAR(got, expected, std::abs(expected) * 1e-5f + 1e-6f) << id;
    }

    // Writing what was read gives the same file again.
    EXPECT_EQ(parser.presetFromValueTree(data.tree, &parameters, {})->toString(), written->toString());
}

TEST_F(ParserFixture, OutOfRangeNamedIntegersAreWrittenAsTheNearestName)
{
    auto state = defaults.createCopy();
    // 42 is above every scale index and -3 below every key index, so each is clamped to the
    // nearest end of its name list: the last scale and the first key.
    setValue(state, "Scale", 42.0f);
    setValue(state, "Key", -3.0f);
    const auto text = parser.presetFromValueTree(state, &parameters, {})->toString();
    EXPECT_TRUE(text.contains("<key>Scale</key>\r\n    <string>Minor Pentatonic</string>")) << text;
    EXPECT_TRUE(text.contains("<key>Key</key>\r\n    <string>C</string>")) << text;
}

TEST_F(ParserFixture, NumbersUseSixSignificantDigits)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // Formatting keeps six significant digits and drops trailing zeros: 2039.0801 becomes
    // "2039.08", 100 stays "100", and 1234567, which needs seven digits, switches to the exponent
    // form "1.23457e+06".
    const Case cases[] = { { 19.9795f, "19.9795" }, { 100.0f, "100" },     { 0.0f, "0" },
                           { -0.595198f, "-0.595198" }, { 1024.0f, "1024" }, { 2039.0801f, "2039.08" },
                           { 1234567.0f, "1.23457e+06" } };
    for (const auto& c : cases)
        EXPECT_EQ(PresetParser::formatNumber(c.value), c.text);
}

TEST_F(ParserFixture, PackInfoPrefersTheDesktopDescriptionInEitherOrder)
{
    // Keys other than PackName, the two descriptions and WebURL are ignored.
    juce::XmlDocument desktopFirst(presetText("<key>PackName</key><string>Voices</string>"
                                              "<key>PackDescription_desktop</key><string>desktop</string>"
                                              "<key>PackDescription</key><string>plain</string>"
                                              "<key>WebURL</key><string>https://example.com/voices</string>"
                                              "<key>Other</key><string>ignored</string>"));
    const auto info = parser.packInfoFromPlist(&desktopFirst);
    EXPECT_EQ(info.directoryType, PackInfo::pack);
    EXPECT_EQ(info.packName, "Voices");
    EXPECT_EQ(info.packDescription, "desktop");
    EXPECT_EQ(info.webUrl.toString(false), "https://example.com/voices");

    // The desktop description still wins when it comes after the plain one, so the reader cannot
    // simply keep whichever it saw first or last.
    juce::XmlDocument plainFirst(presetText("<key>PackDescription</key><string>plain</string>"
                                            "<key>PackDescription_desktop</key><string>desktop</string>"));
    EXPECT_EQ(parser.packInfoFromPlist(&plainFirst).packDescription, "desktop");

    // The plain description is used only when no desktop one exists.
    juce::XmlDocument plainOnly(presetText("<key>PackDescription</key><string>plain</string>"));
    EXPECT_EQ(parser.packInfoFromPlist(&plainOnly).packDescription, "plain");
}
