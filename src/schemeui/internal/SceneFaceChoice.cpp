/*
 * Carries a face choice between the project's selection map and the view: starting seeds the
 * feature cache, applying hands the faces to the scene, and ending resets the cache.
 */
#include "SceneFaceChoice.h"

#include <geometry/features/FaceChoice.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/Scene.h>
#include <selection/SurfaceClassSelection.h>

namespace schemeui_internal {

namespace {

features::FaceIdSet faceIdSetOf(const FaceSelectionMap &faces)
{
    features::FaceIdSet set;
    for (const auto &[mesh, ids] : faces)
        set[mesh] = std::vector<std::int32_t>(ids.begin(), ids.end());
    return set;
}

} // namespace

void startSceneFaceChoice(const FaceSelectionMap &faces, int count)
{
    if (features::FeatureCache *cache = selection::sceneFeatureCache()) {
        // The reset comes first, so that it cannot touch the face map set right after it.
        cache->resetKeep(true);
        cache->setFaceMap(faceIdSetOf(faces), count);
    }
}

void applySceneFaceChoice(const FaceSelectionMap &faces)
{
    applyToScene(selection::faceChoiceScene(), faceIdSetOf(faces));
}

void endSceneFaceChoice()
{
    if (features::FeatureCache *cache = selection::sceneFeatureCache())
        cache->reset();
}

} // namespace schemeui_internal
