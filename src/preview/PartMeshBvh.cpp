#include "PartMeshBvh.h"

#include <render/scene/SceneBvh.h>

#include <toolpath/heightmap/FBVH.h>

#include <simulation/bvh/Bvh.h>

namespace preview {

void setPartMesh(fbvh::FBVH &generator, Scene &scene, const std::vector<Mesh *> &meshes)
{
    // Let go of the old part first: its device objects are freed before the new ones exist.
    generator.releaseBvh();
    if (meshes.empty())
        return;
    generator.setPartBvh(buildMeshBvh(scene, meshes));
}

void setSinglePartMesh(fbvh::FBVH &generator, Scene &scene, Mesh *mesh)
{
    setPartMesh(generator, scene, mesh ? std::vector<Mesh *>{mesh} : std::vector<Mesh *>{});
}

void buildBvhFromPartMeshes(fbvh::FBVH &generator, Scene &scene)
{
    setPartMesh(generator, scene, generator.partMeshes);
}

void buildBvhFromResidualMeshes(fbvh::FBVH &generator, Scene &scene)
{
    setPartMesh(generator, scene, generator.residualMeshes);
}

} // namespace preview
