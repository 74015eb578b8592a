#pragma once

namespace lirn
{

/** The composite's look: one table read by the shader's text and by the software composite, so
    the window and a film composited on the CPU stay the same picture. */
struct CompositeLook
{
    /** The vignette darkens the background by this times the squared distance from the centre. */
    static constexpr float vignette = 0.55f;
    /** Rows of the star grid over the target's height. */
    static constexpr float starRows = 70.0f;
    /** A cell holds a star when its first hash exceeds this. */
    static constexpr float starChance = 0.975f;
    /** A star's radius in cells, and its brightness at full twinkle. */
    static constexpr float starRadius = 0.045f;
    static constexpr float starGain = 0.7f;
    static constexpr float starColour[3] = { 0.85f, 0.88f, 1.0f };
    /** The dither's full swing: one 8-bit step each way. */
    static constexpr float ditherSwing = 2.0f / 255.0f;

    /** The bloom keeps what exceeds this in each channel, at a quarter of the scene's size. */
    static constexpr float bloomThreshold = 0.1f;
    /** A blur pass: the centre texel's weight, then two linearly filtered taps each side, at
        these offsets in texels with these weights (a nine-texel Gaussian in five reads). */
    static constexpr float blurCentre = 0.2270270f;
    static constexpr float blurOffsets[2] = { 1.3846154f, 3.2307692f };
    static constexpr float blurWeights[2] = { 0.3162162f, 0.0702703f };
    /** Blur passes each way. */
    static constexpr int blurRounds = 2;
};

} // namespace lirn
