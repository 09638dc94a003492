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
    // Dim colour below 0, the hover colour for 1 and 3, the active colour
    // for 2, the base colour otherwise.
    void applyState(int state) override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    // The cached matcap picture (owned by the texture cache), loaded at the
    // first bind; null when the file is missing.
    Texture *texture = nullptr;
    // Plain colour, no matcap picture (the work-origin axis model).
    bool textureDisabled = false;
    // The colour the hover colour last replaced.
    glm::vec3 savedColor{1.0f};

private:
    bool textureTried = false;
};
