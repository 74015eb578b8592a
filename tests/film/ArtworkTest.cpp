// The artwork loader on good pictures and on files that once crashed or swamped the decoder.
#include "Artwork.h"
#include "FilmProbe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <vector>

using namespace lirn::test;

namespace
{
// A small picture with every channel at work; with alpha, pixels of three opacities.
juce::Image pattern(bool withAlpha)
{
    // A 40 x 30 ARGB image, cleared first, so every pixel is then set by the loop below.
    juce::Image image(juce::Image::ARGB, 40, 30, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Without alpha every pixel is opaque; with it, columns 0 to 9 get 255, columns 10 to
            // 19 get 128 and columns 20 to 39 get 0.
            const auto alpha =
                static_cast<juce::uint8>(! withAlpha || x < 10 ? 255 : (x < 20 ? 128 : 0));
            // Red rises by 6 per column and green by 8 per row, so the largest values, 6 * 39 =
            // 234 and 8 * 29 = 232, stay under 256 and never wrap in the uint8 cast.
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>(6 * x),
                                          static_cast<juce::uint8>(8 * y), 200, alpha));
        }
    return image;
}

// Encodes the image with the given format and writes it to the file, then returns the same file so
// a call can sit inside an initialiser; failures are non-fatal expectations, so the test goes on.
juce::File written(const juce::File& file, juce::ImageFileFormat&& format, const juce::Image& image)
{
    juce::MemoryOutputStream bytes;
    EXPECT_TRUE(format.writeImageToStream(image, bytes));
    EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getDataSize()));
    return file;
}

juce::MemoryBlock bigEndian32(uint32_t v)
{
    // Most significant byte first, as PNG lengths and sizes are stored: 13 becomes 00 00 00 0D.
    const unsigned char b[4] = { static_cast<unsigned char>(v >> 24),
                                 static_cast<unsigned char>(v >> 16),
                                 static_cast<unsigned char>(v >> 8),
                                 static_cast<unsigned char>(v) };
    return { b, 4 };
}

// A PNG chunk with its right checksum, so only the size it claims is wrong.
void appendChunk(juce::MemoryBlock& png, const char* type, const juce::MemoryBlock& data)
{
    // The checksum covers the four type bytes and the data but not the length, so `body` gathers
    // just those two.
    juce::MemoryBlock body(type, 4);
    body.append(data.getData(), data.getSize());
    // The length field counts only the data, not the type or the checksum.
    png.append(bigEndian32(static_cast<uint32_t>(data.getSize())).getData(), 4);
    png.append(body.getData(), body.getSize());
    const auto crc =
        crc32(0, static_cast<const Bytef*>(body.getData()), static_cast<uInt>(body.getSize()));
    png.append(bigEndian32(static_cast<uint32_t>(crc)).getData(), 4);
}

// A 69-byte PNG whose header claims `side` x `side` pixels.
juce::MemoryBlock claimingPng(uint32_t side)
{
    juce::MemoryBlock png("\x89PNG\r\n\x1a\n", 8);
    auto header = bigEndian32(side);
    header.append(bigEndian32(side).getData(), 4);
    // These bytes fill out the 13-byte header data after the two 4-byte sizes, which
    // `withChunksAfterHeader` relies on.
    const unsigned char rest[] = { 8, 2, 0, 0, 0 };
    header.append(rest, sizeof(rest));
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", juce::MemoryBlock("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    appendChunk(png, "IEND", {});
    return png;
}

// A real JPEG whose frame header is changed to claim `side` x `side` pixels.
juce::MemoryBlock claimingJpeg(const juce::File& jpeg, int side)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(jpeg.loadFileAsData(bytes));
    auto* p = static_cast<unsigned char*>(bytes.getData());
    // `i + 9 < size` keeps the reads up to `p[i + 8]` inside the block; only the first 0xFF 0xC0
    // marker is changed, and a file without one comes back unchanged.
    for (size_t i = 2; i + 9 < bytes.getSize(); ++i)
        if (p[i] == 0xff && p[i + 1] == 0xc0)
        {
            // After the marker come two length bytes and one precision byte, then height and width
            // as big-endian 16-bit values; both get `side`. For 65500 that is 255 in the high byte
            // and 220 in the low one.
            p[i + 5] = p[i + 7] = static_cast<unsigned char>(side >> 8);
            p[i + 6] = p[i + 8] = static_cast<unsigned char>(side & 0xff);
            break;
        }
    return bytes;
}

