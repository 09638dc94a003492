/*
 * Answers hole-size and hole-group queries on a face set through one shared lookup, which finds
 * each mesh by key and brings its user-coordinate records up to date before exposing them.
 */
#include "HoleSizes.h"

#include "ModelFaceRecords.h"
#include "Scene.h"

#include "../primitives/Mesh.h"

namespace {

// The set's model meshes by key, with current user-coordinate records.
features::ModelLookup holeModels(Scene *scene)
{
    return [scene](const std::string &key, features::ModelFaces &model) {
        Mesh *mesh = scene->findMeshRecursive(key);
        if (!mesh || mesh->kind != MeshKind::FaceSelectable || !updateMeshUcsFaces(mesh, scene))
            return false;
        // The model only points into the mesh's own vectors, so it is good just while the mesh
        // lives and its records are not replaced.
        model = modelFacesOf(*mesh);
        return true;
    };
}

} // namespace

std::vector<HoleSize> holeSizeList(Scene *scene, const features::FaceIdSet &set)
{
    if (!scene || set.empty())
        return {};
    return features::holeSizeList(set, holeModels(scene));
}

std::vector<features::HoleGroupKey> holeGroupKeys(Scene *scene, const features::FaceIdSet &set)
{
    if (!scene || set.empty())
        return {};
    return features::holeGroupKeys(set, holeModels(scene));
}

features::FaceIdSet withoutHoleGroups(Scene *scene, const features::FaceIdSet &set,
                                      const std::vector<features::HoleGroupKey> &keys)
{
    if (!scene)
        return set;
    return features::withoutHoleGroups(set, keys, holeModels(scene));
}
