// lirn-still: renders tiles of the canvas headless from an audio file or a test signal, fed
// through the analyzer frame by frame as the app does, and writes the frame as PNG.
#include "AudioFileOpen.h"
#include "ExitStatus.h"
#include "HeadlessCanvas.h"
#include "HeadlessRenderer.h"
#include "LibraryLogs.h"
#include "OutputFile.h"
#include "OutsideText.h"
#include "PngFile.h"
#include "StillOptions.h"
#include "StillSource.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using lirn::tools::kExitBadInput;
using lirn::tools::kExitFailure;

// Prints one line to stderr, passed through printable, and returns the given status so callers can
// return it directly.
int complain(int status, const juce::String& message)
{
    std::fprintf(stderr, "lirn-still: %s\n", lirn::printable(message).toRawUTF8());
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    lirn::keepLibraryLogsQuiet();
    const auto parsed = lirn::still::parseArguments(lirn::tools::argumentsOf(argc, argv));
    // A non-negative status means help or a usage error has already been answered and the tool
    // exits with it.
    if (const int status = lirn::tools::answerHelpOrUsage("lirn-still", parsed.status,
                                                          parsed.message, lirn::still::usageText());
        status >= 0)
        return status;
    if (parsed.status == lirn::tools::ArgumentStatus::badValue)
        return complain(kExitBadInput, parsed.message);
    const auto& o = parsed.options;

    // The JUCE GUI initialiser lives until main returns and covers everything that follows.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    // The parser allows exactly one of --input and --signal, so an empty input means a generated
    // signal.
    auto source = o.input.isNotEmpty()
                      ? lirn::still::StillSource::openFile(lirn::fileFromArgument(o.input), error)
                      : lirn::still::StillSource::generate(o.signal, o.seconds, error);
    if (source == nullptr)
        return complain(kExitBadInput,
                        (o.input.isNotEmpty() ? o.input + ": " : juce::String()) + error);

    // Checked before the work; checked again when the picture is written.
    const auto out = lirn::fileFromArgument(o.out);
    const auto input =
        o.input.isNotEmpty() ? lirn::fileFromArgument(o.input).getFullPathName() : juce::String();
    if (const auto why = lirn::tools::whyNotReplaceable(out, input); why.isNotEmpty())
        return complain(kExitBadInput, o.out + ": " + why);
    const auto dir = o.dir.isNotEmpty() ? lirn::fileFromArgument(o.dir) : juce::File();
    // The folder by the bytes it was given, which JUCE's own calls would take for UTF-8.
    const auto dirPath = lirn::systemPath(dir);
    // The folder is only needed when frames are also written. An existing folder is accepted, but
    // it must still be writable.
    if (o.every > 0 && ((::mkdir(dirPath.c_str(), 0777) != 0 && errno != EEXIST) ||
                        ::access(dirPath.c_str(), W_OK) != 0))
        return complain(kExitBadInput, o.dir + ": cannot create or write the folder");

    const double rate = source->sampleRate();
    auto analysis = std::make_unique<lirn::AnalysisSession>();
    analysis->analyzer.prepare(rate);
    analysis->host.blockSize.store(512);
    auto canvas = lirn::tools::makeHeadlessCanvas(analysis->source(), o.tiles, o.layout, o.palette);

    lirn::HeadlessRenderer renderer(o.width, o.height);
    if (! renderer.open())
        return complain(kExitFailure,
                        juce::String("headless OpenGL is not available: ") + renderer.error);
    renderer.attach(*canvas);

    // 3 seconds at 60 fps gives 180 frames; a tiny --seconds value still renders one frame.
    const int frames = std::max(1, static_cast<int>(std::lround(o.seconds * o.fps)));
    std::vector<float> L, R;
    juce::int64 fed = 0;
    for (int frame = 1; frame <= frames; ++frame)
    {
        // Frame k ends at sample round(k * rate / fps), so no sample is lost to rounding.
        const auto end = static_cast<juce::int64>(std::llround(frame * rate / o.fps));
        const int n = static_cast<int>(end - fed);
        // A frame may get no new samples when two ends round to the same sample; it is still
        // drawn.
        if (n > 0)
        {
            L.resize(static_cast<size_t>(n));
            R.resize(static_cast<size_t>(n));
            source->read(L.data(), R.data(), n);
            analysis->analyzer.process(L.data(), R.data(), n);
            fed = end;
        }
        renderer.renderFrame(1.0 / o.fps);
        // Frame files are numbered from 1 and padded to five digits, so with --every 30 the first
        // file is frame-00030.png.
        if (o.every > 0 && frame % o.every == 0)
        {
            const auto file = dir.getChildFile(juce::String::formatted("frame-%05d.png", frame));
            if (! lirn::tools::writePngFile(renderer.readFrame(), file, error))
                return complain(kExitBadInput, file.getFullPathName() + ": " + error);
        }
    }

    // The result is kept so the renderer is detached and closed before any error is reported.
    const bool written = lirn::tools::writePngFile(renderer.readFrame(), out, error);
    renderer.detach();
    renderer.close();
    if (! written)
        return complain(kExitBadInput, o.out + ": " + error);
    return 0;
}
