/*
 * Writes a film through FFmpeg into an MP4 or MOV container. `start` opens the output and adds a
 * video stream, either encoded with libx264 from NV12 planes or copied from given codec
 * parameters, then a stereo audio stream (AAC, 16-bit or float PCM by FilmKind), and writes the
 * header. After that, `video` or `copyVideo` and `audio` take timed data; audio fills gaps with
 * silence, resamples where AAC lacks the rate, and buffers samples until a whole encoder frame is
 * ready. `finish` drains everything and writes the trailer, while `close` frees all state and is
 * also run by `abandon` and the destructor.
 */
#include "Encoder.h"

#include "BitRates.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lirnfilm
{
namespace
{
// The encoder's time base: video times are counted in 1/600 s.
constexpr AVRational kVideoTimeBase { 1, 600 };
// The rates AAC takes up to the one the rest are resampled to.
constexpr int kAacRates[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
constexpr int kAacTopRate = 48000;
// Silence for a gap is encoded this many frames at a time.
constexpr int kSilenceFrames = 4096;
// Zero floats, interleaved, fed to appendAudio like any other chunk.
const float kSilence[2 * kSilenceFrames] = {};

// Joins a fixed message with FFmpeg's text for the error code, after a colon.
std::string describe(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return std::string(what) + ": " + text;
}
} // namespace

// Only MP4 restricts the rate: 44100 stays 44100 and 96000 becomes 48000, while MOV and part films
// keep the host rate and so never resample.
int filmAudioRate(int sampleRate, FilmKind kind)
{
    if (kind != FilmKind::mp4)
        return sampleRate;
    for (const int rate : kAacRates)
        if (rate == sampleRate)
            return rate;
    return kAacTopRate;
}

Encoder::~Encoder()
{
    close();
}

std::string Encoder::open(const std::string& path, const EncoderSettings& s)
{
    return start(path, s, nullptr);
}

std::string Encoder::openCopy(const std::string& path, const EncoderSettings& s,
                              const AVCodecParameters& video)
{
    return start(path, s, &video);
}

std::string Encoder::start(const std::string& path, const EncoderSettings& s,
                           const AVCodecParameters* copied)
{
    // Any earlier film is freed first, so the same object can start again.
    close();
    settings = s;
    const bool mp4 = s.kind == FilmKind::mp4;
    // "file:" keeps a colon in the name from being read as a protocol.
    const std::string url = "file:" + path;
    // Every kind that is not MP4, part films included, goes into a MOV container.
    if (avformat_alloc_output_context2(&format, nullptr, mp4 ? "mp4" : "mov", url.c_str()) < 0 ||
        format == nullptr)
        return "could not create the file";
    // This one packet is reused by every send, writePacket and copyVideo.
    packet = av_packet_alloc();
    if (packet == nullptr)
        return "out of memory";
    // Video is created before audio, so it takes stream index 0 and audio index 1.
    if (auto error = addVideo(copied); ! error.empty())
        return error;
    if (auto error = addAudio(); ! error.empty())
        return error;
    if (! s.comment.empty())
        av_dict_set(&format->metadata, "comment", s.comment.c_str(), 0);

    // The file is opened only after both streams are set up, so a codec that refuses the settings
    // leaves no file behind.
    if (const int r = avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE); r < 0)
        return describe("could not create the file", r);
    AVDictionary* options = nullptr;
    // Faststart makes the muxer move the index to the front of the file when it finishes.
    if (mp4)
        av_dict_set(&options, "movflags", "+faststart", 0);
    const int r = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (r < 0)
        return describe("could not start writing", r);
    // finish refuses to run until this is set.
    headerWritten = true;
    return {};
}

std::string Encoder::addVideo(const AVCodecParameters* copied)
{
    videoStream = avformat_new_stream(format, nullptr);
    if (videoStream == nullptr)
        return "out of memory";
    if (copied != nullptr)
    {
        if (avcodec_parameters_copy(videoStream->codecpar, copied) < 0)
            return "out of memory";
        // A zero tag lets the muxer choose its own tag for this container instead of the source's.
        videoStream->codecpar->codec_tag = 0;
    }
    else
    {
        if (auto error = openVideoCodec(); ! error.empty())
            return error;
        if (avcodec_parameters_from_context(videoStream->codecpar, videoCodec) < 0)
            return "the encoder rejected this size or audio format";
        // A single NV12 frame is allocated once and refilled by every call to video.
        videoFrame = av_frame_alloc();
        if (videoFrame == nullptr)
            return "out of memory";
        videoFrame->format = AV_PIX_FMT_NV12;
        videoFrame->width = settings.width;
        videoFrame->height = settings.height;
        if (av_frame_get_buffer(videoFrame, 0) < 0)
            return "out of memory";
    }
    // The muxer may change this time base when it writes the header, which is why writePacket
    // rescales to whatever the stream holds.
    videoStream->time_base = kVideoTimeBase;
    videoStream->avg_frame_rate = { settings.fps, 1 };
    return {};
}

std::string Encoder::openVideoCodec()
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr)
        return "the H.264 encoder is missing";
    videoCodec = avcodec_alloc_context3(codec);
    if (videoCodec == nullptr)
        return "out of memory";

    auto* c = videoCodec;
    c->width = settings.width;
    c->height = settings.height;
    c->time_base = kVideoTimeBase;
    c->framerate = { settings.fps, 1 };
    c->pix_fmt = AV_PIX_FMT_NV12;
    c->bit_rate = videoBitRate(settings.width, settings.height);
    // Keyframe interval: runFrames when set, otherwise two seconds, so 30 fps gives 60.
    c->gop_size = settings.runFrames > 0 ? settings.runFrames : 2 * settings.fps;
    // No reordering: presentation and decoding times stay the same, a frame leaves at once.
    c->max_b_frames = 0;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // A container that wants the codec's setup data outside the stream gets it in the codec's
    // extradata.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // At this bit rate the fastest preset with the 8x8 transform (which keeps the stream High)
    // comes closer to the rendered frames than superfast did (a music film against its lossless
    // encode: PSNR 53.3 against 50.7 dB) in about half of superfast's time.
    av_opt_set(c->priv_data, "preset", "ultrafast", 0);
    av_opt_set(c->priv_data, "x264-params", "8x8dct=1", 0);
    av_opt_set(c->priv_data, "profile", "high", 0);
    if (const int r = avcodec_open2(c, codec, nullptr); r < 0)
        return describe("the encoder rejected this size or audio format", r);
    // Counts the frames given to this encoder since it was opened, which restartVideo relies on.
    videoFrames = 0;
    return {};
}

