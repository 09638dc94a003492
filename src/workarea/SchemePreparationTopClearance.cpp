// The top-clearance contour pockets of a 3D milling run. When the stock stands above the
// models, a pocket clears it down to just above their tops first; the records machining the
// same bodies afterwards start at that depth instead of cutting air from the stock top.
#include "SchemePreparation.h"

#include "DesignAreaController.h"
#include "internal/Log.h"
#include "internal/SchemeChoice.h"

#include <project/PathType.h>
#include <project/Paths.h>
#include <project/operation/Contour3DPath.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

const char *const kNoStockBounds = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "The stock bounds could not be determined for the top-clearance contour pocket.");
const char *const kNoClearanceTool = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "No suitable 3.175 mm Flat End tool was found for the top-clearance contour pocket.");
const char *const kBadClearanceTool = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The recommended top-clearance tool has an invalid diameter.");
const char *const kClearanceBodies = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "One or more selected model bodies could not be prepared for the top-clearance contour "
    "pocket. Please return to Pocket Rough and check the selected models.");
const char *const kClearanceContours = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "One or more complete outer contours could not be generated for the top-clearance contour "
    "pocket. Please return to Pocket Rough and check the selected models.");

// Less clearance than this is none: the records keep starting at the stock top.
constexpr double kLeastDepth = 0.001;
// The pocket runs this far outside its outlines beyond the tool's own diameter.
constexpr double kClearanceMargin = 0.2;
// Operation types of the scheme's steps.
constexpr int kPocketStep = PathType::kPocket3D;
constexpr int kContourStep = PathType::kContour3D;
constexpr int kDrillStep = PathType::kDrill3D;
constexpr int kThreadStep = PathType::kThread3D;

using DepthMap = std::unordered_map<std::string, double>;

// Keeps the shallower depth of a body: a later record must not start below any clearance.
void recordDepth(DepthMap &depths, const std::string &body, double depth)
{
    if (!std::isfinite(depth) || depth <= kLeastDepth)
        return;
    const auto it = depths.find(body);
    if (it == depths.end() || depth < it->second)
        depths[body] = depth;
}

bool onStep(const SchemeRunHooks &hooks, const Paths *record, int &type, bool &variant)
{
    type = 0;
    variant = false;
    return hooks.stepOf && hooks.stepOf(record, type, variant);
}

bool locatedTopClearancePocket(const SchemeRunHooks &hooks, const Paths *record)
{
    int type = 0;
    bool variant = false;
    return SchemePreparation::isTopClearancePocket(record) &&
           onStep(hooks, record, type, variant) && type == kPocketStep && !variant;
}

} // namespace

bool SchemePreparation::isTopClearancePocket(const Paths *record)
{
    const auto *contour = dynamic_cast<const Contour3DPath *>(record);
    return contour && contour->isShowStrategy2 && contour->outerContourOnly &&
           !contour->innerContourOnly && !contour->smallHoleInnerContourOnly;
}

namespace {

// The shallowest cleared depth (mm) of the bodies; 0 when one of them was not cleared or the
// depth is too small to count.
double minTopClearanceDepth(const std::vector<std::string> &bodyIds, const DepthMap &depths)
{
    if (bodyIds.empty())
        return 0.0;
    double least = std::numeric_limits<double>::infinity();
    for (const std::string &body : bodyIds) {
        const auto it = depths.find(body);
        if (it == depths.end())
            return 0.0;
        least = std::min(least, it->second);
    }
    return std::isfinite(least) && least > kLeastDepth ? least : 0.0;
}

} // namespace

