/*
 * Hands scene meshes to the hole recognition of the features namespace, but only once their face
 * records are ensured and their user-coordinate records match the current axis node; a mesh that
 * fails either step is not passed on.
 */
#include "internal/HoleFeatures.h"

#include "ModelFaceRecords.h"
#include "Scene.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

std::vector<SceneHoleFeature> holeFeaturesOf(Mesh *mesh, Scene *scene)
{
    if (!featurerecords::ensureRecordsOf(mesh, scene) || !updateMeshUcsFaces(mesh, scene))
        return {};
    return features::holeFeaturesOf(modelFacesOf(*mesh));
}

std::vector<SceneHoleFeature> holeFeatures(Scene *scene, const features::FaceIdSet &set)
{
    if (!scene)
        return {};
    return features::holeFeatures(set, [scene](const std::string &key, features::ModelFaces &model) {
        Mesh *mesh = scene->findMeshRecursive(key);
        if (!featurerecords::ensureRecordsOf(mesh, scene) || !updateMeshUcsFaces(mesh, scene))
            return false;
        model = modelFacesOf(*mesh);
        return true;
    });
}
