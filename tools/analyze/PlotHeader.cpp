/*
 * Lays out the report's top: the title and target on one line, a grid of headline-figure cells
 * below, and the legend row. drawHeader draws the target first, leftward from `right`, so the
 * title can be fitted into whatever width remains. It then sizes every cell to the widest label or
 * value and chooses one row or two. drawLegend also works from right to left, drawing each key's
 * name and then its swatch.
 */
#include "PlotHeader.h"

#include "MeterBase.h"
#include "PlotScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn::analyze
{
namespace
{
struct Cell
{
    juce::String label, value;
    RGB colour;
};

// Absent levels read "--.-". True peak turns the danger colour only above 0 dBTP. Under 10 s the
// length shows tenths: 7.26 s reads 0:07.3.
std::vector<Cell> headerCells(const PlotRequest& r, const Palette& pal)
{
    const auto& f = *r.headline;
    const RGB accent = colourAt(pal, 0.95f);
    const bool overs = f.truePeakOvers > 0;
    const double s = f.durationSeconds;
    return {
        { "INTEGRATED", level(f.integratedLufs, " LUFS"), accent },
        { "RANGE", juce::String(f.lraLu, 1) + " LU", kText },
        { "TRUE PEAK", level(f.truePeakMaxDbtp, " dBTP"),
          f.truePeakMaxDbtp > 0.0f ? kDanger : kText },
        { "MAX MOMENTARY", level(f.momentaryMaxLufs, ""), kText },
        { "MAX SHORT-TERM", level(f.shortTermMaxLufs, ""), kText },
        { "PLR",
          isAbsent(f.integratedLufs) ? juce::String("--.-") : juce::String(f.plrDb, 1) + " dB",
          kText },
        { "TP OVERS", juce::String(f.truePeakOvers), overs ? kDanger : kText },
        { "LENGTH", clockText(s, s < 10.0 ? 0.1 : 1.0), kText },
    };
}

} // namespace

float drawHeader(Painter& p, const PlotRequest& r, float m, float right)
{
    const float titleSize = std::max(28.0f * p.u, 16.0f);
    const float labelSize = p.px(12.0f), valueSize = std::max(22.0f * p.u, 13.0f);
    const auto& f = *r.headline;

    // The target and how far the integrated level lies from it.
    float targetWidth = 0.0f;
    // A target of 0 LUFS means there is none.
    if (r.targetLufs != 0.0f)
    {
        juce::String diff;
        RGB colour = kText;
        if (! isAbsent(f.integratedLufs))
        {
            const float d = f.integratedLufs - r.targetLufs;
            char text[32];
            std::snprintf(text, sizeof text, "%+.1f LU", static_cast<double>(d));
            // Forcing "+0.0 LU" stops a difference such as -0.03 from printing as "-0.0 LU".
            diff = std::abs(d) < 0.05f ? juce::String("+0.0 LU") : juce::String(text);
            colour = targetDiffColour(p.palette, d);
        }
        const float size = p.px(16.0f);
        const float y = m + (titleSize - size) * 0.5f;
        float x = right;
        // Each text is drawn ending at x, and x moves left by its returned width plus a gap.
        if (diff.isNotEmpty())
            x -= p.text(diff, x, y, size, colour, 1.0f, 2, kMono) + 12.0f * p.u;
        const auto name =
            r.targetName.toUpperCase() + "  " + juce::String(r.targetLufs, 0) + " LUFS";
        x -= p.text(name, x, y, size, kText, 0.6f, 2, kSans, 1.2f * p.u);
        // The 24 px margin keeps the fitted title clear of the target text.
        targetWidth = right - x + 24.0f * p.u;
    }
    p.text(fitted(p, r.title, titleSize, kBold, right - m - targetWidth), m, m, titleSize, kText,
           0.95f, 0, kBold);

    const auto cells = headerCells(r, p.palette);
    float needed = 0.0f;
    for (const auto& c : cells)
        needed = std::max({ needed, p.width(c.label, labelSize, kSans, 1.2f * p.u),
                            p.width(c.value, valueSize, kMono) });
    needed += 16.0f * p.u;
    // With eight cells, one row is used only if eight times the widest cell fits; otherwise there
    // are (8+1)/2 = 4 per row. For example, a widest cell of 150 px in 1100 px gives 4 per row,
    // each 275 px wide.
    const int perRow = needed * static_cast<float>(cells.size()) <= right - m
                           ? static_cast<int>(cells.size())
                           : static_cast<int>(cells.size() + 1) / 2;
    const float cellWidth = (right - m) / static_cast<float>(perRow);
    float y = m + titleSize + 16.0f * p.u;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto column = static_cast<float>(static_cast<int>(i) % perRow);
        // A new row starts at each index that is a multiple of perRow.
        if (i > 0 && static_cast<int>(i) % perRow == 0)
            y += labelSize + valueSize + 14.0f * p.u;
        const float x = m + column * cellWidth;
        p.text(cells[i].label, x, y, labelSize, kText, 0.5f, 0, kSans, 1.2f * p.u);
        p.text(cells[i].value, x, y + labelSize + 4.0f * p.u, valueSize, cells[i].colour, 0.95f, 0,
               kMono);
    }
    // The y below the last row's values.
    return y + labelSize + valueSize + 4.0f * p.u;
}

void drawLegend(Painter& p, float right, float y)
{
    const float size = p.px(12.0f), stroke = 18.0f * p.u + 6.0f, gap = 20.0f * p.u;
    struct Key
    {
        const char* name;
        RGB colour;
        float alpha, height;
    };
    const Key keys[] = {
        { "MOMENTARY", colourAt(p.palette, 0.15f), 0.6f, std::max(1.0f, 1.5f * p.u) },
        { "SHORT-TERM", colourAt(p.palette, 0.65f), 0.95f, std::max(2.0f, 2.5f * p.u) },
        { "INTEGRATED", colourAt(p.palette, 0.95f), 0.85f, std::max(1.5f, 2.0f * p.u) },
        { "TARGET", kText, -0.5f, std::max(1.0f, p.u) },
        { "RANGE", colourAt(p.palette, 0.5f), 0.3f, size * 0.7f },
        { "TP OVER", kDanger, 1.0f, size * 0.7f },
    };
    float x = right;
    // Walking the keys backwards ends the last key at `right`, so the legend reads left to right.
    for (int k = static_cast<int>(std::size(keys)) - 1; k >= 0; --k)
    {
        const auto& key = keys[k];
        x -= p.text(key.name, x, y, size, kText, 0.55f, 2, kSans, 1.0f * p.u) + 6.0f * p.u;
        // Tall keys (range, overs) become a narrow swatch; thin ones become a stroke `stroke`
        // long.
        const float w = key.height > size * 0.5f ? size * 0.45f : stroke;
        const float ky = y + size * 0.5f - key.height * 0.5f;
        if (key.alpha < 0.0f) // dashed, as the line it names
            p.dashed(x - w, x, ky, 3.0f * p.u + 1.0f, key.colour, -key.alpha);
        else
            p.g.rect(x - w, ky, w, key.height, key.colour, key.alpha);
        x -= w + gap;
    }
}

} // namespace lirn::analyze
