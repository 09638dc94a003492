/*
 * Checks that a DrawnStockBuffer, updated block by block, holds and draws the same triangles as a
 * mesh made afresh. Each test passes a vector with one piece per block to update, then reads the
 * buffer's draw ranges back from GL and compares them as a multiset, because the place of a block
 * in the buffer is free to change. Pieces are shared and compared by pointer, so an unchanged
 * block is one that keeps its pointer between two updates. The first test cuts a real stock and
 * also compares rendered pictures, while the others use made-up pieces to force growth, emptying
 * and a new block count.
 */
#include "GlFixture.h"

#include <render/dexel/DrawnStockBuffer.h>
#include <render/dexel/ToolMeshes.h>
#include <render/dexel/TriDexelStockShading.h>
#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelMeshing.h>
#include <tridexel/TriDexelProgram.h>
#include <tridexel/TriDexelStock.h>

#include <QOpenGLExtraFunctions>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace tridexel;

namespace {

// A triangle's 18 floats, rotated so that the order of its corners does not count.
using Triangle = std::array<float, 18>;

// Each corner is six floats, position then normal. The corners are rotated until the least comes
// first, so B C A becomes C A B and then A B C. Rotation keeps the winding, so a flipped triangle
// still counts as different. A multiset is used because a triangle drawn twice must not equal one
// drawn once.
std::multiset<Triangle> trianglesOf(const float *v, std::size_t floats)
{
    std::multiset<Triangle> set;
    for (std::size_t t = 0; t + 18 <= floats; t += 18) {
        std::array<std::array<float, 6>, 3> corner;
        for (std::size_t k = 0; k < 3; ++k)
            std::copy(v + t + 6 * k, v + t + 6 * k + 6, corner[k].begin());
        while (!(corner[0] <= corner[1] && corner[0] <= corner[2]))
            std::rotate(corner.begin(), corner.begin() + 1, corner.end());
        Triangle tri;
        for (std::size_t k = 0; k < 3; ++k)
            std::copy(corner[k].begin(), corner[k].end(), tri.begin() + std::ptrdiff_t(6 * k));
        set.insert(tri);
    }
    return set;
}

class DrawnStockBufferGl : public GlTest
{
protected:
    // What the buffer's draw ranges hold, read back from the GL buffer.
    std::multiset<Triangle> drawnTriangles(DrawnStockBuffer &buffer)
    {
        QOpenGLExtraFunctions &f = gl();
        std::vector<float> all;
        f.glBindBuffer(GL_ARRAY_BUFFER, buffer.part().vertexBuffer);
        for (std::size_t r = 0; r < buffer.drawFirsts().size(); ++r) {
            // A vertex is 24 bytes, six floats, and draw ranges count in vertices: a first of 3
            // starts at byte 72.
            const GLintptr offset = GLintptr(buffer.drawFirsts()[r]) * 24;
            const GLsizeiptr bytes = GLsizeiptr(buffer.drawCounts()[r]) * 24;
            // Mapping a length of zero is a GL error, so an empty draw range would end up in the
            // failure below.
            const void *mapped =
                f.glMapBufferRange(GL_ARRAY_BUFFER, offset, bytes, GL_MAP_READ_BIT);
            if (!mapped) {
                // A fatal assertion needs a function returning void, so the failure is recorded
                // and the loop left; the triangles read so far are still returned.
                ADD_FAILURE() << "range " << r << " could not be read back";
                break;
            }
            const std::size_t at = all.size();
            all.resize(at + std::size_t(bytes) / sizeof(float));
            // The copy has to come before the unmap, which makes the mapped pointer invalid.
            std::memcpy(all.data() + at, mapped, std::size_t(bytes));
            f.glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        f.glBindBuffer(GL_ARRAY_BUFFER, 0);
        return trianglesOf(all.data(), all.size());
    }
};

// Cuts into a stock of 4 x 4 x 2 blocks (16 mm each), the drawn stock handed to one buffer
// after each: what the buffer draws, read back, is the whole stock's mesh thinned on the
// stock's grid, made from nothing kept, and only the pieces that changed were sent. The last
// cuts grow blocks past their ranges until the buffer has to be made again.
TEST_F(DrawnStockBufferGl, PublishesWithChangedBlocksDrawTheWholeFreshMesh)
{
    struct Cut
    {
        const char *name;
        double diameter, x0, y0, x1, y1, z;
    };
    // Equal start and end points make a plunge, different ones a slot. With diameter 3 at x 15.5
    // the tool covers 14 to 17 and so crosses the block side at 16.
    const Cut cuts[] = {
        {"inside a block", 2, 8, 8, 8, 8, -2},
        {"across a block's side", 3, 15.5, 40, 15.5, 40, -3},
        {"at a block's corner", 3, 16, 16, 16, 16, -4},
        {"a pocket that outgrows its block's range", 8, 40, 8, 40, 8, -8},
        {"a slot over many blocks", 4, 3, 28, 47, 28, -12},
        {"another slot", 4, 28, 3, 28, 47, -15},
    };
    TriDexelLoadOptions o;
    o.reuseMeshBlocks = true;
    const char stock[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n";
    const TriDexelProgram start = parseTriDexelProgram(std::string(stock) + "G0 Z5\n", o);
    TriDexelStock s({start.stockMin, start.stockMax}, 0.5, false, o);
    // The cache lives through all the cuts, so that blocks a cut leaves alone can come back as the
    // same piece.
    TriDexelMeshCache cache;
    // Small enough that every piece is thinned.
    const std::size_t budget = buildTriDexelDualContourMesh(s).indices.size() / 3 / 8;
    // The grid is taken once, from the uncut stock, and thins each fresh mesh below. Thinning on
    // another grid would give other triangles than the reused pieces.
    const TriDexelDrawnGrid grid = triDexelDrawnGrid(s, budget);

    // The vertex count is checked apart from the triangles: fresh counts floats, six to a vertex.
    const auto expectFresh = [&](DrawnStockBuffer &buffer) {
        TriDexelMesh whole = buildTriDexelDualContourMesh(s);
        thinTriDexelMeshOnGrid(whole, grid);
        const std::vector<float> fresh = flatTriDexelMeshVertices(whole);
        ASSERT_FALSE(fresh.empty());
        EXPECT_EQ(buffer.drawnVertices() * 6, std::int64_t(fresh.size()));
        EXPECT_TRUE(drawnTriangles(buffer) == trianglesOf(fresh.data(), fresh.size()));
    };

    DrawnStockBuffer buffer;
    TriDexelDrawnStock drawn = buildTriDexelDrawnStockReusing(s, cache, budget);
    ASSERT_EQ(drawn.pieces.size(), s.dirtyBlocks.size());
    buffer.update(drawn.pieces);
    EXPECT_TRUE(buffer.lastRebuilt());
    expectFresh(buffer);
    // The same stock again sends nothing.
    buffer.update(drawn.pieces);
    EXPECT_EQ(buffer.lastUploadFloats(), 0u);
    expectFresh(buffer);

    bool rebuilt = false;
    for (const Cut &c : cuts) {
        SCOPED_TRACE(c.name);
        char moves[300];
        std::snprintf(moves, sizeof moves,
                      ";@FNK|TOOL|number=1|type=Flat End|diameter=%g|flutelength=30\n"
                      "T1 G0 X%g Y%g Z5\nG1 Z%g\nG1 X%g Y%g\nG0 Z5\n",
                      c.diameter, c.x0, c.y0, c.z, c.x1, c.y1);
        const TriDexelProgram p = parseTriDexelProgram(std::string(stock) + moves, o);
        // Each program holds just its own cut, but s is the same stock throughout, so the cuts add
        // up.
        cutTriDexelMoves(s, p, 0, p.moves.size());
        TriDexelDrawnStock next = buildTriDexelDrawnStockReusing(s, cache, budget);
        ASSERT_EQ(next.pieces.size(), drawn.pieces.size());
        std::size_t changedFloats = 0, totalFloats = 0;
        for (std::size_t b = 0; b < next.pieces.size(); ++b) {
            const std::size_t floats = next.pieces[b] ? next.pieces[b]->size() : 0;
            totalFloats += floats;
            // The previous pieces are still held by drawn at this point, so a new piece cannot
            // share an address with an old one. That is why drawn is replaced after the count.
            if (next.pieces[b] != drawn.pieces[b])
                changedFloats += floats;
        }
        buffer.update(next.pieces);
        drawn = std::move(next);
        expectFresh(buffer);
        // A buffer made again has to send all pieces; otherwise the upload must match the changed
        // pieces float for float. Which cut forces the rebuild is left open, but one has to.
        if (buffer.lastRebuilt()) {
            rebuilt = true;
            EXPECT_EQ(buffer.lastUploadFloats(), totalFloats);
        } else {
            EXPECT_LT(changedFloats, totalFloats);
            EXPECT_EQ(buffer.lastUploadFloats(), changedFloats);
        }
    }
    EXPECT_TRUE(rebuilt) << "no cut outgrew the buffer";

    // Drawn, its ranges show what the whole fresh mesh in one buffer shows.
    ASSERT_GT(buffer.drawFirsts().size(), 1u);
    TriDexelMesh whole = buildTriDexelDualContourMesh(s);
    thinTriDexelMeshOnGrid(whole, grid);
    ToolMeshPart fresh = uploadToolMeshPart(flatTriDexelMeshVertices(whole), {}, {});
    TriDexelStockShading shading;
    shading.buildTriDexelPreviewProgram();
    TriDexelShadingInputs in;
    const glm::vec3 low(float(start.stockMin[0]), float(start.stockMin[1]),
                        float(start.stockMin[2]));
    const glm::vec3 high(float(start.stockMax[0]), float(start.stockMax[1]),
                         float(start.stockMax[2]));
    // The eye is about 98.6 from the stock's centre, and the stock reaches about 37 from there, so
    // it lies well between the near plane at 1 and the far plane at 500.
    in.cameraPosition = 0.5f * (low + high) + glm::vec3(-35, -60, 70);
    in.view = glm::lookAt(in.cameraPosition, 0.5f * (low + high), glm::vec3(0, 0, 1));
    in.projection = glm::perspective(0.7853982f, 1.0f, 1.0f, 500.0f);
    in.stockMin = low;
    in.stockMax = high;
    in.maxDepth = triDexelMaxDepth(low, high, 0.5f);
    clear();
    shading.draw(fresh, in, true, glm::vec3(1));
    const QImage expected = image();
    clear();
    shading.draw(buffer, in, true, glm::vec3(1));
    const QImage got = image();
    save("drawn-stock-buffer.png");
    int shown = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            shown += expected.pixel(x, y) != qRgb(0, 0, 0);
            differing += got.pixel(x, y) != expected.pixel(x, y);
        }
    // Two black pictures would also be equal, so the stock has to fill over a quarter of the view
    // before equality means anything.
    EXPECT_GT(shown, kWidth * kHeight / 4);
    EXPECT_EQ(differing, 0);
    releaseToolMeshPart(fresh);
    shading.release();
}

// Blocks growing and shrinking publish after publish, some past their ranges and into ranges
// others left: what the buffer draws is always the pieces of the last publish.
TEST_F(DrawnStockBufferGl, GrowingAndShrinkingBlocksKeepTheirOwnRanges)
{
    // Triangles of block b, version v, each a place of its own.
    const auto piece = [](std::size_t b, int triangles, int v) -> DrawnStockBuffer::Piece {
        if (triangles == 0)
            return nullptr;
        std::vector<float> f;
        for (int t = 0; t < triangles; ++t)
            for (const auto &[dx, dy] :
                 {std::pair{0.f, 0.f}, std::pair{0.5f, 0.f}, std::pair{0.f, 0.5f}})
                f.insert(f.end(), {float(b) * 1000 + float(t) + dx, dy, float(v), 0, 0, 1});
        return std::make_shared<const std::vector<float>>(f);
    };
    constexpr std::size_t kBlocks = 16;
    std::vector<int> sizes(kBlocks, 200);
    std::vector<DrawnStockBuffer::Piece> pieces(kBlocks);
    for (std::size_t b = 0; b < kBlocks; ++b)
        pieces[b] = piece(b, sizes[b], 0);
    DrawnStockBuffer buffer;
    buffer.update(pieces);
    unsigned seed = 7;
    // A fixed seed makes each run publish the same sequence. The upper bits are used because the
    // low bits of such a generator repeat after short periods. The first draw is 52332, which
    // modulo 3 is 0, so the first publish changes one block.
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int placed = 0, rebuilds = 0;
    for (int v = 1; v <= 60; ++v) {
        SCOPED_TRACE(v);
        for (unsigned k = 0, n = 1 + next(3); k < n; ++k) {
            const std::size_t b = next(kBlocks);
            // Mostly growing, as a cut into a flat face does; now and then emptied.
            sizes[b] = next(8) == 0 ? 0 : std::max(0, sizes[b] + int(next(160)) - 50);
            pieces[b] = piece(b, sizes[b], v);
        }
        buffer.update(pieces);
        (buffer.lastRebuilt() ? rebuilds : placed) += 1;
        std::vector<float> all;
        for (const auto &p : pieces)
            if (p)
                all.insert(all.end(), p->begin(), p->end());
        ASSERT_TRUE(drawnTriangles(buffer) == trianglesOf(all.data(), all.size()));
    }
    // Both paths must have been taken, and placing changed blocks in the existing buffer has to be
    // the more frequent one.
    EXPECT_GT(placed, rebuilds);
    EXPECT_GT(rebuilds, 0);
}

// A block emptied draws nothing; another number of blocks makes the buffer again.
TEST_F(DrawnStockBufferGl, EmptiedBlocksAndAnotherNumberOfBlocks)
{
    const auto piece = [](float x) {
        std::vector<float> v;
        for (const auto &[dx, dy] : {std::pair{0.f, 0.f}, std::pair{1.f, 0.f}, std::pair{0.f, 1.f}})
            v.insert(v.end(), {x + dx, dy, 0.0f, 0.0f, 0.0f, 1.0f});
        return std::make_shared<const std::vector<float>>(v);
    };
    DrawnStockBuffer buffer;
    // The empty block in the middle must add no triangles between its neighbours.
    const std::vector<DrawnStockBuffer::Piece> two = {piece(0), nullptr, piece(5)};
    buffer.update(two);
    std::vector<float> expected = *two[0];
    expected.insert(expected.end(), two[2]->begin(), two[2]->end());
    EXPECT_TRUE(drawnTriangles(buffer) == trianglesOf(expected.data(), expected.size()));

    buffer.update({two[0], nullptr, nullptr});
    EXPECT_FALSE(buffer.lastRebuilt());
    EXPECT_TRUE(drawnTriangles(buffer) == trianglesOf(two[0]->data(), two[0]->size()));

    // This piece was at index 2 before and is now at index 0, so the changed block count has to
    // force a rebuild even though the piece itself is known.
    const std::vector<DrawnStockBuffer::Piece> one = {two[2]};
    buffer.update(one);
    EXPECT_TRUE(buffer.lastRebuilt());
    EXPECT_TRUE(drawnTriangles(buffer) == trianglesOf(two[2]->data(), two[2]->size()));
    buffer.release();
    EXPECT_EQ(buffer.part().vertexBuffer, 0u);
    EXPECT_TRUE(buffer.drawFirsts().empty());
}

} // namespace