// `bytes` zeros as one zlib stream: a few kilobytes that inflate to all of them.
juce::MemoryBlock zlibOfZeros(size_t bytes)
{
    std::vector<Bytef> zeros(bytes, 0);
    // `compressBound` gives the most room compression can need; `compress2` then writes the real
    // size into `size` and the block is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(bytes));
    juce::MemoryBlock out(size);
    EXPECT_EQ(compress2(static_cast<Bytef*>(out.getData()), &size, zeros.data(),
                        static_cast<uLong>(bytes), 9),
              Z_OK);
    out.setSize(size);
    return out;
}

// The PNG's chunks, with `extra` inserted after its header chunk.
juce::MemoryBlock
withChunksAfterHeader(const juce::MemoryBlock& png,
                      const std::vector<std::pair<const char*, juce::MemoryBlock>>& extra)
{
    const auto* p = static_cast<const char*>(png.getData());
    // The 8-byte signature plus the header chunk: 12 bytes of length, type and checksum around its
    // 13 data bytes. This holds only when the header chunk comes first and has 13 bytes of data.
    const size_t afterHeader = 8 + 12 + 13;
    juce::MemoryBlock out(p, afterHeader);
    for (const auto& [type, data] : extra)
        appendChunk(out, type, data);
    // Everything after the header, including the original picture data and end chunk, follows the
    // inserted chunks unchanged.
    out.append(p + afterHeader, png.getSize() - afterHeader);
    return out;
}

// A chunk's data: its text fields, each ended by a zero byte, then `rest`.
juce::MemoryBlock fields(std::initializer_list<const char*> texts, const juce::MemoryBlock& rest)
{
    juce::MemoryBlock out;
    // Each text is copied with its terminating zero (`strlen + 1`), so {"Comment"} gives 8 bytes
    // before `rest`.
    for (const auto* text : texts)
        out.append(text, std::strlen(text) + 1);
    out.append(rest.getData(), rest.getSize());
    return out;
}

// The JPEG with its scan repeated until it has `scans`: each one more pass for the decoder.
juce::MemoryBlock withScans(const juce::MemoryBlock& jpeg, int scans)
{
    const auto* p = static_cast<const unsigned char*>(jpeg.getData());
    // The last two bytes are taken to be the end marker; `sos` is the first 0xFF 0xDA marker
    // found.
    size_t sos = 0, eoi = jpeg.getSize() - 2;
    for (size_t i = 2; i + 1 < jpeg.getSize() && sos == 0; ++i)
        if (p[i] == 0xff && p[i + 1] == 0xda)
            sos = i;
    // Everything before the first scan is kept once; the span from the scan to the end marker is
    // then repeated `scans` times, and the end marker closes the file. With 3, that is the
    // headers, three copies of the scan, then the last two bytes.
    juce::MemoryBlock out(p, sos);
    for (int i = 0; i < scans; ++i)
        out.append(p + sos, eoi - sos);
    out.append(p + eoi, 2);
    return out;
}
} // namespace

