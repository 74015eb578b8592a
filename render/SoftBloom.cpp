/*
 * Builds the bloom on the CPU in stages over passA and passB. A bright pass samples the scene
 * bilinearly at the bloom's size and subtracts the threshold. Each blur round then filters across
 * from passA into passB and down back into passA, and a last stage turns passA into bytes. Every
 * stage is its own split.run, which returns only once all rows are done, so blurDown, which reads
 * rows on either side, never sees an unfinished pass.
 */
#include "SoftBloom.h"

#include "CompositeLook.h"
#include "SoftSampling.h"

#include <array>

namespace lirn
{
namespace
{
using namespace soft;
using L = CompositeLook;

constexpr int kReach = 4;

// A blur pass's weights over the texels from -kReach to +kReach: the centre read, then each
// linearly filtered read ahead and behind, split over its two texels as a texture unit splits
// it, in 256ths.
std::array<float, 2 * kReach + 1> blurKernel()
{
    // A read at offset 1.25 puts 0.75 of its weight on texel +1 and 0.25 on +2; at -1.25 the floor
    // is -2, giving 0.25 on -2 and 0.75 on -1. Offsets must lie under kReach either way for both
    // indices to fit.
    std::array<float, 2 * kReach + 1> k {};
    k[kReach] = L::blurCentre;
    for (int i = 0; i < 2; ++i)
        for (const float d : { L::blurOffsets[i], -L::blurOffsets[i] })
        {
            const float lower = std::floor(d);
            const float f = std::round((d - lower) * 256.0f) / 256.0f;
            const int at = kReach + static_cast<int>(lower);
            k[static_cast<size_t>(at)] += L::blurWeights[i] * (1.0f - f);
            k[static_cast<size_t>(at + 1)] += L::blurWeights[i] * f;
        }
    return k;
}

const auto kKernel = blurKernel();

// Rounded to the 8-bit steps a GL framebuffer keeps between passes.
F4 stepped(F4 unit)
{
    // Adding 0.5 before the truncating conversion rounds to the nearest level: 0.5 becomes 128 /
    // 255.
    F4 c = unit * 255.0f + 0.5f;
    c = c < 0.0f ? splat(0.0f) : c;
    c = c > 255.0f ? splat(255.0f) : c;
    return __builtin_convertvector(__builtin_convertvector(c, I4), F4) * (1.0f / 255.0f);
}
} // namespace

void SoftBloom::run(const uint8_t* scene, int w, int h, int bw, int bh, RowSplit& split)
{
    // Every pass reads width and height, so they are set first; resize keeps the buffers' storage
    // when the size is unchanged.
    width = bw;
    height = bh;
    const size_t texels = static_cast<size_t>(bw) * static_cast<size_t>(bh);
    passA.resize(texels);
    passB.resize(texels);
    bloom.resize(texels * 4);
    split.run(bh, [&](int first, int end) { brightRows(scene, w, h, first, end); });
    for (int round = 0; round < L::blurRounds; ++round)
    {
        split.run(bh, [&](int first, int end) { blurAcross(first, end); });
        split.run(bh, [&](int first, int end) { blurDown(first, end); });
    }
    split.run(bh,
              [&](int first, int end)
              {
                  // After the last blurDown, the result is in passA.
                  for (size_t i = static_cast<size_t>(first) * static_cast<size_t>(bw);
                       i < static_cast<size_t>(end) * static_cast<size_t>(bw); ++i)
                      storeBytes(passA[i], bloom.data() + 4 * i);
              });
}

void SoftBloom::brightRows(const uint8_t* scene, int w, int h, int first, int end)
{
    const F4 threshold { L::bloomThreshold, L::bloomThreshold, L::bloomThreshold, 0.0f };
    // Each part of the split keeps its own, so neither depends on how the rows were divided.
    std::vector<Tap> taps(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        taps[static_cast<size_t>(i)] = tapAt(centre(i, width), w);
    for (int j = first; j < end; ++j)
    {
        const Tap ty = tapAt(centre(j, height), h);
        const uint8_t* r0 = scene + static_cast<size_t>(ty.i0) * static_cast<size_t>(w) * 4;
        const uint8_t* r1 = scene + static_cast<size_t>(ty.i1) * static_cast<size_t>(w) * 4;
        F4* out = passA.data() + static_cast<size_t>(j) * static_cast<size_t>(width);
        for (int i = 0; i < width; ++i)
        {
            const Tap& tx = taps[static_cast<size_t>(i)];
            const F4 a = load(r0 + 4 * tx.i0), b = load(r0 + 4 * tx.i1);
            const F4 c = load(r1 + 4 * tx.i0), d = load(r1 + 4 * tx.i1);
            const F4 top = a + (b - a) * tx.f, bottom = c + (d - c) * tx.f;
            F4 o = (top + (bottom - top) * ty.f) * (1.0f / 255.0f) - threshold;
            o = o < 0.0f ? splat(0.0f) : o;
            // Only colour is thresholded and clamped at zero; alpha is then forced to 1.
            o[3] = 1.0f;
            out[i] = stepped(o);
        }
    }
}

void SoftBloom::blurAcross(int first, int end)
{
    // Each row is copied between its edge texels repeated, so every read is in range.
    std::vector<F4> row(static_cast<size_t>(width + 2 * kReach));
    for (int y = first; y < end; ++y)
    {
        const F4* in = passA.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        std::fill_n(row.begin(), kReach, in[0]);
        std::copy_n(in, width, row.begin() + kReach);
        std::fill_n(row.begin() + kReach + width, kReach, in[width - 1]);
        F4* out = passB.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
        {
            F4 sum = splat(0.0f);
            // Tap k reads texel x + k - kReach, offset by the kReach copies of the left edge.
            for (size_t k = 0; k < kKernel.size(); ++k)
                sum += row[static_cast<size_t>(x) + k] * kKernel[k];
            out[x] = stepped(sum);
        }
    }
}

void SoftBloom::blurDown(int first, int end)
{
    for (int y = first; y < end; ++y)
    {
        const F4* rows[kKernel.size()];
        // Rows past either edge clamp to the first or last row, as the edge copies do across.
        for (size_t k = 0; k < kKernel.size(); ++k)
            rows[k] =
                passB.data() +
                static_cast<size_t>(std::clamp(y + static_cast<int>(k) - kReach, 0, height - 1)) *
                    static_cast<size_t>(width);
        F4* out = passA.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
        {
            F4 sum = splat(0.0f);
            for (size_t k = 0; k < kKernel.size(); ++k)
                sum += rows[k][x] * kKernel[k];
            out[x] = stepped(sum);
        }
    }
}

} // namespace lirn
