/*
 * Checks tool-fitting measurements against shapes whose answers can be worked out by hand: gaps
 * and corner radii of closed outlines, diameters for a solid sliced in the world, and diameters
 * for selected faces as a camera sees them. Two helpers make the shapes, a rounded rectangle as a
 * polygon and a triangle mesh extruded from an outline. Solids are placed and their world matrices
 * refreshed before they are measured. Input with nothing to measure is checked too: the gap and
 * radius measures answer -1, and the diameter lists come back empty.
 */
#include <preview/ToolFitAnalyses.h>

#include "FaceModels.h"
#include "LineMeshes.h"

#include <render/primitives/Mesh.h>
#include <render/primitives/MeshDataGeometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using preview::test::makeLineMeshes;
using preview::test::rectOutline;

// Goes counter-clockwise from the bottom right corner, giving perArc + 1 points per arc. With side
// at or below 0 the straight sides stay single edges; above 0 they are cut into pieces of about
// that length at most. The first point is not repeated at the end.
std::vector<glm::vec2> roundedOutline(float w, float h, float r, int perArc, float side)
{
    std::vector<glm::vec2> outline;
    const glm::vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= perArc; ++i) {
            // Corner 0 turns from -90 to 0 degrees, corner 1 from 0 to 90, and so on. The float
            // factor comes first, so i / perArc is not an integer division.
            const float a = static_cast<float>(M_PI) * (0.5f * corner - 0.5f + 0.5f * i / perArc);
            outline.push_back(centres[corner] + r * glm::vec2(std::cos(a), std::sin(a)));
        }
        if (side <= 0.0f)
            continue;
        const glm::vec2 from = outline.back();
        // The next corner's start angle; the remainder takes corner 3 back to corner 0, so the
        // last side is split as well.
        const float a = static_cast<float>(M_PI) * (0.5f * ((corner + 1) % 4) - 0.5f);
        const glm::vec2 to = centres[(corner + 1) % 4] + r * glm::vec2(std::cos(a), std::sin(a));
        const int pieces = static_cast<int>(std::ceil(glm::length(to - from) / side));
        for (int k = 1; k < pieces; ++k)
            outline.push_back(from + (to - from) * (static_cast<float>(k) / pieces));
    }
    return outline;
}

// The outline extruded from 0 to height as a triangle mesh (convex outlines only).
std::unique_ptr<Mesh> prismMesh(const std::vector<glm::vec2> &outline, float height)
{
    MeshData data;
    const auto n = static_cast<std::uint32_t>(outline.size());
    // The mean point is the hub of both caps; a convex outline contains it, so the fans neither
    // overlap nor leave the outline.
    glm::vec2 centre(0.0f);
    for (const glm::vec2 &p : outline)
        centre += p / static_cast<float>(n);
    for (const glm::vec2 &p : outline)
        data.positions.emplace_back(p, 0.0f);
    for (const glm::vec2 &p : outline)
        data.positions.emplace_back(p, height);
    data.positions.emplace_back(centre, 0.0f);
    data.positions.emplace_back(centre, height);
    // Vertices 0 to n - 1 are the bottom, n to 2n - 1 the top, 2n and 2n + 1 the cap centres. For
    // n = 4 and i = 3, j wraps to 0 and the triangles are 3 0 4, 3 4 7, 8 0 3 and 9 7 4.
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        data.indices.insert(data.indices.end(),
                            {i, j, n + j, i, n + j, n + i, 2 * n, j, i, 2 * n + 1, n + i, n + j});
    }
    return std::make_unique<Mesh>(makeMeshDataGeometry(std::move(data)), nullptr, 1);
}

