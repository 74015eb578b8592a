#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lirn
{

/** The audio formats FFmpeg decodes that a user drops, as a JUCE format. The content decides,
    not the name: any file is tried. A reader from createReaderFor counts the file first, so its
    length is what decodes from the file, never what a header claims; it reads float samples and
    seeks to the exact sample. */
class FfmpegAudioFormat : public juce::AudioFormat
{
public:
    FfmpegAudioFormat();

    bool canHandleFile(const juce::File&) override { return true; }
    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor(juce::InputStream* stream,
                                             bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double, unsigned int, int,
                                             const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    /** A reader that reads at once while a thread of its own counts the file from `countStream`
        (a second stream of the same file), for a player that must not wait for a long file to
        be counted. Its `lengthInSamples` stays what the container claims (0 when it says
        nothing); knownLength() and countOf() give what the count finds. Null with `lastError`
        set when the file holds no audio that decodes. */
    std::unique_ptr<juce::AudioFormatReader>
    createCountingReader(std::unique_ptr<juce::InputStream> stream,
                         std::unique_ptr<juce::InputStream> countStream);

    /** Why the last createReaderFor gave null, in one line. */
    juce::String lastError;
};

/** What a pass over a whole file found: the samples it holds, and the loudest sample (of any
    channel) of each stretch of `peakStretch` samples. */
struct FileCount
{
    int64_t length = 0;
    int64_t peakStretch = 1;
    std::vector<float> peaks;
};

/** The exact length of a reader of this format: for a counting reader, -1 until its count is
    done or reading has met the end of the audio. Any thread, the audio thread too: it takes no
    lock. */
int64_t knownLength(const juce::AudioFormatReader& reader);

/** A counting reader's count once it is done; null before, and for other readers. Any thread. */
std::shared_ptr<const FileCount> countOf(const juce::AudioFormatReader& reader);

/** For a reader of this format whose file holds less audio than its header claims, a one-line
    note saying how much; empty otherwise. */
juce::String shortfallNote(const juce::AudioFormatReader& reader);

/** The same note for a file that held `held` samples at `rate` where its header claims
    `claimed` (-1 when it claims nothing). */
juce::String shortfallNote(int64_t held, int64_t claimed, double rate);

} // namespace lirn
