/*
 * Builds test audio by running sox and espeak-ng through the shell, keeping only whether each
 * command succeeded. musicToolsMissing lets a test skip before it calls makeSong or makeSpeech.
 * makeSong writes its intermediate parts beside the target wav, named after it, then mixes and
 * joins them into the final file.
 */
#include "MusicFiles.h"

#include <cstdlib>

namespace lirn::test
{
namespace
{
bool run(const juce::String& command)
{
    // Both output streams are discarded, and only a zero exit status counts as success.
    return std::system((command + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

bool onPath(const char* tool)
{
    // The shell's command -v exits non-zero when the tool cannot be found on the search path.
    return run(juce::String("command -v ") + tool);
}

juce::String quoted(const juce::File& f)
{
    return f.getFullPathName().quoted('\'');
}
} // namespace

juce::String musicToolsMissing()
{
    // Returns at the first missing tool, so at most one is named.
    for (const char* tool : { "sox", "espeak-ng" })
        if (! onPath(tool))
            return juce::String(tool) + " is not installed";
    return {};
}

bool makeSong(const juce::File& wav, int bars, double gainDb, int rate)
{
    const auto dir = wav.getParentDirectory();
    const auto part = [&dir, &wav](const char* name)
    { return quoted(dir.getChildFile(wav.getFileNameWithoutExtension() + "-" + name + ".wav")); };
    // Each part file is mono at the requested rate. The chord is made with three channels and then
    // remixed down to one.
    const juce::String r = " -r " + juce::String(rate) + " -c 1 ";
    // One bar each: kick on beats 1 and 3, snare on 2 and 4, four bass notes, a held chord.
    const juce::String bar[] = {
        "sox -n" + r + part("kick") + " synth 0.3 sine 150:45 fade 0 0.3 0.25 pad 0 0.2 repeat 3",
        "sox -n" + r + part("snare") +
            " synth 0.2 whitenoise gain -12 highpass 1500 fade 0 0.2 0.18 pad 0.5 0.3 repeat 1",
        "sox -n" + r + part("bass") +
            " synth 0.5 sawtooth 55 lowpass 300 fade 0 0.5 0.1 gain -4 repeat 3",
        "sox -n -r " + juce::String(rate) + " -c 3 " + part("chord") +
            " synth 2 sine 261.6 sine 329.6 sine 392 remix 1-3 gain -14",
    };
    for (const auto& command : bar)
        if (! run(command))
            return false;
    // The quiet section is a third of the bars but at least one. With bars = 4, quietBars = 1, so
    // quiet repeats 0 more times (1 bar) and loud repeats 4 - 1 - 1 = 2 more times (3 bars): 4
    // bars in all.
    const int quietBars = std::max(1, bars / 3);
    // The four parts are mixed into one bar normalised to -1 dBFS. Copies are made 10 dB down and
    // at full level, and the two are joined into 24-bit stereo at gainDb, with the right channel
    // at 0.8 of the left. && stops at the first failing step.
    return run("sox -m " + part("kick") + " " + part("snare") + " " + part("bass") + " " +
               part("chord") + " " + part("bar") + " gain -n -1") &&
           run("sox " + part("bar") + " " + part("quiet") + " gain -10 repeat " +
               juce::String(quietBars - 1)) &&
           run("sox " + part("bar") + " " + part("loud") + " repeat " +
               juce::String(bars - quietBars - 1)) &&
           run("sox " + part("quiet") + " " + part("loud") + " -c 2 -b 24 " + quoted(wav) +
               " gain " + juce::String(gainDb) + " remix 1 1v0.8");
}

bool makeSpeech(const juce::File& wav, const juce::String& text)
{
    // The text goes to espeak-ng as one single-quoted shell argument.
    return run("espeak-ng -w " + quoted(wav) + " " + text.quoted('\''));
}

} // namespace lirn::test
