#include "SceneFaceChoice.h"

#include <geometry/features/FaceChoice.h>
#include <render/scene/FeatureSummary.h>
#include <workarea/DesignAreaController.h>

namespace scheme_internal {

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
    features::FeatureCache &cache = features::FeatureCache::instance();
    cache.resetKeep(true);
    cache.setFaceMap(faceIdSetOf(faces), count);
}

void applySceneFaceChoice(const FaceSelectionMap &faces)
{
    applyToScene(DesignAreaController::instance()->scene(), faceIdSetOf(faces));
}

void endSceneFaceChoice()
{
    features::FeatureCache::instance().reset();
}

} // namespace scheme_internal
