#pragma once

#include "RecordingProjectModels.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A mesh that counts the live instances of its class, so a test sees each
// one freed exactly once (AddressSanitizer catches the second free).
class CountedMesh : public Mesh
{
public:
    explicit CountedMesh(const std::string &meshName, int meshKind = MeshKind::Ordinary)
        : Mesh(meshName, nullptr, meshKind)
    {
        ++alive;
    }
    ~CountedMesh() override { --alive; }

    static inline int alive = 0;
};

// A face-numbered model mesh over the triangles, each position carrying the id of its face;
// the caller owns it until it is attached.
inline Mesh *faceNumberedMesh(const std::string &name, const std::vector<glm::vec3> &positions,
                              const std::vector<std::uint32_t> &indices,
                              const std::vector<float> &faceIds, int faceCount)
{
    auto *mesh = new Mesh(name, nullptr, MeshKind::FaceSelectable);
    auto *g = new Geometry();
    g->position.setData(positions);
    g->indices.setData(indices);
    g->face_id.setData(faceIds);
    g->face_id.enabled = true;
    mesh->setGeometry(g);
    mesh->faceCount = faceCount;
    return mesh;
}

// A scene with one current coordinate node, a stack of its own and the
// recording model records wired in.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CountedMesh::alive = 0;
        meshesBefore = Mesh::liveCount();
        scene = std::make_unique<Scene>();
        project = std::make_unique<RecordingProjectModels>(*scene);
        scene->projectModels = project.get();
        scene->commandStack = &stack;
        stack.projectModels = project.get();
        nodeUuid = scene->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1),
                                      std::string());
        scene->setCurrentAxisNode(nodeUuid);
    }
    void TearDown() override
    {
        stack.clear();
        scene.reset();
        EXPECT_EQ(CountedMesh::alive, 0) << "meshes leaked";
        EXPECT_EQ(Mesh::liveCount(), meshesBefore) << "meshes leaked";
    }

    AxisNodeMesh *node() { return scene->currentAxisNode(); }

    CommandStack stack;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<RecordingProjectModels> project;
    std::string nodeUuid;
    int meshesBefore = 0;
};
