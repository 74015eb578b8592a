// Traces of the waveform itself: trace, scatter, corona and glyph.
#include "AutoGain.h"
#include "Features.h"
#include "Rays.h"
#include "TileCentre.h"
#include "TraceVisuals.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

void V_Scope::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    // The newest rising zero crossing that leaves 1023 samples after it.
    int start = 992;
    for (int k = 992; k >= 93; --k)
        if (f.waveMono[k - 1] <= 0.0f && f.waveMono[k] > 0.0f)
        {
            start = k;
            break;
        }

    const auto [cx, cy, m] = tileCentre(ctx);
    const float gm = 0.06f * m;
    const RGB middle = colour(ctx, 0.5f);
    segment(g, ctx.x + gm, cy, middle, 0.1f, ctx.x + ctx.w - gm, cy, middle, 0.1f, ctx.lineWeight);

    const float amp = 0.42f * ctx.h * (0.4f * ctx.sensitivity + 0.6f);
    const ChannelColours lr = channelColours(*ctx.palette);
    const struct
    {
        const float* wave;
        RGB c;
        float a;
    } channels[2] = { { f.waveL, lr.left, 0.85f }, { f.waveR, lr.right, 0.6f } };
    constexpr int kPoints = 512;
    const float width = 1.3f * ctx.lineWeight;
    clearLine();
    for (const auto& ch : channels)
        for (int j = 0; j < 2 * kPoints; j += 2)
        {
            add(ctx.x + gm + static_cast<float>(j) * (ctx.w - 2.0f * gm) / 1023.0f,
                cy - amp * ch.wave[start + j]);
            addC(ch.c, ch.a);
        }
    // Noise zigzags many times a pixel, and a mono mix lays one channel on the other.
    thinCrowded(ink, ctx, 2, width, false);
    strokePart(g, 0, kPoints, width, false);
    strokePart(g, kPoints, kPoints, width, false);
}

void V_Stereo::draw(Ctx& ctx)
{
    // The louder channel's RMS reaches 0.9 of the reach. The gain follows both ways at one slow
    // rate, so a kick does not shrink the cloud: the soft reach keeps the peaks inside.
    static constexpr AutoGain kGain { 0.9f, 0.5f, 30.0f, 0.003f, 1.0f };
    constexpr int kFirst = Features::kLongSize - 3000, kDots = 3000;
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    smoothToward(gain,
                 kGain.target(std::max(rootMeanSquare(f.longL + kFirst, kDots),
                                       rootMeanSquare(f.longR + kFirst, kDots))),
                 kGain.rate, ctx.dt);
    // Side across the tile's width and mid up its height, so a tall tile's mid fills it.
    const auto [cx, cy, m] = tileCentre(ctx);
    const float reachX = 0.46f * ctx.w, reachY = 0.46f * ctx.h, k = 0.7071f * gain;
    const float size = std::max(ctx.ui, 1.0f);
    for (int i = 0; i < kDots; ++i)
    {
        const float L = f.longL[kFirst + i], R = f.longR[kFirst + i];
        const float side = (L - R) * k, mid = (L + R) * k;
        const float r = std::sqrt(side * side + mid * mid), s = softReach(r), a = r * s;
        const float age = static_cast<float>(i) / kDots;
        g.dot(cx + side * s * reachX, cy - mid * s * reachY, (0.8f + 0.8f * a) * size,
              colour(ctx, a), 0.35f * age * age + 0.04f);
    }
}

void V_Ring::draw(Ctx& ctx)
{
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    const auto [cx, cy, m] = tileCentre(ctx);
    const float R = 0.3f * m;
    const float drive = 0.8f * ctx.sensitivity + 1.2f;
    const ChannelColours lr = channelColours(*ctx.palette);
    const struct
    {
        const float* wave;
        RGB c;
        float a;
    } channels[2] = { { f.waveL, lr.left, 0.8f }, { f.waveR, lr.right, 0.6f } };
    constexpr int kPoints = 720;
    const float width = 1.3f * ctx.lineWeight;
    clearLine();
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < kPoints; ++i)
        {
            const float e = std::clamp(drive * channels[d].wave[608 + 2 * i], -0.6f, 0.6f);
            const float r = (1.0f + 0.55f * e) * R;
            const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(kPoints) +
                            ctx.angle(0.15) + 0.05f * static_cast<float>(d);
            add(cx + r * std::cos(a), cy + r * std::sin(a));
            addC(channels[d].c, channels[d].a);
        }
    // Noise zigzags across the ring many times a pixel, and a mono mix lays one ring on the other.
    thinCrowded(ink, ctx, 2, width, true);
    strokePart(g, 0, kPoints, width, true);
    strokePart(g, kPoints, kPoints, width, true);
    circle(g, cx, cy, (1.0f + 0.2f * f.bass) * 0.55f * R, 96, colour(ctx, 0.5f), 0.2f,
           ctx.lineWeight);
}

void V_Glyph::draw(Ctx& ctx)
{
    // The RMS of the window reaches 0.9 of the reach, followed both ways at one slow rate; its
    // peaks ease toward the edge.
    static constexpr AutoGain kGain { 0.9f, 0.5f, 30.0f, 0.003f, 1.0f };
    // The newest samples of the long channel buffers, as mono: a bass note's few turns.
    constexpr int kPoints = 3000, kNow = Features::kLongSize - kPoints;
    Gfx& g = ctx.gfx;
    const Features& f = *ctx.features;
    setAdditive(g, true);

    // A quarter period of the dominant band makes a pure tone at its centre a circle.
    const int k =
        static_cast<int>(std::max_element(f.bandSlow, f.bandSlow + Features::kBands) - f.bandSlow);
    const double quarter = f.sampleRate / (4.0 * std::max(static_cast<double>(f.bandHz[k]), 1.0));
    const int tau = static_cast<int>(std::clamp(quarter, 2.0, 400.0));
    auto mono = [&f](int i) { return 0.5f * (f.longL[i] + f.longR[i]); };

    float sum = 0.0f;
    for (int i = kNow - tau; i < Features::kLongSize; ++i)
        sum += mono(i) * mono(i);
    smoothToward(gain, kGain.target(std::sqrt(sum / static_cast<float>(kPoints + tau))), kGain.rate,
                 ctx.dt);
    const float th = ctx.angle(0.1), c = std::cos(th), s = std::sin(th);
    const auto [cx, cy, m] = tileCentre(ctx);
    // The figure turns inside an ellipse of the tile's shape, so a tall tile is filled too.
    const float reachX = 0.46f * ctx.w, reachY = 0.46f * ctx.h;
    const float width = 1.3f * ctx.lineWeight;
    clearLine();
    for (int j = 0; j < kPoints; ++j)
    {
        const float a = gain * mono(kNow + j), b = gain * mono(kNow + j - tau);
        const float r = softReach(std::sqrt(a * a + b * b));
        add(cx + (b * c - a * s) * r * reachX, cy + (b * s + a * c) * r * reachY);
        const float u = static_cast<float>(j) / kPoints;
        addC(colour(ctx, u), 0.6f * u * u + 0.15f);
    }
    // Where the loops cross over and over, the additive line would add up to white.
    thinCrowded(ink, ctx, 1, width, false);
    stroke(g, width, false);
}

} // namespace lirn