TEST(Artwork, PngAndJpegDecodeToTheirPixels)
{
    ScratchFolder scratch;
    struct Case
    {
        juce::File file;
        juce::Image image;
        int tolerance;
    };
    // A JPEG has no alpha and loses a little colour; a PNG keeps both but for the rounding of
    // premultiplied half-transparent pixels.
    const Case cases[] = {
        { scratch.folder.getChildFile("a.png"), pattern(true), 3 },
        { scratch.folder.getChildFile("a.jpg"), pattern(false), 12 },
    };
    for (const auto& c : cases)
    {
        // The encoder is chosen by the case's extension, so each case needs only its file and
        // picture.
        if (c.file.hasFileExtension("png"))
            written(c.file, juce::PNGImageFormat(), c.image);
        else
            written(c.file, juce::JPEGImageFormat(), c.image);
        // Set beforehand, so the check that it is empty shows the loader clears it on success.
        juce::String error = "unset";
        const auto loaded = lirnfilm::loadArtwork(c.file, error);
        ASSERT_TRUE(loaded.isValid()) << c.file.getFileName() << ": " << error;
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(loaded.getWidth(), 40);
        EXPECT_EQ(loaded.getHeight(), 30);
        // One opaque pixel, one half-transparent, one fully transparent and the far corner; for
        // the JPEG all four are opaque.
        for (const auto& [x, y] : { std::pair { 3, 4 }, { 14, 20 }, { 25, 10 }, { 39, 29 } })
        {
            const auto want = c.image.getPixelAt(x, y);
            const auto got = loaded.getPixelAt(x, y);
            EXPECT_NEAR(got.getAlpha(), want.getAlpha(), c.tolerance) << x << "," << y;
            // With premultiplied alpha a fully transparent pixel keeps no colour, so only its
            // alpha is compared.
            if (want.getAlpha() == 0)
                continue;
            EXPECT_NEAR(got.getRed(), want.getRed(), c.tolerance) << x << "," << y;
            EXPECT_NEAR(got.getGreen(), want.getGreen(), c.tolerance) << x << "," << y;
            EXPECT_NEAR(got.getBlue(), want.getBlue(), c.tolerance) << x << "," << y;
        }
    }
}

TEST(Artwork, HostileFilesGiveAReasonAndNoPicture)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    // Noise does not compress, so half of the file cuts its picture data in two.
    juce::Image noise(juce::Image::RGB, 300, 300, false);
    // A fixed seed gives the same noise each run, so the halved PNG always cuts its data at the
    // same place.
    juce::Random random(7);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            noise.setPixelAt(x, y, juce::Colour(random.nextInt()));
    juce::MemoryOutputStream full;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(noise, full));
    // The JPEG of the same noise is the base that `claimingJpeg` edits below.
    const auto jpeg = written(dir.getChildFile("good.jpg"), juce::JPEGImageFormat(), noise);

    const auto store = [&dir](const char* name, const juce::MemoryBlock& bytes)
    {
        const auto file = dir.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    };
    const auto empty = dir.getChildFile("empty.png");
    ASSERT_TRUE(empty.create());
    const auto fifo = dir.getChildFile("fifo.png");
    // A FIFO with no writer would block a plain read; the loader must refuse it as not regular.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = dir.getChildFile("huge.png");
    ASSERT_TRUE(huge.create());
    // Truncating an empty file to 65 * 1024 * 1024 = 68157440 bytes makes a zero-filled file just
    // over the 64 MB limit, without writing the data.
    ASSERT_EQ(::truncate(huge.getFullPathName().toRawUTF8(), 65 * 1024 * 1024), 0);
    struct Case
    {
        juce::File file;
        const char* error;
    };
    // Each case pairs a file with the exact reason expected. 5000 x 5000 is 25 megapixels, inside
    // both limits, so `short.jpg` fails only on its data; 65500 and 900000 pass 8192 a side.
    const Case cases[] = {
        { store("half.png", juce::MemoryBlock(full.getData(), full.getDataSize() / 2)),
          "damaged image" },
        { store("claims.png", claimingPng(900000)),
          "too large: 900000 x 900000 pixels (at most 8192 a side and 36 megapixels)" },
        { store("claims.jpg", claimingJpeg(jpeg, 65500)),
          "too large: 65500 x 65500 pixels (at most 8192 a side and 36 megapixels)" },
        // Within the limit, but the data is far too short for what it claims.
        { store("short.jpg", claimingJpeg(jpeg, 5000)), "damaged image" },
        { empty, "not a PNG or JPEG image" },
        { store("text.png", juce::MemoryBlock("not a picture", 13)), "not a PNG or JPEG image" },
        { store("zero.png", claimingPng(0)), "damaged image" },
        { fifo, "not a regular file" },
        { dir, "is a directory" },
        { dir.getChildFile("missing.png"), "no such file" },
        { huge, "too large (at most 64 MB)" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        // A failed load must give no valid image and exactly its case's reason.
        EXPECT_FALSE(lirnfilm::loadArtwork(c.file, error).isValid()) << c.file.getFileName();
        EXPECT_EQ(error, juce::String(c.error)) << c.file.getFileName();
    }
}

