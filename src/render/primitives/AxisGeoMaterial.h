#pragma once

#include "Material.h"

// Axis lines in their per-vertex colours.
class AxisGeoMaterial : public Material
{
public:
    AxisGeoMaterial();

    void setupVertexAttributes(Geometry *geometry) override;
    void buildProgram() override;
    Material *clone() const override;
};
