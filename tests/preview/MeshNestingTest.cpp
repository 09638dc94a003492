/*
 * Checks which closed line mesh lies directly inside which, using rectangles whose nesting can be
 * read off their corners. The result has one entry per input mesh: the index of its parent in the
 * same list, or -1. The meshes stay owned by each test while the calls get plain pointers.
 */
#include "LineMeshes.h"

#include <preview/MeshNesting.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

#include <gtest/gtest.h>

namespace {

using preview::test::makeLineMesh;
using preview::test::rectOutline;
using Parents = std::vector<std::int32_t>;

// The pointers are borrowed and keep the order of the input, so they may be used only while that
// vector still holds its meshes.
std::vector<Mesh *> rawMeshes(const std::vector<std::unique_ptr<Mesh>> &meshes)
{
    std::vector<Mesh *> raw;
    for (const auto &m : meshes)
        raw.push_back(m.get());
    return raw;
}

TEST(MeshNesting, NestsSquaresThreeDeep)
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    meshes.push_back(makeLineMesh(rectOutline(0, 0, 10, 10)));
    meshes.push_back(makeLineMesh(rectOutline(2, 2, 8, 8)));
    meshes.push_back(makeLineMesh(rectOutline(4, 4, 6, 6)));
    EXPECT_EQ(preview::findNestingParents(rawMeshes(meshes), true), (Parents{-1, 0, 1}));
    // Reversing the order shows that the parent is the nearest enclosing outline, whatever its
    // index: the smallest square, now first, gets 1 (the middle one) and not 2.
    std::swap(meshes[0], meshes[2]);
    EXPECT_EQ(preview::findNestingParents(rawMeshes(meshes), true), (Parents{1, 2, -1}));
}

TEST(MeshNesting, ConcentricSquaresRelateWithTheirAreaRatio)
{
    const std::unique_ptr<Mesh> outer = makeLineMesh(rectOutline(0, 0, 10, 10));
    const std::unique_ptr<Mesh> inner = makeLineMesh(rectOutline(3, 3, 7, 7));
    const toolpath::OutlineRelation r = preview::relateClosedMeshes(inner.get(), outer.get(), true);
    EXPECT_EQ(r.relation, toolpath::OutlineRelation::SecondEncloses);
    // The inner area over the outer one: 4 x 4 / (10 x 10) = 0.16. The inner mesh is passed first,
    // hence SecondEncloses.
    EXPECT_FLOAT_EQ(r.ratio, 0.16f);
}

TEST(MeshNesting, WorldCoordinatesFollowTheMeshTransform)
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    meshes.push_back(makeLineMesh(rectOutline(0, 0, 10, 10)));
    meshes.push_back(makeLineMesh(rectOutline(3, 3, 7, 7)));
    meshes[1]->setPosition(glm::vec3(100.0f, 0.0f, 0.0f));
    // With true the shift counts: the small square spans x 103..107, clear of the big one. With
    // false the meshes' own coordinates are compared, and 3..7 lies within 0..10.
    EXPECT_EQ(preview::findNestingParents(rawMeshes(meshes), true), (Parents{-1, -1}));
    EXPECT_EQ(preview::findNestingParents(rawMeshes(meshes), false), (Parents{-1, 0}));
}

TEST(MeshNesting, OnlyLineMeshesWithSegmentsTakePart)
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    meshes.push_back(makeLineMesh(rectOutline(0, 0, 10, 10), 0.0f, 1)); // not a line mesh
    meshes.push_back(makeLineMesh(rectOutline(1, 1, 9, 9)));
    meshes.push_back(makeLineMesh({{3, 3}})); // two positions: no segment to nest
    meshes.push_back(std::make_unique<Mesh>(std::string("group")));
    meshes.push_back(makeLineMesh(rectOutline(2, 2, 8, 8)));
    std::vector<Mesh *> raw = rawMeshes(meshes);
    raw.push_back(nullptr);
    // Meshes that take no part keep their place with -1, so indices still match the input. Entry 1
    // has no parent although the rectangle of entry 0 surrounds it, and entry 4 finds entry 1. The
    // null at the end is accepted as well.
    EXPECT_EQ(preview::findNestingParents(raw, true), (Parents{-1, -1, -1, -1, 1, -1}));
}

TEST(MeshNesting, CrossingMeshesAreReportedByIndex)
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    meshes.push_back(makeLineMesh(rectOutline(0, 0, 4, 4)));
    meshes.push_back(makeLineMesh(rectOutline(20, 20, 30, 30)));
    meshes.push_back(makeLineMesh(rectOutline(2, 2, 6, 6)));
    // Caught by hand because the exception's indices are checked too. The squares 0..4 and 2..6
    // cross; the distant one between them in the list makes the expected pair 0 and 2, positions
    // in the input.
    try {
        preview::findNestingParents(rawMeshes(meshes), true);
        FAIL() << "crossing meshes nested";
    } catch (const toolpath::OutlinesCrossError &e) {
        EXPECT_EQ(e.first, 0u);
        EXPECT_EQ(e.second, 2u);
    }
}

} // namespace
