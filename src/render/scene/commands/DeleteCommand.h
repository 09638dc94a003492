#pragma once

#include "Command.h"

#include "../MeshRef.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Scene;

// Where a mesh taken out of the scene goes back: under its parent, or into
// its layer when it had none. The parent is held so that it outlives the
// record.
struct RestoreRecord
{
    std::string layer;
    MeshRef parent;
};

// Takes meshes out of the scene (hidden, kept for undo) and tells the work
// area which model records lose them.
class DeleteCommand : public Command
{
public:
    DeleteCommand(Scene *scene, const std::vector<Mesh *> &meshes);

    void redo() override;
    void undo() override;

    std::vector<MeshRef> meshes;
    std::vector<RestoreRecord> restoreRecords;
    std::vector<std::pair<Mesh *, int>> groupMemberships;
    Scene *scene;
    std::map<std::int32_t, std::string> modelNames;
    std::vector<glm::vec3> modelColors;
    std::vector<std::string> uuids;
};

// How the mesh goes back where it is now (before removeMesh).
RestoreRecord makeRestoreRecord(Scene *scene, Mesh *mesh);
// Puts the mesh back as the record says and shows it.
void restoreMesh(Scene *scene, Mesh *mesh, const RestoreRecord &record);
