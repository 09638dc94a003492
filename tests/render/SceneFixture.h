#pragma once

#include "RecordingProjectModels.h"

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>

#include <gtest/gtest.h>

#include <memory>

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
