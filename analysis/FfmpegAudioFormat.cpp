#include "FfmpegAudioFormat.h"

#include "AudioDecoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <thread>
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
// A count keeps at most this many peaks: past it, neighbours merge and each covers twice as much.
constexpr size_t kMaxPeaks = 1 << 16;
constexpr int64_t kUnknownEnd = std::numeric_limits<int64_t>::max();

// Where a time stamp and a sample index meet; a new mark wherever the two drift apart.
struct Mark
{
    int64_t sample, stamp;
};

struct Count : FileCount
{
    std::vector<Mark> marks;
    bool stamped = true;

    // The loudest of `n` samples of the decoder's frame, the first of them at sample `at`.
    void addPeaks(const AudioDecoder& decoder, int n, int64_t at)
    {
        for (int i = 0; i < n;)
        {
            const auto index = static_cast<size_t>((at + i) / peakStretch);
            if (index >= kMaxPeaks)
            {
                for (size_t k = 0; k < peaks.size() / 2; ++k)
                    peaks[k] = std::max(peaks[2 * k], peaks[2 * k + 1]);
                peaks.resize((peaks.size() + 1) / 2);
                peakStretch *= 2;
                continue;
            }
            if (index >= peaks.size())
                peaks.resize(index + 1, 0.0f);
            const auto stop = static_cast<int>(
                std::min<int64_t>(n, static_cast<int64_t>(index + 1) * peakStretch - at));
            float loudest = peaks[index];
            for (int c = 0; c < decoder.channels(); ++c)
                for (int k = i; k < stop; ++k)
                    if (const float v = std::abs(decoder.channel(c)[k]); std::isfinite(v))
                        loudest = std::max(loudest, v);
            peaks[index] = loudest;
            i = stop;
        }
    }
};

// Decodes the whole stream once: its true length, the marks that make seeking exact and, when
// asked, its peaks. Ends early, with nothing, when `stop` is set.
bool countAll(AudioDecoder& decoder, Count& count, bool withPeaks, const std::atomic<bool>& stop)
{
    const auto tolerance = static_cast<int64_t>(decoder.sampleRate() / 1000.0) + 1;
    int64_t total = 0;
    for (int n; (n = withPeaks ? decoder.next() : decoder.count()) > 0; total += n)
    {
        if (stop.load(std::memory_order_relaxed))
            return false;
        int64_t stamp = 0;
        auto& marks = count.marks;
        if (! decoder.framePosition(stamp))
            count.stamped = false;
        else if (marks.empty() ||
                 std::abs((total - stamp) - (marks.back().sample - marks.back().stamp)) > tolerance)
            marks.push_back({ total, stamp });
        if (withPeaks)
            count.addPeaks(decoder, n, total);
    }
    count.length = total;
    return true;
}

class FfmpegReader : public juce::AudioFormatReader
{
public:
    /** Counts the file before it is read when `countStream` is null; else a thread of the
        reader's own counts it from that stream while the reader reads. */
    FfmpegReader(juce::InputStream* stream, std::unique_ptr<AudioDecoder> first,
                 std::unique_ptr<juce::InputStream> countStream)
        : juce::AudioFormatReader(stream, kFormatName), decoder(std::move(first))
    {
        sampleRate = decoder->sampleRate();
        numChannels = static_cast<unsigned int>(decoder->channels());
        bitsPerSample = 32;
        usesFloatingPointData = true;
        claimed = decoder->claimedLength();
        if (countStream == nullptr)
        {
            Count count;
            countAll(*decoder, count, false, stopCounting);
            lengthInSamples = count.length;
            foundEnd.store(count.length);
            adopt(count);
            rewind();
            return;
        }
        lengthInSamples = std::max<int64_t>(claimed, 0);
        countAdopted = false;
        counter = std::thread([this, source = std::move(countStream)] { countFrom(*source); });
    }

    ~FfmpegReader() override
    {
        stopCounting = true;
        if (counter.joinable())
            counter.join();
    }

