// The preferences file: where it lives, what a broken one reads as, and how it is written.
#include "Prefs.h"

#include <gtest/gtest.h>

namespace
{
juce::File prefsFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Quenmoor/LIRN/prefs.xml");
}
} // namespace

TEST(Prefs, LivesInTheUserApplicationDataFolder)
{
    const LirnPrefs prefs;
    EXPECT_EQ(prefs.file.getFile(), prefsFile());
    EXPECT_TRUE(prefsFile().getFullPathName().contains("/.config/"));
}

TEST(Prefs, MissingOrBrokenFilesReadAsDefaultsAndAreReplacedWhole)
{
    struct Case
    {
        const char* what;
        juce::String content; // written as is; "-" for no file
    };
    const Case cases[] = {
        { "no file", "-" },
        { "empty", "" },
        { "garbage", "\x01\x02 not xml at all" },
        { "truncated", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"source\" val" },
        { "another document", "<OTHER><VALUE name=\"source\" val=\"1\"/></OTHER>" },
        { "deeply nested", juce::String::repeatedString("<a>", 30000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = prefsFile();
        file.getParentDirectory().deleteRecursively();
        if (c.content != "-")
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText(c.content);
        }
        {
            LirnPrefs prefs;
            EXPECT_EQ(prefs.file.getValue("filmDir"), "");
            EXPECT_EQ(prefs.file.getIntValue("source", 0), 0);
            EXPECT_FALSE(prefs.file.getBoolValue("pinned", false));
            prefs.file.setValue("source", 1);
            EXPECT_TRUE(prefs.file.saveIfNeeded());
        }
        // Written through a temporary file renamed over the old one: nothing else is left.
        EXPECT_EQ(
            file.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories),
            1);
        const LirnPrefs again;
        EXPECT_EQ(again.file.getIntValue("source", 0), 1);
    }
}
