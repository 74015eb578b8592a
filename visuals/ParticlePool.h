#pragma once

#include <array>
#include <cstddef>

namespace lirn
{

/** The particles of a visual in fixed storage sized at construction, so that a frame allocates
    nothing however loud the music gets. A birth beyond the capacity is skipped; removing the
    dead keeps the survivors in the order they were born. */
template <typename T, int Cap> class ParticlePool
{
public:
    static constexpr int kCapacity = Cap;

    int size() const { return count; }
    bool full() const { return count == Cap; }

    T* begin() { return items.data(); }
    T* end() { return items.data() + count; }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }

    /** Appends p; false, with nothing added, when the pool is full. */
    bool spawn(const T& p)
    {
        if (full())
            return false;
        items[static_cast<size_t>(count++)] = p;
        return true;
    }

    /** Drops every particle for which dead(p) holds. */
    template <typename Pred> void removeIf(Pred dead)
    {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (! dead(items[static_cast<size_t>(i)]))
                items[static_cast<size_t>(kept++)] = items[static_cast<size_t>(i)];
        count = kept;
    }

private:
    std::array<T, Cap> items {};
    int count = 0;
};

} // namespace lirn
