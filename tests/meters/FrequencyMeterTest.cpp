/*
 * Checks the spectrum and spectrogram meters on three levels: the pure scale functions that place
 * frequencies, tilts and levels; meters drawn from a LiveMeters stream into the shared GL session,
 * read back as their point arrays or as pixels; and the spectrogram's texture life and dB-to-pixel
 * mapping, fed hand-built magnitudes. The drawn tests need the session from glSession(). They also
 * leave the drawing layer's vertex and range lists empty for later tests.
 */
#include "FrequencyMeters.h"
#include "LiveMeters.h"
#include "MeterDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace lirn;

TEST(SpectrumScales, FrequencyAxisTiltAndLevelMapAsDrawn)
{
    // The axis is logarithmic from 20 Hz to 20 kHz: 632.456 Hz is the geometric mean sqrt(20 ×
    // 20000), and it lands at 0.5.
    EXPECT_NEAR(frequencyPosition(20), 0, 1e-6);
    EXPECT_NEAR(frequencyPosition(20000), 1, 1e-6);
    EXPECT_NEAR(frequencyPosition(632.456f), 0.5f, 1e-5);

    // The tilt pivots at 1 kHz and adds the slope once per octave: 2000 Hz at 3 dB is one octave
    // up, +3; 4000 Hz at 4.5 is two octaves, +9; 250 Hz at 4.5 is two octaves down, -9; a zero
    // slope adds nothing anywhere.
    const struct
    {
        float hz, slope, db;
    } tilts[] = { { 1000, 4.5f, 0 }, { 2000, 3, 3 },    { 500, 3, -3 },
                  { 4000, 4.5f, 9 }, { 250, 4.5f, -9 }, { 8000, 0, 0 } };
    for (const auto& t : tilts)
        EXPECT_NEAR(tiltDb(t.hz, t.slope), t.db, 1e-5) << t.hz << " Hz at " << t.slope;
    // tiltedLevel adds the tilt to the level: -30 dB at 2000 Hz with slope 3 reads -27.
    EXPECT_NEAR(tiltedLevel(-30, 2000, 3), -27, 1e-5);
    // At 20 kHz a 4.5 dB slope would add about 45 dB, yet the -100 floor must not rise into view.
    EXPECT_EQ(tiltedLevel(-100, 20000, 4.5f), -100) << "silence stays on the floor";

    // spectrumY(db, top, height) maps +6 dB to the top and -84 dB to the bottom, 90 dB over the
    // height: -39 dB is 45 dB below +6, so 10 + 90 × 45/90 = 55. Levels outside the range clamp to
    // the edges, as -200 and +20 show.
    EXPECT_FLOAT_EQ(spectrumY(-84, 10, 90), 100);
    EXPECT_FLOAT_EQ(spectrumY(6, 10, 90), 10);
    EXPECT_FLOAT_EQ(spectrumY(-39, 10, 90), 55);
    EXPECT_FLOAT_EQ(spectrumY(-200, 10, 90), 100);
    EXPECT_FLOAT_EQ(spectrumY(20, 10, 90), 10);
}

TEST(SpectrumMeter, ToneTopsAtItsColumnAndThePeakLineFallsAboveTheLiveLine)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    lirntest::LiveMeters live;
    live.play(lirntest::stereoOf(test::sine(48000, 1000, test::gainOf(-18), 0.5), 1, 1));
    M_Spectrum meter;
    meter.slopeIndex = 0;
    // L, W, T and H restate the plot area in tile units, so the expected x and y of a point can be
    // computed here. W is the tile width less 54 units of margin, and H is the height less 56.
    const float w = lirntest::kGlWidth, h = lirntest::kGlHeight, u = tileUi(w, h);
    const float L = 14 * u, W = w - 28 * u - 26 * u, T = 28 * u, H = h - 28 * u - 28 * u;
    auto drawn = lirntest::drawMeter(meter, live.data, 0, 0, w, h, live.features.get());
    ASSERT_EQ(drawn.glError, 0u);

    // y grows downward, so the point with the smallest y is the highest peak. pts holds x,y pairs,
    // so point i sits at pts[2i] and pts[2i+1].
    auto topPoint = [&]
    {
        int best = 0;
        for (int i = 1; i < Features::kSpectrumPoints; ++i)
            if (meter.pts[2 * i + 1] < meter.pts[2 * best + 1])
                best = i;
        return best;
    };
    const int top = topPoint();
    // The gap between neighbouring points, used as the tolerance on where the 1 kHz peak lands.
    const float step = W / (Features::kSpectrumPoints - 1);
    EXPECT_NEAR(meter.pts[2 * top], L + frequencyPosition(1000) * W, step) << "within one point";
    // A smaller y than the -30 dB line means the peak stands above -30 dB.
    EXPECT_LT(meter.pts[2 * top + 1], spectrumY(-30, T, H)) << "a -18 dBFS tone stands tall";
    const float heldY = meter.peakPts[2 * top + 1];

    // One second after the tone stops the hold has fallen 5 dB, never below the live line.
    for (int frame = 0; frame < 60; ++frame)
    {
        live.play(lirntest::stereoOf(std::vector<float>(800, 0.0f), 1, 1));
        lirntest::drawMeter(meter, live.data, 0, 0, w, h, live.features.get());
        for (int i = 0; i < Features::kSpectrumPoints; ++i)
            ASSERT_LE(meter.peakPts[2 * i + 1], meter.pts[2 * i + 1] + 1e-3f) << "point " << i;
    }
    // Because 90 dB spans H pixels, a 5 dB fall moves the held point 5·H/90 down, within half a
    // dB.
    EXPECT_NEAR(meter.peakPts[2 * top + 1] - heldY, 5 * H / 90, 0.5f * H / 90);
}

