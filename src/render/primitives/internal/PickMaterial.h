#pragma once

#include "../Material.h"

// Writes pick ids as colours: R + 256 G + 65536 B. Per-face ids of
// face-selectable models are u_base_idx + face id; other meshes get their id
// as "diffuse".
class PickMaterial : public Material
{
public:
    PickMaterial();

    void buildProgram() override;
    Material *clone() const override;
};

// The colour (0..1 per channel) that encodes a 24-bit pick id.
glm::vec3 pickIdColor(unsigned int id);
