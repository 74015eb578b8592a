/*
 * Composites a frame on the CPU. Each pixel sums the vignetted background where the scene leaves
 * it uncovered, the premultiplied scene, the bloom upscaled bilinearly and scaled by glow, and a
 * tiled dither; star pixels are then redrawn and the overlay is blended on top. Compositor's
 * constructor precomputes what depends on the column alone and lists every star-lit pixel by row.
 * row() prepares the row's background, bloom rows and dither row. softCompositeFilm drives it over
 * a range of row pairs and hands each pair to convertRowPair for the luma and chroma planes.
 */
#include "SoftComposite.h"

#include "CompositeLook.h"
#include "SoftSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace lirn
{
namespace
{
using namespace soft;
using L = CompositeLook;

float smoothstep(float e0, float e1, float x)
{
    // With e0 above e1 the ramp falls, which is how the stars use it: smoothstep(0.5, 0, 0.25)
    // gives t = 0.5 and a result of 0.5.
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The composite's rows on the CPU. What depends on the column alone is computed once a frame,
// each of the bloom's rows once, so a pixel is a few vector multiply-adds.
class Compositor
{
public:
    explicit Compositor(const CompositeInputs& inputs) : in(inputs)
    {
        const size_t w = static_cast<size_t>(in.width);
        // Everything is summed in 8-bit levels, the scene's own unit.
        background = F4 { in.background.r, in.background.g, in.background.b, 0.0f } * 255.0f;
        vignette.resize(w);
        taps.resize(w);
        for (size_t x = 0; x < w; ++x)
        {
            const float u = centre(static_cast<int>(x), in.width);
            // The vignette is split into this column term and a row term in prepareRow, both
            // subtracted from the background. The darkening is background times vignette times ((u
            // - 0.5)^2 + (v - 0.5)^2), which is zero at the centre.
            vignette[x] = background * (L::vignette * (u - 0.5f) * (u - 0.5f));
            taps[x] = tapAt(u, in.bloomW);
        }
        for (auto& slot : slots)
            slot.values.resize(w);
        noise.resize(static_cast<size_t>(in.ditherSide) * static_cast<size_t>(in.ditherSide));
        for (size_t i = 0; i < noise.size(); ++i)
            // With the half level that rounds the sum.
            noise[i] = (in.dither[i] * (1.0f / 255.0f) - 0.5f) * L::ditherSwing * 255.0f + 0.5f;
        findStars();
    }

    /** Scene row y (counted from the bottom) into `o` as opaque BGRA bytes, stars and all. */
    void row(int y, uint8_t* o)
    {
        prepareRow(y);
        const uint8_t* s = in.scene + static_cast<size_t>(y) * static_cast<size_t>(in.width) * 4;
        const int side = in.ditherSide;
        // k is the dither column: it starts at the shift wrapped into the tile and steps with x.
        int x = 0, k = in.ditherShiftX % side;
#if defined(__SSE2__)
        // Four pixels at a time where SSE2 is available; the scalar loop below finishes what is
        // left and handles every pixel otherwise. Both compute the same sum.
        for (; x + 4 <= in.width; x += 4)
        {
            F4 bg[4], add[4];
            for (int j = 0; j < 4; ++j)
            {
                const auto at = static_cast<size_t>(x + j);
                bg[j] = rowBackground - vignette[at];
                add[j] = added(at, k);
                k = k + 1 == side ? 0 : k + 1;
            }
            fourPixels(s + 4 * x, bg, add, o + 4 * x);
        }
#endif
        for (; x < in.width; ++x)
        {
            const auto at = static_cast<size_t>(x);
            pixel(s + 4 * at, rowBackground - vignette[at], added(at, k), o + 4 * at);
            // The dither's tile repeats across the row without a division a pixel.
            k = k + 1 == side ? 0 : k + 1;
        }
        // Star pixels are written again over the finished row. The star's light joins the
        // background term, so it is scaled by the scene's uncovered fraction just as the
        // background is. Each pixel falls in one cell only, so it is listed at most once.
        const F4 colour { L::starColour[0], L::starColour[1], L::starColour[2], 0.0f };
        for (size_t i = starsOfRow[static_cast<size_t>(y)];
             i < starsOfRow[static_cast<size_t>(y) + 1]; ++i)
        {
            const auto& star = starPixels[i];
            const auto at = static_cast<size_t>(star.x);
            pixel(s + 4 * at, rowBackground - vignette[at] + colour * (star.light * 255.0f),
                  added(at, (star.x + in.ditherShiftX) % side), o + 4 * at);
        }
    }

private:
    struct StarPixel
    {
        int x = 0;
        float light = 0.0f;
    };

    // Every pixel a star lights, as the shader finds them: the pixel's cell holds a star and the
    // pixel lies within its radius; listed by row.
    void findStars()
    {
        std::vector<std::pair<int, StarPixel>> found;
        if (in.stars > 0.0f && in.starCells != nullptr)
        {
            const float aspect = static_cast<float>(in.width) / static_cast<float>(in.height);
            // cellW works out to height / starRows, the same as cellH, so cells are square in
            // pixels.
            const float cellW = static_cast<float>(in.width) / (aspect * L::starRows);
            const float cellH = static_cast<float>(in.height) / L::starRows;
            for (int cy = 0; cy < in.cellsH; ++cy)
                for (int cx = 0; cx < in.cellsW; ++cx)
                {
                    const float* cell = in.starCells + 4 * (static_cast<size_t>(cy) *
                                                                static_cast<size_t>(in.cellsW) +
                                                            static_cast<size_t>(cx));
                    // Written as a negation so that a NaN chance also skips the cell.
                    if (! (cell[0] > L::starChance))
                        continue;
                    const float sx = (static_cast<float>(cx) + cell[1]) * cellW;
                    const float sy = (static_cast<float>(cy) + cell[2]) * cellH;
                    // The star's radius in pixels, widened by a pixel on each side and clamped to
                    // the frame, bounds the pixels tested.
                    const int y0 = std::max(0, static_cast<int>(sy - L::starRadius * cellH) - 1);
                    const int y1 =
                        std::min(in.height, static_cast<int>(sy + L::starRadius * cellH) + 2);
                    const int x0 = std::max(0, static_cast<int>(sx - L::starRadius * cellW) - 1);
                    const int x1 =
                        std::min(in.width, static_cast<int>(sx + L::starRadius * cellW) + 2);
                    for (int y = y0; y < y1; ++y)
                    {
                        const float gy = centre(y, in.height) * L::starRows;
                        // A pixel is kept only if it lies in this cell, as the shader looks only
                        // at the pixel's own cell.
                        if (static_cast<int>(std::floor(gy)) != cy)
                            continue;
                        for (int x = x0; x < x1; ++x)
                        {
                            const float gx = centre(x, in.width) * aspect * L::starRows;
                            if (static_cast<int>(std::floor(gx)) != cx)
                                continue;
                            const float fx = gx - std::floor(gx) - cell[1];
                            const float fy = gy - std::floor(gy) - cell[2];
                            const float light =
                                smoothstep(L::starRadius, 0.0f, std::sqrt(fx * fx + fy * fy)) *
                                cell[3] * L::starGain * in.stars;
                            if (light > 0.0f)
                                found.push_back({ y, { x, light } });
                        }
                    }
                }
        }
        // After the stable sort by row, starsOfRow becomes prefix counts, so row y's stars run
        // from starsOfRow[y] up to starsOfRow[y + 1]. Two stars in row 0 and one in row 3 give 0,
        // 2, 2, 2, 3 and so on.
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        starsOfRow.assign(static_cast<size_t>(in.height) + 1, 0);
        for (const auto& f : found)
            starsOfRow[static_cast<size_t>(f.first) + 1] += 1;
        for (size_t y = 1; y < starsOfRow.size(); ++y)
            starsOfRow[y] += starsOfRow[y - 1];
        for (const auto& f : found)
            starPixels.push_back(f.second);
    }

    struct Slot
    {
        int index = -1;
        std::vector<F4> values;
    };

    // What the bloom and the dither add at column x of the prepared row.
    F4 added(size_t x, int ditherColumn) const
    {
        const F4 a = upper[x], b = lower[x];
        // The bloom is mixed between the two bloom rows around y by rowFy; the noise already holds
        // the rounding half.
        return a + (b - a) * rowFy + splat(noiseRow[ditherColumn]);
    }

    // The shader's sum: the background behind what the scene leaves uncovered, the scene, its
    // bloom and the dither; written as opaque BGRA bytes.
    static void pixel(const uint8_t* s, F4 bg, F4 add, uint8_t* o)
    {
        const F4 scene = load(s);
        // The scene is premultiplied, so the background counts only through the uncovered
        // fraction, 1 minus alpha.
        F4 c = bg * (1.0f - scene[3] * (1.0f / 255.0f)) + scene + add;
        c = c < 0.0f ? splat(0.0f) : c;
        c = c > 255.0f ? splat(255.0f) : c;
        const I4 i = __builtin_convertvector(c, I4);
        const U4 bytes = __builtin_convertvector(I4 { i[2], i[1], i[0], 255 }, U4);
        std::memcpy(o, &bytes, sizeof bytes);
    }

#if defined(__SSE2__)
    // pixel() for four pixels at once: bytes widened and narrowed in SSE2 registers, where the
    // narrowing saturates, so it clamps for free.
    static void fourPixels(const uint8_t* s, const F4* bg, const F4* add, uint8_t* o)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i low = _mm_unpacklo_epi8(raw, zero), high = _mm_unpackhi_epi8(raw, zero);
        const __m128i words[4] = { _mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                   _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero) };
        __m128i channels[4];
        for (int j = 0; j < 4; ++j)
        {
            const __m128 scene = _mm_cvtepi32_ps(words[j]);
            // The scene's alpha lane is repeated into all four lanes and scaled to 0..1.
            const __m128 cover = _mm_sub_ps(
                _mm_set1_ps(1.0f), _mm_mul_ps(_mm_shuffle_ps(scene, scene, _MM_SHUFFLE(3, 3, 3, 3)),
                                              _mm_set1_ps(1.0f / 255.0f)));
            __m128 c = _mm_add_ps(_mm_add_ps(_mm_mul_ps(bg[j], cover), scene), add[j]);
            // The lanes are reordered to B, G, R, A, as pixel() writes them.
            c = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 1, 2));
            channels[j] = _mm_cvttps_epi32(c);
        }
        // Signed 32-to-16 and then unsigned 16-to-8 saturation clamp each channel to 0..255, with
        // negatives going to 0; truncation still rounds, because the noise holds the half level.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(channels[0], channels[1]),
                                                _mm_packs_epi32(channels[2], channels[3]));
        // OR-ing 0xff into each pixel's fourth byte makes it opaque, whatever alpha was summed.
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000U));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(packed, opaque));
    }
