/*
 * Blends a colour with each material's dim colour and sets it on the mesh's saved and current
 * materials.
 */
#include "MeshColor.h"

#include "../primitives/Material.h"
#include "../primitives/Mesh.h"

namespace {

void applyTo(Material *material, const glm::dvec3 &colour, double blend, bool alsoBase)
{
    if (!material)
        return;
    const glm::dvec3 dim(material->dimColor);
    // Blend 0.25 of colour 1 over dim 0.2 gives 0.4.
    const glm::vec3 blended(colour * blend + dim * (1.0 - blend));
    material->setColor(blended);
    if (alsoBase)
        material->setBaseColor(blended);
}

} // namespace

void applyColor(Mesh *mesh, const glm::vec3 &colour, bool alsoBase)
{
    if (!mesh)
        return;
    applyTo(mesh->savedMaterial, glm::dvec3(colour), mesh->colorBlend, alsoBase);
    // A material in both slots is set once.
    if (mesh->material != mesh->savedMaterial)
        applyTo(mesh->material, glm::dvec3(colour), mesh->colorBlend, alsoBase);
}
