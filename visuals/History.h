#pragma once

#include <array>
#include <cstddef>

namespace lirn
{

/** The last `Cap` entries of something a visual remembers (spectrum rows, waveform columns, a
    path), in fixed storage so that a frame allocates nothing. Entries come in at one end; once
    full, each new entry drops the one at the other end. Index 0 is the front. */
template <typename T, int Cap> class History
{
public:
    static constexpr int kCapacity = Cap;

    int size() const { return count; }
    bool empty() const { return count == 0; }

    T& operator[](int i) { return items[slot(i)]; }
    const T& operator[](int i) const { return items[slot(i)]; }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[count - 1]; }

    /** A new front entry, dropping the back one when full; returned to be filled in. */
    T& pushFront()
    {
        if (count == Cap)
            --count;
        first = (first + Cap - 1) % Cap;
        ++count;
        return items[static_cast<std::size_t>(first)];
    }

    /** A new back entry, dropping the front one when full; returned to be filled in. */
    T& pushBack()
    {
        if (count == Cap)
            popFront();
        ++count;
        return back();
    }

    void popFront()
    {
        if (count == 0)
            return;
        first = (first + 1) % Cap;
        --count;
    }

    void clear() { first = count = 0; }

private:
    std::size_t slot(int i) const { return static_cast<std::size_t>((first + i) % Cap); }

    std::array<T, Cap> items {};
    int first = 0, count = 0;
};

} // namespace lirn
