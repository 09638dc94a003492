#pragma once

#include "../Material.h"

#include <glm/vec2.hpp>

// A solid colour shifted by a constant offset in normalised device
// coordinates, for outlines drawn as repeated offset passes.
class MeshOutlineMaterial : public Material
{
public:
    MeshOutlineMaterial();

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    glm::vec3 auxValues{0.0f};
    glm::vec2 screenOffset{0.0f};
    glm::vec3 outlineColor{1.0f, 0.0f, 0.0f};
    float outlineAlpha = 1.0f;
};
