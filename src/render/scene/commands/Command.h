#pragma once

#include <string>

// An undoable edit of the 3D work area. The stack owns it once pushed;
// commands keep the meshes they take out of the scene alive with MeshRef.
class Command
{
public:
    virtual ~Command() = default;
    virtual void redo() = 0;
    virtual void undo() = 0;

    std::string name;
};
