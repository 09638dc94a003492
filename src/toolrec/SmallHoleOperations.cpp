/*
 * Builds up to two machining records from a hole analysis and one library tool. A record starts
 * from a defaults file, gets a new id and the tool, and is then filled with a name and selections;
 * if the tool cannot be loaded, the record is dropped. The two records are decided independently,
 * so a caller must expect either pointer, or both, to be null.
 */
#include "SmallHoleOperations.h"

#include "FaceSelectionOps.h"
#include "HoleFeatureAnalysis.h"
#include "RecommendationServices.h"

#include <project/PathType.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/scheme/Pocket3DScheme.h>

#include <QUuid>

namespace {

// A false return leaves the record's tools as they were, because setTools runs only after the
// lookup has succeeded.
bool setLibraryTool(Paths &record, const QString &toolId)
{
    RecommendationLibrary *library = RecommendationServices::library();
    Tool tool;
    // The library applies its cutting data for the project's stock material.
    if (!library || !library->loadToolById(toolId, tool))
        return false;
    record.setTools({new Tool(tool)});
    return true;
}

template <class Record>
std::unique_ptr<Record> newRecord(const char *defaultsFile, const QString &toolId)
{
    auto record = std::make_unique<Record>();
    record->loadDefaultParams(QLatin1String(defaultsFile));
    // Clears whatever tools came with the defaults, so that the library tool set below is the only
    // one.
    record->clearTools();
    record->setId(QUuid::createUuid().toString().toStdString());
    if (!setLibraryTool(*record, toolId))
        return nullptr;
    return record;
}

} // namespace

void applySmallHoleFloorSelection(Paths *record, const FaceSelectionMap &selection,
                                  const FaceGroupCounter &countFaceGroups)
{
    if (!record || !FaceSelection::hasFaces(selection))
        return;
    record->setStepMeshFaceSelectionMap(selection);
    std::vector<std::string> meshes;
    for (const auto &[name, ids] : selection)
        if (!name.empty() && !ids.empty())
            meshes.push_back(name);
    record->setSelectedMeshes(meshes);
    // A missing counter or a count of 0 leaves the record's object count unchanged, so a count set
    // earlier serves as the fallback.
    const int groups = countFaceGroups ? countFaceGroups(selection) : 0;
    if (groups > 0)
        record->setSelectObjCount(groups);
}

SmallHoleOperations createSmallHoleOperations(const Pocket3DScheme &entry,
                                              const HoleFeatureAnalysis &analysis,
                                              const QString &pocketName, const QString &contourName,
                                              const FaceGroupCounter &countFaceGroups)
{
    SmallHoleOperations out;
    const QString toolId = entry.smallHoleCutterID.trimmed();
    if (!analysis.reliable || toolId.isEmpty())
        return out;

    if (analysis.smallBlindResolved && FaceSelection::hasFaces(analysis.smallBlindFloorFaces)) {
        if (auto pocket = newRecord<Pocket3DPath>("Pocket3DPath.json", toolId)) {
            // The name prefix is formatted here because newRecord has already put the tool in
            // place.
            pocket->setPathName(pocket->formatToolNumbers() + pocketName);
            // The entry's meshes and count go in first and the floor selection then overrides
            // them. With 4 objects in the entry and 3 counted face groups the record ends at 3;
            // without a counter it stays at 4.
            pocket->setSelectedMeshes(entry.lstSelectMashID);
            pocket->setSelectObjCount(entry.nSelectObjCount);
            applySmallHoleFloorSelection(pocket.get(), analysis.smallBlindFloorFaces,
                                         countFaceGroups);
            out.pocket = std::move(pocket);
        }
    }

    if (analysis.smallCountsMatch && !analysis.smallOutlineIndices.empty()) {
        if (auto contour = newRecord<Contour3DPath>("Contour3DPath.json", toolId)) {
            contour->setType(PathType::kContour3D);
            contour->setPathName(contour->formatToolNumbers() + contourName);
            contour->isShowStrategy2 = true;
            contour->setContourPosition(1);
            contour->setPocketStrategy(0);
            contour->setDirection(2);
            contour->setPositionOffset(0.0);
            contour->setEndOffset(0.0);
            contour->bEnableStartPosition = false;
            contour->selectModel = true;
            contour->keepModelOpaque = false;
            contour->outerContourOnly = false;
            contour->innerContourOnly = true;
            contour->smallHoleInnerContourOnly = true;
            contour->setChooseType(0);
            contour->setModelMeshIds(entry.lstSelectMashID);
            contour->setModelObjCount(entry.nSelectObjCount);
            contour->setSelectedMeshes(entry.lstSelectMashID);
            // The machined objects are counted by outline while the model count keeps the entry's
            // number: 6 outlines on an entry with 2 objects give 6 here and 2 there.
            contour->setSelectObjCount(int(analysis.smallOutlineIndices.size()));
            out.contour = std::move(contour);
        }
    }
    return out;
}
