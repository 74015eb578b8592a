#include "LoudnessPlot.h"

#include "Gfx.h"
#include "HeadlessRenderer.h"
#include "MeterBase.h"
#include "PlotHeader.h"
#include "PlotScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirn::analyze
{
namespace
{
// Sizes are those at 1600 x 900; the report scales with the square root of its area.
constexpr float kReferenceSide = 1200.0f;
constexpr float kGlow = 0.45f;
constexpr double kEventSeconds = 0.1;
constexpr double kShortestLoudness = 0.4; // one momentary block

struct Area
{
    float x, y, w, h;
};

// The largest value of `field` among the events of each pixel column (or each event, when they
// are fewer), as a polyline over the strip.
void drawCurve(Painter& p, const FileAnalysis& f, float HistEvent::*field, const Area& a,
               const LoudnessAxis& axis, RGB colour, float alpha, float width)
{
    const auto& events = f.events;
    const auto n = events.size();
    const double seconds = std::max(f.durationSeconds, kEventSeconds * static_cast<double>(n));
    if (n == 0 || seconds <= 0.0)
        return;
    const auto columns = static_cast<size_t>(std::max(1.0f, a.w));
    std::vector<float> points, colours;
    // Absent levels (the first 300 ms, digital silence) break the curve: nothing was measured.
    const auto flush = [&]
    {
        if (points.size() == 2)
            p.g.dot(points[0], points[1], width, colour, alpha);
        else if (points.size() > 2)
            p.g.lineC(points.data(), colours.data(), static_cast<int>(points.size() / 2), width,
                      false);
        points.clear();
        colours.clear();
    };
    const auto add = [&](double t, float v)
    {
        if (isAbsent(v))
            return flush();
        points.push_back(a.x + a.w * static_cast<float>(t / seconds));
        points.push_back(axis.y(v, a.y, a.h));
        colours.insert(colours.end(), { colour.r, colour.g, colour.b, alpha });
    };
    if (n <= columns)
        for (size_t i = 0; i < n; ++i)
            add(kEventSeconds * static_cast<double>(i + 1), events[i].*field);
    else
        for (size_t c = 0; c < columns; ++c)
        {
            float v = -120.0f;
            for (size_t i = c * n / columns; i < (c + 1) * n / columns; ++i)
                v = std::max(v, events[i].*field);
            add(seconds * (static_cast<double>(c) + 0.5) / static_cast<double>(columns), v);
        }
    flush();
}

// One file's strip: range band, curves, integrated line, overs on the time axis, time ticks.
void drawStrip(Painter& p, const PlotStrip& s, const Area& a, const LoudnessAxis& axis,
               bool labelled)
{
    const auto& f = *s.figures;
    const auto& pal = p.palette;
    p.g.rect(a.x, a.y, a.w, a.h, kText, 0.025f);
    if (! isAbsent(f.lraLowLufs) && f.lraHighLufs > f.lraLowLufs)
    {
        const float top = axis.y(f.lraHighLufs, a.y, a.h), bottom = axis.y(f.lraLowLufs, a.y, a.h);
        p.g.rect(a.x, top, a.w, bottom - top, colourAt(pal, 0.5f), 0.1f);
        p.g.rect(a.x, top, a.w, std::max(1.0f, p.u), colourAt(pal, 0.5f), 0.3f);
        p.g.rect(a.x, bottom, a.w, std::max(1.0f, p.u), colourAt(pal, 0.5f), 0.3f);
    }
    // The curves over the integrated line: where they meet it, the curve is the news.
    if (! isAbsent(f.integratedLufs))
        p.g.rect(a.x, axis.y(f.integratedLufs, a.y, a.h) - std::max(1.0f, p.u), a.w,
                 std::max(1.5f, 2.0f * p.u), colourAt(pal, 0.95f), 0.85f);
    drawCurve(p, f, &HistEvent::momentary, a, axis, colourAt(pal, 0.15f), 0.4f,
              std::max(1.0f, 1.2f * p.u));
    drawCurve(p, f, &HistEvent::shortTerm, a, axis, colourAt(pal, 0.65f), 0.95f,
              std::max(1.5f, 2.2f * p.u));

    // Overs: a mark under the plot at each 100 ms block whose true peak passed 0 dBTP.
    const double seconds =
        std::max(f.durationSeconds, kEventSeconds * static_cast<double>(f.events.size()));
    const float mark = std::max(3.0f, 8.0f * p.u);
    for (size_t i = 0; i < f.events.size(); ++i)
        if (f.events[i].truePeakDb > 0.0f)
        {
            const float x =
                a.x + a.w * static_cast<float>(kEventSeconds * static_cast<double>(i) / seconds);
            p.g.rect(x, a.y + a.h - mark, std::max(2.0f, 2.0f * p.u), mark * 2.0f, kDanger, 1.0f);
        }

    // Time: ticks and m:ss labels at least 90 px apart at full size, none too close to the end.
    const float size = p.px(13.0f);
    const double step = timeStep(seconds, a.w, std::max(90.0f * p.u, 5.0f * size));
    for (double t = 0.0; t <= seconds + 1e-9; t += step)
    {
        const float x = a.x + a.w * static_cast<float>(t / seconds);
        p.g.rect(x, a.y + a.h, std::max(1.0f, p.u), 5.0f * p.u, kText, 0.35f);
        if (a.x + a.w - x >= p.width(clockText(t, step), size, kMono) * 0.5f)
            p.text(clockText(t, step), x, a.y + a.h + 7.0f * p.u, size, kText, 0.55f,
                   t > 0.0 ? 1 : 0, kMono);
    }

    if (labelled)
    {
        const float nameSize = p.px(13.0f);
        const auto name = fitted(p, s.name, nameSize, kSans, a.w - 12.0f * p.u);
        p.text(name, a.x + 6.0f * p.u, a.y + 6.0f * p.u, nameSize, kText, 0.8f, 0, kSans);
        // The strip's integrated level, without its unit where the strip is narrow.
        const float room = a.w - 12.0f * p.u;
        auto value = level(f.integratedLufs, " LUFS");
        if (p.width(value, nameSize, kMono) > room)
            value = level(f.integratedLufs, "");
        if (p.width(value, nameSize, kMono) <= room)
            p.text(value, a.x + 6.0f * p.u, a.y + 8.0f * p.u + nameSize, nameSize,
                   colourAt(pal, 0.95f), 0.9f, 0, kMono);
    }
}

// Strip widths in proportion to the files' lengths, none narrower than a share that keeps its
// name and ticks legible.
std::vector<float> stripWidths(const PlotRequest& r, float total)
{
    const auto n = r.strips.size();
    const float narrowest = std::min(total / static_cast<float>(n), total * 0.08f);
    double seconds = 0.0;
    for (const auto& s : r.strips)
        seconds += std::max(s.figures->durationSeconds, kEventSeconds);
    std::vector<float> widths;
    float sum = 0.0f;
    for (const auto& s : r.strips)
    {
        widths.push_back(std::max(
            narrowest, total * static_cast<float>(
                                   std::max(s.figures->durationSeconds, kEventSeconds) / seconds)));
        sum += widths.back();
    }
    for (auto& w : widths)
        w *= total / sum;
    return widths;
}

void drawReport(Painter& p, const PlotRequest& r)
{
    const float W = static_cast<float>(r.width), H = static_cast<float>(r.height);
    const float m = std::max(32.0f * p.u, 12.0f);
    float y = drawHeader(p, r, m, W - m) + 18.0f * p.u;
    const float legendSize = p.px(12.0f);
    drawLegend(p, W - m, y);
    y += legendSize + 12.0f * p.u;

    // The loudness axis: room for its labels on the left, for the tags of the integrated level
    // and the target on the right.
    const float labelSize = p.px(13.0f), tagSize = p.px(13.0f);
    const float left = m + p.width("-72", labelSize, kMono) + 10.0f * p.u;
    const auto& f = *r.headline;
    const juce::String integratedTag =
        isAbsent(f.integratedLufs) ? "" : "I " + juce::String(f.integratedLufs, 1);
    const juce::String targetTag = r.targetLufs != 0.0f ? juce::String(r.targetLufs, 0) : "";
    const float right =
        W - m - std::max(p.width("I -00.0", tagSize, kMono), p.width(targetTag, tagSize, kMono)) -
        10.0f * p.u;
    const float bottom = H - m - p.px(13.0f) - 8.0f * p.u;
    const Area plot { left, y, right - left, bottom - y };

    float lowest = 0.0f;
    for (const auto& s : r.strips)
        if (! isAbsent(s.figures->integratedLufs))
            lowest = std::min({ lowest, s.figures->integratedLufs,
                                ! isAbsent(s.figures->lraLowLufs) ? s.figures->lraLowLufs : 0.0f });
    if (r.targetLufs != 0.0f)
        lowest = std::min(lowest, r.targetLufs);
    const auto axis = loudnessAxisFor(lowest < 0.0f ? lowest : -120.0f, plot.h, 2.5f * labelSize);

    for (float v = axis.top; v >= axis.bottom - 1e-3f; v -= axis.step)
    {
        const float gy = axis.y(v, plot.y, plot.h);
        p.g.rect(plot.x, gy, plot.w, 1.0f, kText, 0.08f);
        p.text(juce::String(v, 0), plot.x - 8.0f * p.u, gy - labelSize * 0.5f, labelSize, kText,
               0.5f, 2, kMono);
    }
    p.text("LUFS", plot.x - 8.0f * p.u, plot.y - legendSize - 10.0f * p.u, p.px(11.0f), kText, 0.4f,
           2, kSans, 1.0f * p.u);

    const float gap = r.strips.size() > 1 ? std::max(6.0f, 12.0f * p.u) : 0.0f;
    const auto widths = stripWidths(r, plot.w - gap * static_cast<float>(r.strips.size() - 1));
    float x = plot.x;
    for (size_t i = 0; i < r.strips.size(); ++i)
    {
        drawStrip(p, r.strips[i], { x, plot.y, widths[i], plot.h }, axis, r.strips.size() > 1);
        x += widths[i] + gap;
    }

    // The headline's integrated level across every strip, and the target dashed.
    const float tagX = plot.x + plot.w + 8.0f * p.u;
    float integratedY = -1e9f;
    if (integratedTag.isNotEmpty())
    {
        integratedY = axis.y(f.integratedLufs, plot.y, plot.h);
        if (r.strips.size() > 1)
            p.dashed(plot.x, plot.x + plot.w, integratedY, 8.0f * p.u, colourAt(p.palette, 0.95f),
                     0.6f);
        p.text(integratedTag, tagX, integratedY - tagSize * 0.5f, tagSize,
               colourAt(p.palette, 0.95f), 0.95f, 0, kMono);
    }
    if (targetTag.isNotEmpty())
    {
        const float ty = axis.y(r.targetLufs, plot.y, plot.h);
        p.dashed(plot.x, plot.x + plot.w, ty, 5.0f * p.u, kText, 0.4f);
        // Clear of the integrated tag when the two levels are close.
        float labelY = ty - tagSize * 0.5f;
        if (std::abs(ty - integratedY) < tagSize * 1.1f)
            labelY = ty < integratedY ? integratedY - tagSize * 1.6f : integratedY + tagSize * 0.6f;
        p.text(targetTag, tagX, labelY, tagSize, kText, 0.6f, 0, kMono);
    }

    // What to make of a plot with little or nothing in it, on a plate of the background.
    const bool oneShort = r.strips.size() == 1 && f.durationSeconds < 3.0;
    const char* note = r.strips.size() == 1 && f.durationSeconds < kShortestLoudness
                           ? "TOO SHORT TO MEASURE LOUDNESS (UNDER 0.4 S)"
                       : isAbsent(f.integratedLufs) ? "NOTHING ABOVE -70 LUFS TO MEASURE"
                       : oneShort ? "UNDER 3 S: NO WHOLE SHORT-TERM WINDOW, NO RANGE"
                                  : nullptr;
    if (note != nullptr)
    {
        const float size = p.px(16.0f), tracking = 1.5f * p.u;
        const float w = p.width(note, size, kSans, tracking) + 24.0f * p.u;
        const float ny = plot.y + plot.h * (oneShort ? 0.85f : 0.5f) - size * 0.5f;
        p.g.rect(plot.x + (plot.w - w) * 0.5f, ny - 8.0f * p.u, w, size + 16.0f * p.u, p.palette.bg,
                 0.92f);
        p.text(note, plot.x + plot.w * 0.5f, ny, size, kText, 0.7f, 1, kSans, tracking);
    }
}
} // namespace

bool drawLoudnessReport(const PlotRequest& request, juce::Image& picture, juce::String& error)
{
    HeadlessRenderer renderer(request.width, request.height);
    if (! renderer.open())
    {
        error = juce::String("headless OpenGL is not available: ") + renderer.error;
        return false;
    }
    Gfx gfx;
    if (! gfx.buildShaders() || ! gfx.buildAtlas())
    {
        error = "cannot draw: " + gfx.buildError;
        return false;
    }
    const auto& palette = paletteAt(request.palette);
    const float u =
        std::sqrt(static_cast<float>(request.width) * static_cast<float>(request.height)) /
        kReferenceSide;
    Painter painter { gfx, palette, u };
    gfx.beginScene(request.width, request.height);
    drawReport(painter, request);
    gfx.endScene(palette, kGlow, 0.0f, 0.0f, renderer.targetFramebuffer(), request.width,
                 request.height);
    picture = renderer.readFrame();
    gfx.release();
    renderer.close();
    return true;
}

} // namespace lirn::analyze
