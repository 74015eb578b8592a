// The preferences file: where it lives, what a broken or hostile one reads as, and how it is
// written.
#include "Prefs.h"
#include "EditorRig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace
{
// The test after this one expects this location to resolve under ~/.config.
juce::File prefsFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quenmoor/LIRN/prefs.xml");
}

void writeBytes(const juce::File& file, const std::string& bytes)
{
    // JUCE deletes a file it is asked to fill with nothing.
    if (bytes.empty())
        file.create();
    else
        file.replaceWithData(bytes.data(), bytes.size());
}

// Copies the bytes into a maker that the case table can run on the prefs path.
std::function<void(const juce::File&)> text(const std::string& bytes)
{
    return [bytes](const juce::File& file) { writeBytes(file, bytes); };
}

// A well-formed file of ours padded with spaces to `size` bytes.
std::string paddedPrefs(size_t size)
{
    std::string body = "<PROPERTIES><VALUE name=\"source\" val=\"1\"/></PROPERTIES>";
    // Offset 12 is just past "<PROPERTIES>", so the spaces go between the tags and the document
    // stays well-formed at exactly `size` bytes.
    body.insert(12, size - body.size(), ' ');
    return body;
}

bool isRegular(const juce::File& file)
{
    struct stat info
    {
    };
    // lstat rather than stat, so a symbolic link to /dev/zero counts as not regular instead of
    // being followed.
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

// Kept-aside copies are matched by the name prefix prefs.xml.bad-. Folders are included because
// the folder case is moved aside too.
juce::Array<juce::File> keptAside(const juce::File& file)
{
    return file.getParentDirectory().findChildFiles(juce::File::findFilesAndDirectories, false,
                                                    file.getFileName() + ".bad-*");
}
} // namespace

TEST(Prefs, LivesInTheUserApplicationDataFolder)
{
    const LirnPrefs prefs;
    EXPECT_EQ(prefs.file.getFile(), prefsFile());
    EXPECT_TRUE(prefsFile().getFullPathName().contains("/.config/"));
}

TEST(Prefs, BrokenOrHostileFilesAreKeptAsideAndReadAsDefaults)
{
    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> make; // empty for no file
        const char* reason;                          // empty when nothing is kept aside
    };
    const Case cases[] = {
        { "no file", {}, "" },
        { "empty", text(""), "not an XML document" },
        { "garbage", text("\x01\x02 not xml at all"), "not an XML document" },
        { "truncated", text("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"source\" val"),
          "not an XML document" },
        { "another document", text("<OTHER><VALUE name=\"source\" val=\"1\"/></OTHER>"),
          "not a preferences file" },
        { "JUCE's compressed binary format", text("CPRP\x1f\x08 deflated"), "not an XML document" },
        { "deeply nested", text(juce::String::repeatedString("<a>", 30000).toStdString()),
          "nested too deeply" },
        { "not UTF-8", text("<PROPERTIES><VALUE name=\"a\" val=\"\xc3\"/></PROPERTIES>"),
          "not UTF-8 text" },
        { "an external entity",
          text("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n"
               "<PROPERTIES><VALUE name=\"source\" val=\"&x;\"/></PROPERTIES>"),
          "has a document type declaration" },
        { "an internal entity",
          text("<!doctype PROPERTIES [<!ENTITY abc \"&abce;\">]>\n"
               "<PROPERTIES><VALUE name=\"source\" val=\"&abc;\"/></PROPERTIES>"),
          "has a document type declaration" },
        // Saving would parse this value again, as a document with its own declaration.
        { "a declaration in a value",
          text("<PROPERTIES><VALUE name=\"x\" val=\"&lt;!DOCTYPE a [&lt;!ENTITY abc "
               "&quot;&amp;abce;&quot;&gt;]&gt;&lt;a&gt;&amp;abc;&lt;/a&gt;\"/></PROPERTIES>"),
          "has a document type declaration" },
        { "over 1 MB", text(paddedPrefs(1024 * 1024 + 1)), "too large (at most 1 MB)" },
        { "a FIFO",
          [](const juce::File& file) { ::mkfifo(file.getFullPathName().toRawUTF8(), 0600); },
          "not a regular file" },
        { "a link to a device",
          [](const juce::File& file) { juce::File("/dev/zero").createSymbolicLink(file, true); },
          "not a regular file" },
        { "a folder", [](const juce::File& file) { file.createDirectory(); }, "is a directory" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = prefsFile();
        // Each case starts from an empty folder, so a copy kept aside by an earlier case cannot be
        // counted again.
        file.getParentDirectory().deleteRecursively();
        file.getParentDirectory().createDirectory();
        if (c.make)
            c.make(file);
        juce::MemoryBlock before;
        // The original bytes are read only from a regular file. Reading a FIFO or a device through
        // a link could block or never end.
        const bool regular = isRegular(file) && file.loadFileAsData(before);
        {
            LirnPrefs prefs;
            // Whatever was on disk, every value reads as its default.
            EXPECT_EQ(prefs.file.getValue("filmDir"), "");
            EXPECT_EQ(prefs.file.getIntValue("source", 0), 0);
            EXPECT_FALSE(prefs.file.getBoolValue("pinned", false));
            const auto aside = keptAside(file);
            if (*c.reason == '\0')
            {
                EXPECT_TRUE(prefs.setAsideNote.isEmpty()) << prefs.setAsideNote;
                EXPECT_TRUE(aside.isEmpty());
            }
            else
            {
                ASSERT_EQ(aside.size(), 1);
                EXPECT_EQ(prefs.setAsideNote,
                          "prefs.xml could not be read (" + juce::String(c.reason) + "): kept as " +
                              aside[0].getFileName() + ", starting on defaults");
                juce::MemoryBlock kept;
                // Only a regular original can be compared byte for byte with its kept copy.
                if (regular)
                {
                    ASSERT_TRUE(aside[0].loadFileAsData(kept));
                    EXPECT_EQ(kept, before) << "kept byte for byte";
                }
            }
            // Saving must still work after the broken file has been moved out of the way.
            prefs.file.setValue("source", 1);
            EXPECT_TRUE(prefs.file.saveIfNeeded());
        }
        // Written through a temporary file renamed over the old one: nothing else is left.
        EXPECT_EQ(
            file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories),
            *c.reason == '\0' ? 1 : 2);
        const LirnPrefs again;
        EXPECT_EQ(again.file.getIntValue("source", 0), 1);
        // A file this code has just written must read back cleanly, without setting anything
        // aside.
        EXPECT_TRUE(again.setAsideNote.isEmpty()) << "what we wrote reads back";
    }
}

