#pragma once

#include "../Material.h"

// Filled triangles drawn as anti-aliased white edges from barycentric
// coordinates, without the longest edge of each triangle; back faces get
// dashed edges.
class MeshWireframeMaterial : public Material
{
public:
    MeshWireframeMaterial(const glm::vec3 &c, float width);

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    float lineWidth = 1.0f;
    glm::vec3 lineColor{1.0f};
    bool dotted = false;
};
