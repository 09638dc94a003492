#pragma once

#include "Command.h"

#include "../MeshRef.h"

#include <glm/mat4x4.hpp>

#include <memory>
#include <vector>

class DetachedModelRecord;
class Scene;

// Mirrors meshes in place, or as mirrored copies with model records of
// their own that undo takes out of the project and redo puts back.
class MirrorCommand : public Command
{
public:
    MirrorCommand(Scene *scene, const std::vector<Mesh *> &meshes,
                  const std::vector<glm::mat4> &oldMatrices,
                  const std::vector<glm::mat4> &newMatrices, bool asCopy);
    ~MirrorCommand() override;

    void redo() override;
    void undo() override;

    std::vector<MeshRef> meshes;
    std::vector<glm::mat4> oldMatrices;
    std::vector<glm::mat4> newMatrices;
    bool asCopy;
    Scene *scene;
    std::vector<MeshRef> copies;
    // Ids of the records made for the copies, and the records themselves
    // while undone.
    std::vector<std::int32_t> recordIds;
    std::vector<std::unique_ptr<DetachedModelRecord>> heldRecords;

private:
    std::vector<MeshRef> copyParents;
    // The roots made for copies of a face model's children, and their places.
    std::vector<MeshRef> rootCopies;
    std::vector<MeshRef> rootCopyParents;
};

// An array copy joins the scene under its source's parent (or the current
// coordinate node) and the model record of its source.
class ArrayCommand : public Command
{
public:
    ArrayCommand(Scene *scene, const std::vector<Mesh *> &copies,
                 const std::vector<Mesh *> &parents, const std::vector<Mesh *> &sources);

    void redo() override;
    void undo() override;

    std::vector<MeshRef> copies;
    std::vector<MeshRef> parents;
    std::vector<MeshRef> sources;
    Scene *scene;
};