TEST(SpectrumMeter, ANarrowTileKeepsItsLinesFromPilingUpToWhite)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    // A chord of three notes, twelve harmonics each: a line that zigzags from one partial to
    // the next, several turns a pixel in a tile 180 wide.
    std::vector<float> chord(96000, 0.0f);
    // Each partial has amplitude 0.2/k, so the harmonics fade while many peaks stay close
    // together.
    for (double note : { 220.0, 261.6, 329.6 })
        for (int k = 1; k <= 12; ++k)
        {
            const auto partial = test::sine(48000, note * k, 0.2 / k, 2.0);
            for (size_t i = 0; i < chord.size(); ++i)
                chord[i] += partial[i];
        }
    lirntest::LiveMeters live;
    live.play(lirntest::stereoOf(chord, 1, 1));
    M_Spectrum meter;
    // Palette 0 and a glow of 1.05, where piled-up lines would saturate to white.
    const auto drawn = lirntest::drawMeter(meter, live.data, 0, 0, 180, 320, live.features.get(),
                                           paletteAt(0), 1.05f);
    ASSERT_EQ(drawn.glError, 0u);
    int white = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 180; ++x)
        {
            const auto px = lirntest::pixelAt(drawn.frame, x, y);
            // A pixel counts as white only when all three channels are at least 250.
            white += std::min({ px.r, px.g, px.b }) >= 250 ? 1 : 0;
        }
    // Two percent of 180 × 320 is 1152 pixels.
    EXPECT_LT(white, 0.02 * 180 * 320) << "of the tile's pixels pure white";
}

TEST(Spectrogram, OwnsOneTextureFedAColumnPerThirtiethOfASecond)
{
    ASSERT_NE(lirntest::glSession(), nullptr);
    using namespace juce::gl;
    Gfx& g = lirntest::builtGfx();
    MeterData md;
    Features features;
    std::vector<Hit> hits;
    auto ctx = lirntest::meterCtx(g, md, hits, 0, 0, 400, 300, &features);

    auto meter = std::make_unique<M_Spectrogram>();
    const struct
    {
        float dt;
        int column;
    } frames[] = { { 1.0f / 60, 0 }, { 1.0f / 60, 1 }, { 0.1f, 4 }, { 0.01f, 4 } };
    unsigned first = 0;
    for (const auto& f : frames)
    {
        ctx.dt = f.dt;
        meter->draw(ctx);
        EXPECT_EQ(meter->column, f.column) << "after a frame of " << f.dt << " s";
        // The name from the first draw is kept, and every later draw must return the same one.
        if (first == 0)
            first = meter->texture;
        EXPECT_EQ(meter->texture, first) << "created once";
    }
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsTexture(first));
    // The draws queued geometry without a scene, so the lists are emptied before release and
    // before later tests.
    g.vertices.clear();
    g.ranges.clear();

    meter->release(g);
    EXPECT_EQ(meter->texture, 0u);
    EXPECT_FALSE(glIsTexture(first)) << "release deletes it";

    // A lost context destroys the content without release: the texture is left to that context.
    meter->draw(ctx);
    // After release, drawing again creates a new texture.
    const unsigned second = meter->texture;
    meter.reset();
    EXPECT_TRUE(glIsTexture(second));
    // Nothing else deletes this texture, so the test deletes it by hand to keep the shared context
    // clean.
    glDeleteTextures(1, &second);
    g.vertices.clear();
    g.ranges.clear();
}

