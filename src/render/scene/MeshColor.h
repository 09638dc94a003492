#pragma once

#include <glm/vec3.hpp>

class Mesh;

// Applies a colour to both material slots of the mesh, blended against each
// material's dim colour by the mesh's colorBlend; alsoBase sets the base
// colour too. Nothing for null.
void applyColor(Mesh *mesh, const glm::vec3 &colour, bool alsoBase);
