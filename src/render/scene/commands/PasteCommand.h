#pragma once

#include "Command.h"
#include "DeleteCommand.h"

// Pastes copies of the clipboard beside their sources, each copied solid
// under a model record of its own; after a cut the cut models' records come
// back listing the copies. Undo takes back exactly what redo announced.
class PasteCommand : public Command
{
public:
    // Takes the clipboard and what the last cut or copy left with it.
    PasteCommand(Scene *scene, const std::vector<Mesh *> &sources, const glm::vec3 &position,
                 bool usePosition);

    void redo() override;
    void undo() override;

    std::vector<MeshRef> sources;
    std::vector<MeshRef> copies;
    glm::vec3 position;
    bool usePosition;
    Scene *scene;
    std::map<std::int32_t, std::string> modelNames;
    std::vector<glm::vec3> modelColors;
    std::vector<MeshRef> groups;
    std::map<std::int32_t, std::string> modelGroupUuids;

private:
    void firstRun();
    std::map<std::int32_t, std::string> cutModelUuidsForCopies() const;

    std::vector<MeshRef> sourceParents;
    std::vector<RestoreRecord> copyPlaces;
    std::vector<RestoreRecord> groupPlaces;
    bool fromCut = false;
    std::map<std::int32_t, std::string> cutNames;
    std::map<std::int32_t, std::string> cutUuids;
    std::vector<glm::vec3> cutColors;
};
