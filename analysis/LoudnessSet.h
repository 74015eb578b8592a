#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirn
{

/** Loudness values with their powers 10^(v/10), for the gated measures: how many values lie
    above a level and their power sum, and the k-th smallest value, in bounded memory however
    long the programme runs. A histogram of bins kBinWidth LU wide from kLowest up, each with the
    exact count and power sum of its values; a bin's value is its values' power mean, exact while
    they are equal, within the bin otherwise. Bins are made a page (1 LU) at a time as values
    reach them, so the memory follows the range of the programme, at most about 0.8 MB. */
class LoudnessSet
{
public:
    struct Above
    {
        int64_t count = 0;
        double power = 0.0;
    };

    void insert(float value, double power);

    /** The values above `level`: their number and the sum of their powers. Values in the bin
        that holds the level count when their power mean is above it. */
    Above above(double level) const;

    /** The k-th smallest value, k from 0 to size() - 1. */
    float nth(int64_t k) const;

    int64_t size() const { return total; }

private:
    // The absolute gate; values below it (none of the gated measures keeps any) share the lowest
    // bin, as values above kLowest + kPages LU share the highest.
    static constexpr double kLowest = -70.0;
    static constexpr double kBinWidth = 0.002;
    static constexpr int kBinsPerPage = 500;
    static constexpr int kPages = 100;

    struct Page
    {
        std::vector<int64_t> count;
        std::vector<double> power;
    };

    /** The bin of a level, clamped to the histogram. */
    static int binOf(double level);
    /** The power mean of a bin's values, in LUFS; the bin holds at least one. */
    static double binLevel(const Page& page, int bin);

    std::array<Page, kPages> pages;
    std::array<int64_t, kPages> pageCount {};
    std::array<double, kPages> pagePower {};
    int64_t total = 0;
};

} // namespace lirn
