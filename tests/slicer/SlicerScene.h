#pragma once

// Scenes and meshes for the area slicer and 3D pocket tests: headless, no GL context.

#include <cam/PocketSections.h>
#include <slicer/AreaSlicer.h>
#include <slicer/PocketSnapshot.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace areaslicer {

// Two triangles: face 1 in the plane z = bottom, face 2 raised to z = top and shifted in x.
inline Mesh *twoFaceMesh(float bottom, float top, int kind)
{
    auto *g = new Geometry;
    g->position.setData(
        {{0, 0, bottom}, {1, 0, bottom}, {0, 1, bottom}, {5, 0, top}, {6, 0, top}, {5, 1, top}});
    g->face_id.setData({1, 1, 1, 2, 2, 2});
    g->indices.setData({0, 1, 2, 3, 4, 5});
    return new Mesh(g, nullptr, kind);
}

// A triangle soup mesh: every three corners one triangle with its own three vertices, all of
// the triangle's face id (faceIds holds one id per triangle; empty for none).
inline Mesh *soupMesh(const std::vector<glm::vec3> &corners, const std::vector<int> &faceIds,
                      int kind)
{
    auto *g = new Geometry;
    g->position.setData(corners);
    std::vector<std::uint32_t> indices(corners.size());
    for (std::uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    g->indices.setData(indices);
    if (!faceIds.empty()) {
        std::vector<float> ids;
        for (std::size_t i = 0; i < corners.size(); ++i)
            ids.push_back(static_cast<float>(faceIds[i / 3]));
        g->face_id.setData(ids);
    }
    return new Mesh(g, nullptr, kind);
}

// Two triangles of the axis-aligned rectangle at height z, counter-clockwise seen from above.
inline std::vector<glm::vec3> rectangle(float x0, float y0, float x1, float y1, float z)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

inline std::vector<glm::vec3> joined(std::initializer_list<std::vector<glm::vec3>> parts)
{
    std::vector<glm::vec3> all;
    for (const std::vector<glm::vec3> &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Shoelace area of a ring with wrap-around: positive counter-clockwise.
inline double signedRingArea(const std::vector<glm::dvec2> &p)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        sum += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return sum * 0.5;
}

// The pocket's copy of the scene's models and of the meshes, as the 3D pocket job takes them:
// the meshes' indices in the copy in order (null meshes left out).
struct Taken
{
    cam::PocketScene scene;
    cam::MeshIndices at;
};

inline Taken take(Scene &scene, const std::vector<Mesh *> &meshes)
{
    Taken taken;
    taken.scene = slicer::pocketSceneOf(&scene, meshes, taken.at);
    return taken;
}

// Signed area of the rings of a section ring (its positions are segment pairs).
inline double ringArea(const std::vector<glm::vec3> &v)
{
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        sum += static_cast<double>(v[i].x) * v[i + 1].y - static_cast<double>(v[i + 1].x) * v[i].y;
    return sum * 0.5;
}

// A scene whose current coordinate node stands at (0, 0, 5), so work heights are scene
// heights minus 5.
class AreaSlicerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string uuid = scene.addAxisNode(glm::vec3(0, 0, 5), glm::vec3(0, 1, 0),
                                                   glm::vec3(0, 0, 1), std::string());
        scene.setCurrentAxisNode(uuid);
        node = scene.currentAxisNode();
        ASSERT_NE(node, nullptr);
    }

    Mesh *addModel(Mesh *mesh, Mesh *parent = nullptr)
    {
        (parent ? parent : node)->add(mesh);
        return mesh;
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
    AreaSlicer slicer{&scene};
};

} // namespace areaslicer
