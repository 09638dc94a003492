#pragma once

#include "Command.h"

#include "DeleteCommand.h"

#include <glm/vec3.hpp>

#include <array>

class Scene;

// Creates a flat line shape in the scene's contour group: circle (0),
// rectangle with optional rounded corners (1) or ellipse (2).
class CreatGraphicCommand : public Command
{
public:
    CreatGraphicCommand(Scene *scene, int shape, float size, float height, const glm::vec3 &centre,
                        bool lift, float topLeft, float topRight, float bottomRight,
                        float bottomLeft, float ellipseRadiusX, float ellipseRadiusY);

    void redo() override;
    void undo() override;

    MeshRef mesh;
    Scene *scene;
    int shape;
    float size;
    float height;
    float ellipseRadiusX;
    float ellipseRadiusY;
    std::array<float, 4> cornerRadii;
    glm::vec3 centre;
    bool lift;

private:
    // Where the shape was when undone, for a scene without a contour group.
    RestoreRecord place;
};
