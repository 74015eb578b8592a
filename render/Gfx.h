#pragma once

#include "Palettes.h"
#include "RowSplit.h"
#include "SoftBloom.h"
#include "SoftComposite.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <vector>

namespace lirn
{

/** The batched 2-D drawing layer: primitives become triangles in one vertex list, drawn in as
    few ranges as blending, shape mode and texture allow; a frame is drawn into a scene
    framebuffer and composited with bloom, a vignetted background and stars onto a target.
    Coordinates are scene pixels, origin top left, y down. Render thread only. */
class Gfx
{
public:
    /** One draw call over a slice of the vertex list (first and count in floats). */
    struct Range
    {
        int mode = 0;
        int additive = 0;
        unsigned texture = 0;
        int first = 0;
        int count = 0;
    };

    struct Glyph
    {
        float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
        float cellW = 0, cellH = 0;
        float advance = 0;
        float padX = 3.0f;
    };

    struct FontMetrics
    {
        float height = 1.0f;
        float ascent = 0.0f;
        float lineHeight = 1.0f;
        Glyph glyphs[96];
    };

    static constexpr int kFloatsPerVertex = 9;
    static constexpr size_t kFlushBytes = 6000000;
    static constexpr int kAtlasWidth = 1024;
    /** The side of the composite's tile of dither noise, repeated over the target. */
    static constexpr int kDitherSide = 64;
    static constexpr float fsQuad[12] = { -1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1 };

    Gfx();
    ~Gfx();

    /** Builds the four programs (and, when all exist, the vertex buffer); false on failure.
        Uses the current juce::OpenGLContext, or a detached one when the caller's context is
        not JUCE's (headless). */
    bool buildShaders();
    /** Why the last buildShaders or buildAtlas failed; empty when they succeeded. */
    juce::String buildError;
    /** Rasterises the three fonts into the atlas image and measures them. Done once, by the
        constructor, on the thread that makes the Gfx: JUCE's glyph cache is shared with the
        message thread, and rasterising text on the render thread corrupted the window's text. */
    void prepareAtlas();
    /** Uploads the atlas image into the atlas texture. */
    bool buildAtlas();
    /** Frees programs, buffer, atlas and framebuffers; the next scene rebuilds them. */
    void release();

    /** Continues the open range or opens one for this mode, texture and blending. */
    void begin(int mode, unsigned texture);
    /** Blends what is drawn next additively (on) or over the scene (off); a change opens a new
        range, so what is batched keeps its blending. */
    void setAdditive(bool on);
    bool additiveOn() const { return additive; }
    /** Throws away what is batched and goes back to blending over the scene. */
    void resetBatch();
    /** Draws and empties the vertex and range lists. */
    void flush();

    void rect(float x, float y, float w, float h, RGB c, float a);
    void rectGrad(float x, float y, float w, float h, RGB c0, float a0, RGB c1, float a1,
                  bool vertical);
    /** Anti-aliased polyline, n (x, y) points with n (r, g, b, a) colours. */
    void lineC(const float* pts, const float* cols, int n, float width, bool closed);
    void dot(float cx, float cy, float r, RGB c, float a);
    void disc(float cx, float cy, float r, RGB c, float a, int segments);
    void fillUnder(const float* pts, int n, float baseY, RGB c, float aCurve, float aBase);
    void texQuad(unsigned texture, float x, float y, float w, float h, float s0, float t0, float s1,
                 float t1);
    /** Draws text whose cell top is y; returns its total advance including tracking. */
    float text(const char* s, float x, float y, float size, RGB c, float a, int align, int font,
               float tracking);
    /** A new zeroed RGBA texture, owned by the caller. */
    unsigned makeTexture(int w, int h);

