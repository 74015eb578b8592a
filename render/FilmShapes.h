#pragma once

#include <algorithm>

namespace lirn
{

/** A film's size in pixels. */
struct FilmShape
{
    int width, height;
};

/** The film shapes by number, as the FILM menu, --film and LIRN_FILM count them from 1:
    vertical, square, landscape. */
constexpr FilmShape kFilmShapes[] = { { 1080, 1920 }, { 1080, 1080 }, { 1920, 1080 } };
constexpr int kNumFilmShapes = 3;
/** A film's sides, whatever asked for them. */
constexpr int kMinFilmSide = 64, kMaxFilmSide = 4096;

/** The number of a shape asked for from outside: below 1 is the first, above the last the last. */
constexpr int filmShapeNumber(int n)
{
    return std::clamp(n, 1, kNumFilmShapes);
}

constexpr FilmShape filmShape(int n)
{
    return kFilmShapes[filmShapeNumber(n) - 1];
}

} // namespace lirn
