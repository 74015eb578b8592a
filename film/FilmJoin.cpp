/*
 * Joins films made in parts into one film. Each part is opened and its comment tag parsed into a
 * PartLabel. The set is sorted by index and checked to share one job, count, total, rate and
 * picture size, and to cover frames 0 to total with no gap or overlap. One Encoder then copies
 * every part's H.264 packets unchanged, retimed from the label's frame numbers, and encodes the
 * exact float audio into the wanted kind in a hidden temporary file, which is moved over the
 * target only after finish succeeds. partRange cuts a film into parts on multiples of runFrames.
 */
#include "FilmJoin.h"

#include "FilmFile.h"
#include "OutputTarget.h"

extern "C"
{
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>

namespace lirnfilm
{
namespace
{
constexpr double kTicksPerSecond = 600.0;
// The job field is at most this many lowercase hex digits, matching the %64 width in
// parsePartComment's scan; its buffer has one more byte for the terminator.
constexpr int kJobDigestLength = 64;

// One part opened for reading, with its streams and label.
struct OpenPart
{
    std::string path;
    AVFormatContext* format = nullptr;
    int video = -1, audio = -1;
    PartLabel label;

    // format stays null when avformat_open_input fails, since that call frees and nulls the
    // context on failure.
    ~OpenPart() { avformat_close_input(&format); }
};

std::string nameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a part and reads its label; empty on success, else why it cannot be joined.
std::string openPart(OpenPart& part)
{
    // The "file:" prefix makes FFmpeg read the path as a local file even when the name holds a
    // colon.
    const std::string url = "file:" + part.path;
    if (avformat_open_input(&part.format, url.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(part.format, nullptr) < 0)
        return nameOf(part.path) + " cannot be read as a film";
    const AVDictionaryEntry* comment = av_dict_get(part.format->metadata, "comment", nullptr, 0);
    const auto label = comment != nullptr ? parsePartComment(comment->value) : std::nullopt;
    if (! label)
        return nameOf(part.path) + " is not a part of a film made with --part";
    part.label = *label;
    part.video = av_find_best_stream(part.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    part.audio = av_find_best_stream(part.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (part.video < 0 || part.audio < 0)
        return nameOf(part.path) + " is damaged: it lacks its video or its audio";
    const auto* sound = part.format->streams[part.audio]->codecpar;
    // copyPart reads each audio packet as stereo 32-bit floats, 8 bytes per frame, so any other
    // layout is turned away here.
    if (sound->codec_id != AV_CODEC_ID_PCM_F32LE || sound->ch_layout.nb_channels != 2)
        return nameOf(part.path) + " is damaged: its audio is not the exact samples of a part";
    return {};
}

// The parts in order, or why they do not make one film.
std::string checkSet(std::vector<std::unique_ptr<OpenPart>>& parts)
{
    // Sorting first puts duplicate indices side by side and lets each part be checked against the
    // previous one's end; parts is never empty, as joinParts rejects an empty list.
    std::sort(parts.begin(), parts.end(),
              [](const auto& a, const auto& b) { return a->label.index < b->label.index; });
    const auto& first = *parts.front();
    const auto* video = first.format->streams[first.video]->codecpar;
    const int rate = first.format->streams[first.audio]->codecpar->sample_rate;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const auto& p = *parts[i];
        const auto name = nameOf(p.path);
        if (p.label.job != first.label.job || p.label.count != first.label.count ||
            p.label.total != first.label.total || p.label.fps != first.label.fps)
            return name + " belongs to another film than " + nameOf(first.path);
        const auto* v = p.format->streams[p.video]->codecpar;
        if (v->codec_id != video->codec_id || v->width != video->width ||
            v->height != video->height || p.format->streams[p.audio]->codecpar->sample_rate != rate)
            return name + " was encoded otherwise than " + nameOf(first.path);
        if (i > 0 && p.label.index == parts[i - 1]->label.index)
            return name + " and " + nameOf(parts[i - 1]->path) + " are the same part " +
                   std::to_string(p.label.index);
        // Example: if part 1 covers frames 0 to 240, part 2 must start at 240; starting at 300
        // leaves 240 to 300 uncovered, and starting at 200 overlaps.
        const int64_t expected = i == 0 ? 0 : parts[i - 1]->label.end;
        if (p.label.first != expected)
            return p.label.first > expected
                       ? "frames " + std::to_string(expected) + " to " +
                             std::to_string(p.label.first) + " are in none of the parts"
                       : name + " overlaps " + nameOf(parts[i - 1]->path);
    }
    if (parts.back()->label.end != first.label.total)
        return "frames " + std::to_string(parts.back()->label.end) + " to " +
               std::to_string(first.label.total) + " are in none of the parts";
    return {};
}

// The first sample frame of video frame n, as the offline film hands audio over.
int64_t audioStart(int64_t frame, int rate, int fps)
{
    // Example: frame 1 at 44100 Hz and 24 fps is 1837.5, rounded to 1838. Both ends of every part
    // use this rounding, so adjacent parts meet at the same sample.
    return std::llround(static_cast<double>(frame) * rate / fps);
}

// Copies one part's video and encodes its audio; empty on success.
std::string copyPart(OpenPart& part, Encoder& encoder, AVPacket& packet)
{
    const auto& label = part.label;
    const int rate = part.format->streams[part.audio]->codecpar->sample_rate;
    // Where this part's audio starts in the whole film; the encoder fills any gap before it with
    // silence.
    const int64_t audioFirst = audioStart(label.first, rate, label.fps);
    int64_t frames = 0, samples = 0;
    for (;;)
    {
        const int r = av_read_frame(part.format, &packet);
        if (r == AVERROR_EOF)
            break;
        if (r < 0)
            return nameOf(part.path) + " is damaged: it cannot be read to its end";
        std::string error;
        if (packet.stream_index == part.video)
        {
            // Packets past the label's end are counted but not written, so the count check after
            // the loop reports the part as damaged.
            if (label.first + frames < label.end)
                error = encoder.copyVideo(packet, frameTicks(label.first + frames, label.fps));
            frames += 1;
        }
        else if (packet.stream_index == part.audio)
        {
            const int n = packet.size / static_cast<int>(2 * sizeof(float));
            error =
                encoder.audio(reinterpret_cast<const float*>(packet.data), n, audioFirst + samples);
            samples += n;
        }
        // Released before any early return, so the one packet can be reused for the next read and
        // freed by joinParts.
        av_packet_unref(&packet);
        if (! error.empty())
            return error;
    }
    // Both the video frame count and the sample count must match the label's range exactly.
    const int64_t wantedSamples = audioStart(label.end, rate, label.fps) - audioFirst;
    if (frames != label.end - label.first || samples != wantedSamples)
        return nameOf(part.path) + " is damaged: it holds " + std::to_string(frames) + " of its " +
               std::to_string(label.end - label.first) + " frames";
    return {};
}
} // namespace

std::string partComment(const PartLabel& l)
{
    char text[256];
    std::snprintf(text, sizeof(text),
                  "LIRN part %d/%d of job %s: frames %" PRId64 " to %" PRId64 " of %" PRId64
                  " at %d fps",
                  l.index, l.count, l.job.c_str(), l.first, l.end, l.total, l.fps);
    return text;
}

std::optional<PartLabel> parsePartComment(const std::string& comment)
{
    PartLabel l;
    char job[kJobDigestLength + 1] = {};
    int consumed = 0;
    // %n records how many characters were consumed, so trailing text fails the size check; %n does
    // not count toward the 7 conversions.
    if (std::sscanf(comment.c_str(),
                    "LIRN part %d/%d of job %64[0-9a-f]: frames %" SCNd64 " to %" SCNd64
                    " of %" SCNd64 " at %d fps%n",
                    &l.index, &l.count, job, &l.first, &l.end, &l.total, &l.fps, &consumed) != 7 ||
        static_cast<size_t>(consumed) != comment.size())
        return std::nullopt;
    l.job = job;
    if (l.count < 1 || l.index < 1 || l.index > l.count || l.fps < 1 || l.first < 0 ||
        l.end <= l.first || l.end > l.total)
        return std::nullopt;
    return l;
}

int runFrames(int fps)
{
    // A run is two seconds of frames: 120 at 60 fps.
    return 2 * fps;
}

std::optional<FrameRange> partRange(int64_t total, int fps, int index, int count)
{
    const int64_t run = runFrames(fps);
    // Example: 1000 frames at 60 fps gives runs of 120 and 9 runs. For 2 parts, cut(1) = 1*9/2*120
    // = 480 and cut(2) = min(1000, 1080) = 1000. The integer division keeps every cut on a run
    // boundary. More parts than runs, or zero frames, yield nullopt.
    const int64_t runs = (total + run - 1) / run;
    if (count < 1 || index < 1 || index > count || runs < count)
        return std::nullopt;
    const auto cut = [&](int64_t k) { return std::min(total, k * runs / count * run); };
    return FrameRange { cut(index - 1), cut(index) };
}

int64_t frameTicks(int64_t frame, int fps)
{
    // Adding 0.5 before truncation rounds to the nearest tick: frame 1 at 60 fps is 10 ticks, and
    // at 7 fps 85.7 becomes 86.
    return static_cast<int64_t>(static_cast<double>(frame) / fps * kTicksPerSecond + 0.5);
}

JoinResult joinParts(const std::vector<std::string>& paths, const std::string& out, FilmKind kind)
{
    JoinResult result;
    if (paths.empty())
    {
        result.error = "no parts to join";
        return result;
    }
    // An error when asked again with a part's path is taken to mean the output would replace that
    // part.
    const auto target = outputTarget(out, {});
    if (! target.error.empty())
    {
        result.error = nameOf(out) + ": " + target.error;
        return result;
    }
    result.path = target.path;
    std::vector<std::unique_ptr<OpenPart>> parts;
    for (const auto& path : paths)
    {
        // The film may not replace one of the parts it is made of.
        if (! outputTarget(out, path).error.empty())
        {
            result.error = nameOf(out) + " is one of the parts to join";
            return result;
        }
        parts.push_back(std::make_unique<OpenPart>());
        parts.back()->path = path;
        if (result.error = openPart(*parts.back()); ! result.error.empty())
            return result;
    }
    if (result.error = checkSet(parts); ! result.error.empty())
        return result;

    const auto& first = *parts.front();
    const auto* video = first.format->streams[first.video]->codecpar;
    EncoderSettings settings;
    settings.width = video->width;
    settings.height = video->height;
    settings.fps = first.label.fps;
    settings.sampleRate = first.format->streams[first.audio]->codecpar->sample_rate;
    settings.kind = kind;

    // The file is created beside the target so the final move stays within one folder. It is also
    // registered so an ending signal removes it.
    const auto temporary = createTemporaryBeside(result.path, result.error);
    if (temporary.empty())
        return result;
    Encoder encoder;
    // A failure here leaves the error set, so the copy loop is skipped and the encoder is
    // abandoned.
    result.error = encoder.openCopy(temporary, settings, *video);
    AVPacket* packet = av_packet_alloc();
    // The first reason is kept; copyPart never receives a null packet because it runs only while
    // there is no error.
    if (packet == nullptr && result.error.empty())
        result.error = "out of memory";
    for (auto& part : parts)
        if (result.error.empty())
            result.error = copyPart(*part, encoder, *packet);
    av_packet_free(&packet);
    if (result.error.empty())
        result.error = encoder.finish();
    else
        encoder.abandon();
    if (result.error.empty())
    {
        // With replace set, an existing film at the target is replaced. moveIntoPlace removes the
        // temporary itself on failure, so only the failure branch below needs to remove it.
        if (auto written = moveIntoPlace(temporary, result.path, true, result.error);
            ! written.empty())
            result.path = written;
    }
    else
        std::remove(temporary.c_str());
    return result;
}

} // namespace lirnfilm