#endif

    // The bloom's row `index` filtered across to the target's width and scaled by the glow,
    // from a slot that holds it.
    const F4* bloomRow(int index)
    {
        // Two slots cache filtered bloom rows. A miss fills the slot that next points at,
        // alternating between the two, and applies glow once per row instead of once per pixel.
        for (auto& slot : slots)
            if (slot.index == index)
                return slot.values.data();
        auto& slot = slots[next];
        next = 1 - next;
        slot.index = index;
        const uint8_t* b =
            in.bloom + static_cast<size_t>(index) * static_cast<size_t>(in.bloomW) * 4;
        for (size_t x = 0; x < taps.size(); ++x)
        {
            const F4 l = load(b + 4 * taps[x].i0), r = load(b + 4 * taps[x].i1);
            slot.values[x] = (l + (r - l) * taps[x].f) * in.glow;
        }
        return slot.values.data();
    }

    void prepareRow(int y)
    {
        // Returns at once when y is the row already prepared; rowY starts at -1, so the first call
        // always prepares.
        if (rowY == y)
            return;
        rowY = y;
        const float v = centre(y, in.height);
        rowBackground = background - background * (L::vignette * (v - 0.5f) * (v - 0.5f));
        // The two bloom rows around this row's centre and the fraction between them.
        const Tap t = tapAt(v, in.bloomH);
        upper = bloomRow(t.i0);
        lower = bloomRow(t.i1);
        rowFy = t.f;
        noiseRow = noise.data() + static_cast<size_t>((y + in.ditherShiftY) % in.ditherSide) *
                                      static_cast<size_t>(in.ditherSide);
    }

    const CompositeInputs& in;
    F4 background {}, rowBackground {};
    std::vector<F4> vignette;
    std::vector<float> noise;
    std::vector<Tap> taps;
    Slot slots[2];
    int next = 0, rowY = -1;
    float rowFy = 0.0f;
    const F4 *upper = nullptr, *lower = nullptr;
    const float* noiseRow = nullptr;
    std::vector<StarPixel> starPixels;
    std::vector<size_t> starsOfRow;
};

