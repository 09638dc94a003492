#pragma once

#include "../Mesh.h"

#include <glm/vec2.hpp>

#include <string>

// A textured quad in its XY plane that always turns to face the camera: the
// icons of the axis helper and the origin markers of the view. Drawn in
// passes 0 and 1 (pass 2 instead of 1 for kind 32); a missing picture
// leaves it drawn in its colour alone. GL work on the GUI thread.
class Sprite : public Mesh
{
public:
    // A quad from (-w, -h) to (w, h) showing the picture at the UTF-8 path.
    Sprite(const glm::vec2 &halfSize, const std::string &picturePath);
    ~Sprite() override;

    void draw(Camera *camera, bool selectableOnly, int pass) override;
};
