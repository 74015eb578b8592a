/*
 * Renders each frame into an offscreen scene framebuffer, then builds the output in post passes.
 * beginScene sizes and clears the scene and two quarter-size bloom buffers before shapes are
 * batched into it; endScene flushes, draws the star-cell grid when stars show, makes the bloom by
 * a threshold pass and rounds of separable blur, and composites scene, bloom, stars, background
 * and dither into the target. readComposite instead reads the scene and star cells back to memory
 * for a composite on the CPU, computing the bloom there. While discarding, beginScene only records
 * the sizes and makes no GL call.
 */
#include "Gfx.h"

#include "CompositeLook.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace juce::gl;

namespace lirn
{
namespace
{
// Bloom works at a quarter of the scene size, never below 4 pixels.
int bloomSize(int sceneSize)
{
    const int quarter = sceneSize / 4;
    // Example: 1920 gives 480; any size below 20 gives 4.
    return quarter < 5 ? 4 : quarter;
}

// A well-mixed 32-bit hash of i, so the dither noise is the same on every machine.
uint32_t mix(uint32_t i)
{
    i ^= i >> 16;
    i *= 0x7feb352dU;
    i ^= i >> 15;
    i *= 0x846ca68bU;
    return i ^ (i >> 16);
}

// The bright pass averages the scene's texels; the composite reads each at its own pixel, where
// nearest sampling gives the same value and a software renderer skips the filter's four reads.
void filterScene(GLint filter)
{
    // Applies to whichever texture is bound on the active unit, so callers bind the scene first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}
} // namespace

void Gfx::beginScene(int w, int h)
{
    if (discarding)
    {
        // Captions size themselves by the scene, so the layout is the drawn frame's.
        sceneW = viewW = w;
        sceneH = viewH = h;
        resetBatch();
        return;
    }
    // Rebuilt only when missing or resized; releaseFrameBuffers deletes the old objects first and
    // also resets the star cells, so drawStarCells reallocates them.
    if (scene.getFrameBufferID() == 0 || scene.getWidth() != w || scene.getHeight() != h)
    {
        releaseFrameBuffers();
        scene.initialise(*context, w, h);
        bloomA.initialise(*context, bloomSize(w), bloomSize(h));
        bloomB.initialise(*context, bloomSize(w), bloomSize(h));
        sceneW = w;
        sceneH = h;
    }
    bindVertexArray();
    glBindFramebuffer(GL_FRAMEBUFFER, scene.getFrameBufferID());
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    // Transparent black leaves alpha 0 where nothing is drawn, which the composite fills with the
    // background as bg * (1 - alpha).
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Premultiplied blending, matching the main fragment shader's output.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    viewW = w;
    viewH = h;
    // Also turns additive blending off.
    resetBatch();
}

// Fills a kDitherSide square tile of noise twice: as an RGBA texture for the GPU composite and as
// one byte per texel in ditherLevels for readComposite.
void Gfx::makeDither()
{
    constexpr int texels = kDitherSide * kDitherSide;
    std::vector<unsigned char> noise(static_cast<size_t>(texels) * 4);
    ditherLevels.resize(static_cast<size_t>(texels));
    for (int i = 0; i < texels; ++i)
    {
        // The sum of two uniform values: triangular noise from -1 to 1, stored from 0 to 255.
        const double u = mix(2U * static_cast<uint32_t>(i)) / 4294967296.0;
        const double v = mix(2U * static_cast<uint32_t>(i) + 1U) / 4294967296.0;
        // Example: a sum of 1 gives 127.5, which rounds to 128; the sum stays below 2, so the
        // level stays at most 255.
        const auto level = static_cast<unsigned char>(std::lround((u + v) * 127.5));
        std::fill_n(noise.begin() + 4 * i, 4, level);
        ditherLevels[static_cast<size_t>(i)] = level;
    }
    glGenTextures(1, &ditherTexture);
    glBindTexture(GL_TEXTURE_2D, ditherTexture);
    // Rows of RGBA bytes are always multiples of 4, so alignment 4 fits.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kDitherSide, kDitherSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 noise.data());
    // Nearest and repeat give one whole texel per pixel, tiled across the frame.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Reuses the batch vbo, so batched vertices must be flushed first; the caller binds the program
// and framebuffer.
void Gfx::drawFullScreenQuad(juce::OpenGLShaderProgram& program)
{
    bindVertexArray();
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(fsQuad), fsQuad, GL_STREAM_DRAW);
    // Looked up per call because each full-screen program has its own attribute location.
    const GLint location = glGetAttribLocation(program.getProgramID(), "aP");
    if (location >= 0)
    {
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    // Six vertices, two triangles covering the target.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    if (location >= 0)
        glDisableVertexAttribArray(static_cast<GLuint>(location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// One axis of a separable blur: dx or dy is one bloom texel and the other is zero. src and dst
// must be different buffers, as src is read while dst is written.
void Gfx::blurPass(juce::OpenGLFrameBuffer& src, juce::OpenGLFrameBuffer& dst, float dx, float dy)
{
    glBindFramebuffer(GL_FRAMEBUFFER, dst.getFrameBufferID());
    glViewport(0, 0, dst.getWidth(), dst.getHeight());
    blurProgram->use();
    const auto program = blurProgram->getProgramID();
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    glUniform2f(glGetUniformLocation(program, "uDir"), dx, dy);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src.getTextureID());
    drawFullScreenQuad(*blurProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Gfx::drawStarCells(int w, int h, float time)
{
    // Enough columns to keep cells square across the aspect ratio, rounded up to cover the right
    // edge. Example: at 1920 by 1080 with 40 rows, 40 * 1.778 = 71.1 gives 72 columns.
    const int columns =
        static_cast<int>(std::ceil(CompositeLook::starRows * static_cast<float>(w) / h));
    const int rows = static_cast<int>(CompositeLook::starRows);
    // The texture and framebuffer are rebuilt when the grid changes or was released; otherwise
    // they are only redrawn, since twinkle follows time.
    if (starCells.w != columns || starCells.h != rows || starCells.frame == 0)
    {
        if (starCells.texture == 0)
            glGenTextures(1, &starCells.texture);
        glBindTexture(GL_TEXTURE_2D, starCells.texture);
        // 32-bit floats keep the hashed values at full precision; nullptr leaves the contents
        // undefined until the pass below writes them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, columns, rows, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (starCells.frame == 0)
            glGenFramebuffers(1, &starCells.frame);
        glBindFramebuffer(GL_FRAMEBUFFER, starCells.frame);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               starCells.texture, 0);
        starCells.w = columns;
        starCells.h = rows;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, starCells.frame);
    glViewport(0, 0, columns, rows);
    starCellsProgram->use();
    glUniform1f(glGetUniformLocation(starCellsProgram->getProgramID(), "uTime"), time);
    drawFullScreenQuad(*starCellsProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Flushes the last batch into the scene, then returns to the default framebuffer with blending
// off, as the post passes overwrite their targets. Returns false when any post program is missing;
// the scene is flushed even then.
bool Gfx::finishScene()
{
    flush();
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    return thresholdProgram != nullptr && blurProgram != nullptr && compositeProgram != nullptr &&
           starCellsProgram != nullptr;
}

bool Gfx::prepareComposite(float time, float stars, int w, int h)
{
    if (! finishScene())
        return false;
    if (stars > 0.0f)
        drawStarCells(w, h, time);
    bloomPass();
    return true;
}

void Gfx::endScene(const Palette& p, float glow, float time, float stars, unsigned target, int w,
                   int h)
{
    if (prepareComposite(time, stars, w, h))
        compositePass(p, glow, stars, target, { 0, 0, w, h });
    // Restores unit 0 and blending for later drawing, even when the composite was skipped.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
}

// The result ends in bloomA: the threshold writes A, then each round blurs A into B horizontally
// and B back into A vertically.
void Gfx::bloomPass()
{
    glBindFramebuffer(GL_FRAMEBUFFER, bloomA.getFrameBufferID());
    glViewport(0, 0, bloomA.getWidth(), bloomA.getHeight());
    thresholdProgram->use();
    glUniform1i(glGetUniformLocation(thresholdProgram->getProgramID(), "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.getTextureID());
    // Linear filtering makes the quarter-size pass average the scene's texels.
    filterScene(GL_LINEAR);
    drawFullScreenQuad(*thresholdProgram);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // One bloom texel, the step between blur taps.
    const float px = 1.0f / static_cast<float>(bloomA.getWidth());
    const float py = 1.0f / static_cast<float>(bloomA.getHeight());
    for (int round = 0; round < CompositeLook::blurRounds; ++round)
    {
        blurPass(bloomA, bloomB, px, 0);
        blurPass(bloomB, bloomA, 0, py);
    }
}

juce::Point<int> Gfx::ditherShift() const
{
    // Each pattern shows the tile shifted by its own offset, so frames do not repeat the noise.
    const auto pattern = static_cast<int>(ditherSeed);
    // Example: seed 1 gives (37, 34) when kDitherSide is above 37.
    return { pattern * 37 % kDitherSide, (pattern * 23 + 11) % kDitherSide };
}

void Gfx::compositePass(const Palette& p, float glow, float stars, unsigned target,
                        juce::Rectangle<int> area)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // area is the viewport inside target, such as a letter-box in a larger window; uAspect follows
    // it.
    glViewport(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    compositeProgram->use();
    const auto program = compositeProgram->getProgramID();
    auto uniform = [program](const char* name) { return glGetUniformLocation(program, name); };
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.getTextureID());
    // Scaled down into a window's letter-box, the scene is filtered like the bloom.
    filterScene(area.getWidth() == sceneW && area.getHeight() == sceneH ? GL_NEAREST : GL_LINEAR);
    // Units 0 to 3 hold scene, bloom, star cells and dither, matching the sampler uniforms below.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomA.getTextureID());
    glActiveTexture(GL_TEXTURE2);
    // starCells.texture can be 0 if stars were never drawn; the shader samples it only inside its
    // uStars > 0 branch.
    glBindTexture(GL_TEXTURE_2D, starCells.texture);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, ditherTexture);
    glUniform1i(uniform("uScene"), 0);
    glUniform1i(uniform("uBloom"), 1);
    glUniform1i(uniform("uStarCells"), 2);
    glUniform1i(uniform("uDither"), 3);
    glUniform2f(uniform("uCells"), static_cast<float>(starCells.w),
                static_cast<float>(starCells.h));
    glUniform3f(uniform("uBg"), p.bg.r, p.bg.g, p.bg.b);
    glUniform1f(uniform("uGlow"), glow);
    glUniform1f(uniform("uStars"), stars);
    glUniform1f(uniform("uAspect"),
                static_cast<float>(area.getWidth()) / static_cast<float>(area.getHeight()));
    // gl_FragCoord times 1/side maps one dither texel to each pixel; the shift, in tile fractions,
    // moves the pattern with the seed.
    const float side = static_cast<float>(kDitherSide);
    const auto shift = ditherShift();
    glUniform1f(uniform("uDitherScale"), 1.0f / side);
    glUniform2f(uniform("uDitherShift"), static_cast<float>(shift.x) / side,
                static_cast<float>(shift.y) / side);
    drawFullScreenQuad(*compositeProgram);
}

// Returns pointers into member buffers, not copies; they hold only until those buffers are next
// resized or released, so a later call may move them.
CompositeInputs Gfx::readComposite(const Palette& p, float glow, float stars)
{
    auto readFrame = [](unsigned frame, int w, int h, GLenum type, void* into)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        // Alignment 4 suits RGBA rows of bytes or floats; glReadPixels returns rows from the
        // bottom of the frame up.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, type, into);
    };
    const int bw = bloomA.getWidth(), bh = bloomA.getHeight();
    sceneBytes.resize(static_cast<size_t>(sceneW) * static_cast<size_t>(sceneH) * 4);
    readFrame(scene.getFrameBufferID(), sceneW, sceneH, GL_UNSIGNED_BYTE, sceneBytes.data());
    // Needs stars to show and a cell framebuffer to exist; otherwise starCells is null and stars
    // is 0 in the result.
    const bool withStars = stars > 0.0f && starCells.frame != 0;
    if (withStars)
    {
        cellFloats.resize(static_cast<size_t>(starCells.w) * static_cast<size_t>(starCells.h) * 4);
        readFrame(starCells.frame, starCells.w, starCells.h, GL_FLOAT, cellFloats.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    softBloom.run(sceneBytes.data(), sceneW, sceneH, bw, bh, rowSplit);
    // The CPU bloom is also uploaded into bloomA, so that texture holds it afterwards.
    glBindTexture(GL_TEXTURE_2D, bloomA.getTextureID());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                    softBloom.bloom.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    CompositeInputs in;
    in.scene = sceneBytes.data();
    in.width = sceneW;
    in.height = sceneH;
    in.bloom = softBloom.bloom.data();
    in.bloomW = bw;
    in.bloomH = bh;
    in.starCells = withStars ? cellFloats.data() : nullptr;
    in.cellsW = starCells.w;
    in.cellsH = starCells.h;
    in.dither = ditherLevels.data();
    in.ditherSide = kDitherSide;
    const auto shift = ditherShift();
    in.ditherShiftX = shift.x;
    in.ditherShiftY = shift.y;
    in.background = p.bg;
    in.glow = glow;
    in.stars = withStars ? stars : 0.0f;
    return in;
}

} // namespace lirn