std::string Encoder::restartVideo()
{
    // The old encoder is drained first so all its packets are written before a new one takes over.
    if (auto error = send(videoCodec, videoStream, nullptr); ! error.empty())
        return error;
    avcodec_free_context(&videoCodec);
    return openVideoCodec();
}

std::string Encoder::addAudio()
{
    const auto kind = settings.kind;
    const AVCodec* codec = avcodec_find_encoder(
        kind == FilmKind::mp4
            ? AV_CODEC_ID_AAC
            : (kind == FilmKind::mov ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_F32LE));
    if (codec == nullptr)
        return "the audio encoder is missing";
    audioStream = avformat_new_stream(format, nullptr);
    audioCodec = avcodec_alloc_context3(codec);
    audioFrame = av_frame_alloc();
    if (audioStream == nullptr || audioCodec == nullptr || audioFrame == nullptr)
        return "out of memory";

    auto* c = audioCodec;
    // This differs from the host rate only for MP4.
    audioRate = filmAudioRate(settings.sampleRate, kind);
    c->sample_fmt = kind == FilmKind::mp4
                        ? AV_SAMPLE_FMT_FLTP
                        : (kind == FilmKind::mov ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT);
    c->sample_rate = audioRate;
    c->time_base = { 1, audioRate };
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    if (kind == FilmKind::mp4)
        c->bit_rate = audioBitRate(audioRate);
    // The resampler converts interleaved float at the host rate into planar float at audioRate,
    // the layout AAC takes.
    if (audioRate != settings.sampleRate &&
        (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLTP, audioRate, &stereo,
                             AV_SAMPLE_FMT_FLT, settings.sampleRate, 0, nullptr) < 0 ||
         swr_init(resampler) < 0))
        return "the encoder rejected this size or audio format";
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(c, codec, nullptr); r < 0)
        return describe("the encoder rejected this size or audio format", r);
    if (avcodec_parameters_from_context(audioStream->codecpar, c) < 0)
        return "the encoder rejected this size or audio format";
    audioStream->time_base = c->time_base;
    // When the encoder names no frame size, pending audio is sent in chunks of 1024.
    audioFrameSize = c->frame_size > 0 ? c->frame_size : 1024;
    return {};
}

