#pragma once

#include "Command.h"

#include "../MeshRef.h"

#include <vector>

class Scene;

// Puts meshes on the scene's clipboard.
class CopyCommand : public Command
{
public:
    CopyCommand(Scene *scene, const std::vector<Mesh *> &meshes);

    void redo() override;
    void undo() override;

    std::vector<MeshRef> meshes;
    Scene *scene;
};

// "copy meshes[<first name>...]", or with "empty" for no meshes.
std::string copyCommandName(const std::vector<Mesh *> &meshes);