// The overlay's part of row r (from the top) over the row's BGRA bytes.
void blendOverlay(const CompositeInputs& in, int r, uint8_t* row)
{
    const auto& box = in.overlayBox;
    // r and the box count rows from the top; a null overlay or a row outside the box leaves the
    // row as it is. The overlay's stride is the box's width, and columns are clipped to the frame.
    if (in.overlay == nullptr || r < box.getY() || r >= box.getBottom())
        return;
    const int x0 = std::max(box.getX(), 0), x1 = std::min(box.getRight(), in.width);
    const uint8_t* src =
        in.overlay + (static_cast<size_t>(r - box.getY()) * static_cast<size_t>(box.getWidth()) +
                      static_cast<size_t>(x0 - box.getX())) *
                         4;
    uint8_t* dst = row + 4 * static_cast<size_t>(x0);
    for (int x = x0; x < x1; ++x, src += 4, dst += 4)
    {
        // Fully transparent texels are skipped; the others are mixed over the frame by their
        // straight alpha.
        if (src[3] == 0)
            continue;
        const float a = src[3] / 255.0f;
        // The overlay is RGBA, the frame BGRA.
        for (int c = 0; c < 3; ++c)
            dst[2 - c] = toByte((src[c] * a + dst[2 - c] * (1.0f - a)) / 255.0f);
    }
}

} // namespace