std::string Encoder::send(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
{
    // A null frame puts the encoder into draining, and the loop then collects packets until it
    // reports the end.
    int r = avcodec_send_frame(codec, frame);
    if (r < 0)
        return describe("encoding failed", r);
    for (;;)
    {
        r = avcodec_receive_packet(codec, packet);
        // EAGAIN means it needs more input and EOF means it has been drained, and neither one is
        // an error.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return {};
        if (r < 0)
            return describe("encoding failed", r);
        // Every frame lasts a frame, the last one too, whatever the encoder says of it.
        if (stream == videoStream)
            packet->duration = av_rescale_q(1, { 1, settings.fps }, codec->time_base);
        // Both codecs use a time base of 1 over something (600, or the audio rate), so the
        // denominator alone gives the packet's scale.
        if (auto error = writePacket(stream, codec->time_base.den); ! error.empty())
            return error;
    }
}

std::string Encoder::writePacket(AVStream* stream, int timeScale)
{
    // Packet times move from the codec's scale to the stream's, which the muxer may have changed.
    av_packet_rescale_ts(packet, { 1, timeScale }, stream->time_base);
    packet->stream_index = stream->index;
    const int r = av_interleaved_write_frame(format, packet);
    if (r < 0)
        return describe("could not write the film", r);
    // An I/O error in the output can be recorded without the write call failing, so it is checked
    // here as well.
    if (format->pb->error < 0)
        return describe("could not write the film", format->pb->error);
    return {};
}

std::string Encoder::video(const uint8_t* luma, const uint8_t* chroma, int64_t ticks)
{
    // A frame whose time does not pass the last one is dropped, which keeps the presentation times
    // rising.
    if (ticks <= lastVideoTicks)
        return {};
    // The encoder may still hold the buffer from the last frame; this call provides a buffer that
    // can be written.
    if (av_frame_make_writable(videoFrame) < 0)
        return "out of memory";
    // The planes come packed; the frame's rows may be padded.
    const auto width = static_cast<size_t>(settings.width);
    for (int row = 0; row < settings.height; ++row)
        std::memcpy(videoFrame->data[0] + static_cast<ptrdiff_t>(row) * videoFrame->linesize[0],
                    luma + width * static_cast<size_t>(row), width);
    // The NV12 chroma plane has half the rows, each one of interleaved U and V bytes as wide as
    // the luma row: 1080 rows give 540.
    for (int row = 0; row < settings.height / 2; ++row)
        std::memcpy(videoFrame->data[1] + static_cast<ptrdiff_t>(row) * videoFrame->linesize[1],
                    chroma + width * static_cast<size_t>(row), width);
    videoFrame->pts = ticks;
    lastVideoTicks = ticks;
    // With runFrames 60, frames 0 to 59 go to one encoder and frame 60 opens a new one.
    if (settings.runFrames > 0 && videoFrames == settings.runFrames)
        if (auto error = restartVideo(); ! error.empty())
            return error;
    videoFrames += 1;
    return send(videoCodec, videoStream, videoFrame);
}

std::string Encoder::copyVideo(AVPacket& encoded, int64_t ticks)
{
    if (ticks <= lastVideoTicks)
        return {};
    lastVideoTicks = ticks;
    // The reference to the previous packet's data is dropped before the new one is taken.
    av_packet_unref(packet);
    if (av_packet_ref(packet, &encoded) < 0)
        return "out of memory";
    // The copied packet takes the film's tick as both its presentation and decoding time, and it
    // lasts one frame.
    packet->pts = packet->dts = ticks;
    packet->duration = av_rescale_q(1, { 1, settings.fps }, kVideoTimeBase);
    packet->pos = -1;
    return writePacket(videoStream, kVideoTimeBase.den);
}

std::string Encoder::audio(const float* interleaved, int frames, int64_t startFrame)
{
    if (frames <= 0)
        return {};
    // A gap of any length is silence in its place, so the audio never slides ahead of the
    // video; it is encoded a chunk at a time, each before the next, so it costs no memory.
    while (audioEnd < startFrame)
    {
        // For example, with audioEnd 1000 and startFrame 10000, silence goes in as 4096, 4096 and
        // then 808 frames.
        const int n = static_cast<int>(std::min<int64_t>(startFrame - audioEnd, kSilenceFrames));
        auto error = appendAudio(kSilence, n);
        if (error.empty())
            error = encodePendingAudio(false);
        if (! error.empty())
            return error;
        audioEnd += n;
    }
    // A chunk that overlaps what is already written keeps only its new part.
    const int skip = static_cast<int>(std::clamp<int64_t>(audioEnd - startFrame, 0, frames));
    if (auto error = appendAudio(interleaved + 2 * skip, frames - skip); ! error.empty())
        return error;
    // The max keeps a wholly old chunk from moving audioEnd back.
    audioEnd = std::max(audioEnd, startFrame + frames);
    return encodePendingAudio(false);
}

std::string Encoder::appendAudio(const float* interleaved, int frames)
{
    // Without a resampler, the samples are simply split into the two pending channels.
    if (resampler == nullptr)
    {
        for (int i = 0; i < frames; ++i)
        {
            pendingL.push_back(interleaved[2 * i]);
            pendingR.push_back(interleaved[2 * i + 1]);
        }
        return {};
    }
    // Null input drains what the resampler still holds.
    const int room = swr_get_out_samples(resampler, frames);
    // A negative count is an FFmpeg error code.
    if (room < 0)
        return describe("resampling failed", room);
    resampledL.resize(static_cast<size_t>(room));
    resampledR.resize(static_cast<size_t>(room));
    uint8_t* out[2] = { reinterpret_cast<uint8_t*>(resampledL.data()),
                        reinterpret_cast<uint8_t*>(resampledR.data()) };
    const uint8_t* in[1] = { reinterpret_cast<const uint8_t*>(interleaved) };
    // The input is one packed plane of interleaved float.
    const int n = swr_convert(resampler, out, room, interleaved != nullptr ? in : nullptr, frames);
    if (n < 0)
        return describe("resampling failed", n);
    // Only the n samples the resampler produced are queued.
    pendingL.insert(pendingL.end(), resampledL.begin(), resampledL.begin() + n);
    pendingR.insert(pendingR.end(), resampledR.begin(), resampledR.begin() + n);
    return {};
}

std::string Encoder::encodePendingAudio(bool flushAll)
{
    size_t used = 0;
    // Sends whole encoder frames; flushAll sends the short rest as well. With 2500 pending and
    // 1024 a frame, two frames go and 452 wait, or with flushAll a third of 452.
    while (pendingL.size() - used >= static_cast<size_t>(audioFrameSize) ||
           (flushAll && used < pendingL.size()))
    {
        const int n =
            static_cast<int>(std::min(pendingL.size() - used, static_cast<size_t>(audioFrameSize)));
        // Each frame gets a fresh buffer, since the encoder may still hold the last one.
        av_frame_unref(audioFrame);
        audioFrame->format = audioCodec->sample_fmt;
        audioFrame->sample_rate = audioCodec->sample_rate;
        audioFrame->nb_samples = n;
        av_channel_layout_copy(&audioFrame->ch_layout, &audioCodec->ch_layout);
        if (av_frame_get_buffer(audioFrame, 0) < 0)
            return "out of memory";
        const float* l = pendingL.data() + used;
        const float* r = pendingR.data() + used;
        if (settings.kind == FilmKind::mp4)
        {
            std::copy(l, l + n, reinterpret_cast<float*>(audioFrame->data[0]));
            std::copy(r, r + n, reinterpret_cast<float*>(audioFrame->data[1]));
        }
        else if (settings.kind == FilmKind::part)
        {
            auto* out = reinterpret_cast<float*>(audioFrame->data[0]);
            for (int i = 0; i < n; ++i)
            {
                out[2 * i] = l[i];
                out[2 * i + 1] = r[i];
            }
        }
        else
        {
            // MOV takes 16-bit samples, clamped and rounded: 0.5 becomes 16384 and 2.0 becomes
            // 32767.
            auto* out = reinterpret_cast<int16_t*>(audioFrame->data[0]);
            const auto toPcm = [](float v)
            { return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); };
            for (int i = 0; i < n; ++i)
            {
                out[2 * i] = toPcm(l[i]);
                out[2 * i + 1] = toPcm(r[i]);
            }
        }
        // Audio times count samples at audioRate, matching the codec's 1/audioRate time base.
        audioFrame->pts = audioWritten;
        audioWritten += n;
        used += static_cast<size_t>(n);
        if (auto error = send(audioCodec, audioStream, audioFrame); ! error.empty())
            return error;
    }
    // The sent samples are removed in one step after the loop, not once per frame.
    pendingL.erase(pendingL.begin(), pendingL.begin() + static_cast<std::ptrdiff_t>(used));
    pendingR.erase(pendingR.begin(), pendingR.begin() + static_cast<std::ptrdiff_t>(used));
    return {};
}

