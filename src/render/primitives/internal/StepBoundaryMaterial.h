#pragma once

#include "../Material.h"

// Face boundary lines of imported solids, pulled slightly towards the viewer
// so they win over the faces they lie on.
class StepBoundaryMaterial : public Material
{
public:
    StepBoundaryMaterial(const glm::vec3 &c, float width);

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    bool auxBoundaryFlag = false;
    float lineWidth = 1.0f;
    glm::vec3 boundaryColor{0.0f};
};