    bool readSamples(int* const* dest, int numDest, int destOffset, juce::int64 start,
                     int num) override
    {
        if (! countAdopted)
            if (const auto count = std::atomic_load(&counted))
                adopt(*count);
        while (num > 0)
        {
            if (start < end && ! holds(start))
                moveTo(start);
            const int n = start < end && holds(start)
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
    /** Published once by the counting thread. */
    std::shared_ptr<const Count> counted;
    /** The end of the audio once a count or reading has found it; -1 before. Lock-free, for the
        audio thread. */
    std::atomic<int64_t> foundEnd { -1 };

private:
    std::unique_ptr<AudioDecoder> decoder;
    std::vector<Mark> marks;
    bool stamped = false;
    // The end of the audio once it is known to the reading thread.
    int64_t end = kUnknownEnd;
    bool countAdopted = true;
    int64_t frameStart = 0, nextStart = 0;
    int frameLength = 0;
    std::atomic<bool> stopCounting { false };
    std::thread counter;

    int64_t frameEnd() const { return frameStart + frameLength; }
    bool holds(int64_t s) const { return s >= frameStart && s < frameEnd(); }

    void adopt(const Count& count)
    {
        marks = count.marks;
        stamped = count.stamped;
        end = count.length;
        countAdopted = true;
    }

    void countFrom(juce::InputStream& source)
    {
        juce::String error;
        auto own = AudioDecoder::open(source, error);
        if (own == nullptr || own->sampleRate() != sampleRate ||
            own->channels() != static_cast<int>(numChannels))
            return;
        auto count = std::make_shared<Count>();
        if (! countAll(*own, *count, true, stopCounting))
            return;
        const auto length = count->length;
        std::atomic_store(&counted, std::shared_ptr<const Count>(std::move(count)));
        foundEnd.store(length);
    }

    void rewind()
    {
        juce::String error;
        decoder = AudioDecoder::open(*input, error);
        frameStart = nextStart = 0;
        frameLength = 0;
    }

    // Decodes on until the frame holding `target`; no frame when the audio ends first, and then
    // its end is known.
    void decodeTo(int64_t target)
    {
        while (decoder != nullptr)
        {
            const int n = decoder->next();
            frameStart = nextStart;
            frameLength = n;
            nextStart += n;
            if (n == 0)
            {
                end = nextStart;
                foundEnd.store(end);
            }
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
    return new FfmpegReader(stream, std::move(decoder), nullptr);
}

std::unique_ptr<juce::AudioFormatReader>
FfmpegAudioFormat::createCountingReader(std::unique_ptr<juce::InputStream> stream,
                                        std::unique_ptr<juce::InputStream> countStream)
{
    lastError.clear();
    auto decoder = AudioDecoder::open(*stream, lastError);
    if (decoder == nullptr)
        return nullptr;
    return std::make_unique<FfmpegReader>(stream.release(), std::move(decoder),
                                          std::move(countStream));
}

int64_t knownLength(const juce::AudioFormatReader& reader)
{
    const auto* r = dynamic_cast<const FfmpegReader*>(&reader);
    return r == nullptr ? reader.lengthInSamples : r->foundEnd.load();
}

std::shared_ptr<const FileCount> countOf(const juce::AudioFormatReader& reader)
{
    const auto* r = dynamic_cast<const FfmpegReader*>(&reader);
    return r == nullptr ? nullptr : std::atomic_load(&r->counted);
}

juce::String shortfallNote(const juce::AudioFormatReader& reader)
{
    const auto* r = dynamic_cast<const FfmpegReader*>(&reader);
    return r == nullptr ? juce::String()
                        : shortfallNote(reader.lengthInSamples, r->claimed, reader.sampleRate);
}

juce::String shortfallNote(int64_t held, int64_t claimed, double rate)
{
    if (claimed <= 0 || rate <= 0)
        return {};
    // Codecs pad their last frame; only a real gap is worth a note.
    const auto slack = static_cast<int64_t>(0.1 * rate);
    if (claimed - held <= slack)
        return {};
    return "the file holds " + juce::String(static_cast<double>(held) / rate, 2) +
           " s of audio of the " + juce::String(static_cast<double>(claimed) / rate, 2) +
           " s its header claims; measured what it holds";
}

} // namespace lirn
