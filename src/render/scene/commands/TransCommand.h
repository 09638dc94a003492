#pragma once

#include "Command.h"

#include "../MeshRef.h"

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>

#include <vector>

class Scene;

// A change of world matrices its creator has already made; undo and redo
// swap between the matrices before and after, re-select the meshes and
// announce the transform on the scene's transformApplied (a message named
// "world_transform": the first mesh's matrix as "transform", the identity as
// "delta", the highlight box before the re-selection as "world").
// Creators that know the local matrices before the change pass them too.
class TransCommand : public Command
{
public:
    TransCommand(Scene *scene, const std::vector<Mesh *> &meshes,
                 const std::vector<glm::mat4> &oldMatrices,
                 const std::vector<glm::mat4> &newMatrices,
                 const std::vector<glm::mat4> &oldLocalMatrices = {});

    void redo() override;
    void undo() override;
    // The announcement of redo, for a creator that applied the change itself.
    void announceApplied();

    std::vector<MeshRef> meshes;
    std::vector<glm::mat4> oldMatrices;
    std::vector<glm::mat4> newMatrices;

private:
    void apply(const std::vector<glm::mat4> &world, const std::vector<glm::mat4> &local);
    void announce(const std::vector<glm::mat4> &world, const Box3 &highlight);
    Box3 highlightBox() const;

    Scene *scene;
    // The parents and local matrices at construction: while a mesh keeps its
    // parent, undo and redo put back the very local matrices, bit for bit,
    // rather than local matrices recomputed through an inverse.
    std::vector<Mesh *> parents;
    std::vector<glm::mat4> oldLocal;
    std::vector<glm::mat4> newLocal;
};
