// lirn-analyze: loudness and peak figures of an audio file, as the LIRN meters measure them.
#include "FileAnalysis.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
// A file that cannot be analysed exits with 2, and bad arguments exit with 64.
constexpr int kExitFileError = 2;
constexpr int kExitUsage = 64;

void usage()
{
    std::fputs("usage: lirn-analyze FILE [--json]\n"
               "  prints integrated loudness, loudness range, loudness and peak maxima, PLR,\n"
               "  clip and true-peak-over counts of an audio file (WAV, AIFF, FLAC, Ogg, MP3)\n",
               stderr);
}

// Levels at or below -99 are absent: "--.-" for people, the silent value -120 in JSON.
juce::String level(float db)
{
    // Values at or below -99 print as "--.-"; anything else prints with one decimal, such as
    // -23.04 as "-23.0".
    return db <= -99.0f ? juce::String("--.-") : juce::String(db, 1);
}

juce::String jsonNumber(double v, int decimals)
{
    // JSON has no NaN or infinity, so a value that is not finite is written as null.
    return std::isfinite(v) ? juce::String(v, decimals) : juce::String("null");
}

void printText(const juce::String& path, const lirn::FileAnalysis& r)
{
    // Each row has the label left-aligned in 18 columns and the value right-aligned in 10. A space
    // goes before the unit only when there is one, so count rows end at the value.
    const auto row = [](const char* label, const juce::String& value, const char* unit)
    { std::printf("%-18s %10s%s%s\n", label, value.toRawUTF8(), *unit ? " " : "", unit); };
    std::printf("%-18s %s\n", "file", path.toRawUTF8());
    row("integrated", level(r.integratedLufs), "LUFS");
    row("loudness range", juce::String(r.lraLu, 1), "LU");
    row("momentary max", level(r.momentaryMaxLufs), "LUFS");
    row("short-term max", level(r.shortTermMaxLufs), "LUFS");
    row("true peak max", level(r.truePeakMaxDbtp), "dBTP");
    row("sample peak max", level(r.samplePeakMaxDbfs), "dBFS");
    // PLR is shown only when integrated loudness was measured; otherwise it reads "--.-" like the
    // absent levels.
    row("PLR", r.integratedLufs <= -99.0f ? juce::String("--.-") : juce::String(r.plrDb, 1), "dB");
    row("clips", juce::String(r.clips), "");
    row("true-peak overs", juce::String(r.truePeakOvers), "");
    row("duration", juce::String(r.durationSeconds, 2), "s");
    row("sample rate", juce::String(r.sampleRate, 0), "Hz");
    row("channels", juce::String(r.channels), "");
}

void printJson(const lirn::FileAnalysis& r)
{
    // Everything goes on one line, with the counts as integers and every other figure through
    // jsonNumber, so a non-finite figure reads null.
    std::printf("{\"integrated_lufs\": %s, \"lra_lu\": %s, \"momentary_max_lufs\": %s, "
                "\"short_term_max_lufs\": %s, \"true_peak_max_dbtp\": %s, "
                "\"sample_peak_max_dbfs\": %s, \"plr_db\": %s, \"clips\": %lld, "
                "\"true_peak_overs\": %lld, \"duration_s\": %s, \"sample_rate\": %s, "
                "\"channels\": %d}\n",
                jsonNumber(r.integratedLufs, 2).toRawUTF8(), jsonNumber(r.lraLu, 2).toRawUTF8(),
                jsonNumber(r.momentaryMaxLufs, 2).toRawUTF8(),
                jsonNumber(r.shortTermMaxLufs, 2).toRawUTF8(),
                jsonNumber(r.truePeakMaxDbtp, 2).toRawUTF8(),
                jsonNumber(r.samplePeakMaxDbfs, 2).toRawUTF8(), jsonNumber(r.plrDb, 2).toRawUTF8(),
                static_cast<long long>(r.clips), static_cast<long long>(r.truePeakOvers),
                jsonNumber(r.durationSeconds, 3).toRawUTF8(),
                jsonNumber(r.sampleRate, 0).toRawUTF8(), r.channels);
}
} // namespace

int main(int argc, char* argv[])
{
    juce::String path;
    bool json = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg = juce::CharPointer_UTF8(argv[i]);
        // "--json" may come before or after the path. An unknown option, even a lone "-", or a
        // second path ends with the usage text and exit 64.
        if (arg == "--json")
            json = true;
        else if (arg == "-h" || arg == "--help")
        {
            usage();
            return 0;
        }
        else if (arg.startsWith("-") || path.isNotEmpty())
        {
            usage();
            return kExitUsage;
        }
        else
            path = arg;
    }
    if (path.isEmpty())
    {
        usage();
        return kExitUsage;
    }

    // The JUCE initialiser stays alive until main returns, covering the analysis and the printing.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is taken against the current working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    const auto result = lirn::analyseFile(file);
    if (! result.ok)
    {
        std::fprintf(stderr, "lirn-analyze: %s: %s\n", path.toRawUTF8(), result.error.toRawUTF8());
        return kExitFileError;
    }
    // A note goes to stderr and still exits 0, so stdout keeps only the figures, which stays
    // parseable with --json.
    if (result.note.isNotEmpty())
        std::fprintf(stderr, "lirn-analyze: %s: %s\n", path.toRawUTF8(), result.note.toRawUTF8());
    if (json)
        printJson(result);
    else
        printText(path, result);
    return 0;
}
