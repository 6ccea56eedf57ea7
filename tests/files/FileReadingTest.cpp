/*
 * Tests the file reading helpers. A temporary folder holds a small file, one of exactly 1 KB, one
 * a byte over, a named pipe and a link to a device. The test checks that readRegularFile reads
 * only regular files within the byte limit and names the problem for everything else. A second
 * test feeds parseDecimal a table of texts and checks which give a number and what that number is.
 */
#include "files/FileReading.h"
#include "files/NumberText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tonra;

namespace
{
TEST(FileReading, OnlyRegularFilesWithinTheLimitAreRead)
{
    const auto folder = makeTemporaryFolder("tonra-reading");
    const auto small = folder.getChildFile("small.txt");
    small.replaceWithText("hello");
    const auto exact = folder.getChildFile("exact.txt");
    exact.replaceWithText(juce::String::repeatedString("x", 1024));
    const auto over = folder.getChildFile("over.txt");
    over.replaceWithText(juce::String::repeatedString("x", 1025));
    const auto pipe = folder.getChildFile("pipe");
    // mkfifo returns 0 on success. The test stops there otherwise, since the pipe case would then
    // test nothing.
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto linkToZero = folder.getChildFile("zero");
    // The link itself is a link, not a device, so refusing it means the reader judges what the
    // link leads to.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(linkToZero, true));

    struct Case
    {
        juce::File file;
        // ok is expected exactly when this is empty; otherwise the refusal must contain it.
        const char* problem; // empty: read
        // The size of the data expected back. It is 0 for every refusal, so no partial data is
        // handed out.
        size_t bytes;
    };
    const Case cases[] = {
        { small, "", 5 },
        { exact, "", 1024 },
        { over, "is larger than 1 KB", 0 },
        // Reports a size of 0 and never ends.
        { juce::File("/dev/zero"), "not a regular file", 0 },
        { linkToZero, "not a regular file", 0 },
        // Would wait for a writer forever.
        { pipe, "not a regular file", 0 },
        { folder, "is a folder", 0 },
        { folder.getChildFile("missing"), "does not exist", 0 },
    };
    for (const auto& c : cases)
    {
        // With a limit of 1024, exact.txt (1024 bytes) is read and over.txt (1025 bytes) is
        // refused, so the limit itself is allowed.
        const auto result = Files::readRegularFile(c.file, 1024);
        EXPECT_EQ(result.ok, juce::String(c.problem).isEmpty()) << c.file.getFullPathName();
        EXPECT_TRUE(result.problem.contains(c.problem)) << c.file.getFullPathName() << ": " << result.problem;
        EXPECT_EQ(result.data.getSize(), c.bytes) << c.file.getFullPathName();
    }
    // textFromBytes turns the bytes read back into the text that was written.
    EXPECT_EQ(Files::textFromBytes(Files::readRegularFile(small, 1024).data), "hello");
    folder.deleteRecursively();
}

TEST(NumberText, OnlyPlainDecimalNumbersAreNumbers)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    // Accepted forms include a sign, a point with no digits on one side, an exponent, and spaces
    // around the number. Refused forms include hex, nan and inf, a comma as separator, trailing
    // letters and a value beyond the range of a double.
    const Case cases[] = {
        { "0", 0.0 },           { "-3", -3.0 },       { "+2.5", 2.5 },       { "19.9795", 19.9795 },
        { ".5", 0.5 },          { "5.", 5.0 },        { "1e-05", 1e-05 },    { " 42 ", 42.0 },
        { "1E3", 1000.0 },      { "5-3", {} },        { "e5", {} },          { "1.2.3", {} },
        { "nan", {} },          { "inf", {} },        { "-inf", {} },        { "0x10", {} },
        { "", {} },             { " ", {} },          { "-", {} },           { ".", {} },
        { "1e", {} },           { "1e+", {} },        { "12abc", {} },       { "1,5", {} },
        { "1e999", {} }, // too large for a double
    };
    for (const auto& c : cases)
    {
        // An empty optional means the text is not a number.
        const auto value = Files::parseDecimal(c.text);
        EXPECT_EQ(value.has_value(), c.value.has_value()) << "\"" << c.text << "\"";
        if (value && c.value)
        {
            // EXPECT_DOUBLE_EQ allows a few units in the last place, so values like 19.9795 need
            // not match bit for bit.
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
        }
    }
}
} // namespace
