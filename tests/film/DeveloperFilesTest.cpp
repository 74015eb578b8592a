// Developer files: only on request, only in the user's own folder, never blocking or following.
#include "DeveloperFiles.h"
#include "FilmProbe.h"
#include "VideoRec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace lirn::test;

namespace
{
// Sets (or with null, unsets) a variable for the life of the object.
class Variable
{
public:
    // Remembers any earlier value so the destructor can put it back.
    Variable(const char* name, const char* value) : variable(name)
    {
        if (const char* old = std::getenv(name))
            previous = old, hadValue = true;
        // A null value unsets the variable instead of setting it.
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // Restores the earlier value, or unsets a variable that had none.
    ~Variable() { hadValue ? ::setenv(variable, previous.c_str(), 1) : ::unsetenv(variable); }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* variable;
    std::string previous;
    bool hadValue = false;
};

int modeOf(const juce::File& file)
{
    struct stat info
    {
    };
    // `lstat` reports a link itself rather than its target; 07777 keeps the permission and special
    // bits, and -1 means nothing is there.
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : -1;
}

// One short film recorded while the variables are in place, for the recorder's own log lines.
void recordFilm(const juce::File& folder)
{
    lirnfilm::VideoRec recorder;
    const auto film = folder.getChildFile("film.mp4").getFullPathName();
    ASSERT_TRUE(
        recorder.start(film.toRawUTF8(), 64, 64, 48000.0, 30, true, lirnfilm::QueueMode::waiting));
    std::vector<float> audio(2 * 1600, 0.0f);
    std::vector<unsigned char> frame(64 * 64 * 4, 128);
    // Three rounds of audio and video, enough for the recorder to start and write its log lines.
    for (int n = 0; n < 3; ++n)
    {
        recorder.pushAudio(audio.data(), 1600);
        recorder.pushFrame(frame.data(), frame.data() + 64 * 64, 64, 64, n / 30.0);
    }
    recorder.stop();
    // Polls every 5 ms until the recorder reports it has finished, before its result is taken.
    while (! recorder.finished.load())
        ::usleep(5000);
    const auto result = recorder.takeFinished();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error, "");
}
} // namespace

TEST(DeveloperFiles, WrittenOnlyWhenAskedIntoTheUsersStateFolder)
{
    ScratchFolder scratch;
    const auto home = scratch.folder.getChildFile("home");
    const auto state = scratch.folder.getChildFile("state");
    ASSERT_TRUE(home.createDirectory());
    const Variable homeVariable("HOME", home.getFullPathName().toRawUTF8());
    struct Case
    {
        const char* syslog;
        juce::String xdgState;
        juce::File folder;
    };
    const Case cases[] = {
        { nullptr, state.getFullPathName(), {} },
        { "1", state.getFullPathName(), state.getChildFile("LIRN") },
        // A relative XDG_STATE_HOME is ignored, as the XDG rules say.
        { "1", "relative/state", home.getChildFile(".local/state/LIRN") },
        { "1", {}, home.getChildFile(".local/state/LIRN") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xdgState + (c.syslog != nullptr ? " with LIRN_SYSLOG" : ""));
        // Set inside the loop, so each case gets its own variables and the earlier values come
        // back after it.
        const Variable syslog("LIRN_SYSLOG", c.syslog);
        const Variable xdg("XDG_STATE_HOME",
                           c.xdgState.isEmpty() ? nullptr : c.xdgState.toRawUTF8());
        recordFilm(scratch.folder);
        lirnfilm::replaceDeveloperFile("overlay.png", "picture", 7);
        // Without LIRN_SYSLOG nothing may be created, either in the state folder or under HOME.
        if (c.folder == juce::File())
        {
            EXPECT_FALSE(state.exists());
            EXPECT_FALSE(home.getChildFile(".local").exists());
            continue;
        }
        // The folder must be private to the user: 0700 for it and 0600 for its log.
        EXPECT_EQ(modeOf(c.folder), 0700);
        const auto log = c.folder.getChildFile("film.log");
        EXPECT_EQ(modeOf(log), 0600);
        EXPECT_TRUE(log.loadFileAsString().startsWith("[film] started 64x64"))
            << log.loadFileAsString();
        EXPECT_EQ(c.folder.getChildFile("overlay.png").loadFileAsString(), "picture");
        // Removed so the next case has to create the folder again.
        c.folder.deleteRecursively();
    }
}

TEST(DeveloperFiles, NeverBlockOnAFifoNorFollowALink)
{
    ScratchFolder scratch;
    const Variable syslog("LIRN_SYSLOG", "1");
    const Variable xdg("XDG_STATE_HOME", scratch.folder.getFullPathName().toRawUTF8());
    const auto folder = scratch.folder.getChildFile("LIRN");
    ASSERT_TRUE(folder.createDirectory());
    const auto victim = scratch.folder.getChildFile("victim.txt");
    ASSERT_TRUE(victim.replaceWithText("keep me"));
    // A FIFO stands where the log would go, a link points at a file outside, and a directory takes
    // the name of a picture file.
    ASSERT_EQ(::mkfifo(folder.getChildFile("film.log").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE(victim.createSymbolicLink(folder.getChildFile("overlay.log"), true));
    ASSERT_TRUE(folder.getChildFile("overlay.png").createDirectory());
    // Each would hang, follow the link or fail; the film is made all the same.
    recordFilm(scratch.folder);
    // Each name gets both an append and a replace; none may block, write through the link or
    // replace the directory.
    for (const char* name : { "film.log", "overlay.log", "overlay.png" })
    {
        lirnfilm::appendDeveloperFile(name, "line\n", 5);
        lirnfilm::replaceDeveloperFile(name, "line\n", 5);
    }
    // The file behind the link is untouched, and the link and directory are still in place.
    EXPECT_EQ(victim.loadFileAsString(), "keep me");
    EXPECT_TRUE(folder.getChildFile("overlay.log").isSymbolicLink());
    EXPECT_TRUE(folder.getChildFile("overlay.png").isDirectory());
}
