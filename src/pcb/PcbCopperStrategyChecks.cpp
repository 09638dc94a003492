/*
 * Checks that a copper layer's strategy can be machined and turns its tool ids into library tools.
 * The check goes through side, tools and depth, then on request the copper meshes and the board
 * outline, and stops at the first failure. Resolving the tools is one step of it, with the result
 * thrown away there.
 */
#include "internal/PcbCopperStrategyChecks.h"

#include "PcbCopperToolRecommendation.h"
#include "PcbProcessParameters.h"

#include <project/PcbProjectState.h>
#include <project/ProjectData.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

const char *const kCopperCheckContext = "PcbCopperStrategyChecks";
const char *const kCopperNoSide =
    QT_TRANSLATE_NOOP("PcbCopperStrategyChecks", "The copper machining side is not assigned.");
const char *const kCopperSelectTool = QT_TRANSLATE_NOOP(
    "PcbCopperStrategyChecks", "Select a machining tool for the %1 copper layer.");
const char *const kCopperToolGone = QT_TRANSLATE_NOOP(
    "PcbCopperStrategyChecks", "A selected %1 copper tool is no longer available.");
const char *const kCopperNoOutline = QT_TRANSLATE_NOOP(
    "PcbCopperStrategyChecks",
    "No valid PCB outline is available for the %1 copper pocket. Map an Outline file or confirm a "
    "manual board outline.");

// Returns false in every case, so a caller can report and fail in one return statement; the side's
// label fills the text's %1.
bool copperCheckFail(QString *message, const char *text, int side)
{
    setPcbMessage(message,
                  QCoreApplication::translate(kCopperCheckContext, text).arg(pcbSideLabel(side)));
    return false;
}

} // namespace

// The first id must not be blank, while blank ids after it are skipped. If that first test fails,
// tools keeps its old content; if a later id is not found, it holds the tools resolved so far,
// unsorted.
bool resolveCopperTools(const PcbToolLibrary &library, const PcbLayerStrategy &strategy,
                        QList<Tool> &tools, QString *message)
{
    const int side = static_cast<int>(strategy.executionSide);
    const QStringList ids = pcbCopperToolIds(strategy);
    if (ids.isEmpty() || ids.first().trimmed().isEmpty())
        return copperCheckFail(message, kCopperSelectTool, side);
    tools.clear();
    for (const QString &id : ids) {
        if (id.trimmed().isEmpty())
            continue;
        Tool tool;
        if (!library.findTool(id, tool))
            return copperCheckFail(message, kCopperToolGone, side);
        tools << tool;
    }
    // Widest cutting diameter first. Being stable, the sort keeps tools of equal diameter in the
    // strategy's order: 0.2, 1.0, 0.2 becomes 1.0, then the two 0.2 tools as listed.
    std::stable_sort(tools.begin(), tools.end(), [](const Tool &a, const Tool &b) {
        return pcbCuttingDiameter(a) > pcbCuttingDiameter(b);
    });
    return true;
}

// With collectGeometry false, success covers the settings only. A null library, or null geometry
// when it is needed, gives false without a text from here.
bool checkCopperStrategy(const PcbOperationInputs &inputs, const PcbLayerStrategy &strategy,
                         QString *message, bool collectGeometry)
{
    const int side = static_cast<int>(strategy.executionSide);
    if (side != 1 && side != 2) {
        setPcbMessage(message, QCoreApplication::translate(kCopperCheckContext, kCopperNoSide));
        return false;
    }
    QList<Tool> scratch;
    if (!inputs.library || !resolveCopperTools(*inputs.library, strategy, scratch, message))
        return false;
    // The depth the pocket will cut: a damaged project's 0 cuts nothing, 16 mm cuts the bed.
    double depth = 0.0;
    if (!readPcbCopperDepth(strategy.parameters, inputs.stockThickness(), depth, message))
        return false;
    if (!collectGeometry)
        return true;
    // The ids are dropped: only whether the lookup succeeds counts here.
    QStringList ids;
    if (!inputs.geometry || !inputs.geometry->copperMeshIds(strategy, ids, message))
        return false;
    if (inputs.geometry->outlineMeshIdsForSide(side).isEmpty())
        return copperCheckFail(message, kCopperNoOutline, side);
    return true;
}
