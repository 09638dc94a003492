// The face-match state a choice starts with, and how the work area counts its picks.

#include "ChooseObjBtnWgt.h"
#include "SurfaceClassSelection.h"

#include "internal/SelectionKeys.h"
#include "internal/RecordFields.h"

#include <geometry/features/FaceChoice.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>

namespace {

// False without a button, and false for a property that was not set.
bool flagOf(const ChooseObjBtnWgt *b, const char *key)
{
    return b && b->property(key).toBool();
}

} // namespace

// Prepares the cache for a choice; emChooseType 1 switches matching on. A 3D thread record with
// family 2 gets the wall reset from the operation list (1) and the hole reset from the scheme (0).
void ChooseObjBtnWgt::applyMatchSettings(const ProjectManager &project, QObject *widget,
                                         int emChooseType, int fromOperationList)
{
    auto *b = qobject_cast<ChooseObjBtnWgt *>(widget);
    Paths *record = b ? b->pathInfo() : nullptr;
    if (!record)
        record = project.currentPath();
    const int type = selection::recordType(record);
    const int family = b ? b->matchFamily() : 0;
    const bool d = b && b->sameDiameterChecked();
    const bool p = b && b->sameDepthChecked();
    const bool on = emChooseType == 1;
    const bool fromList = fromOperationList == 1;
    const bool holes =
        fromList && (type == PathType::kDrill3D || type == PathType::kThread3D) && family == 2;
    const bool walls = fromList && type == PathType::kThread3D && family == 2;
    // Written at each start, so a flag from an earlier choice does not linger, and before the
    // cache test, as featureMatchMode() reads it without the cache.
    if (b)
        b->setProperty(SelectionKeys::kCustomThreadWallChoose, walls);

    features::FeatureCache *choice = selection::sceneFeatureCache();
    if (!choice)
        return;
    features::FeatureCache &cache = *choice;
    // From the operation list these types take resetKeep(false) ahead of the family branches,
    // except for family 2 on a drill or thread record.
    if (fromList && on &&
        (type == PathType::kContour3D || type == PathType::kDrill3D ||
         type == PathType::kThread3D || type == PathType::kChamfer3D) &&
        !holes) {
        cache.resetKeep(false);
    } else if (family == 2) {
        if (walls)
            cache.resetForThreadWalls(on, d, p, false, true);
        else
            cache.resetForHoles(on, d, p, false, holes);
    } else if (family == 1) {
        // The reset comes first, and the card's switches, stored as properties on the button, are
        // put in after it.
        cache.resetKeep(on);
        cache.setSameBounds(on && flagOf(b, SelectionKeys::kPocketSameBoundsCenterZ),
                            on && flagOf(b, SelectionKeys::kPocketSameBoundsSize));
        cache.setFinishing(on && flagOf(b, SelectionKeys::kSchemePocketFinishing));
    } else if (!on) {
        cache.resetKeep(false);
    } else if (!record) {
        cache.resetKeep(true);
    } else if (type == PathType::kDrill3D || type == PathType::kThread3D) {
        cache.resetWith(true, d, p, false);
    } else {
        cache.resetKeep(type == PathType::kPocket3D);
    }
}

// The button's own record goes before pPathInfo, and its family before the record type: family 2
// gives 3, or 4 for a thread record flagged for walls; family 1 gives 2 whatever the record.
int ChooseObjBtnWgt::featureMatchMode(QObject *widget, Paths *pPathInfo)
{
    auto *b = qobject_cast<ChooseObjBtnWgt *>(widget);
    Paths *record = b && b->pathInfo() ? b->pathInfo() : pPathInfo;
    const int type = selection::recordType(record);
    const int family = b ? b->matchFamily() : 0;
    if (family == 2)
        return type == PathType::kThread3D && flagOf(b, SelectionKeys::kCustomThreadWallChoose)
                   ? 4
                   : 3;
    if (family == 1)
        return 2;
    switch (type) {
    case PathType::kPocket3D:
        return 2;
    case PathType::kContour3D:
    case PathType::kChamfer3D:
        // Contour and chamfer records match faces only while their stored choose type is 1.
        return selection::ContourRecordFields(record).chooseType() == 1 ? 1 : 0;
    case PathType::kDrill3D:
    case PathType::kThread3D:
        return 3;
    default:
        return 0;
    }
}

void ChooseObjBtnWgt::resetMatchSettings()
{
    if (features::FeatureCache *cache = selection::sceneFeatureCache())
        cache->reset();
}
