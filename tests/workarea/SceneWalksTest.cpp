// The controller's scene walks, its small plane geometry and its scene queries.
#include "ControllerFixture.h"

#include <workarea/internal/ControllerGeometry.h>
#include <workarea/internal/SceneWalks.h>

#include <project/Graphics.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>


#include <algorithm>
#include <random>

namespace controllertest {
namespace {

using glm::dvec2;

// The corners run counter-clockwise from the lower left, and the first is not repeated at the end.
std::vector<glm::vec2> square(float x0, float y0, float size)
{
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

TEST(ControllerGeometry, ConvexHullRunsCounterClockwiseWithoutInnerOrCollinearPoints)
{
    using ControllerGeometry::convexHull2D;
    // The comparison is exact, so it fixes the starting corner as well as the direction, and the
    // inner point must be gone.
    EXPECT_EQ(convexHull2D({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, 0.0),
              (std::vector<dvec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // Three points on a line still give their two ends, while an input of only two points gives
    // nothing.
    EXPECT_EQ(convexHull2D({{0, 0}, {1, 1}, {2, 2}}, 0.0), (std::vector<dvec2>{{0, 0}, {2, 2}}));
    EXPECT_TRUE(convexHull2D({{0, 0}, {1, 1}}, 0.0).empty());
}

// Sorting with an order that is not a strict weak one is undefined: the tolerant order must be
// one on points whose x differ by less than its step.
TEST(ControllerGeometry, TolerantOrderIsAStrictWeakOrder)
{
    using ControllerGeometry::lessXYTolerant;
    // A fixed seed gives the same points on each run. Sixty of them within 0.004 in x make near
    // ties common, which is where a tolerant order can fail.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0.0, 0.004), y(0.0, 1.0);
    std::vector<dvec2> points(60);
    for (dvec2 &p : points)
        p = {x(random), y(random)};
    for (const dvec2 &a : points) {
        EXPECT_FALSE(lessXYTolerant(a, a));
        for (const dvec2 &b : points)
            for (const dvec2 &c : points) {
                if (lessXYTolerant(a, b) && lessXYTolerant(b, c)) {
                    ASSERT_TRUE(lessXYTolerant(a, c));
                }
                // Two points tie when neither comes before the other, and ties must carry over. A
                // plain "differs by more than 0.001" would break this: 0 ties with 0.0008 and
                // 0.0008 with 0.0016, yet 0 comes before 0.0016.
                const bool ab = !lessXYTolerant(a, b) && !lessXYTolerant(b, a);
                const bool bc = !lessXYTolerant(b, c) && !lessXYTolerant(c, b);
                if (ab && bc) {
                    ASSERT_TRUE(!lessXYTolerant(a, c) && !lessXYTolerant(c, a));
                }
            }
    }
    std::vector<dvec2> thinned = {{2, 0}, {0, 0}, {0.0005, 0.0005}, {1, 1}};
    // The point at (0.0005, 0.0005) lies about 0.0007 from the origin, inside the 0.001 step, and
    // is dropped. The others come back sorted by x.
    ControllerGeometry::sortAndThinPoints(thinned, 0.001);
    EXPECT_EQ(thinned, (std::vector<dvec2>{{0, 0}, {1, 1}, {2, 0}}));
}

TEST(ControllerGeometry, PerpendicularDirections)
{
    // The dot products of the two pairs are 0.0009 and 0.0011, so the accepted limit lies between
    // them.
    EXPECT_TRUE(ControllerGeometry::isNearlyPerpendicular({1, 0}, {0.0009, 1}));
    EXPECT_FALSE(ControllerGeometry::isNearlyPerpendicular({1, 0}, {0.0011, 1}));
    EXPECT_EQ(ControllerGeometry::cross2D({1, 0}, {0, 1}), 1.0);
}

using ControllerScene = ControllerTest;

TEST_F(ControllerScene, WalksCollectAndShowWhatTheyAreGiven)
{
    Mesh *a = addOutline(square(0, 0, 10));
    Mesh *hidden = addOutline(square(20, 0, 10));
    hidden->setVisible(false);
    auto *group = new Mesh(std::string("group"));
    a->add(group); // no geometry
    Mesh *child = addOutline(square(40, 0, 10));
    // The reference keeps the child alive between leaving the scene and being added to the group.
    const MeshRef held = scene->removeMesh(child);
    group->add(child);
    std::vector<Mesh *> outlines;
    // The walk has to pass through the group, which has no outline to collect, and still reach the
    // child below it.
    scene->currentAxisNode()->traverse(SceneWalks::collectVisibleOutlines(outlines));
    EXPECT_EQ(std::count(outlines.begin(), outlines.end(), a), 1);
    EXPECT_EQ(std::count(outlines.begin(), outlines.end(), child), 1);
    EXPECT_EQ(std::count(outlines.begin(), outlines.end(), hidden), 0);
    EXPECT_EQ(std::count(outlines.begin(), outlines.end(), group), 0);

    std::string first;
    // The walk starts at the group, but the id taken is that of the first mesh with geometry.
    group->traverse(SceneWalks::takeFirstUuid(first));
    EXPECT_EQ(first, child->id);

    // Hiding the only selected mesh clears the selection; one of three leaves the others.
    scene->selectMeshes({a}, true);
    a->traverse(SceneWalks::setMeshShown(*scene, false));
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_FALSE(a->isVisible());
    Mesh *b = addOutline(square(60, 0, 10));
    Mesh *c = addOutline(square(80, 0, 10));
    // Shown again so that all three selected meshes are visible and only b changes below.
    hidden->setVisible(true);
    scene->selectMeshes({hidden, b, c}, true);
    b->traverse(SceneWalks::setMeshShown(*scene, false));
    EXPECT_EQ(scene->selection, (std::vector<Mesh *>{hidden, c}));

    // Dimming for a preview keeps the only selected mesh selected.
    scene->selectMeshes({c}, true);
    c->traverse(SceneWalks::dimForPreview(*scene, nullptr));
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{c});
}

TEST_F(ControllerScene, SelectionFitsTheStockWithinATolerance)
{
    // The stock grid is a top-level mesh of that name.
    Mesh *grid = addOutline(square(0, 0, 100));
    // Taken out of the node it was added under and put back at the top level. The reference keeps
    // it alive in between.
    const MeshRef held = scene->removeMesh(grid);
    ASSERT_TRUE(scene->add(grid));
    grid->name = "grid";
    grid->updateMatrixWorld();
    grid->updateBoundingBox();
    struct Case
    {
        float over;
        bool exceeds;
    };
    // The part starts at 50 and is 50 + over wide, so it passes the stock's edge at 100 by exactly
    // that much: 0.001 still fits, 0.0011 does not.
    for (const Case c : {Case{0.001f, false}, Case{0.0011f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.over);
        Mesh *part = addOutline(square(50, 50, 50 + c.over));
        scene->selectMeshes({part}, true);
        EXPECT_EQ(controller->selectionExceedsGridXY(), c.exceeds);
        // Leaves the stock alone in the scene for the next case.
        controller->removeMeshesByUuid({part->id});
    }
    scene->selection.clear();
    // With nothing selected there is nothing to exceed, and the box is empty instead of a point at
    // the origin.
    EXPECT_FALSE(controller->selectionExceedsGridXY());
    EXPECT_TRUE(controller->selectionBoxInOrigin().isEmpty());
    EXPECT_EQ(controller->gridBoxInOrigin().max, glm::vec3(100, 100, 0));
}

TEST_F(ControllerScene, PruningDropsWhatTheSceneNoLongerHolds)
{
    Mesh *a = addOutline(square(0, 0, 10));
    Mesh *b = addOutline(square(20, 0, 10));
    scene->selectMeshes({a, b}, true);
    controller->pruneSelection();
    // Pruning leaves a selection alone while the scene still holds all of it, the order included.
    EXPECT_EQ(scene->selection, (std::vector<Mesh *>{a, b}));
    // Taken out behind the selection's back: the pointer is freed, and never followed.
    scene->removeMesh(b);
    controller->pruneSelection();
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{a});
    // The same with the last mesh, which must leave an empty selection.
    scene->removeMesh(a);
    controller->pruneSelection();
    EXPECT_TRUE(scene->selection.empty());
}

TEST_F(ControllerScene, CandidatesGroupsAndNodes)
{
    Mesh *a = addOutline(square(0, 0, 10));
    Mesh *b = addOutline(square(20, 0, 10));
    Mesh *c = addOutline(square(40, 0, 10));
    controller->choice().candidateGroups = {{a, b}};
    // The index maps a mesh's id to the position of its group in the list above, so the two have
    // to be set and cleared together.
    controller->choice().candidateGroupIndex = {{a->id, 0}, {b->id, 0}};
    EXPECT_EQ(controller->choice().candidateGroupOf(b), (std::vector<Mesh *>{a, b}));
    // A mesh outside the groups stands for itself, and a null pointer gives no group at all.
    EXPECT_EQ(controller->choice().candidateGroupOf(c), std::vector<Mesh *>{c});
    EXPECT_TRUE(controller->choice().candidateGroupOf(nullptr).empty());
    controller->choice().candidateGroups.clear();
    controller->choice().candidateGroupIndex.clear();

    // The result follows the order of the first list, not of the filter, which names c before a.
    // The unknown id leaves no gap, and b is missing because the filter does not name it.
    EXPECT_EQ(controller->meshesByUuidOfKindIn({a->id, b->id, "gone", c->id}, MeshKind::Shape,
                                               {c->id, a->id}),
              (std::vector<Mesh *>{a, c}));
    // An empty filter lets nothing through; it does not mean "no filter".
    EXPECT_TRUE(controller->meshesByUuidOfKindIn({a->id}, MeshKind::Shape, {}).empty());

    Graphics entry;
    entry.setName(QStringLiteral("Layer 1"));
    ASSERT_TRUE(controller->createGraphicsGroupMesh(entry));
    // Fatal, because the first id is read on the next line.
    ASSERT_EQ(entry.getListMeshesUuids().size(), 1u);
    Mesh *group = scene->findMeshRecursive(entry.getListMeshesUuids()[0]);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name, "Layer 1");
    EXPECT_EQ(group->kind, 256);

    AxisNodeMesh *first = scene->currentAxisNode();
    AxisNodeMesh *user = controller->addCoordinateNode(glm::vec3(5, 0, 0), glm::vec3(0, 1, 0),
                                                       glm::vec3(0, 0, 1), std::string());
    ASSERT_NE(user, nullptr);
    // Coordinates are chosen by name below, so two nodes with one name could not be told apart.
    ASSERT_NE(user->name, first->name);
    controller->setCurrentCoordinate(first->name);
    EXPECT_EQ(scene->currentAxisNode(), first);
    controller->setCurrentCoordinate("");
    EXPECT_EQ(scene->currentAxisNode(), first);
    controller->setCurrentCoordinate(user->name);
    EXPECT_EQ(scene->currentAxisNode(), user);
}

} // namespace
} // namespace controllertest
