/*
 * Builds the tools, libraries, strategies and inputs the PCB tests share, and answers geometry
 * queries from tables keyed by the side's integer value. The copper, silkscreen and mask
 * collectors all go through one lookup, which counts the call and fails when the side has no ids.
 * The outline lookup counts its calls too but returns an empty list instead of failing, and the
 * remaining lookups have fixed answers. The inputs hold pointers to the project, library and
 * geometry, so a test may change any of them between two calls without building the inputs again.
 */
#include "PcbGenerationTestSupport.h"

#include <project/ToolGroup.h>

namespace pcbtest {

Tool libraryTool(const QString &id, int type, double diameter, int number, double tipDiameter)
{
    Tool tool;
    tool.setId(id);
    tool.setToolName(id);
    tool.setToolType(type);
    tool.setDiameter(diameter);
    // Only a drill carries a drill diameter; for other types it is 0 and the size is found in the
    // plain diameter alone.
    tool.setDrillDiameter(type == PcbToolType::Drill ? diameter : 0.0);
    tool.setTipDiameter(tipDiameter);
    tool.setToolNumber(number);
    return tool;
}

PcbToolLibrary toolLibrary(const QList<Tool> &tools)
{
    ToolGroup group;
    group.setName(QStringLiteral("Fixture"));
    group.setTools(tools);
    PcbToolLibrary library;
    library.officialGroups = {group};
    return library;
}

PcbLayerStrategy layerStrategy(PcbLayerType type, PcbSide side, const QString &toolId,
                               const QJsonObject &parameters)
{
    PcbLayerStrategy s;
    s.layerType = type;
    s.executionSide = side;
    // Strategies start enabled, so a test that wants one skipped has to switch it off itself.
    s.machiningEnabled = true;
    s.toolId = toolId;
    s.parameters = parameters;
    return s;
}

namespace {

bool fromTable(const QMap<int, QStringList> &table, int &calls, const char *process,
               const PcbLayerStrategy &strategy, QStringList &ids, QString *message)
{
    // Counted before the lookup, so a collection that fails counts as well.
    ++calls;
    const int side = static_cast<int>(strategy.executionSide);
    // A side without an entry gives an empty list, so it fails just like a side whose list is
    // empty. The caller's ids are overwritten in both cases.
    ids = table.value(side);
    if (!ids.isEmpty())
        return true;
    // The message is written on failure only; on success the caller's earlier text stays as it
    // was.
    if (message)
        *message = QStringLiteral("no %1 %2").arg(QLatin1String(process)).arg(side);
    return false;
}

} // namespace

bool TableGeometry::copperMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                  QString *message)
{
    return fromTable(copper, copperCalls, "copper", strategy, ids, message);
}

bool TableGeometry::silkscreenMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                      QString *message)
{
    return fromTable(silkscreen, silkscreenCalls, "silkscreen", strategy, ids, message);
}

bool TableGeometry::solderMaskMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                      QString *message)
{
    return fromTable(solderMask, solderMaskCalls, "mask", strategy, ids, message);
}

QStringList TableGeometry::featureMeshIds(const QList<PcbGraphicsReference> &, int *unresolved)
{
    // Reports that nothing is unresolved although no mesh is returned, so references alone never
    // cause an error here.
    if (unresolved)
        *unresolved = 0;
    return {};
}

QStringList TableGeometry::outlineFallbackMeshIds(const PcbOutlineFallback &, int, QString *)
{
    return {};
}

QStringList TableGeometry::outlineSourceMeshIds(const PcbLayerStrategy &, int)
{
    return {};
}

QStringList TableGeometry::outlineMeshIdsForSide(int side)
{
    ++outlineCalls;
    return outline.value(side);
}

bool TableGeometry::filterCopperMeshesForSide(int, const QStringList &ids, QStringList &kept,
                                              QString *message)
{
    // A refusal leaves the kept list untouched. Without one, the ids pass through whole, whichever
    // side is asked for.
    if (!copperRefusal.isEmpty()) {
        setPcbMessage(message, copperRefusal);
        return false;
    }
    kept = ids;
    return true;
}

PcbOutlineSideStatus TableGeometry::outlineStatusForSide(int)
{
    return {};
}

PcbOperationInputs operationInputs(const ProjectData &project, const PcbToolLibrary &library,
                                   PcbGeometrySource &geometry)
{
    PcbOperationInputs inputs;
    inputs.project = &project;
    inputs.library = &library;
    inputs.geometry = &geometry;
    return inputs;
}

} // namespace pcbtest
