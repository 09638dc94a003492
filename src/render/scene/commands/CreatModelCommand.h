#pragma once

#include "Command.h"

#include "../MeshRef.h"

#include <glm/vec3.hpp>

#include <memory>

class DetachedModelRecord;
class Scene;

// Creates a box (0), cylinder (1) or cone (2) in the scene's shape group and
// keeps its project model record in step with undo and redo.
class CreatModelCommand : public Command
{
public:
    // Box.
    CreatModelCommand(Scene *scene, int shape, float sizeX, float sizeY, float sizeZ,
                      const glm::vec3 &centre, bool horizontal);
    // Cylinder.
    CreatModelCommand(Scene *scene, int shape, float diameter, float height,
                      const glm::vec3 &centre, bool horizontal);
    // Cone.
    CreatModelCommand(Scene *scene, int shape, const glm::vec3 &centre, float height,
                      float topDiameter, float bottomDiameter, bool horizontal);
    ~CreatModelCommand() override;

    void redo() override;
    void undo() override;

    MeshRef mesh;
    Scene *scene;
    // The solid's group (or the solid itself when it got none) and where it
    // hangs: what undo takes out and redo puts back.
    MeshRef group;
    MeshRef groupParent;
    std::unique_ptr<DetachedModelRecord> record;
    int shape;
    float sizeX = 0, sizeY = 0, sizeZ = 0;
    float diameter = 0, height = 0;
    float topDiameter = 0, bottomDiameter = 0;
    glm::vec3 centre;
    bool horizontal;

private:
    std::string groupLayer;
};
