#pragma once

#include "ToolMeshes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The simulated stock as it is drawn, block by block in one vertex buffer of ToolMeshes' layout
// (position then normal, 6 floats a vertex, triangle order). Each block keeps a range of its
// own, so that a new stock uploads only the pieces it has not uploaded before, in place. A
// piece that outgrows its range moves to a free one with room to grow on, left by another or at
// the buffer's end; once none is left the buffer is made again. GUI thread, with the view's
// context current.
class DrawnStockBuffer
{
public:
    // One block's floats; null for a block with nothing to draw.
    using Piece = std::shared_ptr<const std::vector<float>>;

    DrawnStockBuffer() = default;
    ~DrawnStockBuffer();
    DrawnStockBuffer(const DrawnStockBuffer &) = delete;
    DrawnStockBuffer &operator=(const DrawnStockBuffer &) = delete;

    // The pieces of a stock in block order. A piece is known by its object: the one uploaded
    // for the block last time is not uploaded again. In another context than the buffer's, or
    // with another number of blocks, the buffer is made again. Without a context nothing is.
    void update(const std::vector<Piece> &pieces);
    // Frees the GL objects; the next update makes them again.
    void release();

    // The buffer and its array for the stock's draw.
    ToolMeshPart &part() { return m_part; }
    // The vertex ranges the draw covers (first, count), neighbouring ones joined.
    const std::vector<std::int32_t> &drawFirsts() const { return m_drawFirsts; }
    const std::vector<std::int32_t> &drawCounts() const { return m_drawCounts; }
    // Vertices drawn, over all ranges.
    std::int64_t drawnVertices() const { return m_drawnVertices; }
    // What the last update sent: floats, and whether it made the buffer again.
    std::size_t lastUploadFloats() const { return m_lastUploadFloats; }
    bool lastRebuilt() const { return m_lastRebuilt; }

private:
    struct Range
    {
        std::int64_t first = 0;
        std::int64_t room = 0;
        std::int64_t count = 0;
        // Outgrew a range once: has room to grow.
        bool grows = false;
        // The piece uploaded here; only its identity is read.
        std::weak_ptr<const std::vector<float>> uploaded;
    };

    void rebuild(const std::vector<Piece> &pieces);
    void updateDrawRanges();

    ToolMeshPart m_part;
    std::vector<Range> m_ranges;
    // Unused ranges before the end, first -> size.
    std::map<std::int64_t, std::int64_t> m_holes;
    // Vertices: the buffer's size and the start of its unused end.
    std::int64_t m_capacity = 0;
    std::int64_t m_end = 0;
    std::vector<std::int32_t> m_drawFirsts;
    std::vector<std::int32_t> m_drawCounts;
    std::int64_t m_drawnVertices = 0;
    std::size_t m_lastUploadFloats = 0;
    bool m_lastRebuilt = false;
};
