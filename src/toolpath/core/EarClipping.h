#pragma once

// Triangulation of a polygon with holes by ear clipping over circular node rings, with a
// z-order (Morton code) index of the nodes for inputs above 80 points. Feeds the filled-region
// previews.

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace toolpath {

// A polygon vertex in its ring. Nodes belong to the triangulator's pool and live until the
// next triangulation.
struct EarNode
{
    std::uint32_t i = 0; // vertex number across all rings
    double x = 0.0;
    double y = 0.0;
    EarNode *prev = nullptr;
    EarNode *next = nullptr;
    std::int32_t z = 0; // z-order code, 0 until computed
    EarNode *prevZ = nullptr;
    EarNode *nextZ = nullptr;
    bool steiner = false; // the node stands for a one-point hole
};

// One triangulator per thread; reusable. Degenerate input gives no triangles, never an error.
class EarTriangulator
{
public:
    using Ring = std::vector<glm::dvec2>;

    EarTriangulator();
    ~EarTriangulator();
    EarTriangulator(const EarTriangulator &) = delete;
    EarTriangulator &operator=(const EarTriangulator &) = delete;

    // Ring 0 is the outer boundary, rings 1... holes, in either orientation; the vertices of
    // all rings are numbered consecutively in ring order. Fills indices() with three vertex
    // numbers per triangle; none for rings of fewer than three distinct points or for a
    // coordinate that is not finite.
    void triangulate(const std::vector<Ring> &polygon);
    const std::vector<std::uint32_t> &indices() const { return m_indices; }
    // Whether the last triangulation used the z-order index (more than 80 counted points).
    bool usedHashing() const { return m_hashing; }

    // The ring as linked nodes numbered from the vertex counter on: the outer ring
    // (clockwise set) in the order whose shoelace sum of (x_j - x_i)(y_i + y_j) is positive,
    // a hole in the opposite one. A repeated first point at the end is dropped. Returns the
    // last inserted node, null for an empty ring.
    EarNode *buildEarRing(const Ring &ring, bool clockwise);
    // A pool node linked in after last (a ring of its own without last).
    EarNode *insertEarNode(std::uint32_t number, const glm::dvec2 &point, EarNode *last);

private:
    class NodePool;
    class BridgeRows;

    void earClippingLoop(EarNode *ear, int pass);
    bool isEar(const EarNode *ear) const;
    bool isEarHashed(const EarNode *ear) const;
    EarNode *cureLocalIntersections(EarNode *start);
    void splitEarClipping(EarNode *start);
    EarNode *bridgeHoles(const std::vector<Ring> &polygon, EarNode *outer);
    EarNode *holeBridgeNode(const EarNode *hole, const BridgeRows &rows) const;
    EarNode *splitEarRing(EarNode *a, EarNode *b);
    EarNode *filterEarRing(EarNode *start, EarNode *end);
    void indexCurve(EarNode *start) const;
    std::int32_t zOrder(double x, double y) const;

    std::vector<std::uint32_t> m_indices;
    std::uint32_t m_vertexCount = 0;
    bool m_hashing = false;
    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_invSize = 0.0;
    std::unique_ptr<NodePool> m_pool;
};

} // namespace toolpath
