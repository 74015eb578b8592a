// Every editor test runs with its own home and XDG folders, so the preferences file and the
// user presets it writes never touch the real ones.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
class ScratchHome : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("lirn-editor-home-" + juce::String(::getpid()), "");
        folder.createDirectory();
        ::setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_DATA_HOME", folder.getChildFile("data").getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override { folder.deleteRecursively(); }

private:
    juce::File folder;
};

[[maybe_unused]] auto* const scratch = ::testing::AddGlobalTestEnvironment(new ScratchHome);
} // namespace
