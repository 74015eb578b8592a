#pragma once

#include <cstdint>
#include <vector>

namespace lirn
{

/** A film frame as the encoder takes it: NV12 in BT.709's limited range, rows top-down: a luma
    byte per pixel, then a Cb and a Cr byte for each 2 x 2 block, interleaved. */
struct FilmPlanes
{
    int width = 0, height = 0;
    std::vector<uint8_t> luma, chroma;

    /** Sizes the planes for an even width x height. */
    void resize(int w, int h);
};

/** One pair of full-range BGRA rows (the upper and the lower as seen) into two luma rows and
    one chroma row: Y from each pixel, Cb and Cr from the mean of each 2 x 2 block. */
void convertRowPair(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* lumaUpper,
                    uint8_t* lumaLower, uint8_t* chroma);

/** A whole BGRA frame of out's size, rows bottom-up as GL reads them back, into out. */
void planesFromBgra(const uint8_t* bgra, FilmPlanes& out);

} // namespace lirn
