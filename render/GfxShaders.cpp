/*
 * Holds the GLSL sources for the batch and post passes and builds them into programs. The main
 * program draws batched shapes from pixel coordinates in five modes and outputs premultiplied
 * colour; four full-screen programs share one vertex shader and make the star cells, the bloom
 * threshold, the blur and the composite, with CompositeLook's constants written into their source
 * as float literals. buildShaders builds all five and records the attribute locations, then
 * creates the buffers and dither texture only when every build succeeded; release undoes it.
 */
#include "CompositeLook.h"
#include "Gfx.h"

#include <cstdio>
#include <string>

using namespace juce::gl;

namespace lirn
{
namespace
{
// Maps pixel coordinates to clip space with y flipped, so 0 is the top. Example: with uSize 800 by
// 600, (400, 300) lands at (0, 0) and (0, 0) at (-1, 1).
const char* const kMainVertex =
    "attribute vec2 aPos; attribute vec4 aCol; attribute vec2 aUv; attribute float aF;\n"
    "uniform vec2 uSize; varying vec4 vCol; varying vec2 vUv; varying float vF;\n"
    "void main() { vCol = aCol; vUv = aUv; vF = aF;\n"
    "gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0); "
    "}\n";

// Mode 0 is plain colour, 1 fades across a line by |uv.y|, 2 fades a dot by distance from its
// centre, 3 takes alpha from the texture, 4 multiplies by the texel; the final multiply by alpha
// makes the output premultiplied.
const char* const kMainFragment =
    "uniform int uMode; uniform sampler2D uTex; varying vec4 vCol; varying vec2 vUv; varying "
    "float vF;\n"
    "void main() { vec4 c = vCol;\n"
    "if (uMode == 1) c.a *= 1.0 - smoothstep(1.0 - vF, 1.0, abs(vUv.y));\n"
    "else if (uMode == 2) c.a *= 1.0 - smoothstep(1.0 - vF, 1.0, length(vUv));\n"
    "else if (uMode == 3) c.a *= texture2D(uTex, vUv).a;\n"
    "else if (uMode == 4) c *= texture2D(uTex, vUv);\n"
    "gl_FragColor = vec4(c.rgb * c.a, c.a); }\n";

// aP runs from -1 to 1, so vUv covers 0 to 1 over the target.
const char* const kFullScreenVertex =
    "attribute vec2 aP; varying vec2 vUv; void main() { vUv = aP * 0.5 + 0.5; gl_Position = "
    "vec4(aP, 0.0, 1.0); }\n";

// Gives a value in [0, 1) from a position, the same for the same cell on every frame.
#define LIRN_HASH                                                                                  \
    "float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }\n"

// One texel per cell of the star grid: whether it holds a star, the star's offset in it and its
// twinkle now. Computed per cell rather than per pixel, because a software renderer runs both
// sides of a branch and would pay four sines on every pixel.
const char* const kStarCellsFragment =
    "uniform float uTime;\n" LIRN_HASH "void main() {\n"
    "vec2 id = floor(gl_FragCoord.xy); float h = hash(id);\n"
    "float tw = 0.55 + 0.45 * sin(uTime * (0.7 + h * 4.0) + h * 60.0);\n"
    "gl_FragColor = vec4(h, hash(id + 3.1), hash(id + 7.7), tw); }\n";

// A float as GLSL reads it: always with a point, so "70" stays a float.
std::string glsl(float v)
{
    // Nine significant digits are enough to round-trip a float. Example: 70 prints as "70" and
    // becomes "70.0"; "0.25" and "1e-05" already read as floats and stay.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string s = text;
    return s.find_first_of(".e") == std::string::npos ? s + ".0" : s;
}

std::string thresholdFragment()
{
    // Keeps only what exceeds the threshold in each channel, with alpha 1, so the bloom starts
    // from the bright excess alone.
    return "uniform sampler2D uTex; varying vec2 vUv;\n"
           "void main() { vec4 c = texture2D(uTex, vUv);\n"
           "vec3 o = max(c.rgb - vec3(" +
           glsl(CompositeLook::bloomThreshold) +
           "), vec3(0.0));\n"
           "gl_FragColor = vec4(o, 1.0); }\n";
}

std::string blurFragment()
{
    using L = CompositeLook;
    // Five taps along uDir: the centre plus two offsets on each side, with mirrored weights.
    std::string text = "uniform sampler2D uTex; uniform vec2 uDir; varying vec2 vUv;\n"
                       "void main() { vec4 s = texture2D(uTex, vUv) * " +
                       glsl(L::blurCentre) + ";\n";
    for (int i = 0; i < 2; ++i)
        for (const char* sign : { "+", "-" })
            text += std::string("s += texture2D(uTex, vUv ") + sign + " uDir * " +
                    glsl(L::blurOffsets[i]) + ") * " + glsl(L::blurWeights[i]) + ";\n";
    return text + "gl_FragColor = s; }\n";
}

std::string compositeFragment()
{
    using L = CompositeLook;
    const std::string starColour = "vec3(" + glsl(L::starColour[0]) + ", " +
                                   glsl(L::starColour[1]) + ", " + glsl(L::starColour[2]) + ")";
    // The background darkens by vignette times the squared distance from the centre, which is 0.5
    // at the corners. A cell shows a star when its first hash exceeds starChance, fading to
    // nothing at starRadius from the cell's offset and scaled by twinkle. The scene goes over the
    // background premultiplied, then bloom adds on top, scaled by uGlow.
    return "uniform sampler2D uScene; uniform sampler2D uBloom; uniform sampler2D uStarCells;\n"
           "uniform vec3 uBg; uniform float uGlow; uniform float uStars; uniform float uAspect;\n"
           "uniform vec2 uCells; uniform sampler2D uDither; uniform float uDitherScale;\n"
           "uniform vec2 uDitherShift;\n"
           "varying vec2 vUv;\n"
           "void main() {\n"
           "vec4 s = texture2D(uScene, vUv);\n"
           "vec3 b = texture2D(uBloom, vUv).rgb;\n"
           "vec2 q = vUv - 0.5;\n"
           "vec3 bg = uBg * (1.0 - " +
           glsl(L::vignette) +
           " * dot(q, q));\n"
           "if (uStars > 0.0) {\n"
           "vec2 g = vUv * vec2(uAspect, 1.0) * " +
           glsl(L::starRows) +
           ";\n"
           "vec4 cell = texture2D(uStarCells, (floor(g) + 0.5) / uCells);\n"
           "if (cell.x > " +
           glsl(L::starChance) +
           ") {\n"
           "vec2 f = fract(g) - cell.yz;\n"
           "float d = length(f);\n"
           "bg += " +
           starColour + " * smoothstep(" + glsl(L::starRadius) + ", 0.0, d) * cell.w * " +
           glsl(L::starGain) +
           " * uStars;\n"
           "}\n"
           "}\n"
           "vec3 col = bg * (1.0 - s.a) + s.rgb + b * uGlow;\n"
           // About one 8-bit step of triangular noise, fixed by pixel and frame: it breaks the
           // vignette's bands on near-black backgrounds, which 4:2:0 H.264 would otherwise widen.
           // Read from a tile of noise: two hashes a pixel cost a software renderer a quarter of
           // the pass.
           "float n = texture2D(uDither, gl_FragCoord.xy * uDitherScale + uDitherShift).r;\n"
           "col += (n - 0.5) * " +
           glsl(L::ditherSwing) +
           ";\n"
           "gl_FragColor = vec4(col, 1.0); }\n";
}
#undef LIRN_HASH

// The program, or null with the driver's reason in `error` (kept from the first failure).
std::unique_ptr<juce::OpenGLShaderProgram> buildProgram(const juce::OpenGLContext& context,
                                                        const char* vertexText,
                                                        const char* fragmentText,
                                                        juce::String& error)
{
    // The V3 translators adapt these older-style sources to the GLSL the context needs; the &&
    // chain stops at the first failed step.
    auto program = std::make_unique<juce::OpenGLShaderProgram>(context);
    if (program->addVertexShader(juce::OpenGLHelpers::translateVertexShaderToV3(vertexText)) &&
        program->addFragmentShader(
            juce::OpenGLHelpers::translateFragmentShaderToV3(fragmentText)) &&
        program->link())
        return program;
    // Only the first failure is recorded, and only the first line of its log.
    if (error.isEmpty())
    {
        const auto log = program->getLastError().trim();
        error =
            "OpenGL could not build a shader" +
            (log.isEmpty() ? juce::String() : ": " + log.upToFirstOccurrenceOf("\n", false, false));
    }
    return nullptr;
}
} // namespace

Gfx::Gfx()
{
    prepareAtlas();
}

Gfx::~Gfx() = default;

bool Gfx::buildShaders()
{
    // Without a current context a detached one is kept, so the programs still have a context
    // object to belong to.
    context = juce::OpenGLContext::getCurrentContext();
    if (context == nullptr)
    {
        if (detachedContext == nullptr)
            detachedContext = std::make_unique<juce::OpenGLContext>();
        context = detachedContext.get();
    }

    // Cleared so this build reports its own first failure.
    buildError = {};
    mainProgram = buildProgram(*context, kMainVertex, kMainFragment, buildError);
    if (mainProgram != nullptr)
    {
        const auto id = mainProgram->getProgramID();
        // A location is -1 when the linker drops an unused attribute; flush skips those.
        aPos = glGetAttribLocation(id, "aPos");
        aCol = glGetAttribLocation(id, "aCol");
        aUv = glGetAttribLocation(id, "aUv");
        aF = glGetAttribLocation(id, "aF");
    }
    // All five builds run even after a failure; buildError keeps the first reason.
    thresholdProgram =
        buildProgram(*context, kFullScreenVertex, thresholdFragment().c_str(), buildError);
    blurProgram = buildProgram(*context, kFullScreenVertex, blurFragment().c_str(), buildError);
    compositeProgram =
        buildProgram(*context, kFullScreenVertex, compositeFragment().c_str(), buildError);
    starCellsProgram = buildProgram(*context, kFullScreenVertex, kStarCellsFragment, buildError);
    // On failure no buffer, vertex array or dither texture is created.
    if (mainProgram == nullptr || thresholdProgram == nullptr || blurProgram == nullptr ||
        compositeProgram == nullptr || starCellsProgram == nullptr)
        return false;

    glGenBuffers(1, &vbo);
    glGenVertexArrays(1, &vao);
    makeDither();
    // A renderer name containing a software rasterizer's name marks the context as software; a
    // missing name matches none.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto name = juce::String(renderer != nullptr ? renderer : "").toLowerCase();
    softwareRenderer = name.contains("llvmpipe") || name.contains("softpipe") ||
                       name.contains("swiftshader") || name.contains("software");
    return true;
}

// Core profiles need a vertex array bound before attribute pointers are set, so every draw path
// binds it.
void Gfx::bindVertexArray()
{
    glBindVertexArray(vao);
}

void Gfx::releaseFrameBuffers()
{
    // JUCE frees a framebuffer's objects only when it sees its own context active, which a
    // headless context never is; deleting twice is harmless, leaking 8 MB per buffer is not.
    for (auto* fb : { &scene, &bloomA, &bloomB })
    {
        if (fb->getFrameBufferID() != 0)
        {
            GLuint texture = fb->getTextureID(), frame = fb->getFrameBufferID();
            glDeleteTextures(1, &texture);
            glDeleteFramebuffers(1, &frame);
        }
        fb->release();
    }
    // The star-cell objects are plain GL names, deleted directly and then zeroed so drawStarCells
    // rebuilds them.
    if (starCells.frame != 0)
        glDeleteFramebuffers(1, &starCells.frame);
    if (starCells.texture != 0)
        glDeleteTextures(1, &starCells.texture);
    starCells = {};
    sceneW = sceneH = 0;
}

// Deletes the programs, buffers and textures held here and zeroes their names, so a second call
// skips them and buildShaders can start over.
void Gfx::release()
{
    mainProgram.reset();
    blurProgram.reset();
    compositeProgram.reset();
    thresholdProgram.reset();
    starCellsProgram.reset();
    if (vbo != 0)
        glDeleteBuffers(1, &vbo);
    if (vao != 0)
        glDeleteVertexArrays(1, &vao);
    if (atlasTexture != 0)
        glDeleteTextures(1, &atlasTexture);
    if (ditherTexture != 0)
        glDeleteTextures(1, &ditherTexture);
    vbo = vao = atlasTexture = ditherTexture = 0;
    releaseFrameBuffers();
    emptyBatch();
}

} // namespace lirn