// Pictures that cost the decoder gigabytes or minutes for a few kilobytes: text and colour-profile
// chunks are never inflated, so the picture still decodes; picture data that inflates past the
// picture's size, and scans beyond any real JPEG's count, are refused with their reason.
TEST(Artwork, TheWorkOfAHostilePictureIsBoundedBeforeItIsDecoded)
{
    ScratchFolder scratch;
    const auto& dir = scratch.folder;
    juce::MemoryOutputStream png, jpeg;
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(pattern(false), png));
    ASSERT_TRUE(juce::JPEGImageFormat().writeImageToStream(pattern(false), jpeg));
    const juce::MemoryBlock goodPng(png.getData(), png.getDataSize());
    const juce::MemoryBlock goodJpeg(jpeg.getData(), jpeg.getDataSize());
    // 64 << 20 = 67108864 zero bytes, which compress at level 9 to a small stream.
    const auto bomb = zlibOfZeros(64 << 20);
    const juce::MemoryBlock method(1); // 0: deflate

    // The 40 x 40 header goes with the oversized picture-data chunk, which is inserted ahead of
    // the file's own small one.
    auto idatBomb = claimingPng(40);
    idatBomb = withChunksAfterHeader(idatBomb, { { "IDAT", bomb } });
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* error; // empty: decodes to its 40 x 30 pixels
    };
    const Case cases[] = {
        { "ztxt.png",
          withChunksAfterHeader(goodPng, { { "zTXt", fields({ "Comment" },
                                                            [&]
                                                            {
                                                                // The method byte comes before the compressed
                                                                // stream, right after the keyword's zero.
                                                                auto d = method;
                                                                d.append(bomb.getData(),
                                                                         bomb.getSize());
                                                                return d;
                                                            }()) } }),
          "" },
        { "iccp.png",
          withChunksAfterHeader(goodPng, { { "iCCP", fields({ "profile" },
                                                            [&]
                                                            {
                                                                auto d = method;
                                                                d.append(bomb.getData(),
                                                                         bomb.getSize());
                                                                return d;
                                                            }()) } }),
          "" },
        { "itxt.png",
          withChunksAfterHeader(goodPng, { { "iTXt",
                                             [&]
                                             {
                                                 // The explicit length of 22 keeps the zero bytes
                                                 // inside the literal, where a length taken from the
                                                 // string would stop at its first zero.
                                                 juce::MemoryBlock d("XML:com.adobe.xmp\0\1\0\0\0",
                                                                     22);
                                                 d.append(bomb.getData(), bomb.getSize());
                                                 return d;
                                             }() } }),
          "" },
        { "idat.png", idatBomb, "its picture data inflates past its size" },
        { "scans.jpg", withScans(goodJpeg, 2000), "too many scans (more than 64)" },
        { "few-scans.jpg", withScans(goodJpeg, 3), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = dir.getChildFile(c.name);
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        juce::String error;
        const auto image = lirnfilm::loadArtwork(file, error);
        EXPECT_EQ(error, juce::String(c.error));
        // A picture is expected exactly when the case expects no error.
        EXPECT_EQ(image.isValid(), juce::String(c.error).isEmpty());
        if (image.isValid())
        {
            EXPECT_EQ(image.getWidth(), 40);
            EXPECT_EQ(image.getHeight(), 30);
            // In `pattern`, green at row 20 is 8 * 20 = 160; 12 allows for JPEG loss.
            EXPECT_NEAR(image.getPixelAt(14, 20).getGreen(), 160, 12);
        }
    }
}
