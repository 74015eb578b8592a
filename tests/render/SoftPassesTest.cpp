// The software passes on two cores: the split covers every row once, and the result does not
// depend on it.
#include "FilmPlanes.h"
#include "RowSplit.h"
#include "SoftBloom.h"
#include "SoftComposite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
// A scene of stripes and random light, so every pass has something to move.
std::vector<uint8_t> sceneOf(int w, int h)
{
    // Four bytes per pixel.
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    uint32_t seed = 7;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // A linear congruential step from a fixed seed, so every run builds the same scene.
        seed = seed * 1664525U + 1013904223U;
        // i / 4 is the pixel index; pixels come in runs of 37 and every third run is lit, e.g.
        // pixels 0–36 lit, 37–110 dark, 111–147 lit.
        const bool lit = (i / 4 / 37) % 3 == 0;
        // Top 8 bits of the seed as the byte value.
        bytes[i] = lit ? static_cast<uint8_t>(seed >> 24) : 0;
    }
    return bytes;
}
} // namespace

TEST(RowSplit, EveryRowOnceWhateverTheCountAndHowOftenItRuns)
{
    lirn::RowSplit split;
    // Includes 0 rows and counts smaller than two workers; fifty runs per count reuse the same
    // split.
    for (const int rows : { 0, 1, 2, 3, 17, 1080 })
        for (int run = 0; run < 50; ++run)
        {
            // Atomic counters, since the callback may run on two threads at once.
            std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
            split.run(rows,
                      [&](int first, int end)
                      {
                          for (int r = first; r < end; ++r)
                              seen[static_cast<size_t>(r)] += 1;
                      });
            for (int r = 0; r < rows; ++r)
                ASSERT_EQ(seen[static_cast<size_t>(r)].load(), 1) << rows << " rows, row " << r;
        }
}

TEST(SoftPasses, TwoCoresGiveTheBytesOfOne)
{
    // The bloom is a quarter of the scene on each side: 54 x 96.
    const int w = 216, h = 384, bw = w / 4, bh = h / 4;
    const auto scene = sceneOf(w, h);
    std::vector<uint8_t> dither(64 * 64);
    for (size_t i = 0; i < dither.size(); ++i)
        dither[i] = static_cast<uint8_t>(i * 37 % 256);
    std::vector<float> cells(5 * 70 * 4, 0.99f);
    std::vector<uint8_t> overlay(40 * 20 * 4, 200);

    // The bloom's passes each run on two cores; run again, it gives the same bytes.
    lirn::RowSplit split;
    lirn::SoftBloom first, again;
    first.run(scene.data(), w, h, bw, bh, split);
    again.run(scene.data(), w, h, bw, bh, split);
    // Two runs over the same input must give equal bytes, whatever the threads did.
    EXPECT_EQ(first.bloom, again.bloom);
    int lit = 0;
    for (const auto b : first.bloom)
        lit += b > 20 ? 1 : 0;
    // More than a quarter of the bloom pixels must be above 20.
    EXPECT_GT(lit, bw * bh / 4) << "the stripes bloom";

    lirn::CompositeInputs in;
    in.scene = scene.data();
    in.width = w;
    in.height = h;
    in.bloom = first.bloom.data();
    in.bloomW = bw;
    in.bloomH = bh;
    in.starCells = cells.data();
    in.cellsW = 5;
    in.cellsH = 70;
    in.dither = dither.data();
    in.ditherSide = 64;
    in.background = { 0.1f, 0.05f, 0.2f };
    in.glow = 1.05f;
    in.stars = 0.85f;
    in.overlay = overlay.data();
    in.overlayBox = { 10, 300, 40, 20 };
    lirn::FilmPlanes halves, whole;
    halves.resize(w, h);
    whole.resize(w, h);
    // The same rows 0 to h/2 composited split over two cores and in one call must match byte for
    // byte, so no row depends on which part it fell in.
    split.run(h / 2, [&](int from, int to) { lirn::softCompositeFilm(in, halves, from, to); });
    lirn::softCompositeFilm(in, whole, 0, h / 2);
    EXPECT_EQ(halves.luma, whole.luma);
    EXPECT_EQ(halves.chroma, whole.chroma);
}
