/*
 * Digests a render job from a text of its settings, followed by the bytes of its input file and,
 * when given, its artwork file.
 */
#include "JobDigest.h"

#include "AudioFileOpen.h"
#include "OutsideText.h"
#include "PartDigest.h"

namespace lirn::render
{

juce::String jobDigest(const Options& o, juce::String& error)
{
    const auto& f = o.film;
    lirnfilm::PartDigest digest;
    const auto addFile = [&](const juce::String& path)
    {
        if (digest.addFile(systemPath(fileFromArgument(path))))
            return true;
        error = path + ": cannot be read";
        return false;
    };
    // Each title and artist is preceded by its UTF-8 byte count, so two different title and artist
    // pairs cannot run together into the same text.
    juce::String text = juce::String("lirn-render ") + LIRN_VERSION + "\n";
    // Numbers as their exact bits: 0.1 and 0.10000000000000001 are one job.
    for (const double value : { f.start, f.dur, f.bpm, f.beat0 })
        text << juce::String::toHexString(&value, sizeof(value), 0) << " ";
    text << f.fps << " " << f.width << "x" << f.height << " " << f.totalFrames << "\n";
    for (const int id : o.tiles)
        text << id << ",";
    text << " " << o.layout << " " << o.palette << "\n"
         << o.title.getNumBytesAsUTF8() << ":" << o.title << o.artist.getNumBytesAsUTF8() << ":"
         << o.artist << "\n";
    digest.add(outsideBytes(text));
    // When either file cannot be read, the result is empty and error names that file's path.
    if (! addFile(f.input) || (o.artwork.isNotEmpty() && ! addFile(o.artwork)))
        return {};
    return juce::String(digest.hex());
}

} // namespace lirn::render
