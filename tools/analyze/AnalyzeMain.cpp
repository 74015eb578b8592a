// lirn-analyze: loudness and peak figures of audio files, as the LIRN meters measure them, for
// each file and, when asked, for all of them as one album; a loudness report drawn as a picture.
#include "AlbumAnalysis.h"
#include "AnalyzeOptions.h"
#include "AnalyzeReport.h"
#include "AudioFileOpen.h"
#include "ExitStatus.h"
#include "LibraryLogs.h"
#include "LoudnessPlot.h"
#include "OutputFile.h"
#include "OutsideText.h"
#include "ParallelAnalysis.h"
#include "PlotScale.h"
#include "PngFile.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{
using namespace lirn;
using namespace lirn::analyze;

// The progress line waits this long, so a quick run never flickers one.
constexpr double kProgressDelaySeconds = 0.3;

/** One line on a terminal's standard error, rewritten in place; nothing when it is no terminal. */
class Progress
{
public:
    explicit Progress(size_t files) : total(files), shown(::isatty(STDERR_FILENO) == 1) {}

    void update(size_t done, double seconds)
    {
        if (! shown ||
            juce::Time::getMillisecondCounterHiRes() - start < kProgressDelaySeconds * 1000.0)
            return;
        std::fprintf(stderr, "\r\033[K%zu of %zu files, %s of audio measured", done, total,
                     clockText(seconds, 1.0).toRawUTF8());
        std::fflush(stderr);
        onScreen = true;
    }

    /** Takes the line away before anything else is written. */
    void clear()
    {
        if (onScreen)
            std::fputs("\r\033[K", stderr);
        onScreen = false;
    }

private:
    size_t total;
    bool shown, onScreen = false;
    double start = juce::Time::getMillisecondCounterHiRes();
};

juce::String report(Format format, const ReportRow& row)
{
    return format == Format::json  ? jsonReport(row)
           : format == Format::csv ? csvReport(row)
                                   : textReport(row);
}

// Why standard output failed, kept from the moment it did.
int writeErrno = 0;

// False when standard output failed: a full disk or a reader that has gone.
bool write(const juce::String& text)
{
    if (std::fputs(text.toRawUTF8(), stdout) < 0 || std::ferror(stdout))
    {
        writeErrno = errno;
        return false;
    }
    return true;
}

int complain(int status, const juce::String& message)
{
    std::fprintf(stderr, "lirn-analyze: %s\n", printable(message).toRawUTF8());
    return status;
}

// The report of the measured files (null entries failed), as one file's or the album's.
int plotReport(const Options& o, const std::vector<FileAnalysis>& measured,
               const FileAnalysis* album)
{
    PlotRequest request;
    request.width = o.width;
    request.height = o.height;
    request.palette = o.palette;
    request.targetName = o.targetName;
    request.targetLufs = o.targetLufs;
    for (size_t i = 0; i < measured.size(); ++i)
        if (measured[i].ok)
            request.strips.push_back(
                { withStrayBytesReplaced(
                      fileFromArgument(o.files[static_cast<int>(i)]).getFileName()),
                  &measured[i] });
    if (request.strips.empty())
        return 0; // every file failed, and said so
    request.headline = album != nullptr ? album : request.strips[0].figures;
    request.title = album != nullptr ? "Album, " + juce::String(request.strips.size()) + " files"
                                     : request.strips[0].name;
    juce::Image picture;
    juce::String error;
    if (! drawLoudnessReport(request, picture, error))
        return complain(lirn::tools::kExitFailure, "cannot draw the report: " + error);
    if (! lirn::tools::writePngFile(picture, fileFromArgument(o.plot), error))
        return complain(lirn::tools::kExitBadInput, o.plot + ": " + error);
    return 0;
}

int writeError()
{
    std::fprintf(stderr, "lirn-analyze: cannot write the figures: %s\n",
                 juce::String(std::strerror(writeErrno != 0 ? writeErrno : errno))
                     .toLowerCase()
                     .toRawUTF8());
    return lirn::tools::kExitFailure;
}
} // namespace

int main(int argc, char* argv[])
{
    lirn::keepLibraryLogsQuiet();
    // A closed pipe is a failed write, reported with its status, not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    const auto parsed = parseArguments(lirn::tools::argumentsOf(argc, argv));
    if (const int status = lirn::tools::answerHelpOrUsage("lirn-analyze", parsed.status,
                                                          parsed.message, usageText());
        status >= 0)
        return status == 0 && std::fflush(stdout) != 0 ? lirn::tools::kExitFailure : status;
    if (parsed.status == lirn::tools::ArgumentStatus::badValue)
        return complain(lirn::tools::kExitBadInput, parsed.message);
    const auto& o = parsed.options;

    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<juce::File> files;
    for (const auto& name : o.files)
        files.push_back(fileFromArgument(name));

    // The picture's file is checked before the work, and again when it is written.
    if (o.plot.isNotEmpty())
        for (const auto& input : files)
            if (const auto why = lirn::tools::whyNotReplaceable(fileFromArgument(o.plot),
                                                                input.getFullPathName());
                why.isNotEmpty())
                return complain(lirn::tools::kExitBadInput, o.plot + ": " + why);

    Progress progress(files.size());
    const bool keep = o.album || o.plot.isNotEmpty();
    std::vector<FileAnalysis> measured(keep ? files.size() : 0);
    bool anyFailed = false, written = true;
    if (o.format == Format::csv)
        written = write(csvHeader());
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    analyseInOrder(
        files, workers,
        [&](size_t i, FileAnalysis& r)
        {
            progress.clear();
            const auto& name = o.files[static_cast<int>(i)];
            if (! r.ok)
            {
                std::fprintf(stderr, "lirn-analyze: %s: %s\n", printable(name).toRawUTF8(),
                             r.error.toRawUTF8());
                anyFailed = true;
                return true;
            }
            for (const auto& note : r.notes)
                std::fprintf(stderr, "lirn-analyze: %s: %s\n", printable(name).toRawUTF8(),
                             note.toRawUTF8());
            const bool spaced = o.format == Format::text && i > 0;
            written = written && write((spaced ? "\n" : "") + report(o.format, { name, &r, 0 }));
            if (keep)
                measured[i] = std::move(r);
            return written;
        },
        [&](size_t done, double seconds) { progress.update(done, seconds); });
    progress.clear();

    FileAnalysis album;
    if (written && o.album)
    {
        std::vector<const FileAnalysis*> items;
        for (const auto& r : measured)
            if (r.ok)
                items.push_back(&r);
        if (! items.empty())
        {
            album = albumOf(items);
            const ReportRow row { {}, &album, static_cast<int>(items.size()) };
            written = write((o.format == Format::text ? "\n" : "") + report(o.format, row));
        }
    }
    // A full disk or a closed pipe shows only here; the figures did not arrive.
    if (! written || std::fflush(stdout) != 0 || std::ferror(stdout))
        return writeError();
    if (o.plot.isNotEmpty())
        if (const int status = plotReport(o, measured, album.ok ? &album : nullptr); status != 0)
            return status;
    return anyFailed ? lirn::tools::kExitBadInput : 0;
}
