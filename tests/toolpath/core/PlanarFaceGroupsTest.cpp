/*
 * Checks how toolpath::planarFaceGroups splits a triangle mesh into groups of adjoining, nearly
 * parallel faces. Each test builds a TestMesh from points and index triples, passes raw face
 * pointers to the function and compares the groups that come back. The mesh owns the faces and
 * half-edges, so it has to outlive those groups.
 */
#include <toolpath/core/internal/PlanarFaceGroups.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct TestFace;

struct TestHalfEdge
{
    // Stays null on an open border, where no other triangle runs the edge the opposite way.
    TestHalfEdge *twin = nullptr;
    TestFace *face = nullptr;
};

struct TestFace
{
    std::vector<TestHalfEdge *> halfEdges;
    glm::dvec3 normal{0.0};
};

// Triangles with unit normals and twins matched across shared edges.
struct TestMesh
{
    // Triangles sharing an edge must be wound the same way round, since twins are found by
    // reversed vertex pairs.
    TestMesh(const std::vector<glm::dvec3> &points, const std::vector<std::array<int, 3>> &tris)
    {
        std::map<std::pair<int, int>, TestHalfEdge *> byEnds;
        for (const auto &t : tris) {
            faces.push_back(std::make_unique<TestFace>());
            TestFace *f = faces.back().get();
            // The winding picks the side the normal points to; a triangle without area would give
            // NaN here.
            f->normal = glm::normalize(
                glm::cross(points[t[1]] - points[t[0]], points[t[2]] - points[t[0]]));
            for (int k = 0; k < 3; ++k) {
                edges.push_back(std::make_unique<TestHalfEdge>());
                TestHalfEdge *e = edges.back().get();
                e->face = f;
                f->halfEdges.push_back(e);
                byEnds[{t[k], t[(k + 1) % 3]}] = e;
            }
        }
        // In {0,1,2} and {1,3,2}, edge 1 to 2 finds 2 to 1; the other four stay unpaired.
        for (auto &entry : byEnds) {
            const auto twin = byEnds.find({entry.first.second, entry.first.first});
            if (twin != byEnds.end())
                entry.second->twin = twin->second;
        }
    }

    std::vector<TestFace *> list() const
    {
        std::vector<TestFace *> out;
        for (const auto &f : faces)
            out.push_back(f.get());
        return out;
    }

    // Held by pointer so that the addresses kept in the half-edges survive growth of the vector.
    std::vector<std::unique_ptr<TestFace>> faces;
    std::vector<std::unique_ptr<TestHalfEdge>> edges;
};

TEST(PlanarFaceGroups, BoxGivesOnePatchPerSide)
{
    // Top, bottom, y = 0, y = 1, x = 0, x = 1, then the same sides again, all wound outwards.
    const TestMesh box(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{4, 5, 6},
         {0, 2, 1},
         {0, 1, 5},
         {3, 7, 6},
         {0, 4, 7},
         {1, 2, 6},
         {4, 6, 7},
         {0, 3, 2},
         {0, 5, 4},
         {3, 6, 2},
         {0, 7, 3},
         {1, 6, 5}});
    const auto groups = toolpath::planarFaceGroups(box.list());
    ASSERT_EQ(groups.size(), 6u);
    for (std::size_t g = 0; g < 6; ++g) {
        ASSERT_EQ(groups[g].size(), 2u);
        // Seeds in list order; each side's second triangle sits six places later.
        EXPECT_EQ(groups[g][0], box.faces[g].get());
        EXPECT_EQ(groups[g][1], box.faces[g + 6].get());
    }
}

TEST(PlanarFaceGroups, NeighboursJoinOnlyWhenNearlyParallel)
{
    struct Case
    {
        double lift; // of the far corner: the fold between the two triangles
        std::size_t groups;
    };
    // 0.02 leaves the normals 0.9996 apart, 0.1 only 0.990.
    for (const Case &c : {Case{0.0, 1}, Case{0.02, 1}, Case{0.1, 2}}) {
        SCOPED_TRACE(c.lift);
        const TestMesh fold({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, c.lift}},
                            {{0, 1, 2}, {1, 3, 2}});
        EXPECT_EQ(toolpath::planarFaceGroups(fold.list()).size(), c.groups);
    }
}

TEST(PlanarFaceGroups, FacesOutsideTheListStayOut)
{
    const TestMesh flat({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    // Face 0 is coplanar and reachable through the shared edge's twin, yet it was not passed in.
    const auto groups = toolpath::planarFaceGroups(std::vector<TestFace *>{flat.faces[1].get()});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], std::vector<TestFace *>{flat.faces[1].get()});
}

} // namespace
