#pragma once

#include "Material.h"

// Phong shading with one fixed point light; normals follow the model
// transform (its normal matrix), so rotated and scaled models light right.
class MeshPhongMaterial : public Material
{
public:
    MeshPhongMaterial();

    void buildProgram() override;
    Material *clone() const override;
};
