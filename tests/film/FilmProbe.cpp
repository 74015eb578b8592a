/*
 * Test helpers that run ffprobe and ffmpeg as child processes and turn their standard output into
 * stream descriptions, decoded stereo floats, single RGB frames or per-frame hashes. Every helper
 * goes through run, which collects all output before anything is parsed, so a film that cannot be
 * read gives empty results. ScratchFolder gives each test its own temporary directory, deleted
 * with the object.
 */
#include "FilmProbe.h"

#include <cstring>

namespace lirn::test
{
namespace
{
// Runs a program (no shell) and returns everything it wrote to standard output.
juce::MemoryBlock run(const juce::StringArray& args)
{
    juce::MemoryBlock out;
    juce::ChildProcess child;
    // A program that cannot be started gives an empty block.
    if (! child.start(args, juce::ChildProcess::wantStdOut))
        return out;
    char buffer[65536];
    for (;;)
    {
        // All output is read before waiting for the process; zero or a negative count ends the
        // loop.
        const int n = child.readProcessOutput(buffer, sizeof(buffer));
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    // Waits at most 60 seconds; whatever was read is returned either way.
    child.waitForProcessToFinish(60000);
    return out;
}
} // namespace

std::vector<ProbedStream> probeFilm(const juce::File& film)
{
    // -count_frames makes ffprobe decode every frame, so nb_read_frames is a real count.
    const auto text = run({ "ffprobe", "-v", "error", "-count_frames", "-show_entries",
                            "stream=codec_type,codec_name,profile,width,height,r_frame_rate,"
                            "nb_read_frames,sample_rate,channels,duration",
                            "-of", "json", film.getFullPathName() })
                          .toString();
    std::vector<ProbedStream> streams;
    const auto json = juce::JSON::parse(text);
    if (const auto* list = json["streams"].getArray())
        for (const auto& s : *list)
        {
            ProbedStream p;
            p.type = s["codec_type"].toString();
            p.codec = s["codec_name"].toString();
            p.profile = s["profile"].toString();
            p.frameRate = s["r_frame_rate"].toString();
            p.width = s["width"];
            p.height = s["height"];
            // These counts and rates are parsed from their text form; a missing field becomes 0.
            p.frames = s["nb_read_frames"].toString().getIntValue();
            p.sampleRate = s["sample_rate"].toString().getIntValue();
            p.channels = s["channels"];
            p.duration = s["duration"].toString().getDoubleValue();
            streams.push_back(p);
        }
    // Descending by type puts "video" before "audio"; the stable sort keeps file order within a
    // type.
    std::stable_sort(streams.begin(), streams.end(),
                     [](const auto& a, const auto& b) { return a.type > b.type; });
    return streams;
}

std::vector<float> decodeFilmAudio(const juce::File& film)
{
    const auto bytes = run({ "ffmpeg", "-v", "error", "-i", film.getFullPathName(), "-vn", "-f",
                             "f32le", "-ac", "2", "-" });
    // Only whole floats are kept; a trailing partial float is dropped.
    std::vector<float> samples(bytes.getSize() / sizeof(float));
    std::memcpy(samples.data(), bytes.getData(), samples.size() * sizeof(float));
    return samples;
}

std::vector<unsigned char> decodeFilmFrame(const juce::File& film, int frame, int width, int height)
{
    // The select filter passes only frame number frame; the comma is escaped so the filter parser
    // does not split there.
    const auto bytes = run({ "ffmpeg", "-v", "error", "-i", film.getFullPathName(), "-vf",
                             "select=eq(n\\," + juce::String(frame) + ")", "-frames:v", "1", "-f",
                             "rawvideo", "-pix_fmt", "rgb24", "-" });
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // Output of any size other than width × height × 3 bytes, none included, gives an empty
    // vector.
    if (bytes.getSize() == pixels.size())
        std::memcpy(pixels.data(), bytes.getData(), pixels.size());
    else
        pixels.clear();
    return pixels;
}

juce::StringArray filmFrameHashes(const juce::File& film)
{
    const auto text = run({ "ffmpeg", "-v", "error", "-i", film.getFullPathName(), "-map", "0:v",
                            "-f", "framemd5", "-" })
                          .toString();
    juce::StringArray hashes;
    for (const auto& line : juce::StringArray::fromLines(text))
        if (line.isNotEmpty() && ! line.startsWith("#"))
            hashes.add(line.fromLastOccurrenceOf(",", false, false).trim());
    return hashes;
}

// createTempFile picks a name that does not exist yet, and the constructor makes a directory of
// it.
ScratchFolder::ScratchFolder() : folder(juce::File::createTempFile("lirn-film-test"))
{
    folder.createDirectory();
}

} // namespace lirn::test
