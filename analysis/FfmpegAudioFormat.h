#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace lirn
{

/** Every audio format FFmpeg decodes, as a JUCE format. The content decides, not the name: any
    file is tried. A reader's length is what decodes from the file, never what a header claims;
    it reads float samples and seeks to the exact sample. */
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

    /** Why the last createReaderFor gave null, in one line. */
    juce::String lastError;
};

/** For a reader of this format whose file holds less audio than its header claims, a one-line
    note saying how much; empty otherwise. */
juce::String shortfallNote(const juce::AudioFormatReader& reader);

} // namespace lirn
