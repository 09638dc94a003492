#pragma once

#include "../Material.h"

// Writes the G-buffer: view-space z into attachment 0 and the octahedrally
// encoded view-space normal, turned towards the camera, into attachment 1.
// Honours the "keep inside" stock clipping.
class GbufferMaterial : public Material
{
public:
    GbufferMaterial();

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;
};
