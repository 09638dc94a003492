#pragma once

#include "../Material.h"

// Triangle meshes as grey GL lines without the longest edge of each
// triangle (quad diagonals); with facingDotted, the edges of triangles that
// turn away from the camera are dropped.
class CubeFacingWireframeMaterial : public Material
{
public:
    CubeFacingWireframeMaterial(const glm::vec3 &c, float width);

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    float lineWidth = 1.0f;
    glm::vec3 lineColor{1.0f};
    bool dotted = false;
    bool facingDotted = true;
    float dashSize = 10.0f;
    float gapSize = 10.0f;
};
