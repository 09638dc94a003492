/*
 * Turns the boxes collected by add into a packed tree that visitQuery walks from the root.
 * Finishing gives each item a Hilbert key from its box centre, sorts keys, boxes and indices
 * together, then appends parent boxes level by level behind the items in the same arrays.
 * Neighbours on the curve thus share a node, which keeps node boxes small. The key vector lives
 * only during finish, and pos carries the write position from add into it.
 */
#include "PackedBoxIndex.h"

#include <algorithm>

namespace cavc {

// Both inputs must fit in 16 bits. The shifts of 1, 2, 4 and 8 together cover that width.
std::uint32_t hilbertXYToIndex(std::uint32_t x, std::uint32_t y)
{
    // Branch-free prefix form: four rounds combine the transform words, then the bits of
    // x ^ y and of the derived word are interleaved (the latter in the odd positions).
    std::uint32_t a = x ^ y;
    std::uint32_t b = 0xFFFFu ^ a;
    std::uint32_t c = 0xFFFFu ^ (x | y);
    std::uint32_t d = x & (y ^ 0xFFFFu);

    std::uint32_t A = a | (b >> 1);
    std::uint32_t B = (a >> 1) ^ a;
    std::uint32_t C = ((c >> 1) ^ (b & (d >> 1))) ^ c;
    std::uint32_t D = ((a & (c >> 1)) ^ (d >> 1)) ^ d;

    a = A;
    b = B;
    c = C;
    d = D;
    A = (a & (a >> 2)) ^ (b & (b >> 2));
    B = (a & (b >> 2)) ^ (b & ((a ^ b) >> 2));
    C ^= (a & (c >> 2)) ^ (b & (d >> 2));
    D ^= (b & (c >> 2)) ^ ((a ^ b) & (d >> 2));

    a = A;
    b = B;
    c = C;
    d = D;
    A = (a & (a >> 4)) ^ (b & (b >> 4));
    B = (a & (b >> 4)) ^ (b & ((a ^ b) >> 4));
    C ^= (a & (c >> 4)) ^ (b & (d >> 4));
    D ^= (b & (c >> 4)) ^ ((a ^ b) & (d >> 4));

    a = A;
    b = B;
    c = C;
    d = D;
    // A and B are not updated in this last round, as nothing reads them afterwards.
    C ^= (a & (c >> 8)) ^ (b & (d >> 8));
    D ^= (b & (c >> 8)) ^ ((a ^ b) & (d >> 8));

    a = C ^ (C >> 1);
    b = D ^ (D >> 1);

    std::uint32_t i0 = x ^ y;
    std::uint32_t i1 = b | (0xFFFFu ^ (i0 | a));

    // Moves bit k to bit 2k, leaving gaps for the other word: 3 (binary 11) becomes 5 (101).
    auto spread = [](std::uint32_t v) {
        v = (v | (v << 8)) & 0x00FF00FFu;
        v = (v | (v << 4)) & 0x0F0F0F0Fu;
        v = (v | (v << 2)) & 0x33333333u;
        v = (v | (v << 1)) & 0x55555555u;
        return v;
    };
    i0 = spread(i0);
    i1 = spread(i1);
    return (i1 << 1) | i0;
}

template <typename Real>
void PackedBoxIndex<Real>::swapItems(std::vector<std::uint32_t> &keys, std::size_t i, std::size_t j)
{
    std::swap(keys[i], keys[j]);
    for (std::size_t k = 0; k < 4; ++k)
        std::swap(boxes[4 * i + k], boxes[4 * j + k]);
    std::swap(indices[i], indices[j]);
}

template <typename Real>
void PackedBoxIndex<Real>::sortItems(std::vector<std::uint32_t> &keys, std::size_t left,
                                     std::size_t right)
{
    // Hoare partition about the middle key. Stops once both ends fall in one node: order
    // inside a node does not matter. The parts are sorted independently of each other, so
    // recursing into the smaller one (and looping on the larger) gives the same order while
    // keeping the recursion depth logarithmic.
    while (left / kNodeSize < right / kNodeSize) {
        // Held by value, because the swaps below may move the middle key.
        const std::uint32_t pivot = keys[(left + right) / 2];
        std::size_t i = left;
        std::size_t j = right;
        for (;;) {
            while (keys[i] < pivot)
                ++i;
            while (keys[j] > pivot)
                --j;
            if (i >= j)
                break;
            swapItems(keys, i, j);
            // Stepping past a swapped pair guarantees progress even when both keys equal the
            // pivot.
            ++i;
            --j;
        }
        if (j - left < right - j) {
            sortItems(keys, left, j);
            left = j + 1;
        } else {
            sortItems(keys, j + 1, right);
            right = j;
        }
    }
}

template <typename Real>
std::uint32_t PackedBoxIndex<Real>::gridCoordinate(Real centre, Real low, Real extent)
{
    // The negated test also catches a NaN extent.
    if (!(extent > Real(0)))
        return 0u;
    // For low 0, extent 10 and centre 5 this is floor(32767.5) = 32767. Range checks come before
    // the cast, since converting an out-of-range value to an integer is undefined.
    const Real v = std::floor((centre - low) * Real(65535) / extent);
    if (!(v >= Real(0)))
        return 0u;
    return v >= Real(65535) ? 65535u : static_cast<std::uint32_t>(v);
}

template <typename Real> void PackedBoxIndex<Real>::finish()
{
    // Finishing moves pos beyond the items, so a second call fails here too.
    if (pos != 4 * numItems)
        throw ToolpathError("PackedBoxIndex: finish needs every box added, and only once");
    // One root covers all items, so they stay in insertion order, and its first child is at
    // position 0.
    if (numItems <= kNodeSize) {
        indices[pos / 4] = 0;
        boxes[pos++] = minX;
        boxes[pos++] = minY;
        boxes[pos++] = maxX;
        boxes[pos++] = maxY;
        return;
    }
    const Real width = maxX - minX;
    const Real height = maxY - minY;
    std::vector<std::uint32_t> keys(numItems);
    for (std::size_t i = 0; i < numItems; ++i) {
        const std::size_t p = 4 * i;
        const Real cx = (boxes[p] + boxes[p + 2]) / Real(2);
        const Real cy = (boxes[p + 1] + boxes[p + 3]) / Real(2);
        keys[i] =
            hilbertXYToIndex(gridCoordinate(cx, minX, width), gridCoordinate(cy, minY, height));
    }
    // Must precede the level building, which takes children as consecutive runs.
    sortItems(keys, 0, numItems - 1);

    std::size_t pIndex = 0;
    // Stops before the last level, the root, which has no parent. With 40 items the bounds are
    // 160, 172 and 176: three nodes, then the root.
    for (std::size_t level = 0; level + 1 < numLevels; ++level) {
        const std::size_t end = levelBounds[level];
        while (pIndex < end) {
            const std::size_t nodeIndex = pIndex;
            Real x0 = boxes[pIndex], y0 = boxes[pIndex + 1];
            Real x1 = boxes[pIndex + 2], y1 = boxes[pIndex + 3];
            pIndex += 4;
            // The check against end lets a level's last node hold fewer children: 40 items split
            // into 16, 16 and 8.
            for (std::size_t k = 1; k < kNodeSize && pIndex < end; ++k, pIndex += 4) {
                x0 = std::min(x0, boxes[pIndex]);
                y0 = std::min(y0, boxes[pIndex + 1]);
                x1 = std::max(x1, boxes[pIndex + 2]);
                y1 = std::max(y1, boxes[pIndex + 3]);
            }
            // For a node the entry is the coordinate position of its first child, a multiple of 4
            // that visitQuery uses directly; for an item it is the insertion number.
            indices[pos / 4] = nodeIndex;
            boxes[pos++] = x0;
            boxes[pos++] = y0;
            boxes[pos++] = x1;
            boxes[pos++] = y1;
        }
    }
}

// Matches the extern template declarations in the header, so the member bodies can stay here.
template class PackedBoxIndex<double>;
template class PackedBoxIndex<float>;

} // namespace cavc
