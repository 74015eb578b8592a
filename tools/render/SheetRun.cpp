/*
 * Renders a contact sheet from an audio file. It measures the file's length, plans the stills from
 * the options, and checks the output path before any rendering. It then opens one headless
 * renderer and renders every planned still in order through SheetStills. Finally it paints the
 * stills, their labels and the header into a grid and writes that as a PNG. Each early exit goes
 * through complain: input, plan and output problems give the bad-input status, and an OpenGL
 * renderer that cannot open gives the failure status.
 */
#include "SheetRun.h"

#include "AudioFileOpen.h"
#include "ExitStatus.h"
#include "HeadlessRenderer.h"
#include "OutputFile.h"
#include "PngFile.h"
#include "RenderProgress.h"
#include "RenderReport.h"
#include "SheetPicture.h"
#include "SheetPlan.h"
#include "SheetStills.h"

namespace lirn::render
{
namespace
{
using tools::kExitBadInput;
using tools::kExitFailure;

// The file's length in seconds, or a negative number with `error` set.
double fileSeconds(const juce::File& file, juce::String& error)
{
    const auto reader = openAudioFile(file, error);
    if (reader == nullptr)
        return -1.0;
    // Written as a negation so a sample rate that fails every comparison, such as NaN, is refused
    // along with zero.
    if (reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
    {
        error = "the file holds no audio";
        return -1.0;
    }
    // For example, 441000 samples at 44100 Hz gives 10 seconds.
    return static_cast<double>(reader->lengthInSamples) / reader->sampleRate;
}
} // namespace

int renderSheet(const Options& o)
{
    juce::String error;
    const auto input = fileFromArgument(o.film.input);
    // Any negative length means failure; an empty file was refused above, so a good length is
    // above 0.
    const double seconds = fileSeconds(input, error);
    if (seconds < 0.0)
        return complain(kExitBadInput, o.film.input + ": " + error);
    SheetPlan plan;
    if (! planSheet(o, seconds, input.getFileName(), plan, error))
        return complain(kExitBadInput, o.film.input + ": " + error);
    // Checked before the work; checked again when the sheet is written.
    const auto out = fileFromArgument(o.sheet);
    // The input's full path goes along with the output, so the check can weigh the output against
    // the file being read.
    if (const auto why = tools::whyNotReplaceable(out, input.getFullPathName()); why.isNotEmpty())
        return complain(kExitBadInput, o.sheet + ": " + why);

    HeadlessRenderer renderer(o.film.width, o.film.height);
    if (! renderer.open())
        return complain(kExitFailure,
                        juce::String("headless OpenGL is not available: ") + renderer.error);
    // This count sizes both the progress line and the grid painted at the end.
    const int count = static_cast<int>(plan.stills.size());
    Progress progress(count, "stills", 0, renderer.rendererName());
    SheetStills renderStill(o, renderer);
    juce::Array<juce::Image> stills;
    juce::StringArray labels;
    for (const auto& still : plan.stills)
    {
        auto result = renderStill.render(still);
        // On the first failing still the whole sheet is abandoned; bad-input errors come from the
        // audio, so only they get the input file's name in front.
        if (result.status != 0)
        {
            // The progress line is finished before the message, so the message starts on a line of
            // its own.
            progress.finish();
            return complain(result.status, result.status == kExitBadInput
                                               ? o.film.input + ": " + result.error
                                               : result.error);
        }
        stills.add(result.image);
        labels.add(still.label);
        progress.show(stills.size());
    }
    progress.finish();
    // The renderer is closed before painting, since the grid is painted from the images already
    // read back.
    renderer.close();

    const auto sheet =
        paintSheet(sheetGrid(count, o.film.width, o.film.height), stills, labels, plan.header);
    if (! tools::writePngFile(sheet, out, error))
        return complain(kExitBadInput, o.sheet + ": " + error);
    reportWritten(o.sheet);
    return 0;
}

} // namespace lirn::render
