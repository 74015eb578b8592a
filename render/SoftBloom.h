#pragma once

#include "RowSplit.h"

#include <cstdint>
#include <vector>

namespace lirn
{

/** The bloom that Gfx's GL passes make, made on the CPU from a read-back scene: the bright pass
    at the bloom's size, then the blurs, each pass rounded to 8 bits as GL's framebuffers hold
    it. Faster than the passes on a software renderer; its buffers are kept between frames. */
class SoftBloom
{
public:
    /** The bloom of `scene` (w x h premultiplied RGBA bytes, rows bottom-up) at bw x bh. */
    void run(const uint8_t* scene, int w, int h, int bw, int bh, RowSplit& split);

    /** The result: bw x bh RGBA bytes, rows bottom-up. */
    std::vector<uint8_t> bloom;
    int width = 0, height = 0;

private:
    using Texel = float __attribute__((vector_size(16)));

    /** The bright pass into passA. */
    void brightRows(const uint8_t* scene, int w, int h, int first, int end);
    /** A blur across, passA into passB. */
    void blurAcross(int first, int end);
    /** A blur down, passB into passA. */
    void blurDown(int first, int end);

    std::vector<Texel> passA, passB;
};

} // namespace lirn
