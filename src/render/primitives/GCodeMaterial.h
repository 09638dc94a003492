#pragma once

#include "Material.h"

// Toolpath lines in their per-vertex colours (or the material colour when
// dimmed); showOnlySlowMove keeps only the blue (cutting) moves.
class GCodeMaterial : public Material
{
public:
    GCodeMaterial();

    void setupVertexAttributes(Geometry *geometry) override;
    void buildProgram() override;
    void applyState(int state) override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    bool useVertexColor = true;
    bool showOnlySlowMove = false;
};
