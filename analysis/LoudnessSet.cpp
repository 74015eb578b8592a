#include "LoudnessSet.h"

namespace lirn
{

void LoudnessSet::insert(float value, double power)
{
    root = insertAt(root, value, power);
}

int32_t LoudnessSet::newNode(float value, double power)
{
    if ((nodes & kChunkMask) == 0)
    {
        chunks.emplace_back();
        chunks.back().reserve(size_t { 1 } << kChunkShift);
    }
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    Node n;
    n.value = value;
    n.priority = random;
    n.count = n.subtreeCount = 1;
    n.power = n.subtreePower = power;
    chunks.back().push_back(n);
    return nodes++;
}

// Recursion depth is the tree's height, O(log n) with high probability.
int32_t LoudnessSet::insertAt(int32_t t, float value, double power)
{
    if (t < 0)
        return newNode(value, power);
    if (value == node(t).value)
    {
        ++node(t).count;
        node(t).power += power;
    }
    else
    {
        const bool toLeft = value < node(t).value;
        const int32_t child = insertAt(toLeft ? node(t).left : node(t).right, value, power);
        (toLeft ? node(t).left : node(t).right) = child;
        if (node(child).priority > node(t).priority)
            return rotateUp(t, toLeft);
    }
    refresh(t);
    return t;
}

// Lifts t's left (or right) child above t; both subtrees' figures are refreshed.
int32_t LoudnessSet::rotateUp(int32_t t, bool fromLeft)
{
    const int32_t c = fromLeft ? node(t).left : node(t).right;
    if (fromLeft)
    {
        node(t).left = node(c).right;
        node(c).right = t;
    }
    else
    {
        node(t).right = node(c).left;
        node(c).left = t;
    }
    refresh(t);
    refresh(c);
    return c;
}

void LoudnessSet::refresh(int32_t t)
{
    Node& n = node(t);
    n.subtreeCount = n.count;
    n.subtreePower = n.power;
    for (const int32_t c : { n.left, n.right })
        if (c >= 0)
        {
            n.subtreeCount += node(c).subtreeCount;
            n.subtreePower += node(c).subtreePower;
        }
}

LoudnessSet::Above LoudnessSet::above(double level) const
{
    Above a;
    for (int32_t t = root; t >= 0;)
    {
        const Node& n = node(t);
        if (static_cast<double>(n.value) > level)
        {
            a.count += n.count;
            a.power += n.power;
            if (n.right >= 0)
            {
                a.count += node(n.right).subtreeCount;
                a.power += node(n.right).subtreePower;
            }
            t = n.left;
        }
        else
            t = n.right;
    }
    return a;
}

float LoudnessSet::nth(int64_t k) const
{
    for (int32_t t = root;;)
    {
        const Node& n = node(t);
        const int64_t left = n.left >= 0 ? node(n.left).subtreeCount : 0;
        if (k < left)
            t = n.left;
        else if (k < left + n.count)
            return n.value;
        else
        {
            k -= left + n.count;
            t = n.right;
        }
    }
}

} // namespace lirn
