#pragma once

// Scenes for the relief tests: an axis node, closed box models and installed sample parts, all
// headless, and the relief job run on their snapshot.

#include <cam/Relief3DGenerator.h>
#include <toolpath/fitting/PathGenParams.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace relieftest {

// The twelve triangles of a closed axis-aligned box, outward facing.
std::vector<glm::vec3> boxTriangles(const glm::vec3 &lo, const glm::vec3 &hi);
// A model mesh (kind 1) of the triangle soup; the caller places it.
Mesh *soupModel(const std::vector<glm::vec3> &corners);
// The triangles of an installed occt-misc STL, or none when it is not installed.
std::vector<glm::vec3> sampleStl(const char *file);
// The installed occt-misc head.stl at a tenth of its size about centre, its top then at z 0;
// none when it is not installed.
std::vector<glm::vec3> tenthSizeHead(const glm::vec3 &centre = glm::vec3(0.0f));
// A new axis node at the origin made the scene's current one; null when the scene has none.
AxisNodeMesh *addCurrentAxisNode(Scene &scene);

// A ball-nose request of the radius for an operation of path kind Offset, material boundary,
// finishing off.
toolpath::PathGenParams ballRequest(float radius, float stepDown);

class ReliefTest : public ::testing::Test
{
protected:
    void SetUp() override;
    Mesh *addModel(Mesh *mesh);
    // A mesh named "grid" whose box is the rectangle at z 0.
    Mesh *addGrid(float x0, float y0, float x1, float y1);
    std::size_t meshesUnderNode() const;
    // The relief job on the scene's snapshot of the targets, run inline.
    cam::OperationResult relief(const std::vector<Mesh *> &targets,
                                const toolpath::PathGenParams &primary,
                                const std::vector<toolpath::PathGenParams> &further = {});

    Scene scene;
    AxisNodeMesh *node = nullptr;
};

} // namespace relieftest