std::string Encoder::finish()
{
    if (! headerWritten)
        return "the film was never started";
    // Order matters: the resampler's held samples join the queue, the short last frame is sent,
    // and only then is each encoder drained.
    std::string error = resampler != nullptr ? appendAudio(nullptr, 0) : std::string();
    if (error.empty())
        error = encodePendingAudio(true);
    if (error.empty())
        error = send(audioCodec, audioStream, nullptr);
    // There is no video encoder to drain when packets are copied.
    if (error.empty() && videoCodec != nullptr)
        error = send(videoCodec, videoStream, nullptr);
    if (error.empty())
    {
        if (const int r = av_write_trailer(format); r < 0)
            error = describe("could not finish the film", r);
    }
    if (error.empty() && format->pb->error < 0)
        error = describe("could not finish the film", format->pb->error);
    headerWritten = false;
    // Closing the file flushes its buffer and may still report a write error, which is kept only
    // when none came before.
    if (const int r = avio_closep(&format->pb); r < 0 && error.empty())
        error = describe("could not finish the film", r);
    close();
    return error;
}

void Encoder::abandon()
{
    close();
}

void Encoder::close()
{
    // A film that is abandoned keeps what was written so far, with no trailer.
    if (format != nullptr && format->pb != nullptr)
        avio_closep(&format->pb);
    avformat_free_context(format);
    format = nullptr;
    avcodec_free_context(&videoCodec);
    avcodec_free_context(&audioCodec);
    av_frame_free(&videoFrame);
    av_frame_free(&audioFrame);
    av_packet_free(&packet);
    videoStream = audioStream = nullptr;
    headerWritten = false;
    // At -1, a first frame at tick 0 is still taken.
    lastVideoTicks = -1;
    videoFrames = 0;
    swr_free(&resampler);
    pendingL.clear();
    pendingR.clear();
    audioEnd = audioWritten = 0;
}

} // namespace lirnfilm
