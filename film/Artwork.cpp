#include "Artwork.h"

#include "RegularFile.h"

#include <zlib.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>
#include <vector>

namespace lirnfilm
{
namespace
{
constexpr juce::int64 kMaxArtworkBytes = 64 * 1024 * 1024;

enum class Kind
{
    none,
    png,
    jpeg
};

struct Header
{
    Kind kind = Kind::none;
    int width = 0, height = 0;
};

unsigned bigEndian(const unsigned char* p, int bytes)
{
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The size a PNG's IHDR chunk or a JPEG's frame header claims; zero when it names none.
Header readHeader(const unsigned char* p, size_t size)
{
    Header h;
    static const unsigned char kPng[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size >= 8 && std::equal(kPng, kPng + 8, p))
    {
        h.kind = Kind::png;
        if (size >= 24 && std::equal(p + 12, p + 16, "IHDR"))
        {
            const unsigned w = bigEndian(p + 16, 4), h2 = bigEndian(p + 20, 4);
            h.width = w > 0x7fffffffu ? -1 : static_cast<int>(w);
            h.height = h2 > 0x7fffffffu ? -1 : static_cast<int>(h2);
        }
        return h;
    }
    if (size < 3 || p[0] != 0xff || p[1] != 0xd8)
        return h;
    h.kind = Kind::jpeg;
    size_t at = 2;
    while (at + 4 <= size)
    {
        if (p[at] != 0xff)
            return h;
        const unsigned char marker = p[at + 1];
        if (marker == 0xff)
        {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
        {
            at += 2; // markers without a length
            continue;
        }
        if (marker == 0xd9 || marker == 0xda)
            return h; // the picture or its end before any frame header
        const size_t length = bigEndian(p + at + 2, 2);
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame)
        {
            if (length >= 7 && at + 9 <= size)
            {
                h.height = static_cast<int>(bigEndian(p + at + 5, 2));
                h.width = static_cast<int>(bigEndian(p + at + 7, 2));
            }
            return h;
        }
        if (length < 2)
            return h;
        at += 2 + length;
    }
    return h;
}

// The PNG's chunks of data: from `at`, each a length, a type, the data and a checksum.
struct PngChunk
{
    size_t at = 0, length = 0;
    char type[5] = {};
};

bool nextChunk(const unsigned char* p, size_t size, size_t& at, PngChunk& chunk)
{
    if (at + 12 > size)
        return false;
    chunk.at = at;
    chunk.length = bigEndian(p + at, 4);
    std::memcpy(chunk.type, p + at + 4, 4);
    if (chunk.length > size - at - 12)
        return false;
    at += 12 + chunk.length;
    return true;
}

// Bytes of filtered rows a PNG of this header inflates to, with room for an interlaced one's
// extra filter bytes; 0 for a colour type that does not exist.
uint64_t pngDataBound(const unsigned char* ihdr, int width, int height)
{
    const int depth = ihdr[8], colourType = ihdr[9];
    const int channels = colourType == 0 || colourType == 3 ? 1
                         : colourType == 4                  ? 2
                         : colourType == 2                  ? 3
                         : colourType == 6                  ? 4
                                                            : 0;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * channels * depth + 7) / 8;
    return channels == 0 ? 0 : static_cast<uint64_t>(height) * (rowBytes + 4) + 1024;
}

// True while the IDAT chunks inflate to at most `bound` bytes; damage is left to the decoder.
bool inflatesWithin(const unsigned char* p, const std::vector<PngChunk>& data, uint64_t bound)
{
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return false;
    unsigned char scratch[1 << 16];
    uint64_t total = 0;
    int r = Z_OK;
    for (const auto& chunk : data)
    {
        z.next_in = const_cast<unsigned char*>(p + chunk.at + 8);
        z.avail_in = static_cast<uInt>(chunk.length);
        while (z.avail_in > 0 && r == Z_OK && total <= bound)
        {
            z.next_out = scratch;
            z.avail_out = sizeof scratch;
            r = inflate(&z, Z_NO_FLUSH);
            total += sizeof scratch - z.avail_out;
        }
        if (r != Z_OK || total > bound)
            break;
    }
    inflateEnd(&z);
    return total <= bound;
}

// The PNG with only the chunks that make its pixels (the critical ones and transparency): the
// decoder inflates a text or colour-profile chunk whole, however large it grows. Empty with
// `error` set when its picture data inflates past what its size needs.
juce::MemoryBlock pixelChunksOf(const juce::MemoryBlock& bytes, const Header& header,
                                juce::String& error)
{
    const auto* p = static_cast<const unsigned char*>(bytes.getData());
    juce::MemoryBlock kept(p, 8);
    std::vector<PngChunk> data;
    uint64_t bound = 0;
    PngChunk chunk;
    for (size_t at = 8; nextChunk(p, bytes.getSize(), at, chunk);)
    {
        const bool critical = (chunk.type[0] & 0x20) == 0;
        if (! critical && std::strcmp(chunk.type, "tRNS") != 0)
            continue;
        if (std::strcmp(chunk.type, "IHDR") == 0 && chunk.length >= 13)
            bound = pngDataBound(p + chunk.at + 8, header.width, header.height);
        if (std::strcmp(chunk.type, "IDAT") == 0)
            data.push_back(chunk);
        kept.append(p + chunk.at, chunk.length + 12);
        if (std::strcmp(chunk.type, "IEND") == 0)
            break;
    }
    if (! inflatesWithin(p, data, bound))
    {
        error = "its picture data inflates past its size";
        return {};
    }
    return kept;
}

// The number of scans in a JPEG: each starts with SOS and runs to the next marker.
int jpegScans(const juce::MemoryBlock& bytes)
{
    const auto* p = static_cast<const unsigned char*>(bytes.getData());
    const size_t size = bytes.getSize();
    int scans = 0;
    for (size_t at = 2; at + 4 <= size && p[at] == 0xff && scans <= kMaxJpegScans;)
    {
        const unsigned char marker = p[at + 1];
        if (marker == 0xd9)
            break;
        if (marker == 0xff || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
        {
            at += marker == 0xff ? 1 : 2;
            continue;
        }
        at += 2 + bigEndian(p + at + 2, 2);
        if (marker != 0xda)
            continue;
        ++scans;
        // The coded data: a 0xff in it is followed by 0 or a restart marker.
        while (at + 1 < size &&
               ! (p[at] == 0xff && p[at + 1] != 0 && (p[at + 1] < 0xd0 || p[at + 1] > 0xd7)))
            ++at;
    }
    return scans;
}

struct CodecFree
{
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree
{
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFree
{
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// One picture from the whole file as a single packet; null when the decoder finds it damaged.
std::unique_ptr<AVFrame, FrameFree> decode(Kind kind, const juce::MemoryBlock& bytes)
{
    const AVCodec* codec =
        avcodec_find_decoder(kind == Kind::png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG);
    std::unique_ptr<AVCodecContext, CodecFree> context(
        codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (context == nullptr || packet == nullptr || frame == nullptr)
        return nullptr;
    context->thread_count = 1;
    // The header was checked already; this also stops a picture whose later headers claim more,
    // with room for the decoder's padding of each row.
    context->max_pixels = kMaxArtworkPixels + 128 * kMaxArtworkSide;
    // Damage is an error, not a picture with grey rows.
    context->err_recognition = AV_EF_EXPLODE | AV_EF_CRCCHECK;
    if (avcodec_open2(context.get(), codec, nullptr) < 0 ||
        av_new_packet(packet.get(), static_cast<int>(bytes.getSize())) < 0)
        return nullptr;
    std::memcpy(packet->data, bytes.getData(), bytes.getSize());
    if (avcodec_send_packet(context.get(), packet.get()) < 0)
        return nullptr;
    int r = avcodec_receive_frame(context.get(), frame.get());
    if (r == AVERROR(EAGAIN) && avcodec_send_packet(context.get(), nullptr) >= 0)
        r = avcodec_receive_frame(context.get(), frame.get());
    if (r < 0 || frame->width <= 0 || frame->height <= 0)
        return nullptr;
    return frame;
}

// The decoded picture as JUCE's premultiplied ARGB. The scaler writes whole blocks past a
// row's end, so it fills a padded buffer of its own that is then copied row by row.
juce::Image toImage(const AVFrame& frame)
{
    const int w = frame.width, h = frame.height;
    const auto format = static_cast<AVPixelFormat>(frame.format);
    std::unique_ptr<SwsContext, ScalerFree> scaler(
        sws_getContext(w, h, format, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr));
    uint8_t* planes[4] = {};
    int strides[4] = {};
    if (scaler == nullptr || av_image_alloc(planes, strides, w, h, AV_PIX_FMT_BGRA, 64) < 0)
        return {};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, h, planes, strides);
    const auto* description = av_pix_fmt_desc_get(format);
    const bool alpha = description != nullptr && (description->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
    juce::Image image(juce::Image::ARGB, w, h, false);
    {
        juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*>(bitmap.getLinePointer(y));
            std::memcpy(row, planes[0] + static_cast<ptrdiff_t>(y) * strides[0],
                        static_cast<size_t>(w) * 4);
            if (alpha)
                for (int x = 0; x < w; ++x)
                    row[x].premultiply();
        }
    }
    av_freep(&planes[0]);
    return image;
}
} // namespace

juce::Image loadArtwork(const juce::File& file, juce::String& error)
{
    juce::MemoryBlock bytes;
    if (! lirn::readRegularFile(file, kMaxArtworkBytes, bytes, error))
        return {};
    const auto header =
        readHeader(static_cast<const unsigned char*>(bytes.getData()), bytes.getSize());
    if (header.kind == Kind::none)
    {
        error = "not a PNG or JPEG image";
        return {};
    }
    if (header.width <= 0 || header.height <= 0)
    {
        error = "damaged image";
        return {};
    }
    if (header.width > kMaxArtworkSide || header.height > kMaxArtworkSide ||
        static_cast<int64_t>(header.width) * header.height > kMaxArtworkPixels)
    {
        error = "too large: " + juce::String(header.width) + " x " + juce::String(header.height) +
                " pixels (at most " + juce::String(kMaxArtworkSide) + " a side and " +
                juce::String(kMaxArtworkPixels / 1000000) + " megapixels)";
        return {};
    }
    if (header.kind == Kind::jpeg)
        if (const int scans = jpegScans(bytes); scans > kMaxJpegScans)
        {
            error = "too many scans (more than " + juce::String(kMaxJpegScans) + ")";
            return {};
        }
    if (header.kind == Kind::png)
    {
        bytes = pixelChunksOf(bytes, header, error);
        if (error.isNotEmpty())
            return {};
    }
    const auto frame = decode(header.kind, bytes);
    auto image = frame != nullptr ? toImage(*frame) : juce::Image();
    error = image.isValid() ? juce::String() : juce::String("damaged image");
    return image;
}

} // namespace lirnfilm
