/*
 * Decodes an audio file from a juce::InputStream into planar float samples through FFmpeg. open
 * routes all reading and seeking through callbacks on the stream, accepts only the listed
 * demuxers, and refuses anything a demuxer would open by name. It then picks the best audio
 * stream, discards the others, and decodes until a first usable frame fixes the output rate and
 * channel layout. Each next or count call yields one frame, converted by swresample into reusable
 * planes that channel exposes. seek moves the demuxer and clears the decoder, frame and resampler
 * state.
 */
#include "AudioDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace lirn
{
namespace
{
// The custom I/O read buffer is allocated with av_malloc and later freed through the context's
// buffer pointer in freeIo.
constexpr int kIoBufferSize = 1 << 16;
// Bytes per packet of PCM in WAV: FFmpeg's 4 KiB default costs a packet and a frame per 700
// stereo 24-bit samples, more than converting them.
const char* const kWavPacketBytes = "65536";

// The demuxers of the files a user drops, each reading only the bytes it is given: audio files,
// then raw codec streams, then the containers of songs and videos. Everything else is refused:
// manifests, playlists, session descriptions and scripts name other files or addresses.
const char* const kAudioDemuxers[] = {
    "wav",           "w64", "aiff", "caf",  "au",     "flac", "ogg",  "wv",
    "ape",           "tta", "tak",  "mpc",  "mpc8",   "dsf",  "xwma", "mp3",
    "aac",           "ac3", "eac3", "dts",  "truehd", "mlp",  "amr",  "mov,mp4,m4a,3gp,3g2,mj2",
    "matroska,webm", "asf", "avi",  "mpeg", "mpegts"
};

bool isAudioDemuxer(const AVInputFormat& format)
{
    // Names are compared whole, so a demuxer with several names matches only through its full
    // comma-joined name as listed.
    return std::any_of(std::begin(kAudioDemuxers), std::end(kAudioDemuxers),
                       [&](const char* name) { return std::strcmp(name, format.name) == 0; });
}

// The file's own bytes come through our I/O; any other name a demuxer finds in them is refused.
int refuseOtherFile(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    // Installed as io_open, so every attempt to open a further file or address fails with EPERM.
    return AVERROR(EPERM);
}

template <typename T, void (*Free)(T**)> struct Freer
{
    // Adapts FFmpeg's free functions, which take a pointer to the pointer, into unique_ptr
    // deleters.
    void operator()(T* p) const { Free(&p); }
};
void closeInput(AVFormatContext** f)
{
    avformat_close_input(f);
}
void freeIo(AVIOContext** io)
{
    // The buffer the context currently holds is freed first, then the context itself.
    if (*io != nullptr)
        av_freep(&(*io)->buffer);
    avio_context_free(io);
}

using FormatPtr = std::unique_ptr<AVFormatContext, Freer<AVFormatContext, closeInput>>;
using IoPtr = std::unique_ptr<AVIOContext, Freer<AVIOContext, freeIo>>;
using CodecPtr = std::unique_ptr<AVCodecContext, Freer<AVCodecContext, avcodec_free_context>>;
using FramePtr = std::unique_ptr<AVFrame, Freer<AVFrame, av_frame_free>>;
using PacketPtr = std::unique_ptr<AVPacket, Freer<AVPacket, av_packet_free>>;
using ResamplerPtr = std::unique_ptr<SwrContext, Freer<SwrContext, swr_free>>;

int readStream(void* opaque, uint8_t* buffer, int size)
{
    const int n = static_cast<juce::InputStream*>(opaque)->read(buffer, size);
    // A read of zero or fewer bytes is reported as AVERROR_EOF, which ends the stream for FFmpeg.
    return n > 0 ? n : AVERROR_EOF;
}

int64_t seekStream(void* opaque, int64_t offset, int whence)
{
    auto& stream = *static_cast<juce::InputStream*>(opaque);
    const auto total = stream.getTotalLength();
    if (whence & AVSEEK_SIZE)
        return total >= 0 ? total : -1;
    // With AVSEEK_FORCE cleared, whence compares against the SEEK_ constants. An unknown whence,
    // an unknown end or a negative target gives -1.
    whence &= ~AVSEEK_FORCE;
    const int64_t target = whence == SEEK_SET                 ? offset
                           : whence == SEEK_CUR               ? stream.getPosition() + offset
                           : whence == SEEK_END && total >= 0 ? total + offset
                                                              : -1;
    return target >= 0 && stream.setPosition(target) ? target : -1;
}

// The data size a WAV header claims, in bytes; -1 when it has none or leaves it open (a pipe).
int64_t wavDataClaim(juce::InputStream& stream)
{
    const auto resume = stream.getPosition();
    int64_t claim = -1;
    char id[4] = {};
    // Walks the RIFF chunks that follow the 12-byte RIFF header, looking at 64 at most. Each chunk
    // is a 4-byte id and a little-endian size, and an odd size is followed by a pad byte: a chunk
    // of 16 moves 16 bytes on, one of 17 moves 18.
    if (stream.setPosition(12))
        for (int chunk = 0; chunk < 64 && stream.read(id, 4) == 4; ++chunk)
        {
            const auto size = static_cast<uint32_t>(stream.readInt());
            if (std::memcmp(id, "data", 4) == 0)
            {
                if (size != 0 && size != 0xFFFFFFFFu)
                    claim = size;
                break;
            }
            if (! stream.setPosition(stream.getPosition() + size + (size & 1u)))
                break;
        }
    // The stream goes back to where it was, so the demuxer's reading is unaffected.
    stream.setPosition(resume);
    return claim;
}

} // namespace

struct AudioDecoder::Impl
{
    juce::InputStream* source = nullptr;
    IoPtr io;
    FormatPtr format;
    CodecPtr codec;
    FramePtr frame { av_frame_alloc() };
    PacketPtr packet { av_packet_alloc() };
    ResamplerPtr resampler;
    AVStream* stream = nullptr;
    // draining: input is exhausted and the decoder has been sent a null packet. ended: no frames
    // remain. countOnly: convert may skip converting.
    bool draining = false, ended = false, countOnly = false;

    // Output shape, fixed by the first frame; later frames are converted to it.
    int rate = 0, channelCount = 0;
    AVChannelLayout layout {};
    // What the resampler was set up for.
    int inRate = 0, inFormat = -1;
    AVChannelLayout inLayout {};

    // One float plane per output channel; planes grow to the largest frame converted and never
    // shrink, and planePointers follows each resize.
    std::vector<std::vector<float>> planes;
    std::vector<float*> planePointers;
    // Timestamp of the last frame converted or counted, in the stream's time base.
    int64_t pts = AV_NOPTS_VALUE;

    ~Impl()
    {
        av_channel_layout_uninit(&layout);
        av_channel_layout_uninit(&inLayout);
    }

    bool configure(AVFrame& f)
    {
        // The resampler is kept while input rate, format and layout match the last frame's.
        // Otherwise a new one converts to the output layout and rate in planar float, and freeing
        // the old one drops whatever it still buffered.
        if (resampler != nullptr && f.sample_rate == inRate && f.format == inFormat &&
            av_channel_layout_compare(&f.ch_layout, &inLayout) == 0)
            return true;
        SwrContext* s = nullptr;
        if (swr_alloc_set_opts2(&s, &layout, AV_SAMPLE_FMT_FLTP, rate, &f.ch_layout,
                                static_cast<AVSampleFormat>(f.format), f.sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(s) < 0)
        {
            swr_free(&s);
            return false;
        }
        resampler.reset(s);
        inRate = f.sample_rate;
        inFormat = f.format;
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_copy(&inLayout, &f.ch_layout);
        return true;
    }

    // The next frame the decoder gives, feeding it packets of our stream; false at the end.
    bool decodeFrame()
    {
        for (;;)
        {
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == 0)
                return true;
            // EAGAIN asks for input; once draining there is no more input, so it ends like EOF.
            if (got == AVERROR_EOF || (got == AVERROR(EAGAIN) && draining))
                return false;
            if (got != AVERROR(EAGAIN))
                continue; // a frame the decoder rejected: skip it
            if (av_read_frame(format.get(), packet.get()) < 0)
            {
                // With no packets left, a null packet tells the decoder to release the frames it
                // still holds.
                draining = true;
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            // Packets of other streams are only unreferenced.
            if (packet->stream_index == stream->index)
                avcodec_send_packet(codec.get(), packet.get()); // rejected packets are skipped
            av_packet_unref(packet.get());
        }
    }

    int convert()
    {
        AVFrame& f = *frame;
        // A frame with no samples, channels or rate yields 0, and next moves on to the following
        // frame.
        if (f.nb_samples <= 0 || f.ch_layout.nb_channels <= 0 || f.sample_rate <= 0)
            return 0;
        // At the output's rate a frame converts to as many samples as it has.
        if (countOnly && f.sample_rate == rate &&
            (resampler == nullptr || swr_get_delay(resampler.get(), rate) == 0))
        {
            pts = f.best_effort_timestamp;
            return f.nb_samples;
        }
        if (! configure(f))
            return 0;
        // room is swresample's bound on output for this input plus any buffered samples; the
        // planes grow to it first.
        const int room = swr_get_out_samples(resampler.get(), f.nb_samples);
        if (room <= 0)
            return 0;
        if (static_cast<int>(planes[0].size()) < room)
            for (int c = 0; c < channelCount; ++c)
            {
                planes[static_cast<size_t>(c)].resize(static_cast<size_t>(room));
                planePointers[static_cast<size_t>(c)] = planes[static_cast<size_t>(c)].data();
            }
        const int n =
            swr_convert(resampler.get(), reinterpret_cast<uint8_t**>(planePointers.data()), room,
                        const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
        pts = f.best_effort_timestamp;
        // A negative error from swr_convert counts as no samples.
        return std::max(n, 0);
    }

    int next()
    {
        // Decodes and converts until a frame yields samples. Once ended, every later call returns
        // 0.
        while (! ended)
        {
            if (! decodeFrame())
            {
                ended = true;
                break;
            }
            const int n = convert();
            // Unreferencing leaves nb_samples at 0, so AudioDecoder::next never converts the same
            // frame twice.
            av_frame_unref(frame.get());
            if (n > 0)
                return n;
        }
        return 0;
    }

    // The first frame that decodes fixes the output's rate and channels.
    bool start()
    {
        // Frames before the first usable one are dropped. The usable one stays in frame for the
        // first next call.
        while (decodeFrame())
        {
            if (frame->nb_samples > 0 && frame->sample_rate > 0 && frame->ch_layout.nb_channels > 0)
            {
                rate = frame->sample_rate;
                av_channel_layout_copy(&layout, &frame->ch_layout);
                channelCount = layout.nb_channels;
                // Each plane starts with one element, so planes[0] exists and its data is not null
                // before any resize.
                planes.assign(static_cast<size_t>(channelCount), std::vector<float>(1));
                planePointers.assign(static_cast<size_t>(channelCount), nullptr);
                return true;
            }
            av_frame_unref(frame.get());
        }
        return false;
    }
};

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> i) : impl(std::move(i)) {}
AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::open(juce::InputStream& stream, juce::String& error)
{
    auto d = std::make_unique<Impl>();
    d->source = &stream;
    // Reading starts at the beginning of the stream, whatever its position.
    stream.setPosition(0);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    d->io.reset(
        avio_alloc_context(buffer, kIoBufferSize, 0, &stream, readStream, nullptr, seekStream));
    if (d->io == nullptr)
    {
        // The context was not made, so the buffer is still ours to free.
        av_free(buffer);
        error = "out of memory";
        return nullptr;
    }
    const AVInputFormat* demuxer = nullptr;
    if (av_probe_input_buffer2(d->io.get(), &demuxer, "", nullptr, 0, 0) < 0 || demuxer == nullptr)
    {
        error = "not an audio file in a format this program reads";
        return nullptr;
    }
    // A recognised but unlisted format is named in the error by its long name.
    if (! isAudioDemuxer(*demuxer))
    {
        error = juce::String("not an audio file (it reads as ") + demuxer->long_name + ")";
        return nullptr;
    }
    AVFormatContext* f = avformat_alloc_context();
    f->pb = d->io.get();
    // With AVFMT_FLAG_CUSTOM_IO, avformat does not close pb. IoPtr owns it, and io is declared
    // before format in Impl, so format closes first.
    f->flags |= AVFMT_FLAG_CUSTOM_IO;
    f->io_open = refuseOtherFile;
    AVDictionary* options = nullptr;
    // An empty protocol whitelist allows no protocol, so nothing beyond the given bytes can be
    // opened.
    av_dict_set(&options, "protocol_whitelist", "", 0);
    if (std::strcmp(demuxer->name, "wav") == 0)
        av_dict_set(&options, "max_size", kWavPacketBytes, 0);
    const int opened = avformat_open_input(&f, nullptr, demuxer, &options);
    av_dict_free(&options);
    if (opened < 0)
    {
        error = "not an audio file in a format this program reads";
        return nullptr;
    }
    // avformat_open_input frees f itself on failure, so format takes it only after success.
    d->format.reset(f);
    if (avformat_find_stream_info(f, nullptr) < 0)
    {
        error = "not an audio file in a format this program reads";
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0)
    {
        error = index == AVERROR_DECODER_NOT_FOUND ? "no decoder for the file's audio"
                                                   : "the file holds no audio";
        return nullptr;
    }
    for (unsigned i = 0; i < f->nb_streams; ++i)
        f->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    d->stream = f->streams[index];
    d->codec.reset(avcodec_alloc_context3(decoder));
    if (d->codec == nullptr ||
        avcodec_parameters_to_context(d->codec.get(), d->stream->codecpar) < 0 ||
        avcodec_open2(d->codec.get(), decoder, nullptr) < 0)
    {
        error = "cannot decode the file's audio";
        return nullptr;
    }
    // The first frame is decoded here, so a file whose audio never decodes fails at open rather
    // than at the first next call.
    if (! d->start())
    {
        error = "no audio in the file could be decoded";
        return nullptr;
    }
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(d)));
}

