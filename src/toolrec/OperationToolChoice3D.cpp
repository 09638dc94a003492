// The 3D operations that choose through the 3D rules: what the rules need is derived from
// the selection, written back into the item's request, and each refusal has its message.

#include "OperationToolChoice.h"

#include "RecommendationServices.h"
#include "ToolRecommendationAPI.h"
#include "internal/ToolrecTexts.h"

#include <algorithm>
#include <cmath>

namespace OperationToolChoice {

namespace {

const char *const kNoStockDepth =
    QT_TRANSLATE_NOOP("QObject", "Unable to compute machining depth from the stock height.");
const char *const kNoSelectionDepth =
    QT_TRANSLATE_NOOP("QObject", "Unable to compute machining depth from the selected objects.");
const char *const kNoHoleDepth =
    QT_TRANSLATE_NOOP("QObject", "Unable to compute hole depth from the current selection.");
const char *const kNoHoleDiameter =
    QT_TRANSLATE_NOOP("QObject", "Unable to compute hole diameter from the current selection.");
const char *const kNoVerticalFace =
    QT_TRANSLATE_NOOP("QObject", "No valid vertical face found for the current selection.");
const char *const kNoBox3D =
    QT_TRANSLATE_NOOP("QObject", "No valid selection bounding box for 3D tool recommendation.");
const char *const kReasonNoXY = "Unable to compute XY bounds from the selected objects.";

// Code 5 with a library count of 0: these refusals concern the input and come before any tool is
// looked at.
RecommendationResult refusal(const RecommendationRequest &r, const QString &stage,
                             const QString &message, const QStringList &reasons = {})
{
    return failureWithMessage(5, r, stage, 0, message, reasons);
}

// Project checks first: false with the refusal set when material or chucks are missing.
bool projectReady(const RecommendationRequest &copy, const QString &stage,
                  RecommendationResult &out)
{
    // Material is tested before chucks, so with both missing the user is told about the material.
    // `out` is written only on refusal.
    if (copy.materialId.isEmpty()) {
        out = refusal(copy, stage, ToolrecText::api(ToolrecText::kMaterialNotSet));
        return false;
    }
    if (copy.chuckDiameters.isEmpty()) {
        out = refusal(copy, stage, ToolrecText::api(ToolrecText::kChuckNotSet));
        return false;
    }
    return true;
}

// Shared last step of the three operations. It runs after they have written their derived values
// back, so a refusal here still leaves those values in the item's request.
RecommendationResult commonTail(const RecommendationRequest &copy, const QString &stage)
{
    const QList<QByteArray> ids = copy.machiningObjectIds();
    if (ids.isEmpty())
        return refusal(copy, stage, ToolrecText::api(ToolrecText::kNoSelection));
    // Objects can be selected and still give no usable bounds, so the extent is tested apart from
    // the empty selection and carries its own reason.
    if (!selectionExtent(ids).valid)
        return refusal(copy, stage, ToolrecText::general(kNoBox3D), {QLatin1String(kReasonNoXY)});
    return ToolRecommendationAPI::recommend3D(copy);
}

} // namespace

RecommendationResult failureWithMessage(int code, const RecommendationRequest &request,
                                        const QString &stage, int libraryCount,
                                        const QString &message, const QStringList &reasons)
{
    RecommendationResult r;
    r.status = code;
    r.error = RecommendationError(code, request.name, stage, libraryCount, 0, reasons);
    // An empty message keeps the text the error was constructed with.
    if (!message.isEmpty())
        r.error.message = message;
    return r;
}

RecommendationResult recommendContour3D(RecommendationRequest &request)
{
    // Completion and derivation work on a copy, so a refusal before the write-back leaves the
    // item's request unchanged.
    RecommendationRequest copy = request;
    copy.completeFromProject();
    RecommendationResult out;
    if (!projectReady(copy, copy.stage, out))
        return out;
    // The meshes are required even when the stock height supplies the depth.
    if (copy.meshIds.isEmpty())
        return refusal(copy, copy.stage, ToolrecText::api(ToolrecText::kNoSelection));
    double depth = 0.0;
    // The depth is either the full stock height or the depth measured on the selected meshes,
    // never a mix of the two.
    if (copy.useStockHeight) {
        depth = RecommendationServices::project()->facts().stockHeight;
        if (depth <= 0)
            return refusal(copy, copy.stage, ToolrecText::general(kNoStockDepth));
    } else {
        const RecommendationSelection *sel = RecommendationServices::selection();
        // !(depth > 0) also refuses NaN, which a depth <= 0 test would let through.
        if (!sel || !sel->selectionDepth(copy.meshIds, depth) || !(depth > 0))
            return refusal(copy, copy.stage, ToolrecText::general(kNoSelectionDepth));
    }
    copy.machiningEndDepth = depth;
    copy.stage = QStringLiteral("contour");
    copy.operation = QStringLiteral("3d_feature_contour");
    // A mode already set on the item wins; boundary is only the default.
    if (copy.contourMode.isEmpty())
        copy.contourMode = QStringLiteral("boundary");
    // Gives 0 for the contour key and so clears a reserve left in the request by an earlier
    // roughing choice.
    copy.zReserveThickness = roughingReserveFor(copy.operation);
    // Only the derived fields go back to the item. Whatever else completeFromProject filled in
    // stays in the copy.
    request.machiningEndDepth = copy.machiningEndDepth;
    request.stage = copy.stage;
    request.operation = copy.operation;
    request.contourMode = copy.contourMode;
    request.zReserveThickness = copy.zReserveThickness;
    return commonTail(copy, copy.stage);
}

RecommendationResult recommendHoleMilling3D(RecommendationRequest &request)
{
    // The stage is a constant here and is passed to the checks directly, because copy.stage still
    // holds the item's old value until they pass.
    const QString stage = QStringLiteral("hole_milling");
    RecommendationRequest copy = request;
    copy.completeFromProject();
    RecommendationResult out;
    if (!projectReady(copy, stage, out))
        return out;
    // Depth and radius are not measured here; they must be in the request or come from its
    // completion. recommendSmallHoleTool sets both before it calls.
    if (!(copy.machiningEndDepth > 0))
        return refusal(copy, stage, ToolrecText::general(kNoHoleDepth));
    // A radius of 0 is accepted; a negative one or NaN means that no diameter is known.
    if (!(copy.minCornerRadius >= 0))
        return refusal(copy, stage, ToolrecText::general(kNoHoleDiameter));
    copy.stage = stage;
    copy.operation = QStringLiteral("3d_feature_hole_milling");
    // Mode and reserve belong to other operations and are reset, so that values left from them do
    // not reach the rules.
    copy.contourMode.clear();
    copy.zReserveThickness = 0.0;
    request.stage = copy.stage;
    request.operation = copy.operation;
    request.contourMode = copy.contourMode;
    request.zReserveThickness = copy.zReserveThickness;
    request.machiningEndDepth = copy.machiningEndDepth;
    request.minCornerRadius = copy.minCornerRadius;
    return commonTail(copy, stage);
}

RecommendationResult recommendPocket3D(RecommendationRequest &request)
{
    RecommendationRequest copy = request;
    copy.completeFromProject();
    RecommendationResult out;
    if (!projectReady(copy, copy.stage, out))
        return out;
    // Any stage other than finishing is handled as roughing below and gets the roughing key.
    const bool finishing = copy.stage == QLatin1String("finishing");
    const RecommendationSelection *sel = RecommendationServices::selection();
    // The -1 stands for no radius when there is no selection service. It causes no refusal by
    // itself; the value goes on to the rules.
    copy.minCornerRadius =
        sel ? sel->minCornerRadius(copy.machiningObjectIds(),
                                   copy.stage == QLatin1String("roughing") ? 3.2 : 0.0)
            : -1.0f;
    double height = 0.0;
    const bool found =
        sel && sel->verticalFaceHeight(copy.faceSelection, copy.meshIds, finishing, height);
    // Roughing takes its depth from a vertical face and cannot go on without one. Finishing may,
    // since its depth can come from the reach below.
    if ((!found || height <= 0) && !finishing)
        return refusal(copy, copy.stage, ToolrecText::general(kNoVerticalFace));
    copy.machiningEndDepth = found ? height : 0.0;
    // The finishing tool rides the surface down to its lowest point, walls or none: its flutes
    // must reach that far below the stock top, or the shank rubs what stands above them.
    double reach = 0.0;
    // The reach can only deepen the cut: walls of 12 mm and a reach of 20 mm give 20, and no walls
    // with the same reach also give 20. The isfinite test matters because an infinite reach would
    // win std::max.
    if (finishing && sel && sel->reachDepth(copy.faceSelection, copy.meshIds, true, reach) &&
        std::isfinite(reach))
        copy.machiningEndDepth = std::max(copy.machiningEndDepth, reach);
    copy.operation = finishing ? QStringLiteral("3d_feature_finishing")
                               : QStringLiteral("3d_feature_roughing");
    // Depends on the key set just above: 0.1 or 0.4 mm for roughing, 0 for finishing.
    copy.zReserveThickness = roughingReserveFor(copy.operation);
    // The stage is not written back, because this method reads it but does not change it.
    request.minCornerRadius = copy.minCornerRadius;
    request.machiningEndDepth = copy.machiningEndDepth;
    request.operation = copy.operation;
    request.zReserveThickness = copy.zReserveThickness;
    return commonTail(copy, copy.stage);
}

} // namespace OperationToolChoice
