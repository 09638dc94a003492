/*
 * Checks a handful of small toolpath helpers against values worked out by hand: signed area, point
 * predicates, a linear map, move replacement and the border loops of face groups. The loop tests
 * build a Mesh from vertex triples, pick faces from it in a chosen order and hand them to
 * boundaryLoops as groups of pointers. The half-edges that come back are turned into vertex pairs,
 * so a result compares directly with a literal list. Those pointers lead into the Mesh, which must
 * outlive them.
 */
#include <toolpath/ToolpathError.h>
#include <toolpath/core/BoundaryLoops.h>
#include <toolpath/core/internal/PointPredicates.h>
#include <toolpath/path/FilledRegions.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace smallhelpers {

using namespace toolpath;

TEST(PolygonArea, IsSignedByTheWindingAndZeroBelowThreePoints)
{
    const std::vector<glm::dvec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    EXPECT_DOUBLE_EQ(polygonArea(square), 1.0);
    EXPECT_DOUBLE_EQ(polygonArea({square.rbegin(), square.rend()}), -1.0);
    EXPECT_DOUBLE_EQ(polygonArea({{0, 0}, {5, 5}}), 0.0);
}

TEST(PointPredicates, UseTheirFixedTolerances)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(samePoint3({1, 2, 3}, {1, 2, 3 + 1e-10}));
    // A difference of 1e-11 in x already fails, while 1e-10 in z passed above: the tolerance is
    // for z, not for x.
    EXPECT_FALSE(samePoint3({1, 2, 3}, {1 + 1e-11, 2, 3}));
    EXPECT_FALSE(samePoint3({1, 2, 3}, {1, 2, 3 + 2e-9}));
    EXPECT_FALSE(samePoint3({nan, 2, 3}, {nan, 2, 3}));

    EXPECT_TRUE(nearPoint2({0, 0}, {6e-8, 8e-8})); // exactly 1e-7 apart
    // Each axis alone is within 1e-7, but the distance is about 1.41e-7, so a per-axis test would
    // wrongly pass here.
    EXPECT_FALSE(nearPoint2({0, 0}, {1e-7, 1e-7}));
    EXPECT_DOUBLE_EQ(distance2D({1, 1}, {4, 5}), 5.0);
    // No overflow in the squares where a plain sqrt(dx * dx + dy * dy) would give infinity.
    EXPECT_DOUBLE_EQ(distance2D({0, 0}, {3e200, 4e200}), 5e200);

    // NaN is neither above nor below zero, so it gets 0 just as both zeros do.
    const std::pair<double, int> signs[] = {{2.5, 1}, {-1e-300, -1}, {0.0, 0}, {-0.0, 0}, {nan, 0}};
    for (const auto &[v, s] : signs)
        EXPECT_EQ(signOf(v), s) << v;

    // Maps 10..20 onto 100..0: 12.5 is a quarter of the way, giving 75, and 30 is twice the way,
    // giving 100 - 200 = -100.
    const LinearMap m{10, 20, 100, 0};
    EXPECT_DOUBLE_EQ(m.map(10), 100);
    EXPECT_DOUBLE_EQ(m.map(20), 0);
    EXPECT_DOUBLE_EQ(m.map(12.5), 75);
    EXPECT_DOUBLE_EQ(m.map(30), -100); // not clamped
}

TEST(PathHelper, SetVerticesReplacesTheMoves)
{
    PathHelper helper;
    helper.moves = {toolpathPoint(1, 1, 1, kCutMoveKind)};
    helper.setVertices(
        {toolpathPoint(2, 0, 0, kTravelMoveKind), toolpathPoint(3, 0, 0, kCutMoveKind)});
    ASSERT_EQ(helper.moves.size(), 2u);
    EXPECT_EQ(helper.moves[1].x, 3.0);
    // The argument is the very vector being replaced, so its moves must not be lost before they
    // are read.
    helper.setVertices(helper.moves); // to itself
    EXPECT_EQ(helper.moves.size(), 2u);
}

// A tiny half-edge mesh: each triangle's three half-edges run a -> b -> c, twins matched by
// their reversed vertex pair.
struct Face;
struct HalfEdge
{
    HalfEdge *next = nullptr;
    // Stays null where no triangle runs the same edge the other way, which makes it a border of
    // the mesh.
    HalfEdge *twin = nullptr;
    Face *face = nullptr;
    int from = 0;
    int to = 0;
};
struct Face
{
    std::vector<HalfEdge *> halfEdges;
};
struct Mesh
{
    // Deques, because growing one at its end leaves existing elements in place; a vector could
    // reallocate and break the stored pointers.
    std::deque<HalfEdge> edges;
    std::deque<Face> faces;

