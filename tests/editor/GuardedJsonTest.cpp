/*
 * Checks the guarded JSON reader. parseGuardedJson refuses text that is nested too deeply, too
 * large, holds numbers with too many digits or a bare minus, or is not UTF-8, returning a short
 * error and a void value. readGuardedJsonFile refuses anything but a regular file of at most
 * kJsonMaxBytes. The string cases show the depth count skips brackets inside double- or
 * single-quoted strings and past escaped quotes, and that extra closing brackets never give back
 * depth.
 */
#include "GuardedJson.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <utility>

namespace
{
juce::String repeated(const char* piece, int times)
{
    return juce::String::repeatedString(piece, times);
}

// A balanced nest of the given depth; 64 is the deepest accepted.
juce::String nested(int depth)
{
    return repeated("[", depth) + repeated("]", depth);
}
} // namespace

TEST(GuardedJson, RefusesWhatTheParserCannotSurviveAndParsesTheRest)
{
    struct Case
    {
        const char* what;
        juce::String text;
        const char* error; // empty: parses
    };
    // Digits before any dot are limited to 18: 19 fail with or without a fraction, while a long
    // fraction, 1e400 and 23 digits inside a string all pass. An exponent of ten digits fails, and
    // empty text parses with no error.
    const Case cases[] = {
        { "an object", "{\"layout\": 3, \"tiles\": [1, 2]}", "" },
        { "64 levels", nested(64), "" },
        { "65 levels", nested(65), "nested too deeply" },
        { "100 kB of brackets", repeated("[", 100000), "too large" },
        { "brackets inside a string", "[\"" + repeated("[", 200) + "\"]", "" },
        { "an escaped quote does not end the string",
          "[\"\\\"" + repeated("[", 10) + "\", " + nested(65) + "]", "nested too deeply" },
        { "a double quote inside single quotes", "['\"', " + nested(65) + ", '\"']",
          "nested too deeply" },
        { "stray closers buy no depth", "[]" + repeated("]", 100) + nested(65),
          "nested too deeply" },
        { "18 integer digits", "[123456789012345678]", "" },
        { "19 integer digits", "[1234567890123456789]", "a number has too many digits" },
        { "19 digits before a fraction", "[1234567890123456789.5]",
          "a number has too many digits" },
        { "a long fraction", "[0.12345678901234567890123456789]", "" },
        { "a huge exponent", "[1e400]", "" },
        { "an exponent of ten digits", "[1e1234567890]", "a number has too many digits" },
        { "a negative exponent", "[-2.5e-3]", "" },
        { "a minus sign at the end", "[-", "a minus sign without a number" },
        { "a minus sign before a bracket", "[-[1]]", "a minus sign without a number" },
        { "digits inside a string", "[\"12345678901234567890123\"]", "" },
        { "garbage", "layout = 3", "not valid JSON" },
        { "a truncated object", "{\"layout\": 3, \"til", "not valid JSON" },
        { "empty text", "", "" },
        { "a lone continuation byte",
          juce::String::fromUTF8("[\"a\x80"
                                 "b\"]",
                                 7),
          "not UTF-8 text" },
        { "a cut multi-byte character", juce::String::fromUTF8("{\"t\": \"\xe2\x99\"}", 11),
          "not UTF-8 text" },
        { "a lead byte no character has", juce::String::fromUTF8("[\"\xf8\"]", 5),
          "not UTF-8 text" },
        { "text in three scripts", juce::String::fromUTF8("[\"Caf\xc3\xa9 \xe2\x99\xab\"]", 13),
          "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto result = lirn::parseGuardedJson(c.text);
        EXPECT_EQ(result.error, juce::String(c.error));
        // Whenever there is an error the value must be void, so a caller never receives a
        // half-parsed tree.
        EXPECT_TRUE(result.ok() || result.value.isVoid());
    }

    // Numbers beyond double range parse to infinity rather than failing.
    const auto huge = lirn::parseGuardedJson("[1e400, -1e400]");
    ASSERT_TRUE(huge.ok());
    EXPECT_TRUE(std::isinf(static_cast<double>(huge.value[0])));
}

TEST(GuardedJson, ReadsOnlyRegularFilesNoLargerThanTheCap)
{
    const auto folder = juce::File::createTempFile("guarded-json");
    ASSERT_TRUE(folder.createDirectory());
    const auto atCap = folder.getChildFile("at-cap.json");
    const auto overCap = folder.getChildFile("over-cap.json");
    // An array padded with spaces to exactly the cap, and one byte more.
    const auto body = "[1" + repeated(" ", static_cast<int>(lirn::kJsonMaxBytes) - 3) + "]";
    ASSERT_TRUE(atCap.replaceWithText(body));
    ASSERT_TRUE(overCap.replaceWithText(body + " "));
    EXPECT_TRUE(lirn::readGuardedJsonFile(atCap).ok());

    const auto fifo = folder.getChildFile("fifo.json");
    // A named pipe and a link to an endless device could not be read to the end like files, so
    // they have to be refused by their type.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.getChildFile("device.json");
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(device, true));
    const auto notUtf8 = folder.getChildFile("latin1.json");
    // A single high byte that starts no valid UTF-8 sequence.
    ASSERT_TRUE(notUtf8.replaceWithData("[\"\xe9\"]", 5));
    // None of these may block or be read beyond its first bytes.
    const std::pair<juce::File, const char*> refused[] = {
        { overCap, "too large (at most 65536 bytes)" },
        { folder.getChildFile("missing.json"), "no such file" },
        { folder, "is a directory" },
        { fifo, "not a regular file" },
        { device, "not a regular file" },
        { notUtf8, "not UTF-8 text" },
    };
    // Each file must fail with its own exact message, the limit in bytes included for the
    // oversized one.
    for (const auto& [file, error] : refused)
        EXPECT_EQ(lirn::readGuardedJsonFile(file).error, error) << file.getFileName();
    folder.deleteRecursively();
}