TEST(ToolFitAnalyses, LineMeshesAreTheDrawingsMeasured)
{
    auto drawing = makeLineMeshes({rectOutline(0, 0, 10, 4)});
    EXPECT_NEAR(preview::narrowestRegionGap(drawing.meshes, false), 4.0f, 1e-4f);
    auto squares = makeLineMeshes({rectOutline(0, 0, 10, 10), rectOutline(13, 0, 23, 10)});
    EXPECT_NEAR(preview::narrowestRegionGap(squares.meshes, true), 3.0f, 1e-4f);

    auto rounded = makeLineMeshes({roundedOutline(20, 10, 2, 16, 0)});
    EXPECT_NEAR(preview::minCornerRadiusOfRegions(rounded.meshes, 0), 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(preview::minCornerRadiusOfRegions(rounded.meshes, 1), -1.0f);

    // Another kind of mesh is no drawing.
    auto other = preview::test::makeLineMesh(rectOutline(0, 0, 10, 4), 0.0f, 1);
    EXPECT_FLOAT_EQ(preview::narrowestRegionGap({other.get(), nullptr}, false), -1.0f);
}

TEST(ToolFitAnalyses, ModelsAreSlicedWhereTheyStand)
{
    const std::vector<float> usual = {6.35f, 6.0f, 4.0f, 3.175f, 2.5f, 2.0f, 1.5f, 1.0f};
    std::unique_ptr<Mesh> box = prismMesh(rectOutline(0, 0, 30, 20), 10.0f);
    box->setPosition({100.0f, 50.0f, 7.0f});
    box->updateMatrixWorld();
    EXPECT_EQ(preview::suitableToolDiameters(nullptr, box.get(), usual, false), usual);
    EXPECT_TRUE(preview::suitableToolDiameters(nullptr, nullptr, usual, false).empty());

    // The rounded block stands in a lifted group: heights and slices are taken in the world.
    Mesh group("group");
    group.setPosition({0.0f, 0.0f, 3.5f});
    Mesh *block = prismMesh(roundedOutline(30, 20, 4, 32, 0.5f), 5.0f).release();
    group.add(block);
    group.updateMatrixWorld();
    // The block stands from 3.5 to 8.5 in the world. Its arcs have 32 chords per quarter, which
    // dip about 0.0012 inside radius 4, well within the tolerance.
    EXPECT_NEAR(preview::roundArcRadiusOnSlices({block}, 0.0f, 0), 4.0f, 0.02f);
    EXPECT_FLOAT_EQ(preview::roundArcRadiusOnSlices({block}, 5.0f, 0), -1.0f);
}

TEST(ToolFitAnalyses, SelectedFacesAreMeasuredAsTheViewShowsThem)
{
    Scene scene;
    AxisNodeMesh *node =
        scene.findAxisNodeMesh(scene.addAxisNode({100, 50, 0}, {0, 1, 0}, {0, 0, 1}, ""));
    ASSERT_NE(node, nullptr);
    preview::test::FaceModelBuilder builder;
    preview::test::addBox(builder, {0, 0, 0}, {20, 10, 20});
    Mesh *model = builder.build().release();
    node->add(model);
    model->updateMatrixWorld();

    // Cameras on the model where the node put it: one in front (looking along +y), one above.
    const glm::vec3 centre(model->worldMatrix * glm::vec4(10, 5, 10, 1));
    // The up vector must not run along the view direction, or lookAt finds no sideways axis: this
    // camera looks along y and takes z as up, the one above looks along z and takes y.
    const glm::mat4 front =
        glm::inverse(glm::lookAt(centre - glm::vec3(0, 50, 0), centre, glm::vec3(0, 0, 1)));
    const glm::mat4 above =
        glm::inverse(glm::lookAt(centre + glm::vec3(0, 0, 50), centre, glm::vec3(0, 1, 0)));
    const std::vector<float> candidates = {6.35f, 12.0f, 4.0f};

    // The front face, 20 x 20 from in front: 12 is a radius beyond half its side.
    model->selectedFaces = {3};
    EXPECT_EQ(preview::suitableToolDiametersOnFaces(model, front, candidates, false),
              (std::vector<float>{6.35f, 4.0f}));
    // From above it is seen edge-on and bounds nothing.
    EXPECT_TRUE(preview::suitableToolDiametersOnFaces(model, above, candidates, false).empty());
    // The top face from above is 20 x 10: only 4 stays within half of 10.
    model->selectedFaces = {2};
    EXPECT_EQ(preview::suitableToolDiametersOnFaces(model, above, candidates, false),
              std::vector<float>{4.0f});
    // A closing keeps every candidate on one face.
    EXPECT_EQ(preview::suitableToolDiametersOnFaces(model, above, candidates, true), candidates);

    model->selectedFaces.clear();
    model->pickedFace = -1;
    EXPECT_TRUE(preview::suitableToolDiametersOnFaces(model, above, candidates, false).empty());
    EXPECT_TRUE(preview::suitableToolDiametersOnFaces(nullptr, above, candidates, false).empty());
}

} // namespace
