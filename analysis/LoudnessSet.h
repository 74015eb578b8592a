#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirn
{

/** Loudness values kept in order with their powers 10^(v/10), for the gated measures: how many
    values lie above a level and their power sum, and the k-th smallest value, each in O(log n)
    however long the programme. A balanced search tree (a treap with fixed pseudo-random
    priorities) whose nodes carry their subtree's count and power sum; equal values share a node.
    Nodes live in fixed-size chunks, so growing never copies what is stored. */
class LoudnessSet
{
public:
    struct Above
    {
        int64_t count = 0;
        double power = 0.0;
    };

    void insert(float value, double power);

    /** The values strictly above `level`: their number and the sum of their powers. */
    Above above(double level) const;

    /** The k-th smallest value, k from 0 to size() - 1. */
    float nth(int64_t k) const;

    int64_t size() const { return root < 0 ? 0 : node(root).subtreeCount; }

private:
    struct Node
    {
        float value = 0.0f;
        uint32_t priority = 0;
        int32_t left = -1, right = -1;
        int32_t count = 0, subtreeCount = 0;
        double power = 0.0, subtreePower = 0.0;
    };
    static constexpr int kChunkShift = 12; // 4096 nodes a chunk

    Node& node(int32_t i) { return chunks[static_cast<size_t>(i >> kChunkShift)][i & kChunkMask]; }
    const Node& node(int32_t i) const
    {
        return chunks[static_cast<size_t>(i >> kChunkShift)][i & kChunkMask];
    }
    int32_t insertAt(int32_t t, float value, double power);
    int32_t rotateUp(int32_t t, bool fromLeft);
    void refresh(int32_t t);
    int32_t newNode(float value, double power);

    static constexpr int32_t kChunkMask = (1 << kChunkShift) - 1;
    std::vector<std::vector<Node>> chunks;
    int32_t nodes = 0;
    int32_t root = -1;
    uint32_t random = 2463534242u; // xorshift state: the same tree for the same values
};

} // namespace lirn
