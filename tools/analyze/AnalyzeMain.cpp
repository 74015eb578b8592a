// lirn-analyze: loudness and peak figures of an audio file, as the LIRN meters measure them.
#include "AudioFileOpen.h"
#include "FileAnalysis.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kExitWriteError = 1;
constexpr int kExitFileError = 2;
constexpr int kExitUsage = 64;

void usage(std::FILE* to)
{
    std::fputs("usage: lirn-analyze [--json] [--] FILE\n"
               "  prints integrated loudness, loudness range, loudness and peak maxima, PLR,\n"
               "  clip and true-peak-over counts of an audio file (WAV, AIFF, FLAC, Ogg, MP3)\n",
               to);
}

// Fixed decimals, never "-0.0": a value that rounds to zero prints as zero.
juce::String fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    const bool zero = std::strspn(text, "-0.") == std::strlen(text);
    return text + (zero && text[0] == '-' ? 1 : 0);
}

// Levels at or below -99 are absent: "--.-" for people, the silent value -120 in JSON.
bool absent(float db)
{
    return ! (db > -99.0f);
}

juce::String level(float db)
{
    return absent(db) ? juce::String("--.-") : fixed(db, 1);
}

juce::String jsonLevel(float db)
{
    return absent(db) ? juce::String("-120") : fixed(db, 2);
}

void printText(const juce::String& path, const lirn::FileAnalysis& r)
{
    const auto row = [](const char* label, const juce::String& value, const char* unit)
    { std::printf("%-18s %10s%s%s\n", label, value.toRawUTF8(), *unit ? " " : "", unit); };
    std::printf("%-18s %s\n", "file", path.toRawUTF8());
    row("integrated", level(r.integratedLufs), "LUFS");
    row("loudness range", fixed(r.lraLu, 1), "LU");
    row("momentary max", level(r.momentaryMaxLufs), "LUFS");
    row("short-term max", level(r.shortTermMaxLufs), "LUFS");
    row("true peak max", level(r.truePeakMaxDbtp), "dBTP");
    row("sample peak max", level(r.samplePeakMaxDbfs), "dBFS");
    row("PLR", absent(r.integratedLufs) ? juce::String("--.-") : fixed(r.plrDb, 1), "dB");
    row("clips", juce::String(r.clips), "");
    row("true-peak overs", juce::String(r.truePeakOvers), "");
    row("duration", fixed(r.durationSeconds, 2), "s");
    row("sample rate", fixed(r.sampleRate, 0), "Hz");
    row("channels", juce::String(r.channels), "");
}

void printJson(const lirn::FileAnalysis& r)
{
    std::printf(
        "{\"integrated_lufs\": %s, \"lra_lu\": %s, \"momentary_max_lufs\": %s, "
        "\"short_term_max_lufs\": %s, \"true_peak_max_dbtp\": %s, "
        "\"sample_peak_max_dbfs\": %s, \"plr_db\": %s, \"clips\": %lld, "
        "\"true_peak_overs\": %lld, \"duration_s\": %s, \"sample_rate\": %s, "
        "\"channels\": %d}\n",
        jsonLevel(r.integratedLufs).toRawUTF8(), fixed(r.lraLu, 2).toRawUTF8(),
        jsonLevel(r.momentaryMaxLufs).toRawUTF8(), jsonLevel(r.shortTermMaxLufs).toRawUTF8(),
        jsonLevel(r.truePeakMaxDbtp).toRawUTF8(), jsonLevel(r.samplePeakMaxDbfs).toRawUTF8(),
        (absent(r.integratedLufs) ? juce::String("-120") : fixed(r.plrDb, 2)).toRawUTF8(),
        static_cast<long long>(r.clips), static_cast<long long>(r.truePeakOvers),
        fixed(r.durationSeconds, 3).toRawUTF8(), fixed(r.sampleRate, 0).toRawUTF8(), r.channels);
}
} // namespace

int main(int argc, char* argv[])
{
    // A closed pipe is a failed write, reported with its status, not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    juce::String path;
    bool json = false, havePath = false, optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg = juce::CharPointer_UTF8(argv[i]);
        if (! optionsEnded && arg == "--")
            optionsEnded = true;
        else if (! optionsEnded && arg == "--json")
            json = true;
        else if (! optionsEnded && (arg == "-h" || arg == "--help"))
        {
            usage(stdout);
            return std::fflush(stdout) == 0 ? 0 : kExitWriteError;
        }
        else if ((! optionsEnded && arg.startsWith("-")) || havePath || arg.isEmpty())
        {
            usage(stderr);
            return kExitUsage;
        }
        else
        {
            path = arg;
            havePath = true;
        }
    }
    if (! havePath)
    {
        usage(stderr);
        return kExitUsage;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = lirn::analyseFile(lirn::fileFromArgument(path));
    if (! result.ok)
    {
        std::fprintf(stderr, "lirn-analyze: %s: %s\n", path.toRawUTF8(), result.error.toRawUTF8());
        return kExitFileError;
    }
    for (const auto& note : result.notes)
        std::fprintf(stderr, "lirn-analyze: %s: %s\n", path.toRawUTF8(), note.toRawUTF8());
    if (json)
        printJson(result);
    else
        printText(path, result);
    // A full disk or a closed pipe shows only here; the figures did not arrive.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
    {
        std::fprintf(stderr, "lirn-analyze: cannot write the figures: %s\n",
                     juce::String(std::strerror(errno)).toLowerCase().toRawUTF8());
        return kExitWriteError;
    }
    return 0;
}