    void beginScene(int w, int h);
    /** While on, scenes are laid out as usual but nothing is drawn: what is batched is thrown
        away and no framebuffer is touched. For frames that only move the contents' state on. */
    void discardDrawing(bool on) { discarding = on; }
    /** Draws what is batched, then the three passes below onto target (stars when positive). */
    void endScene(const Palette& p, float glow, float time, float stars, unsigned target, int w,
                  int h);
    /** Draws what is batched and leaves the scene for the passes. False when the passes'
        programs are missing. */
    bool finishScene();
    /** finishScene, then the star cells for a w x h target and the bloom: everything the
        composite reads. */
    bool prepareComposite(float time, float stars, int w, int h);
    /** For the software composite of a target the scene's size, after finishScene and the star
        cells: the scene and star cells read back, the bloom made from them on the CPU (and put
        in bloomA, so a GL composite of this frame shows the same), with the palette, glow,
        stars and dither. */
    CompositeInputs readComposite(const Palette& p, float glow, float stars);
    /** Fills the star cells for a w x h target at `time`, resizing them when its shape changed. */
    void drawStarCells(int w, int h, float time);
    /** The scene's bright parts, blurred twice each way at a quarter of its size, into bloomA. */
    void bloomPass();
    /** Scene, bloom, vignetted background, stars and dither onto `area` of target (GL
        coordinates, from its bottom left). */
    void compositePass(const Palette& p, float glow, float stars, unsigned target,
                       juce::Rectangle<int> area);
    void blurPass(juce::OpenGLFrameBuffer& src, juce::OpenGLFrameBuffer& dst, float dx, float dy);

    std::vector<unsigned char> scratchBytes;
    /** Picks the composite's dither pattern; the canvas changes it every frame. */
    float ditherSeed = 0.0f;
    int sceneW = 0, sceneH = 0;
    int viewW = 1, viewH = 1;
    std::vector<float> scratchPoints, scratchColours;
    juce::OpenGLContext* context = nullptr;
    std::unique_ptr<juce::OpenGLShaderProgram> mainProgram, blurProgram, compositeProgram,
        thresholdProgram, starCellsProgram;
    unsigned vbo = 0;
    unsigned atlasTexture = 0;
    /** Triangular noise of one 8-bit step each way, the same in every run; its levels kept
        for the software composite. */
    unsigned ditherTexture = 0;
    std::vector<uint8_t> ditherLevels;
    /** Both cores for the software passes. */
    RowSplit rowSplit;
    /** The renderer draws on the CPU (llvmpipe and its kind): a film is composited by the
        software composite, which is several times faster there. */
    bool softwareRenderer = false;
    juce::Image atlasImage;
    int aPos = 0, aCol = 1, aUv = 2, aF = 3;
    juce::OpenGLFrameBuffer scene, bloomA, bloomB;
    /** The star grid's cells as 32-bit floats, so the composite reads what it would compute. */
    struct StarCells
    {
        unsigned texture = 0, frame = 0;
        int w = 0, h = 0;
    } starCells;
    std::vector<float> vertices;
    std::vector<Range> ranges;
    FontMetrics fonts[3];

private:
    /** The next primitive opens a new range. */
    void closeRange() { curMode = -1; }
    /** Throws away what is batched. */
    void emptyBatch();
    void vertex(float x, float y, RGB c, float a, float u, float v, float f);
    void quad(float x0, float y0, float x1, float y1, RGB c, float a, float u0, float v0, float u1,
              float v1, float f);
    void drawFullScreenQuad(juce::OpenGLShaderProgram& program);
    void bindVertexArray();
    void releaseFrameBuffers();
    void makeDither();
    /** Where the dither tile starts on the target in this frame's pattern. */
    juce::Point<int> ditherShift() const;
    // The software composite's read-back buffers, its bloom and its second core.
    std::vector<uint8_t> sceneBytes;
    std::vector<float> cellFloats;
    SoftBloom softBloom;
    void uploadAtlas(const juce::Image& image);
    /** Fills the RGBA texture `id` (created when 0) with w x h pixels, linear filtering. */
    static void uploadRgba(unsigned& id, int w, int h, const unsigned char* pixels, bool repeatS);

    // Stands in for the caller's context when it is not JUCE's (EGL); never attached.
    std::unique_ptr<juce::OpenGLContext> detachedContext;
    // Core profiles draw nothing without a bound vertex array object.
    unsigned vao = 0;
    bool discarding = false;
    // The open range: what the next primitive continues when its mode and texture match.
    int curMode = -1;
    bool additive = false;
    unsigned curTexture = 0;
};

} // namespace lirn
