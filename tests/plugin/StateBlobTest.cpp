/*
 * Checks lirn::isReadableStateBlob, which decides whether bytes may be handed to JUCE's ValueTree
 * reader. Trees written by writeToStream with a range of property types pass. Hand-built byte
 * strings fail, including a foreign type, truncation, oversized counts, unsupported value kinds
 * and malformed UTF-8. blobOf turns a tree into its serialised bytes, and readable passes those
 * bytes to the checker as a pointer and a size.
 */
#include "StateBlob.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <string>

using lirn::isReadableStateBlob;

namespace
{
std::string blobOf(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    // The pointer-and-length constructor keeps any NUL bytes inside the stream.
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

bool readable(const std::string& bytes)
{
    return isReadableStateBlob(bytes.data(), bytes.size());
}
} // namespace

TEST(StateBlob, AcceptsWhatTheEditorWrites)
{
    juce::ValueTree t("LIRN");
    t.setProperty("layout", 3, nullptr);
    t.setProperty("glow", 0.5, nullptr);
    t.setProperty("preset", "NIGHT DRIVE", nullptr);
    t.setProperty("filmMark", false, nullptr);
    // 2^40 does not fit in 32 bits, so the property is stored as a 64-bit integer.
    t.setProperty("big", juce::int64(1) << 40, nullptr);
    t.setProperty("bin", juce::var(juce::MemoryBlock("abc", 3)), nullptr);
    EXPECT_TRUE(readable(blobOf(t)));
    // A tree with no properties and no children is readable too.
    EXPECT_TRUE(readable(blobOf(juce::ValueTree("LIRN"))));
}

// Blobs whose numbers would make the tree reader allocate or loop without bound.
TEST(StateBlob, RejectsForeignTruncatedAndOversizedBlobs)
{
    juce::ValueTree t("LIRN");
    t.setProperty("tiles", "36,100,102", nullptr);
    const std::string good = blobOf(t);
    // The explicit length of 5 keeps the trailing NUL, which a string built from the literal alone
    // would drop.
    const std::string header("LIRN\0", 5);
    const std::string oneProperty = header + std::string("\x01\x01"
                                                         "x\0",
                                                         4); // count 1, name "x"
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        { "empty", std::string() },
        { "other type", blobOf(juce::ValueTree("OTHER")) },
        { "no terminator", std::string("LIRN") },
        { "truncated", good.substr(0, good.size() - 3) },
        { "two billion properties", header + std::string("\x04\xff\xff\xff\x7f", 5) },
        { "two billion children", header + std::string("\x00\x04\xff\xff\xff\x7f", 6) },
        { "negative count", header + std::string("\x81\x01", 2) },
        { "huge binary value", oneProperty + std::string("\x04\xff\xff\xff\x7f\x08", 6) },
        { "array value", oneProperty + std::string("\x01\x02\x07\x00\x00", 5) },
        { "int with wrong size", oneProperty + std::string("\x01\x03\x01\x00\x00\x00", 6) },
        // JUCE's string code reads past the end of text that is not UTF-8.
        { "text not UTF-8", oneProperty + std::string("\x01\x06\x05"
                                                      "1\xf8,2\0\x00",
                                                      9) },
        { "name not UTF-8", header + std::string("\x01\x01"
                                                 "\xc0\0\x01\x06\x05"
                                                 "1,22\0\x00",
                                                 13) },
    };
    // Every hand-built case must be refused.
    for (const auto& c : cases)
        EXPECT_FALSE(readable(c.bytes)) << c.what;

    juce::ValueTree text("LIRN");
    // Two-, three- and four-byte characters in a property value are accepted.
    text.setProperty("title", juce::String::fromUTF8("Caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb5"),
                     nullptr);
    EXPECT_TRUE(readable(blobOf(text))) << "titles in any script";
}