TEST(Spectrogram, SilenceShowsTheBackgroundAndASineAtMinus18ShinesFully)
{
    // A -18 dBFS sine centred on a 1 kHz row: its three main-lobe bins of the Hann window.
    std::vector<float> mags(Features::kBins, 0.0f);
    const float amplitude = std::pow(10.0f, -18.0f / 20.0f);
    // The FFT bin nearest 1 kHz. A Hann window gives a bin-centred sine's two neighbours half the
    // centre magnitude.
    const int bin = static_cast<int>(std::lround(1000.0 * Features::kFftSize / 48000.0));
    mags[bin] = amplitude;
    mags[bin - 1] = mags[bin + 1] = amplitude / 2;
    int sineRow = 0;
    // Finds the row that reads loudest, so the check below uses the sine's own row.
    for (int r = 0; r < M_Spectrogram::kRows; ++r)
        if (spectrogramRowDb(mags.data(), 48000, r, M_Spectrogram::kRows) >
            spectrogramRowDb(mags.data(), 48000, sineRow, M_Spectrogram::kRows))
            sineRow = r;
    const float sineDb = spectrogramRowDb(mags.data(), 48000, sineRow, M_Spectrogram::kRows);

    // What a pixel adds over the background, premultiplied, as a share of full white.
    auto shown = [](float db)
    {
        unsigned char px[4];
        spectrogramPixel(kPalettes[0], db, px);
        // The sum of the three channels times alpha, over 3 × 255 × 255, so opaque white gives 1
        // and transparent gives 0.
        return (px[0] + px[1] + px[2]) * px[3] / (3.0f * 255 * 255);
    };
    EXPECT_EQ(shown(-100.0f), 0.0f) << "silence leaves the background";
    EXPECT_EQ(shown(kSpectrogramFloorDb), 0.0f);
    EXPECT_GT(shown(sineDb), 0.75f) << sineDb << " dB";
    // Louder never shows dimmer, beyond the hue's own turn from the palette's start to its end.
    float previous = 0.0f;
    // Steps of 3 dB from the floor to 0 dB, each allowed to dim by at most 0.01 from the one
    // before.
    for (float db = kSpectrogramFloorDb; db <= 0.0f; db += 3.0f)
    {
        EXPECT_GE(shown(db), previous - 0.01f) << db;
        previous = shown(db);
    }
}

TEST(Spectrogram, RowsReadNoiseAtOneLevelWhetherTheySpanPartOfABinOrMany)
{
    // Noise-like magnitudes: a row's level must not jump where rows start spanning several
    // bins (about 320 Hz at 48 kHz), as a maximum over the bins would.
    std::vector<float> mags(Features::kBins);
    uint32_t seed = 7;
    for (float& m : mags)
    {
        // A fixed linear congruential sequence, so the same magnitudes come back on every run.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a value in [0, 1). Halved, it lies in [0, 0.5), whose
        // mean square is 0.25/3, about -10.8 dB.
        m = 0.5f * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
    constexpr int rows = M_Spectrogram::kRows;
    auto meanDb = [&](float loHz, float hiHz)
    {
        double sum = 0;
        int n = 0;
        for (int r = 0; r < rows; ++r)
        {
            // Row frequencies spread evenly on a log scale, from 20 Hz at row 0 to 20 kHz at the
            // last row.
            const float hz = 20.0f * std::pow(1000.0f, static_cast<float>(r) / (rows - 1));
            if (hz >= loHz && hz < hiHz)
            {
                // Rows are averaged as power, not dB, so the result compares with the bins' mean
                // power.
                sum += std::pow(10.0, spectrogramRowDb(mags.data(), 48000, r, rows) / 10);
                ++n;
            }
        }
        return 10 * std::log10(sum / n);
    };
    // A band below the point where rows start spanning several bins must read within 1.5 dB of a
    // band above it.
    EXPECT_NEAR(meanDb(60, 300), meanDb(400, 2000), 1.5);
    EXPECT_NEAR(meanDb(400, 2000), 10 * std::log10(0.25 / 3), 1.0) << "mean power of the bins";

    std::fill(mags.begin(), mags.end(), 0.0f);
    // All-zero magnitudes read as the -100 dB floor.
    EXPECT_FLOAT_EQ(spectrogramRowDb(mags.data(), 48000, 100, rows), -100);
}
