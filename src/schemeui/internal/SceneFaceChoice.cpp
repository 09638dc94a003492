#include "SceneFaceChoice.h"

#include <geometry/features/FaceChoice.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/Scene.h>
#include <workarea/DesignAreaController.h>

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
    features::FeatureCache &cache = DesignAreaController::instance()->scene()->featureCache;
    cache.resetKeep(true);
    cache.setFaceMap(faceIdSetOf(faces), count);
}

void applySceneFaceChoice(const FaceSelectionMap &faces)
{
    applyToScene(DesignAreaController::instance()->scene(), faceIdSetOf(faces));
}

void endSceneFaceChoice()
{
    DesignAreaController::instance()->scene()->featureCache.reset();
}

} // namespace schemeui_internal
