#include "JobDigest.h"

#include "AudioFileOpen.h"
#include "OutsideText.h"

namespace lirn::render
{
namespace
{
// The bytes of a file, or nothing with `error` set.
bool addFile(juce::MemoryOutputStream& text, const juce::String& path, juce::String& error)
{
    const auto file = fileFromArgument(path);
    juce::FileInputStream in(file);
    if (! in.openedOk())
    {
        error = path + ": cannot be read";
        return false;
    }
    text << juce::MD5(in).toHexString() << "\n";
    return true;
}
} // namespace

juce::String jobDigest(const Options& o, juce::String& error)
{
    const auto& f = o.film;
    juce::MemoryOutputStream text;
    text << "lirn-render " << LIRN_VERSION << "\n";
    if (! addFile(text, f.input, error))
        return {};
    // Numbers as their exact bits: 0.1 and 0.10000000000000001 are one job.
    for (const double value : { f.start, f.dur, f.bpm, f.beat0 })
        text << juce::String::toHexString(&value, sizeof(value), 0) << " ";
    text << f.fps << " " << f.width << "x" << f.height << " " << f.totalFrames << "\n";
    for (const int id : o.tiles)
        text << id << ",";
    text << " " << o.layout << " " << o.palette << "\n" << o.title.length() << ":" << o.title
         << o.artist.length() << ":" << o.artist << "\n";
    if (o.artwork.isNotEmpty() && ! addFile(text, o.artwork, error))
        return {};
    return juce::MD5(text.getMemoryBlock()).toHexString();
}

} // namespace lirn::render