    explicit Mesh(const std::vector<std::array<int, 3>> &triangles)
    {
        // Keyed by direction, so neighbouring triangles must wind the same way; a repeated
        // directed pair would replace the earlier entry.
        std::map<std::pair<int, int>, HalfEdge *> byEnds;
        for (const auto &t : triangles) {
            Face &face = faces.emplace_back();
            for (int k = 0; k < 3; ++k) {
                HalfEdge &e = edges.emplace_back();
                e.face = &face;
                e.from = t[k];
                e.to = t[(k + 1) % 3];
                face.halfEdges.push_back(&e);
                byEnds[{e.from, e.to}] = &e;
            }
            // Needs its own pass, since an edge's successor may not exist yet while the three are
            // being added.
            for (int k = 0; k < 3; ++k)
                face.halfEdges[k]->next = face.halfEdges[(k + 1) % 3];
        }
        for (auto &[ends, e] : byEnds) {
            const auto twin = byEnds.find({ends.second, ends.first});
            if (twin != byEnds.end())
                e->twin = twin->second;
        }
    }
    // Keeps the order given, which decides where a loop starts; the indices are not checked.
    std::vector<Face *> group(std::initializer_list<int> which)
    {
        std::vector<Face *> out;
        for (const int i : which)
            out.push_back(&faces[i]);
        return out;
    }
    std::vector<Face *> all()
    {
        std::vector<Face *> out;
        for (Face &f : faces)
            out.push_back(&f);
        return out;
    }
};

using Loop = std::vector<std::pair<int, int>>;
using Groups = std::vector<std::vector<Face *>>;

std::vector<Loop> vertexLoops(const std::vector<std::vector<HalfEdge *>> &loops)
{
    std::vector<Loop> out;
    for (const auto &loop : loops) {
        Loop &l = out.emplace_back();
        for (const HalfEdge *e : loop)
            l.emplace_back(e->from, e->to);
    }
    return out;
}

TEST(BoundaryLoops, FollowsTheBorderOfEachGroupFromItsFirstBorderEdge)
{
    // 0-1-2 and 0-2-3 make a square; a 3x3 grid of vertices makes a square of 8 triangles.
    Mesh two({{0, 1, 2}, {0, 2, 3}});
    // Vertices are numbered row by row, so 4 is the middle one and appears in no expected loop.
    Mesh grid(
        {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7}, {3, 7, 6}, {4, 5, 8}, {4, 8, 7}});
    // A square frame around a square hole (outer 0-3, inner 4-7).
    Mesh frame(
        {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}});

    struct Case
    {
        const char *name;
        std::vector<Loop> loops;
        std::vector<Loop> expected;
    };
    // In the frame, the inner loop starts at 5-4, the first hole edge in face order, and runs
    // opposite to the outer one.
    const Case cases[] = {
        {"one triangle",
         vertexLoops(boundaryLoops(Groups{two.group({0})})),
         {{{0, 1}, {1, 2}, {2, 0}}}},
        {"two triangles sharing an edge",
         vertexLoops(boundaryLoops(Groups{two.all()})),
         {{{0, 1}, {1, 2}, {2, 3}, {3, 0}}}},
        {"grid of eight",
         vertexLoops(boundaryLoops(Groups{grid.all()})),
         {{{0, 1}, {1, 2}, {2, 5}, {5, 8}, {8, 7}, {7, 6}, {6, 3}, {3, 0}}}},
        {"frame: outer and inner border",
         vertexLoops(boundaryLoops(Groups{frame.all()})),
         {{{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {{5, 4}, {4, 7}, {7, 6}, {6, 5}}}},
        // The first face's first edge is shared, so the loop starts at its second.
        {"starts at the first border edge in face order",
         vertexLoops(boundaryLoops(Groups{two.group({1, 0})})),
         {{{2, 3}, {3, 0}, {0, 1}, {1, 2}}}},
        {"a twin outside the group is a border; groups in order",
         vertexLoops(boundaryLoops(Groups{two.group({1}), two.group({0})})),
         {{{0, 2}, {2, 3}, {3, 0}}, {{0, 1}, {1, 2}, {2, 0}}}},
        {"no groups", vertexLoops(boundaryLoops(Groups{})), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.loops, c.expected) << c.name;
}

TEST(BoundaryLoops, RefusesTwinsThatCircleAVertexForever)
{
    // Edge 0-1 has no twin, so a walk starts there. Its next is 1-2, whose twin is 0-1, whose next
    // is 1-2 again.
    Mesh bad({{0, 1, 2}});
    // The second edge's twin leads back to itself through the first edge's next.
    bad.edges[1].twin = &bad.edges[0];
    EXPECT_THROW(boundaryLoops(Groups{bad.all()}), ToolpathError);
}

} // namespace smallhelpers
