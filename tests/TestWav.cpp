/*
 * Writes a Stereo as 32-bit WAV through JUCE, replacing any file already there. With one channel,
 * only L is written.
 */
#include "TestWav.h"

namespace lirn::test
{

bool writeFloatWav(const juce::File& file, const Stereo& s, double rate, int channels)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        new juce::FileOutputStream(file), rate, static_cast<unsigned>(channels), 32, {}, 0));
    if (writer == nullptr)
        return false;
    const float* chans[] = { s.L.data(), s.R.data() };
    return writer->writeFromFloatArrays(chans, channels, static_cast<int>(s.size()));
}

} // namespace lirn::test
