/*
 * Runs the lirn-render executable through the shell for tests and builds its inputs. render puts
 * the environment prefix before the binary, throws away standard output and collects standard
 * error in a temporary file, which is read into the result and then deleted. musicFile and quoted
 * supply an input file and shell-quoted paths.
 */
#include "RenderRun.h"

#include "TestWav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace lirn::test
{
namespace
{
constexpr double kRate = 48000.0;
} // namespace

RenderRun render(const juce::String& args, const juce::String& environment)
{
    const auto capture = juce::File::createTempFile(".txt");
    const auto command = environment + " " + juce::String(LIRN_RENDER_PATH) + " " + args +
                         " >/dev/null 2>" + capture.getFullPathName();
    const int status = std::system(command.toRawUTF8());
    RenderRun run;
    // A run ended by a signal has no exit code and reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errorText = capture.loadFileAsString();
    capture.deleteFile();
    return run;
}

juce::File musicFile(const juce::File& dir)
{
    auto s = lowPassed(noise(kRate, 4.0, 0.4, 7), kRate, 3000.0);
    const auto tone = sine(kRate, 220.0, 0.3, 4.0);
    for (size_t i = 0; i < s.size(); ++i)
    {
        s.L[i] += tone[i];
        s.R[i] += tone[i];
    }
    const auto file = dir.getChildFile("music.wav");
    EXPECT_TRUE(writeFloatWav(file, s, kRate));
    return file;
}

juce::String quoted(const juce::File& file)
{
    return file.getFullPathName().quoted();
}

} // namespace lirn::test