TEST(Prefs, AFileThatCannotBeMovedAsideIsNeitherReadNorWritten)
{
    // Root renames in read-only folders: CI runs as root, so this one runs only elsewhere.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores the folder's permissions";
    const auto file = prefsFile();
    file.getParentDirectory().deleteRecursively();
    file.getParentDirectory().createDirectory();
    ::mkfifo(file.getFullPathName().toRawUTF8(), 0600);
    ::chmod(file.getParentDirectory().getFullPathName().toRawUTF8(), 0555);
    {
        LirnPrefs prefs;
        EXPECT_EQ(prefs.setAsideNote,
                  "prefs.xml could not be read (not a regular file): not moved aside, starting on "
                  "defaults without saving them");
        prefs.file.setValue("source", 1);
        // The save is refused, so nothing is written over the unread file, but the value set in
        // memory is kept.
        EXPECT_FALSE(prefs.file.saveIfNeeded());
        EXPECT_EQ(prefs.file.getIntValue("source", 0), 1) << "kept for this run";
    }
    ::chmod(file.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE(file.exists() && ! isRegular(file)) << "the FIFO is still there, untouched";
    file.getParentDirectory().deleteRecursively();
}

TEST(Prefs, TheFirstWindowSaysThatTheFileWasKeptAside)
{
    const auto file = prefsFile();
    file.getParentDirectory().deleteRecursively();
    file.getParentDirectory().createDirectory();
    // A FIFO in place of the file makes it unreadable, so the first editor has something to
    // report.
    ASSERT_EQ(::mkfifo(file.getFullPathName().toRawUTF8(), 0600), 0);
    lirn::test::EditorRig rig;
    EXPECT_TRUE(rig.editor->bar.flashText().startsWith(
        "prefs.xml could not be read (not a regular file): kept as prefs.xml.bad-"))
        << rig.editor->bar.flashText();
    // The test expects only the first editor's bar to carry the note, not a later editor's.
    lirn::test::EditorRig second;
    EXPECT_FALSE(second.editor->bar.flashText().contains("prefs.xml")) << "said once";
}
