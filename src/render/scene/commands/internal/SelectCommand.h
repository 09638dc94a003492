/*
 * Declares a command that keeps plain Mesh pointers, so the listed meshes have to outlive it for
 * redo.
 */
#pragma once

#include "../Command.h"

#include <vector>

class Mesh;
class Scene;

// Selects meshes once; never pushed.
class SelectCommand : public Command
{
public:
    SelectCommand(Scene *scene, const std::vector<Mesh *> &meshes, bool clearFirst);

    void redo() override;
    void undo() override;

    std::vector<Mesh *> meshes;
    bool clearFirst;
    Scene *scene;
};