double AudioDecoder::sampleRate() const
{
    return impl->rate;
}
int AudioDecoder::channels() const
{
    return impl->channelCount;
}

int64_t AudioDecoder::claimedLength() const
{
    const auto* s = impl->stream;
    // FFmpeg trims a WAV's claim to the file; the header's own figure shows a file cut short.
    if (std::strcmp(impl->format->iformat->name, "wav") == 0 && s->codecpar->block_align > 0 &&
        s->codecpar->sample_rate == impl->rate)
    {
        const auto bytes = wavDataClaim(*impl->source);
        if (bytes > 0)
            return bytes / s->codecpar->block_align;
    }
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        return av_rescale_q(s->duration, s->time_base, AVRational { 1, impl->rate });
    const auto* f = impl->format.get();
    if (f->duration != AV_NOPTS_VALUE && f->duration > 0)
        return av_rescale_q(f->duration, AV_TIME_BASE_Q, AVRational { 1, impl->rate });
    return -1;
}

int AudioDecoder::next()
{
    // start() left the first frame waiting.
    if (impl->frame->nb_samples > 0)
    {
        const int n = impl->convert();
        av_frame_unref(impl->frame.get());
        if (n > 0)
            return n;
    }
    return impl->next();
}

int AudioDecoder::count()
{
    impl->countOnly = true;
    // Returns the same frames as next, but the planes are not refreshed when conversion is
    // skipped.
    const int n = next();
    impl->countOnly = false;
    return n;
}

const float* AudioDecoder::channel(int c) const
{
    // c must be below channels(). The data holds the latest converted frame, and a later next or
    // count may resize the planes.
    return impl->planes[static_cast<size_t>(c)].data();
}

bool AudioDecoder::framePosition(int64_t& samples) const
{
    // False when the last frame had no timestamp, or after a seek until a frame is converted or
    // counted.
    if (impl->pts == AV_NOPTS_VALUE)
        return false;
    samples = av_rescale_q(impl->pts, impl->stream->time_base, AVRational { 1, impl->rate });
    return true;
}

bool AudioDecoder::seek(int64_t samples)
{
    const auto ts = av_rescale_q(samples, AVRational { 1, impl->rate }, impl->stream->time_base);
    // AVSEEK_FLAG_BACKWARD lands at or before the target, so the next frame may start earlier;
    // framePosition tells where.
    if (av_seek_frame(impl->format.get(), impl->stream->index, ts, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(impl->codec.get());
    av_frame_unref(impl->frame.get());
    // With the resampler released, configure builds a fresh one at the next frame, and counting
    // may skip conversion again.
    impl->resampler.reset();
    impl->draining = impl->ended = false;
    impl->pts = AV_NOPTS_VALUE;
    return true;
}

} // namespace lirn
