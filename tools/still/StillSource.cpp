/*
 * Supplies the audio for lirn-still. One source reads a decoded file in order, giving a mono
 * file's single channel to both outputs. The other generates a sine, an exponential sweep, pink
 * noise or silence at 48 kHz from a running sample count. generate reads the signal text, takes
 * its last field as a level in dBFS and picks the kind. Each read moves the source forward, so
 * successive calls give successive samples.
 */
#include "StillSource.h"

#include "AudioFileOpen.h"
#include "ToolArguments.h"

#include <cmath>
#include <random>

namespace lirn::still
{
namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;

class FileSource final : public StillSource
{
public:
    explicit FileSource(std::unique_ptr<juce::AudioFormatReader> r) : reader(std::move(r)) {}

    double sampleRate() const override { return reader->sampleRate; }

    void read(float* L, float* R, int n) override
    {
        // Always two channels, even for a mono file; the buffer only reallocates when it must.
        buffer.setSize(2, n, false, false, true);
        // Past the end the reader fills zeros, so a short file ends in silence.
        reader->read(&buffer, 0, n, position, true, reader->numChannels > 1);
        std::copy_n(buffer.getReadPointer(0), n, L);
        // A mono file's only channel is copied to R as well as L.
        std::copy_n(buffer.getReadPointer(reader->numChannels > 1 ? 1 : 0), n, R);
        position += n;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> buffer;
    juce::int64 position = 0;
};

enum class Kind
{
    sine,
    pink,
    sweep,
    silence
};

class SignalSource final : public StillSource
{
public:
    SignalSource(Kind k, double hz, double gain, double seconds)
        : kind(k), frequency(hz), amplitude(gain), length(seconds)
    {
        if (kind == Kind::pink)
            amplitude *= pinkScale();
    }

    double sampleRate() const override { return kRate; }

    void read(float* L, float* R, int n) override
    {
        for (int i = 0; i < n; ++i, ++t)
        {
            switch (kind)
            {
                case Kind::sine:
                    L[i] = R[i] =
                        static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * t / kRate));
                    break;
                case Kind::sweep:
                {
                    // Exponential sweep: the phase is the integral of 20 Hz x 1000^(time / length).
                    const double k = std::log(1000.0) / length;
                    const double phase = 2.0 * kPi * 20.0 * (std::exp(k * t / kRate) - 1.0) / k;
                    L[i] = R[i] = static_cast<float>(amplitude * std::sin(phase));
                    break;
                }
                case Kind::pink:
                    // Each channel has its own filter drawing from the one generator, so L and R
                    // differ.
                    L[i] = static_cast<float>(amplitude * pinkL.next(random));
                    R[i] = static_cast<float>(amplitude * pinkR.next(random));
                    break;
                case Kind::silence: L[i] = R[i] = 0.0f; break;
            }
        }
    }

private:
    // White noise through three one-pole filters whose sum falls at about 3 dB per octave.
    struct Pink
    {
        double b0 = 0, b1 = 0, b2 = 0;
        double next(std::mt19937& gen)
        {
            const double white = std::uniform_real_distribution<double>(-1.0, 1.0)(gen);
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            return b0 + b1 + b2 + white * 0.1848;
        }
    };

    // The gain that gives the generator an RMS of 1, measured on a second of its own output.
    static double pinkScale()
    {
        // A fixed seed gives the same scale on every run.
        std::mt19937 gen(1);
        Pink p;
        double sum = 0.0;
        for (int i = 0; i < static_cast<int>(kRate); ++i)
        {
            const double v = p.next(gen);
            sum += v * v;
        }
        // For example, a mean square of 0.04 gives a scale of 5.
        return 1.0 / std::sqrt(sum / kRate);
    }

    Kind kind;
    double frequency, amplitude, length;
    double t = 0.0;
    // A fixed seed makes the noise the same on every run.
    std::mt19937 random { 20260101 };
    Pink pinkL, pinkR;
};

} // namespace

std::unique_ptr<StillSource> StillSource::openFile(const juce::File& file, juce::String& error)
{
    auto reader = openAudioFile(file, error);
    if (reader == nullptr)
        return nullptr;
    return std::make_unique<FileSource>(std::move(reader));
}

std::unique_ptr<StillSource> StillSource::generate(const juce::String& signal, double seconds,
                                                   juce::String& error)
{
    // A text with no colons gives one part, so name is the whole text.
    const auto parts = juce::StringArray::fromTokens(signal, ":", "");
    const auto& name = parts[0];
    double hz = 0.0, dbfs = 0.0;
    // The level is always the last field and must be from -120 to +6 dBFS.
    const bool levelOk = parts.size() >= 2 && tools::parseNumber(parts[parts.size() - 1], dbfs) &&
                         dbfs <= 6.0 && dbfs >= -120.0;
    // For example, -6 dBFS gives a gain of about 0.501.
    const double gain = std::pow(10.0, dbfs / 20.0);
    // Silence takes no fields, so its level is not read.
    if (name == "silence" && parts.size() == 1)
        return std::make_unique<SignalSource>(Kind::silence, 0.0, 0.0, seconds);
    // The frequency must be above 0 and below 24000 Hz, half the rate.
    if (name == "sine" && parts.size() == 3 && levelOk && tools::parseNumber(parts[1], hz) &&
        hz > 0.0 && hz < kRate / 2)
        return std::make_unique<SignalSource>(Kind::sine, hz, gain, seconds);
    if (name == "pink" && parts.size() == 2 && levelOk)
        return std::make_unique<SignalSource>(Kind::pink, 0.0, gain, seconds);
    if (name == "sweep" && parts.size() == 2 && levelOk)
        return std::make_unique<SignalSource>(Kind::sweep, 0.0, gain, seconds);
    error = "bad signal \"" + signal +
            "\" (sine:HZ:DBFS, pink:DBFS, sweep:DBFS or silence; levels -120 to +6)";
    return nullptr;
}

} // namespace lirn::still
