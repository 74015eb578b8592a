/*
 * Collects 2D shapes into one array of interleaved vertex floats, split into ranges that share a
 * shader mode, a texture and a blend choice, and draws them all from a single upload on flush.
 * Shape methods call begin to open or continue a range, then append vertices through vertex or
 * quad, which grow that range's count. flush sets the main program's attributes and issues one
 * draw per non-empty range, changing the mode uniform, blend or texture only where they differ
 * from the range before. Every path through flush empties the batch, whether it drew or not.
 */
#include "Gfx.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace lirn
{

// Continues the last range when mode, texture and blend all match, so consecutive shapes of one
// kind share a draw call. Otherwise it may flush first, which empties vertices and ranges, so the
// new range then starts at index 0. It must come before any vertex, since vertex writes into
// ranges.back().
void Gfx::begin(int mode, unsigned texture)
{
    if (mode == curMode && texture == curTexture && ! ranges.empty() &&
        (ranges.back().additive != 0) == additive)
        return;
    if (vertices.size() * sizeof(float) > kFlushBytes)
        flush();
    // first and count are measured in floats, not vertices; count starts at 0 and grows by
    // kFloatsPerVertex per vertex.
    ranges.push_back({ mode, additive ? 1 : 0, texture, static_cast<int>(vertices.size()), 0 });
    curMode = mode;
    curTexture = texture;
}

// Changing the blend closes the range, so the next begin cannot extend a range recorded with the
// other blend; begin also compares the flag with the last range.
void Gfx::setAdditive(bool on)
{
    if (additive == on)
        return;
    additive = on;
    closeRange();
}

void Gfx::emptyBatch()
{
    vertices.clear();
    ranges.clear();
    closeRange();
}

// Also returns to normal blending, so each scene starts non-additive.
void Gfx::resetBatch()
{
    emptyBatch();
    additive = false;
}

// Appends nine floats in the order the attribute offsets in flush expect: position, colour with
// alpha, uv, then f, the fade fraction read by modes 1 and 2.
void Gfx::vertex(float x, float y, RGB c, float a, float u, float v, float f)
{
    const float values[kFloatsPerVertex] = { x, y, c.r, c.g, c.b, a, u, v, f };
    vertices.insert(vertices.end(), values, values + kFloatsPerVertex);
    ranges.back().count += kFloatsPerVertex;
}

// Two triangles, (x0,y0)-(x1,y0)-(x1,y1) and (x0,y0)-(x1,y1)-(x0,y1), with the uv corners
// following the position corners.
void Gfx::quad(float x0, float y0, float x1, float y1, RGB c, float a, float u0, float v0, float u1,
               float v1, float f)
{
    vertex(x0, y0, c, a, u0, v0, f);
    vertex(x1, y0, c, a, u1, v0, f);
    vertex(x1, y1, c, a, u1, v1, f);
    vertex(x0, y0, c, a, u0, v0, f);
    vertex(x1, y1, c, a, u1, v1, f);
    vertex(x0, y1, c, a, u0, v1, f);
}

void Gfx::flush()
{
    // With no vertices, no program, or while discarding, the batch is dropped undrawn, so shapes
    // queued for a discarded frame cost no GL calls.
    if (vertices.empty() || mainProgram == nullptr || discarding)
    {
        emptyBatch();
        return;
    }
    bindVertexArray();
    mainProgram->use();
    const auto program = mainProgram->getProgramID();
    glUniform2f(glGetUniformLocation(program, "uSize"), static_cast<float>(viewW),
                static_cast<float>(viewH));
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    const GLint modeLocation = glGetUniformLocation(program, "uMode");

    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The whole buffer is re-specified on each flush; drawFullScreenQuad reuses this vbo, so batch
    // data must be drawn before a full-screen pass.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STREAM_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const struct
    {
        int location, size, offset;
    } attributes[] = { { aPos, 2, 0 }, { aCol, 4, 8 }, { aUv, 2, 24 }, { aF, 1, 32 } };
    for (const auto& at : attributes)
    {
        // A location of -1 means the linked program dropped that attribute, so it gets no pointer.
        if (at.location < 0)
            continue;
        glEnableVertexAttribArray(static_cast<GLuint>(at.location));
        glVertexAttribPointer(static_cast<GLuint>(at.location), at.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<size_t>(at.offset)));
    }
    glActiveTexture(GL_TEXTURE0);

    // previous lets state changes be skipped when neighbouring ranges share them; the first drawn
    // range sets all three.
    const Range* previous = nullptr;
    for (const auto& r : ranges)
    {
        if (r.count == 0)
            continue;
        if (previous == nullptr || r.mode != previous->mode)
            glUniform1i(modeLocation, r.mode);
        if (previous == nullptr || r.additive != previous->additive)
            glBlendFunc(GL_ONE, r.additive != 0 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        if (previous == nullptr || r.texture != previous->texture)
            glBindTexture(GL_TEXTURE_2D, r.texture);
        // Example: a range with first 54 and count 54 draws 6 vertices starting at vertex 6.
        glDrawArrays(GL_TRIANGLES, r.first / kFloatsPerVertex, r.count / kFloatsPerVertex);
        previous = &r;
    }

    for (const auto& at : attributes)
        if (at.location >= 0)
            glDisableVertexAttribArray(static_cast<GLuint>(at.location));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Leaves normal blending on, matching beginScene, whatever the last range used.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    emptyBatch();
}

void Gfx::rect(float x, float y, float w, float h, RGB c, float a)
{
    // Mode 0 is plain vertex colour; uv and f are ignored.
    begin(0, 0);
    quad(x, y, x + w, y + h, c, a, 0, 0, 0, 0, 0);
}

void Gfx::rectGrad(float x, float y, float w, float h, RGB c0, float a0, RGB c1, float a1,
                   bool vertical)
{
    begin(0, 0);
    const float x1 = x + w, y1 = y + h;
    // Corners in quad order: top left, top right, bottom right, bottom left.
    const bool second[4] = { false, ! vertical, true, vertical };
    const float px[4] = { x, x1, x1, x }, py[4] = { y, y, y1, y1 };
    // Same triangles as quad; second picks c1 for the bottom edge when vertical, otherwise for the
    // right edge.
    for (int k : { 0, 1, 2, 0, 2, 3 })
        vertex(px[k], py[k], second[k] ? c1 : c0, second[k] ? a1 : a0, 0, 0, 0);
}

// Draws n points as one quad per segment, each point with its own RGBA from cols, four floats per
// point; closed adds the segment from the last point back to the first.
void Gfx::lineC(const float* pts, const float* cols, int n, float width, bool closed)
{
    if (n < 2)
        return;
    begin(1, 0);
    // hw is half the width plus 0.75 px of fringe, and f makes mode 1 fade over hw * f = 0.75 px
    // at each edge. Example: width 2 gives hw 1.75 and f about 0.43.
    const float hw = width * 0.5f + 0.75f;
    const float f = std::min(1.5f / (2.0f * hw), 0.95f);
    const int segments = closed ? n : n - 1;

    // Unit normal of the segment from point i to the next one.
    auto normal = [&](int i, float& nx, float& ny)
    {
        const int j = (i + 1) % n;
        const float dx = pts[2 * j] - pts[2 * i], dy = pts[2 * j + 1] - pts[2 * i + 1];
        // The small term keeps duplicate points from dividing by zero; their normal comes out as
        // zero.
        const float len = std::sqrt(dx * dx + dy * dy) + 1e-6f;
        nx = -dy / len;
        ny = dx / len;
    };
    // The mitre of joint i, up to twice the width; false past a 120 degree turn, where a mitre
    // would lie along the segments and thin the line to nothing: there each segment ends square
    // on its own normal and the two overlap at the joint.
    auto mitre = [&](int i, float& mx, float& my)
    {
        const int before = closed ? (i + n - 1) % n : std::max(i - 1, 0);
        // On an open line an end point uses its one segment twice, so the sum is twice its normal,
        // along is 1 and the end is square.
        const int after = closed ? i : std::min(i, n - 2);
        float ax, ay, bx, by;
        normal(before, ax, ay);
        normal(after, bx, by);
        const float sx = ax + bx, sy = ay + by;
        const float len = std::sqrt(sx * sx + sy * sy);
        if (len < 0.0001f)
            return false;
        const float ux = sx / len, uy = sy / len;
        // along is the cosine of half the turn; a right-angle turn gives 0.707 and so a mitre of
        // 1.414 times hw.
        const float along = ux * ax + uy * ay;
        if (along < 0.5f)
            return false;
        mx = ux / along;
        my = uy / along;
        return true;
    };

    float mx0 = 0, my0 = 0;
    bool mitred0 = mitre(0, mx0, my0);
    for (int s = 0; s < segments; ++s)
    {
        const int i = s, j = (s + 1) % n;
        float mx1 = 0, my1 = 0;
        const bool mitred1 = mitre(j, mx1, my1);
        float nx, ny;
        normal(i, nx, ny);
        // Each segment takes its ends from the joint offsets, so neighbouring quads share corner
        // points where a joint is mitred.
        const float sx = mitred0 ? mx0 : nx, sy = mitred0 ? my0 : ny;
        const float ex = mitred1 ? mx1 : nx, ey = mitred1 ? my1 : ny;
        const float* pi = pts + 2 * i;
        const float* pj = pts + 2 * j;
        const RGB ci { cols[4 * i], cols[4 * i + 1], cols[4 * i + 2] };
        const RGB cj { cols[4 * j], cols[4 * j + 1], cols[4 * j + 2] };
        const float ai = cols[4 * i + 3], aj = cols[4 * j + 3];
        const float ix0 = pi[0] + sx * hw, iy0 = pi[1] + sy * hw;
        const float ix1 = pi[0] - sx * hw, iy1 = pi[1] - sy * hw;
        const float jx0 = pj[0] + ex * hw, jy0 = pj[1] + ey * hw;
        const float jx1 = pj[0] - ex * hw, jy1 = pj[1] - ey * hw;
        // uv.y is +1 on one side of the line and -1 on the other; mode 1 fades alpha by its
        // absolute value.
        vertex(ix0, iy0, ci, ai, 0, 1, f);
        vertex(jx0, jy0, cj, aj, 0, 1, f);
        vertex(jx1, jy1, cj, aj, 0, -1, f);
        vertex(ix0, iy0, ci, ai, 0, 1, f);
        vertex(jx1, jy1, cj, aj, 0, -1, f);
        vertex(ix1, iy1, ci, ai, 0, -1, f);
        mx0 = mx1;
        my0 = my1;
        mitred0 = mitred1;
    }
}

void Gfx::dot(float cx, float cy, float r, RGB c, float a)
{
    // uv runs from -1 to 1 over the square, so mode 2 fades alpha by distance from the centre over
    // its outer 1.5 px. Example: r 4.25 gives R 5 and f 0.3, fading from 3.5 px to 5 px.
    const float R = r + 0.75f;
    const float f = std::min(1.5f / R, 0.95f);
    begin(2, 0);
    quad(cx - R, cy - R, cx + R, cy + R, c, a, -1, -1, 1, 1, f);
}

void Gfx::disc(float cx, float cy, float r, RGB c, float a, int segments)
{
    // At least one segment keeps the step finite.
    segments = std::max(segments, 1);
    begin(0, 0);
    const float step = 2.0f * juce::MathConstants<float>::pi / static_cast<float>(segments);
    // Each segment is its own triangle from the centre, so the disc stays in mode 0 with the other
    // plain shapes. Example: 4 segments give a step of pi/2 and a diamond.
    for (int k = 0; k < segments; ++k)
    {
        const float t0 = step * static_cast<float>(k), t1 = step * static_cast<float>(k + 1);
        vertex(cx, cy, c, a, 0, 0, 0);
        vertex(cx + r * std::cos(t0), cy + r * std::sin(t0), c, a, 0, 0, 0);
        vertex(cx + r * std::cos(t1), cy + r * std::sin(t1), c, a, 0, 0, 0);
    }
}

void Gfx::fillUnder(const float* pts, int n, float baseY, RGB c, float aCurve, float aBase)
{
    if (n < 2)
        return;
    begin(0, 0);
    // Each segment becomes a quad from the curve down to baseY, alpha running from aCurve at the
    // curve to aBase at the base.
    for (int i = 0; i + 1 < n; ++i)
    {
        const float xi = pts[2 * i], yi = pts[2 * i + 1];
        const float xj = pts[2 * i + 2], yj = pts[2 * i + 3];
        vertex(xi, yi, c, aCurve, 0, 0, 0);
        vertex(xj, yj, c, aCurve, 0, 0, 0);
        vertex(xj, baseY, c, aBase, 0, 0, 0);
        vertex(xi, yi, c, aCurve, 0, 0, 0);
        vertex(xj, baseY, c, aBase, 0, 0, 0);
        vertex(xi, baseY, c, aBase, 0, 0, 0);
    }
}

void Gfx::texQuad(unsigned texture, float x, float y, float w, float h, float s0, float t0,
                  float s1, float t1)
{
    // Mode 4 multiplies the opaque white vertex colour by the texel, so the texture shows as
    // stored; begin opens a new range whenever the texture differs.
    begin(4, texture);
    quad(x, y, x + w, y + h, { 1, 1, 1 }, 1, s0, t0, s1, t1, 0);
}

// A non-zero id is reused, so repeated uploads replace the image in the same texture; a zero id
// receives a new name through the reference.
void Gfx::uploadRgba(unsigned& id, int w, int h, const unsigned char* pixels, bool repeatS)
{
    if (id == 0)
        glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Alignment 1 reads rows as tightly packed for any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                    repeatS ? GLint(GL_REPEAT) : GLint(GL_CLAMP_TO_EDGE));
    // Only S may repeat; T always clamps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Returns a new texture of transparent black, repeating along S.
unsigned Gfx::makeTexture(int w, int h)
{
    unsigned id = 0;
    // Not the scratch bytes: a caller may be holding pixels there for this very texture.
    const std::vector<unsigned char> zeros(
        static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4, 0);
    uploadRgba(id, w, h, zeros.data(), true);
    return id;
}

} // namespace lirn