void softCompositeFilm(const CompositeInputs& in, FilmPlanes& out, int firstPair, int endPair)
{
    if (in.width <= 0 || in.height <= 0 || in.bloomW <= 0 || in.bloomH <= 0 || in.ditherSide <= 0 ||
        out.width != in.width || out.height != in.height)
        return;
    // Built once per call, so each range of pairs computes its own column tables and star list.
    Compositor compositor(in);
    // Two rows at a time, each converted while it is still in the cache.
    std::vector<uint8_t> upper(static_cast<size_t>(in.width) * 4), lower(upper.size());
    const auto w = static_cast<size_t>(in.width);
    for (int pair = firstPair; pair < endPair; ++pair)
    {
        // Pair p is rows 2p and 2p + 1 from the top, while scene rows count from the bottom: with
        // height 4, pair 1 reads scene rows 1 and 0. endPair must not pass height / 2, or the
        // lower row would fall outside the scene.
        const int top = 2 * pair;
        compositor.row(in.height - 1 - top, upper.data());
        compositor.row(in.height - 2 - top, lower.data());
        blendOverlay(in, top, upper.data());
        blendOverlay(in, top + 1, lower.data());
        uint8_t* luma = out.luma.data() + w * static_cast<size_t>(top);
        // The chroma plane advances one row of width bytes per pair, against two rows of luma.
        convertRowPair(upper.data(), lower.data(), in.width, luma, luma + w,
                       out.chroma.data() + w * static_cast<size_t>(pair));
    }
}

} // namespace lirn
