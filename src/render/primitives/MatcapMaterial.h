#pragma once

#include "Material.h"

class Texture;

// Matcap shading from the picture data/predefines/RI_Raz.uvo, with the face
// highlight of face-selectable models (the mesh draw sets the face uniforms).
class MatcapMaterial : public Material
{
public:
    MatcapMaterial();

    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    // The cached matcap picture (owned by the texture cache), loaded at the
    // first bind; null when the file is missing.
    Texture *texture = nullptr;
    // Plain colour, no matcap picture (the work-origin axis model).
    bool textureDisabled = false;

private:
    bool textureTried = false;
};
