#pragma once

#include "../Material.h"

// Plain GL lines of a fixed width with optional dashes that restart on every
// segment (measured from the segment's provoking vertex in pixels).
class MeshLineMaterial : public Material
{
public:
    MeshLineMaterial(const glm::vec3 &c, float width);

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    float lineWidth = 1.0f;
    glm::vec3 lineColor{1.0f};
    glm::vec3 auxLineColor{1.0f, 1.0f, 0.0f};
    bool dotted = false;
    float dashSize = 10.0f;
    float gapSize = 10.0f;
};
