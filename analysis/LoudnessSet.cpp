/*
 * Keeps a paged histogram of loudness values. insert allocates a page on its first value and
 * updates bin and page totals; above and nth use the page totals to skip whole pages before
 * walking bins.
 */
#include "LoudnessSet.h"

#include <algorithm>
#include <cmath>

namespace lirn
{

int LoudnessSet::binOf(double level)
{
    const double bin = std::floor((level - kLowest) / kBinWidth);
    // -70 maps to bin 0 and anything below it also to 0; 30 gives 50000, clamped to the last bin,
    // 49999.
    return static_cast<int>(std::clamp(bin, 0.0, double { kPages * kBinsPerPage - 1 }));
}

double LoudnessSet::binLevel(const Page& page, int bin)
{
    const auto i = static_cast<size_t>(bin);
    return 10.0 * std::log10(page.power[i] / static_cast<double>(page.count[i]));
}

void LoudnessSet::insert(float value, double power)
{
    const int bin = binOf(value);
    const int p = bin / kBinsPerPage;
    auto& page = pages[static_cast<size_t>(p)];
    if (page.count.empty())
    {
        page.count.assign(kBinsPerPage, 0);
        page.power.assign(kBinsPerPage, 0.0);
    }
    const auto i = static_cast<size_t>(bin % kBinsPerPage);
    page.count[i] += 1;
    page.power[i] += power;
    pageCount[static_cast<size_t>(p)] += 1;
    pagePower[static_cast<size_t>(p)] += power;
    ++total;
}

LoudnessSet::Above LoudnessSet::above(double level) const
{
    Above a;
    const int bin = binOf(level);
    const int p = bin / kBinsPerPage;
    // Pages above the level's page count whole from their totals, without touching their bins.
    for (int q = kPages - 1; q > p; --q)
    {
        a.count += pageCount[static_cast<size_t>(q)];
        a.power += pagePower[static_cast<size_t>(q)];
    }
    const auto& page = pages[static_cast<size_t>(p)];
    // An unallocated page has no values, so nothing below its top remains to add.
    if (page.count.empty())
        return a;
    for (int i = kBinsPerPage - 1; i > bin % kBinsPerPage; --i)
    {
        a.count += page.count[static_cast<size_t>(i)];
        a.power += page.power[static_cast<size_t>(i)];
    }
    const auto i = static_cast<size_t>(bin % kBinsPerPage);
    // The level's own bin counts only when its power mean lies above the level.
    if (page.count[i] > 0 && binLevel(page, bin % kBinsPerPage) > level)
    {
        a.count += page.count[i];
        a.power += page.power[i];
    }
    return a;
}

float LoudnessSet::nth(int64_t k) const
{
    int p = 0;
    // Whole pages are skipped while k is past their values; the walk never leaves the last page.
    while (p < kPages - 1 && k >= pageCount[static_cast<size_t>(p)])
        k -= pageCount[static_cast<size_t>(p++)];
    const auto& page = pages[static_cast<size_t>(p)];
    // For k within 0..size()-1 the walk ends on a page that holds values, so this is reached only
    // for k outside that range.
    if (page.count.empty())
        return static_cast<float>(kLowest);
    int i = 0;
    while (i < kBinsPerPage - 1 && k >= page.count[static_cast<size_t>(i)])
        k -= page.count[static_cast<size_t>(i++)];
    return static_cast<float>(binLevel(page, i));
}

} // namespace lirn
