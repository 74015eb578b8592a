// Named files from outside: only regular files open, nothing blocks, and the size cap holds.
#include "RegularFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lirn;

namespace
{
// createTempFile yields a unique path, which the constructor makes into a folder. The destructor
// removes the folder and everything in it.
struct Scratch
{
    juce::File dir = juce::File::createTempFile("lirn-regular");
    Scratch() { dir.createDirectory(); }
    ~Scratch() { dir.deleteRecursively(); }
    juce::File at(const char* name) const { return dir.getChildFile(name); }
};

// One input that must be refused, the cap passed with it, and the exact error text expected back.
struct Refusal
{
    const char* name; // under the scratch folder, or an absolute path
    juce::int64 cap;
    const char* reason;
};

class RegularFileTest : public ::testing::Test
{
protected:
    Scratch scratch;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.at("ten.bin").replaceWithText("0123456789"));
        // A named pipe that nothing ever opens for writing in these tests.
        ASSERT_EQ(::mkfifo(scratch.at("fifo").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE(scratch.at("folder").createDirectory());
        // A symbolic link named "link" pointing at ten.bin; the true allows it to replace an
        // existing entry.
        ASSERT_TRUE(scratch.at("ten.bin").createSymbolicLink(scratch.at("link"), true));
    }

    juce::File resolve(const char* name) const
    {
        // Names starting with '/' are used as they stand, like /dev/null. Every other name is
        // taken under the scratch folder.
        return name[0] == '/' ? juce::File(name) : scratch.at(name);
    }
};
} // namespace

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileOfAllowedSize)
{
    // A FIFO with no writer would block a plain open forever: it must come back at once.
    const Refusal cases[] = {
        { "missing", 100, "no such file" },
        { "folder", 100, "is a directory" },
        { "fifo", 100, "not a regular file" },
        { "/dev/null", 100, "not a regular file" },
        { "ten.bin", 9, "too large (at most 9 bytes)" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        // Both entry points get the same inputs and must give the same error text. A 10-byte file
        // with cap 9 is refused, while the next test opens it with cap 10, so a size equal to the
        // cap is allowed.
        EXPECT_EQ(openRegularFile(resolve(c.name), c.cap, error), nullptr) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        juce::MemoryBlock bytes;
        EXPECT_FALSE(readRegularFile(resolve(c.name), c.cap, bytes, error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
    }
}

TEST_F(RegularFileTest, ReadsAndSeeksARegularFileAndThroughALink)
{
    for (const char* name : { "ten.bin", "link" })
    {
        juce::String error;
        auto stream = openRegularFile(scratch.at(name), 10, error);
        ASSERT_NE(stream, nullptr) << error;
        EXPECT_EQ(stream->getTotalLength(), 10);
        // After seeking to 7 in a 10-byte file, a read of 8 bytes returns only the last 3. The
        // zeroed buffer leaves a terminator after "789".
        ASSERT_TRUE(stream->setPosition(7));
        char tail[8] = {};
        EXPECT_EQ(stream->read(tail, 8), 3);
        EXPECT_STREQ(tail, "789");
        EXPECT_TRUE(stream->isExhausted());

        juce::MemoryBlock bytes;
        ASSERT_TRUE(readRegularFile(scratch.at(name), 10, bytes, error));
        EXPECT_EQ(bytes.toString(), "0123456789");
    }
}
