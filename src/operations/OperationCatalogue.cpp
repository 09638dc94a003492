/*
 * Turns an operation type code into a ready record and hands it to the caller, who owns it. The
 * steps build on one another: template parameters are loaded, selection and result data are reset,
 * template tools are swapped for library tools, tool numbers are matched against the project, and
 * four-axis depths are shifted last. The display names, the tool lookup hook and the stock radius
 * serve that sequence but can also be used alone.
 */
#include "OperationCatalogue.h"

#include "internal/Log.h"

#include <libraryui/CutterLibWgt.h>
#include <library/ToolDefaults.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectData.h>
#include <project/Tool.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/RotationV4DPath.h>
#include <project/operation/ToolNumbering.h>

#include <QCoreApplication>
#include <QUuid>

#include <cmath>

namespace OperationCatalogue {

namespace {
// Indexed directly by type code, so the order must follow the codes and a new type needs its entry
// at its own position. The macro only marks the text for translation; displayName translates it
// and must use the same context string.
const char *const kNames[] = {
    QT_TRANSLATE_NOOP("KnifePathControl", "2D Pocket"),
    QT_TRANSLATE_NOOP("KnifePathControl", "2D Contour"),
    QT_TRANSLATE_NOOP("KnifePathControl", "2D Drilling"),
    QT_TRANSLATE_NOOP("KnifePathControl", "Laser Image"),
    QT_TRANSLATE_NOOP("KnifePathControl", "Laser Vector"),
    QT_TRANSLATE_NOOP("KnifePathControl", "VCarve"),
    QT_TRANSLATE_NOOP("KnifePathControl", "3D Relief"),
    QT_TRANSLATE_NOOP("KnifePathControl", "3D Pocket"),
    QT_TRANSLATE_NOOP("KnifePathControl", "3D Contour"),
    QT_TRANSLATE_NOOP("KnifePathControl", "2D Thread"),
    QT_TRANSLATE_NOOP("KnifePathControl", "3D Drilling"),
    QT_TRANSLATE_NOOP("KnifePathControl", "Rotary Carving"),
    QT_TRANSLATE_NOOP("KnifePathControl", "3D Thread"),
    QT_TRANSLATE_NOOP("KnifePathControl", "2D Chamfer"),
    QT_TRANSLATE_NOOP("KnifePathControl", "3D Chamfer"),
    QT_TRANSLATE_NOOP("KnifePathControl", "4Axis"),
    QT_TRANSLATE_NOOP("KnifePathControl", "VToolPath"),
    QT_TRANSLATE_NOOP("KnifePathControl", "Tangential Cut"),
};
} // namespace

QString displayName(int type)
{
    // This check is the only guard on the table index, so it must accept no code outside 0 to 17.
    if (!Paths::isKnownType(type))
        return QString();
    return QCoreApplication::translate("KnifePathControl", kNames[type]);
}

std::function<bool(const QString &, Tool &)> &libraryToolLookup()
{
    // Created empty on the first call and returned by reference, so assigning to the result
    // installs a lookup for later calls.
    static std::function<bool(const QString &, Tool &)> hook;
    return hook;
}

float fourAxisStockRadius(int stockShape, double width, double height, double diameter)
{
    // Shape 0 is round: a diameter of 80 gives 40. Other shapes use half the section diagonal, the
    // farthest a corner lies from the centre: 30 by 40 gives 25.
    if (stockShape == 0)
        return float(diameter) / 2.0f;
    const float w = float(width);
    const float h = float(height);
    return std::sqrt(w * w + h * h) / 2.0f;
}

std::unique_ptr<Paths> createFromTemplate(const ProjectData &project, int type,
                                          const std::vector<std::string> &meshes, int selectedCount)
{
    qCDebug(lcOperations) << "KnifePathControl::sltAddCutterPath" << "type:" << type;
    std::unique_ptr<Paths> record = Paths::createForType(type);
    if (!record) {
        qCDebug(lcOperations) << "sltAddCutterPath" << "new PathInfo failed";
        return nullptr;
    }
    if (type == PathType::kRotation4D) {
        record->setType(type);
        // When the type's own defaults do not load, the named template is tried instead. Setting
        // the type again afterwards makes the requested code hold whatever the loading stored. The
        // cast below relies on createForType returning a RotationV4DPath for this code.
        if (!record->loadDefaultParams())
            record->loadDefaultParams(QStringLiteral("RotationReliefPath.json"));
        record->setType(type);
        static_cast<RotationV4DPath &>(*record).ensureFourAxisTools();
    } else {
        record->loadDefaultParams();
    }
    if (type == PathType::kPocket3D)
        record->setType(type);
    if (auto *contour = dynamic_cast<Contour3DPath *>(record.get())) {
        contour->setContourMeshIds({});
        contour->setModelMeshIds({});
        contour->setModelObjCount(0);
    } else if (auto *chamfer = dynamic_cast<Chamfer3DPath *>(record.get())) {
        chamfer->setContourMeshIds({});
        chamfer->setModelMeshIds({});
        chamfer->setModelObjCount(0);
    }
    record->setPathName(record->formatToolNumbers() + displayName(type));
    record->setId(QUuid::createUuid().toString().toStdString());
    record->setGcodeMeshUuidMap({});
    record->setSelectedMeshes(meshes);
    record->setSelectObjCount(selectedCount);
    record->clearStepMeshFaceSelection();
    record->setPathState(0);

    // Tools of the shipped defaults take the library's cutting data for the project's material.
    if (record->isLoadedFromConfigure()) {
        // Runs only for records loaded from the shipped configuration. A tool whose id the library
        // lacks keeps its template data.
        for (Tool *tool : record->getTools()) {
            if (!tool)
                continue;
            Tool found;
            const bool known = libraryToolLookup()
                                   ? libraryToolLookup()(tool->getId(), found)
                                   : CutterLibWgt::instance()->loadToolById(tool->getId(), found);
            if (!known)
                continue;
            applyLibraryToolDefaults(found, project.stStockInfo.materialobj.materialId);
            // The assignment below replaces the whole tool, so the template's tool number is
            // carried over first.
            found.setToolNumber(tool->getToolNumber());
            *tool = found;
        }
    }
    // Comes after the tool swap, so it works on the final tools. The record is not yet in the
    // project and is therefore passed separately.
    harmonizeToolNumbers(allProjectPaths(project), record.get());

    if (project.b4DType) {
        const StockInfo &stock = project.stStockInfo;
        // With radius 25, the start depth becomes -25, a template end depth of 2 becomes -23, and
        // both safe heights become 28. The two chamfer types keep their template end depth. Depth
        // and safe position are edited as local copies, so they take effect only through the
        // setters.
        const float radius =
            fourAxisStockRadius(stock.StockShape, stock.width, stock.height, stock.diameter);
        PathDepth depth = record->depth();
        depth.setStartDepth(-radius);
        if (type != PathType::kChamfer2D && type != PathType::kChamfer3D)
            depth.setEndDepth(depth.getEndDepth() - radius);
        record->setDepth(depth);
        PathSafePosition safe = record->getSafePosition();
        safe.setSafeZ(radius + 3.0f);
        safe.setStartZ(radius + 3.0f);
        record->setSafePosition(safe);
    }
    return record;
}

} // namespace OperationCatalogue
