/*
 * Declares a material whose public fields can be changed between draws, since bind() reads them
 * afresh each time.
 */
#pragma once

#include "Material.h"

#include <vector>

// Cook-Torrance shading with four point lights, Reinhard tone mapping and
// gamma 2.2; "albedo" is the material colour.
class PBRMaterial : public Material
{
public:
    PBRMaterial();

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    // bind() sends these three as they are, without clamping; metallic is a blend weight, so it
    // belongs in 0..1.
    float roughness = 0.2f;
    float metallic = 0.6f;
    float ao = 1.0f;
    // Entry i belongs with entry i of lightColors, so add or remove them together.
    std::vector<glm::vec3> lightPositions{{100.0f, 0.0f, 0.0f},
                                          {100.0f, 100.0f, 100.0f},
                                          {0.0f, 100.0f, -100.0f},
                                          {-100.0f, 100.0f, 100.0f}};
    std::vector<glm::vec3> lightColors{{3000.0f, 3000.0f, 3000.0f},
                                       {3000.0f, 3000.0f, 3000.0f},
                                       {3000.0f, 3000.0f, 3000.0f},
                                       {3000.0f, 3000.0f, 3000.0f}};
};
