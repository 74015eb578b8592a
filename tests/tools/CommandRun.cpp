/*
 * Gives each test a fresh temporary folder named after its suite and test, and runs a program
 * through the shell inside a given folder. The run's exit status and both output streams are
 * collected through files that the redirection writes in that folder.
 */
#include "CommandRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace lirn::test
{

juce::File scratchFolder(const juce::String& prefix)
{
    // current_test_info() describes the running test, so scratchFolder belongs inside a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // If a folder of this name already exists, getNonexistentSibling picks a new name beside it,
    // so an earlier run's files are never reused.
    auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile(prefix + info->test_suite_name() + "-" + info->name())
                   .getNonexistentSibling();
    dir.createDirectory();
    return dir;
}

Run runCommand(const juce::String& program, const juce::File& folder, const juce::String& args)
{
    const auto out = folder.getChildFile("stdout.txt"), err = folder.getChildFile("stderr.txt");
    // The redirections come before args, so a redirection in args is applied later by the shell
    // and overrides them. Single quotes keep spaces in the paths intact.
    const juce::String command = "cd " + folder.getFullPathName().quoted('\'') + " && " + program +
                                 " >" + out.getFullPathName().quoted('\'') + " 2>" +
                                 err.getFullPathName().quoted('\'') + " " + args;
    const int status = std::system(command.toRawUTF8());
    Run r;
    // A program ended by a signal has no exit code, so its status becomes -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = out.loadFileAsString();
    r.err = err.loadFileAsString();
    return r;
}

} // namespace lirn::test
