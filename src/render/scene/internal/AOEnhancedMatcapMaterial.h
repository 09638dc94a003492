#pragma once

#include "../../primitives/MatcapMaterial.h"

// Matcap shading darkened by the per-vertex "ao" attribute baked into a
// model: colour = lit matcap x clamp(1 - ao x aoStrength, 0, 1). A model
// without the attribute reads ao 0 and looks like plain matcap.
class AOEnhancedMatcapMaterial : public MatcapMaterial
{
public:
    AOEnhancedMatcapMaterial();

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    float aoStrength = 1.0f;
};
