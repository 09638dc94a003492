#pragma once

#include "../Material.h"

// Points or lines in their per-vertex colours.
class PointWithColorMaterial : public Material
{
public:
    PointWithColorMaterial();

    void setupVertexAttributes(Geometry *geometry) override;
    void buildProgram() override;
    Material *clone() const override;
};
