#pragma once

#include "../Material.h"

// Plain white: the mask of the selection outline.
class OutlineMaterial : public Material
{
public:
    OutlineMaterial();

    void buildProgram() override;
    Material *clone() const override;
};
