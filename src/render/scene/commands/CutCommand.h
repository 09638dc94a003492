#pragma once

#include "Command.h"
#include "DeleteCommand.h"

// Takes meshes out of the scene onto the clipboard; their model records lose
// them until a paste or an undo gives them back.
class CutCommand : public Command
{
public:
    CutCommand(Scene *scene, const std::vector<Mesh *> &meshes);

    void redo() override;
    void undo() override;

    std::vector<MeshRef> meshes;
    std::vector<RestoreRecord> restoreRecords;
    Scene *scene;
    std::map<std::int32_t, std::string> modelNames;
    std::map<std::int32_t, std::string> modelUuids;
    std::vector<glm::vec3> modelColors;
};

class ProjectModels;

// Announces each named model on its own (add true) with colour i (white when
// missing) and its uuid from the uuids map when there is one.
void announceModels(ProjectModels *project, const std::map<std::int32_t, std::string> &names,
                    const std::vector<glm::vec3> &colours,
                    const std::map<std::int32_t, std::string> &uuids);
