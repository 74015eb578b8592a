#include "FfmpegAudioFormat.h"

#include "AudioDecoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace lirn
{
namespace
{
const char* const kFormatName = "Audio file";
const char* const kExtensions[] = { ".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac",
                                    ".mp3", ".m4a",  ".aac", ".ogg",  ".oga",  ".opus",
                                    ".caf", ".wma",  ".mp4", ".w64",  ".mka",  ".webm" };

// A seek lands this far before the wanted sample, so the decoder has settled when it is reached:
// an MP3 frame may draw on bytes several frames back, and decodes as silence without them.
constexpr double kPrerollSeconds = 0.25;
constexpr int64_t kPrerollMinimum = 8192;
// Nearer than this ahead, decoding on is cheaper than seeking.
constexpr double kDecodeAheadSeconds = 2.0;

class FfmpegReader : public juce::AudioFormatReader
{
public:
    FfmpegReader(juce::InputStream* stream, std::unique_ptr<AudioDecoder> first)
        : juce::AudioFormatReader(stream, kFormatName), decoder(std::move(first))
    {
        sampleRate = decoder->sampleRate();
        numChannels = static_cast<unsigned int>(decoder->channels());
        bitsPerSample = 32;
        usesFloatingPointData = true;
        claimed = decoder->claimedLength();
        lengthInSamples = scan();
    }

    bool readSamples(int* const* dest, int numDest, int destOffset, juce::int64 start,
                     int num) override
    {
        while (num > 0)
        {
            if (start < lengthInSamples && ! holds(start))
                moveTo(start);
            const int n = start < lengthInSamples && holds(start)
                              ? static_cast<int>(std::min<int64_t>(num, frameEnd() - start))
                              : num;
            const int from = holds(start) ? static_cast<int>(start - frameStart) : -1;
            for (int c = 0; c < numDest; ++c)
                if (auto* out = reinterpret_cast<float*>(dest[c]))
                {
                    if (from >= 0 && c < static_cast<int>(numChannels))
                        std::memcpy(out + destOffset, decoder->channel(c) + from,
                                    sizeof(float) * static_cast<size_t>(n));
                    else
                        std::fill_n(out + destOffset, n, 0.0f);
                }
            destOffset += n;
            start += n;
            num -= n;
        }
        return true;
    }

    int64_t claimed = -1;

private:
    // Where a time stamp and a sample index meet; a new mark wherever the two drift apart.
    struct Mark
    {
        int64_t sample, stamp;
    };

    std::unique_ptr<AudioDecoder> decoder;
    std::vector<Mark> marks;
    bool stamped = true;
    int64_t frameStart = 0, nextStart = 0;
    int frameLength = 0;

    int64_t frameEnd() const { return frameStart + frameLength; }
    bool holds(int64_t s) const { return s >= frameStart && s < frameEnd(); }

    // Decodes the whole file once: its true length, and the marks that make seeking exact.
    int64_t scan()
    {
        const auto tolerance = static_cast<int64_t>(sampleRate / 1000.0) + 1;
        int64_t total = 0;
        for (int n; (n = decoder->count()) > 0; total += n)
        {
            int64_t stamp = 0;
            if (! decoder->framePosition(stamp))
                stamped = false;
            else if (marks.empty() || std::abs((total - stamp) - (marks.back().sample -
                                                                  marks.back().stamp)) > tolerance)
                marks.push_back({ total, stamp });
        }
        rewind();
        return total;
    }

    void rewind()
    {
        juce::String error;
        decoder = AudioDecoder::open(*input, error);
        frameStart = nextStart = 0;
        frameLength = 0;
    }

    // Decodes on until the frame holding `target`; no frame when the audio ends first.
    void decodeTo(int64_t target)
    {
        while (decoder != nullptr)
        {
            const int n = decoder->next();
            frameStart = nextStart;
            frameLength = n;
            nextStart += n;
            if (n == 0 || target < nextStart)
                return;
        }
        frameLength = 0;
    }

    static const Mark* lastMark(const std::vector<Mark>& marks, int64_t Mark::*key, int64_t v)
    {
        auto it = std::upper_bound(marks.begin(), marks.end(), v,
                                   [key](int64_t x, const Mark& m) { return x < m.*key; });
        return it == marks.begin() ? nullptr : &*(it - 1);
    }

    bool seekTo(int64_t target)
    {
        const auto from =
            target - std::max(kPrerollMinimum, static_cast<int64_t>(kPrerollSeconds * sampleRate));
        const Mark* m = lastMark(marks, &Mark::sample, from);
        if (! stamped || decoder == nullptr || from <= 0 || m == nullptr ||
            ! decoder->seek(m->stamp + (from - m->sample)))
            return false;
        const int n = decoder->next();
        int64_t stamp = 0;
        const Mark* e =
            n > 0 && decoder->framePosition(stamp) ? lastMark(marks, &Mark::stamp, stamp) : nullptr;
        if (e == nullptr || e->sample + (stamp - e->stamp) > target)
        {
            rewind(); // the decoder moved, but not to a place we can name
            return false;
        }
        frameStart = e->sample + (stamp - e->stamp);
        frameLength = n;
        nextStart = frameStart + n;
        return true;
    }

    void moveTo(int64_t target)
    {
        const bool ahead =
            target >= nextStart && target - nextStart < kDecodeAheadSeconds * sampleRate;
        if (! ahead && ! seekTo(target) && target < nextStart)
            rewind();
        if (! holds(target))
            decodeTo(target);
    }
};
} // namespace

FfmpegAudioFormat::FfmpegAudioFormat()
    : juce::AudioFormat(kFormatName,
                        juce::StringArray(kExtensions, static_cast<int>(std::size(kExtensions))))
{
}

juce::AudioFormatReader* FfmpegAudioFormat::createReaderFor(juce::InputStream* stream,
                                                            bool deleteStreamIfOpeningFails)
{
    lastError.clear();
    auto decoder = AudioDecoder::open(*stream, lastError);
    if (decoder == nullptr)
    {
        if (deleteStreamIfOpeningFails)
            delete stream;
        return nullptr;
    }
    return new FfmpegReader(stream, std::move(decoder));
}

juce::String shortfallNote(const juce::AudioFormatReader& reader)
{
    const auto* r = dynamic_cast<const FfmpegReader*>(&reader);
    if (r == nullptr || r->claimed <= 0 || reader.sampleRate <= 0)
        return {};
    // Codecs pad their last frame; only a real gap is worth a note.
    const auto slack = static_cast<int64_t>(0.1 * reader.sampleRate);
    if (r->claimed - reader.lengthInSamples <= slack)
        return {};
    return "the file holds " + juce::String(reader.lengthInSamples / reader.sampleRate, 2) +
           " s of audio of the " + juce::String(r->claimed / reader.sampleRate, 2) +
           " s its header claims; measured what it holds";
}

} // namespace lirn