bool SchemePreparation::prepareTopClearance(QList<Paths *> &records, const SchemeRunHooks &hooks,
                                            int &failed, QString &message)
{
    if (!hooks.stepOf || !hooks.planTopClearance)
        return true;
    DepthMap allBodies;
    std::unordered_map<int, DepthMap> byItem;
    const auto fail = [&](int k, const char *text) {
        failed = k;
        message = tr(text);
        return false;
    };
    for (int k = records.size() - 1; k >= 0; --k) {
        if (!locatedTopClearancePocket(hooks, records[k]))
            continue;
        auto *record = static_cast<Contour3DPath *>(records[k]);
        const TopClearancePlan plan = hooks.planTopClearance(record->getModelMeshIds(),
                                                             record->getStepMeshFaceSelectionMap());
        if (!plan.ok)
            return fail(k, kNoStockBounds);
        if (plan.bodies.empty()) {
            // No room above its models: nothing to clear.
            qCDebug(lcWorkarea) << "Scheme item" << k << "has no top clearance; dropped";
            records.removeAt(k);
            m_controller.removeOperationMeshes(record);
            delete record;
            continue;
        }
        std::vector<std::string> planBodies;
        for (const TopClearanceBody &body : plan.bodies)
            planBodies.push_back(body.bodyId);
        const TopClearanceToolResult tool =
            hooks.topClearanceTool
                ? hooks.topClearanceTool(record->getPathName(), planBodies, plan.depth)
                : TopClearanceToolResult();
        if (!tool.hasTool()) {
            failed = k;
            message = tool.message.isEmpty() ? tr(kNoClearanceTool) : tool.message;
            return false;
        }
        Tool chosen;
        for (const Tool &t : tool.tools)
            if (!t.getId().isEmpty()) {
                chosen = t;
                break;
            }
        const double diameter = std::abs(chosen.getDiameter());
        if (!std::isfinite(diameter) || diameter <= 0.0)
            return fail(k, kBadClearanceTool);
        const QString name = record->getPathName();
        record->clearTools();
        record->addTool(new Tool(chosen));
        record->setPositionOffset(-(diameter + kClearanceMargin));
        record->setPathName(record->formatToolNumbers() + name);
        record->depth().setStartDepth(0.0);
        record->depth().setEndDepth(plan.depth);

        std::vector<std::string> bodies;
        const bool resolved =
            hooks.bodyIdsOfMeshes && hooks.bodyIdsOfMeshes(record->getModelMeshIds(), bodies);
        const std::set<std::string> own(bodies.begin(), bodies.end());
        const std::set<std::string> planned(planBodies.begin(), planBodies.end());
        if (!resolved || own.empty() || own != planned || planned.count(std::string()) > 0)
            return fail(k, kClearanceBodies);

        const std::vector<std::string> contours = hooks.topClearanceContours
                                                      ? hooks.topClearanceContours(plan)
                                                      : std::vector<std::string>();
        for (const std::string &id : contours)
            m_controller.setMeshDisplayMode(id, false, 0);
        // Owned by the record from now on, so a failed run takes them away with it.
        record->setContourMeshIds(contours);
        std::size_t expected = 0;
        for (const TopClearanceBody &body : plan.bodies)
            expected += static_cast<std::size_t>(std::max(1, body.expectedContours));
        if (contours.size() != expected)
            return fail(k, kClearanceContours);
        record->setSelectedMeshes(contours);
        record->setSelectObjCount(static_cast<int>(contours.size()));
        record->setChooseType(workarea::kFixedByScheme);
        const int item = hooks.itemIndex ? hooks.itemIndex(record) : -1;
        for (const std::string &body : planBodies) {
            recordDepth(allBodies, body, plan.depth);
            recordDepth(byItem[item], body, plan.depth);
        }
    }

    // The records after the clearance start where it ended over all of their bodies.
    for (Paths *record : records) {
        int type = 0;
        bool variant = false;
        if (!onStep(hooks, record, type, variant))
            continue;
        const DepthMap *depths = nullptr;
        const int kind = record->getType();
        const bool finishing = type == kPocketStep && variant && kind == PathType::kPocket3D;
        if ((type == kContourStep || type == kDrillStep || type == kThreadStep) &&
            (kind == PathType::kContour3D || kind == PathType::kDrill3D)) {
            depths = &allBodies;
        } else if (type == kPocketStep && !variant && !isTopClearancePocket(record)) {
            const auto it = byItem.find(hooks.itemIndex ? hooks.itemIndex(record) : -1);
            depths = it == byItem.end() ? nullptr : &it->second;
        } else if (!finishing) {
            continue;
        }
        std::vector<std::string> meshes = record->getSelectedMeshes();
        if (const auto *contour = dynamic_cast<const Contour3DPath *>(record)) {
            const std::vector<std::string> models = contour->getModelMeshIds();
            meshes.insert(meshes.end(), models.begin(), models.end());
        }
        if (!finishing) {
            record->depth().setStartDepth(0.0);
            std::vector<std::string> bodies;
            if (depths && !depths->empty() && !meshes.empty() && hooks.bodyIdsOfMeshes &&
                hooks.bodyIdsOfMeshes(meshes, bodies)) {
                const double start = minTopClearanceDepth(bodies, *depths);
                if (start > 0.0)
                    record->depth().setStartDepth(start);
            }
        }
        // A pocket finds its floors on the bodies, the other kinds on their faces when they
        // are generated; the record still tells how deep it goes, and never ends above where
        // it starts.
        double bottom = 0.0;
        const double start = record->depth().getStartDepth();
        if ((kind == PathType::kPocket3D || record->depth().getEndDepth() <= start + kLeastDepth) &&
            !meshes.empty() && hooks.bodiesBottomDepth && hooks.bodiesBottomDepth(meshes, bottom) &&
            std::isfinite(bottom) && bottom > start + kLeastDepth)
            record->depth().setEndDepth(bottom);
    }
    return true;
}
