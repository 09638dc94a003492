/*
 * Turns the project's 3D CNC scheme into an ordered list of toolpath records and sets up the step
 * cards for that scheme. restoreSchemeSteps() first prunes the stored thread and drill entries to
 * the meshes now shown, then adds the steps. buildPaths() walks the rough, finishing, thread,
 * drill and contour entries in that order, asking the CNC3DSchemeServices singleton for hole
 * analysis and the build helpers for records. A helper hands back a unique_ptr, and registerPath()
 * takes the released pointer together with the card type and entry index it belongs to. Small-hole
 * records are held back until all rough entries are done.
 */
#include "internal/CNC3DStrategy.h"

#include "internal/HoleMethods.h"

#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Tool.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/PathTabs.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Thread3DPath.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace {

// Pocket3DPath's tool containment: the tool's centre on the region's outline.
constexpr int kOnLineContainment = 2;

CNC3DSchemeServices &services()
{
    return CNC3DSchemeServices::instance();
}

// The library tool of the id becomes the record's only tool; none when unknown.
void setLibraryTool(Paths &path, const QString &id)
{
    path.clearTools();
    Tool tool;
    if (findLibraryTool(id, tool))
        path.addTool(new Tool(tool));
}

// The library tool of the id and the name: its tool label, then `text`.
void setToolAndName(Paths &path, const QString &id, const QString &text)
{
    setLibraryTool(path, id);
    // The tool goes in before the name, because the label is formatted from the record itself.
    path.setPathName(path.formatToolNumbers() + text);
}

// The count is passed on its own because it need not equal the number of ids:
// buildHoleMillingContour() gives a hole count here.
void setSelection(Paths &path, const std::vector<std::string> &ids, int count)
{
    path.setSelectedMeshes(ids);
    path.setSelectObjCount(count);
}

// Lists the meshes that have at least one face. For {"a": [1, 2], "b": [], "": [3]} the result is
// just "a".
std::vector<std::string> meshesWithFaces(const FaceSelectionMap &faces)
{
    std::vector<std::string> ids;
    for (const auto &entry : faces) {
        if (!entry.first.empty() && !entry.second.empty())
            ids.push_back(entry.first);
    }
    return ids;
}

// Restricts a stored face map to the given meshes.
FaceSelectionMap facesOfMeshes(const FaceSelectionMap &faces, const std::set<std::string> &meshes)
{
    FaceSelectionMap kept;
    for (const auto &entry : faces) {
        if (meshes.count(entry.first))
            kept.insert(entry);
    }
    return kept;
}

// Drops the faces and ids of meshes outside `meshes` and sets the count to the number of ids left,
// whatever it was before. An entry with ids A and B where only B is shown ends with {B} and a
// count of 1. The entry itself stays in the list even when nothing is left in it.
template <class Entry>
void refreshEntries(std::vector<Entry> &entries, const std::set<std::string> &meshes)
{
    for (Entry &entry : entries) {
        entry.stepmesh_face_selection_map =
            facesOfMeshes(entry.stepmesh_face_selection_map, meshes);
        // Written through BaseScheme as well, so that code holding the entry as its base, as
        // buildHoleMillingContour() does, finds the same pruned faces.
        entry.BaseScheme::stepmesh_face_selection_map = entry.stepmesh_face_selection_map;
        std::vector<std::string> ids;
        for (const std::string &id : entry.lstSelectMashID) {
            if (meshes.count(id))
                ids.push_back(id);
        }
        entry.lstSelectMashID = ids;
        entry.nSelectObjCount = static_cast<int>(ids.size());
    }
}

// Contour settings shared by the large-hole, top-clearance and hole-milling contours.
void setHoleContourBasics(Contour3DPath &path)
{
    // The name, the choose type, the model meshes and the inner or outer flags are left to the
    // callers, because they differ between the three contours.
    path.setType(PathType::kContour3D);
    path.isShowStrategy2 = true;
    path.setContourPosition(1);
    path.setPocketStrategy(0);
    path.setDirection(2);
    path.setEndOffset(0.0);
    path.bEnableStartPosition = false;
    path.keepModelOpaque = false;
}

bool isMillingMethod(const QString &method)
{
    return schemeui_internal::isMillingMethodText(method);
}

} // namespace

// Skips null graphics, hidden ones and those whose type is not 3. Ids come out once each, in order
// of first appearance: graphics with {a, b} and {b, c} give a, b, c.
std::vector<std::string> collectShownModelMeshIds(const ProjectData &project)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto &graphic : project.lst3DModels) {
        if (!graphic || graphic->getType() != 3 || !graphic->getShowState())
            continue;
        for (const std::string &id : graphic->getListMeshesUuids()) {
            if (!id.empty() && seen.insert(id).second)
                ids.push_back(id);
        }
    }
    return ids;
}

// Edits the stored scheme and reports whether the shown meshes have hole features, which decides
// if restoreSchemeSteps() offers the thread and drill steps.
bool refreshHoleSchemeLists(ProjectData &project)
{
    const std::vector<std::string> ids = collectShownModelMeshIds(project);
    // Without hole features both lists are emptied, not just hidden, and nothing here brings the
    // entries back when the model is shown again.
    if (!services().hasHoleFeatures(ids)) {
        project.cnc3DScheme.lstThread3DScheme.clear();
        project.cnc3DScheme.lstDrill3DScheme.clear();
        return false;
    }
    const std::set<std::string> meshes(ids.begin(), ids.end());
    refreshEntries(project.cnc3DScheme.lstThread3DScheme, meshes);
    refreshEntries(project.cnc3DScheme.lstDrill3DScheme, meshes);
    return true;
}

SchemeStepConfig makeCnc3dStepConfig(int pathType, bool variant)
{
    return SchemeStepConfig{Scheme3DCNC, pathType, variant, {}, 0};
}

// The pocket type appears twice, told apart by the variant flag: false is the rough card and true
// the finishing card. buildPaths() passes the same pair to registerPath(), so the two places must
// agree.
QList<SchemeStepConfig> cnc3dStepConfigs(bool holes)
{
    QList<SchemeStepConfig> configs;
    if (holes) {
        configs << makeCnc3dStepConfig(PathType::kThread3D, false)
                << makeCnc3dStepConfig(PathType::kDrill3D, false);
    }
    configs << makeCnc3dStepConfig(PathType::kPocket3D, false)
            << makeCnc3dStepConfig(PathType::kPocket3D, true)
            << makeCnc3dStepConfig(PathType::kContour3D, false);
    return configs;
}

// Forms the union per mesh. Target {m: [3, 1]} with source {m: [1, 2]} gives {m: [1, 2, 3]}.
// Source entries without an id or without faces are skipped before target[...] could create an
// empty entry, so a map filled only through here is empty() exactly when it has no faces.
void mergeFaceMaps(FaceSelectionMap &target, const FaceSelectionMap &source)
{
    for (const auto &entry : source) {
        if (entry.first.empty() || entry.second.empty())
            continue;
        std::vector<int> &faces = target[entry.first];
        faces.insert(faces.end(), entry.second.begin(), entry.second.end());
        // std::unique only removes equal neighbours, so the faces have to be sorted first.
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    }
}

// Narrows a record to the given faces. A null path or an empty map changes nothing, so callers run
// setSelection() first and that wider selection stays as the fallback.
void applyFaceSelection(Paths *path, const FaceSelectionMap &faces, bool countHoles)
{
    if (!path || faces.empty())
        return;
    path->setStepMeshFaceSelectionMap(faces);
    path->setSelectedMeshes(meshesWithFaces(faces));
    if (countHoles) {
        const int holes = services().recognizeHolesOnly(faces);
        // When no hole is recognised, the count set earlier stays instead of dropping to zero.
        if (holes > 0)
            path->setSelectObjCount(holes);
    }
}

void CNC3DStrategy::restoreSchemeSteps(ISchemeContext *context)
{
    // Runs before the context check, so the project's lists are pruned even when there is no
    // context to add steps to.
    const bool holes = refreshHoleSchemeLists(project());
    if (!context)
        return;
    for (const SchemeStepConfig &config : cnc3dStepConfigs(holes))
        context->addSchemeStep(config);
}

void CNC3DStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    if (!setUpGuidedTopScheme(context, modelFiles))
        return;
}

// Starts from the entry's whole selection and narrows it to `faces`, in that order, since the
// second call overwrites the meshes set by the first. Returns null when no record could be made.
std::unique_ptr<Paths> CNC3DStrategy::buildRoughPocket(const Pocket3DScheme &entry,
                                                       const QString &name,
                                                       const FaceSelectionMap &faces)
{
    auto path = newRecord<Pocket3DPath>();
    if (!path)
        return nullptr;
    setToolAndName(*path, entry.cutterID, name);
    setSelection(*path, entry.lstSelectMashID, entry.nSelectObjCount);
    applyFaceSelection(path.get(), faces, true);
    return path;
}

// Takes no face map: the contour works on the entry's whole meshes and is limited to holes by
// innerContourOnly. Returns null when no record could be made.
std::unique_ptr<Paths> CNC3DStrategy::buildLargeHoleContour(const Pocket3DScheme &entry,
                                                            const QString &name)
{
    auto path = newRecord<Contour3DPath>();
    if (!path)
        return nullptr;
    setLibraryTool(*path, entry.cutterID);
    setHoleContourBasics(*path);
    path->setPathName(path->formatToolNumbers() + name);
    path->setPositionOffset(0.0);
    path->selectModel = true;
    path->outerContourOnly = false;
    path->innerContourOnly = true;
    path->smallHoleInnerContourOnly = false;
    path->setChooseType(0);
    path->setModelMeshIds(entry.lstSelectMashID);
    path->setModelObjCount(entry.nSelectObjCount);
    setSelection(*path, entry.lstSelectMashID, entry.nSelectObjCount);
    return path;
}

// Null can mean that the region is unusable or that the record could not be made. buildPaths()
// tells the two apart by m_lastError and skips the region in the first case.
std::unique_ptr<Paths> CNC3DStrategy::buildTopClearanceContour(const TopClearanceRegion &region,
                                                               const QString &name)
{
    // The finite test is needed besides the limit, because a NaN height compares false with 0.001
    // and would pass. A height of exactly 0.001 is still rejected.
    if (!region.valid || region.faces.empty() || !std::isfinite(region.height) ||
        region.height <= 0.001)
        return nullptr;
    std::vector<std::string> meshIds;
    FaceSelectionMap faces;
    for (const TopClearanceFace &face : region.faces) {
        // One face without a mesh id drops the whole region, not just that face.
        if (face.meshId.empty())
            return nullptr;
        // Keeps each mesh once, in the order met, because the size of this list later serves as
        // the object count.
        if (std::find(meshIds.begin(), meshIds.end(), face.meshId) == meshIds.end())
            meshIds.push_back(face.meshId);
        // A face without step data still adds its mesh above; it only adds nothing to the face
        // map.
        if (!face.stepMeshId.empty() && !face.faces.empty())
            mergeFaceMaps(faces, FaceSelectionMap{{face.stepMeshId, face.faces}});
    }
    auto path = newRecord<Contour3DPath>();
    if (!path)
        return nullptr;
    setHoleContourBasics(*path);
    // Unlike the other contours, this one is given no library tool here, and its name goes in
    // without a tool label.
    path->setPathName(name);
    path->setWorkDirection(1);
    path->setPathOrder(0);
    path->selectModel = true;
    path->outerContourOnly = true;
    path->innerContourOnly = false;
    path->smallHoleInnerContourOnly = false;
    path->setChooseType(0);
    path->setModelMeshIds(meshIds);
    path->setModelObjCount(static_cast<int>(meshIds.size()));
    path->setContourMeshIds({});
    path->setStepMeshFaceSelectionMap(faces);
    setSelection(*path, meshIds, static_cast<int>(meshIds.size()));
    path->depth().setStartDepth(0.0);
    path->depth().setEnablelastlayer(false);
    // The tabs are changed in a local copy and written back, so the other tab settings are kept.
    PathTabs tabs = path->getTabs();
    tabs.setSupportTabs(0);
    path->setTabs(tabs);
    return path;
}

// Mills holes with a contour where a card asks for milling instead of drilling: thread pilots and
// milled drill entries both come here.
std::unique_ptr<Paths> CNC3DStrategy::buildHoleMillingContour(const BaseScheme &entry,
                                                              const FaceSelectionMap &faces,
                                                              const QString &toolId,
                                                              const QString &text)
{
    auto path = newRecord<Contour3DPath>();
    if (!path)
        return nullptr;
    setLibraryTool(*path, toolId);
    std::vector<std::string> meshIds = meshesWithFaces(faces);
    // With no faces in the map, the entry's own mesh ids take over, so the contour is still tied
    // to the entry's meshes.
    if (meshIds.empty())
        meshIds = entry.lstSelectMashID;
    // This number becomes the selection count, while the model count stays the number of meshes.
    // If one mesh gives 6 here, the record holds 6 and 1.
    const int holes = services().recognizeFeatures(faces, true);
    setHoleContourBasics(*path);
    path->setPathName(path->formatToolNumbers() + text);
    path->setPositionOffset(0.0);
    path->selectModel = false;
    path->outerContourOnly = false;
    path->setChooseType(1);
    path->setModelMeshIds(meshIds);
    path->setModelObjCount(static_cast<int>(meshIds.size()));
    setSelection(*path, meshIds, holes);
    path->setStepMeshFaceSelectionMap(faces);
    return path;
}

// Each exit passes through failedOrDone(out), directly or by way of the `fail` lambda, so a record
// that cannot be made ends the whole build. The caller's context is not used.
QList<Paths *> CNC3DStrategy::buildPaths(ISchemeContext *)
{
    // Results of an earlier run are dropped first. A stale m_lastError would end the build at the
    // first top clearance region, because the loop below takes any text in it as a failure.
    clearPathOrigins();
    m_lastError.clear();
    services().clearHoleAnalysisCache();
    QList<Paths *> out;
    const ProjectData &data = project();
    const CNC3DSchemeInfo &scheme = data.cnc3DScheme;
    const bool metal = isMetalMaterial(data);

    // The counters run on across the rough entries and so keep names apart. If the first entry
    // makes two group pockets, they are Rough-1 and Rough-2, and the next entry starts at Rough-3.
    int topCounter = 1;
    int roughCounter = 1;
    int smallPocketCounter = 1;
    int smallContourCounter = 1;
    // The entry index travels with each held-back record, because registerPath() needs it after
    // the loop over k has ended.
    QList<QPair<Paths *, int>> smallPockets;
    QList<QPair<Paths *, int>> smallContours;
    // Each group of hole categories gives at most one pocket: category 2 alone, then 0 and 1
    // merged.
    const std::vector<std::vector<int>> groups = {{2}, {0, 1}};
    // Deferred records are not in `out` yet; they are freed with it on failure.
    const auto fail = [&]() {
        for (const auto &p : smallPockets)
            delete p.first;
        for (const auto &p : smallContours)
            delete p.first;
        return failedOrDone(out);
    };

    // Within one entry the order is top clearance contours, then rough pockets, then the
    // large-hole contour. The small-hole records are made here too but registered after the last
    // entry.
    for (int k = 0; k < static_cast<int>(scheme.lstRoughPocket3DScheme.size()); ++k) {
        const Pocket3DScheme &entry = scheme.lstRoughPocket3DScheme[static_cast<std::size_t>(k)];
        // The type given to registerPath() is that of the card, not of the record: contours made
        // for a rough entry are also filed under kPocket3D.
        const auto add = [&](std::unique_ptr<Paths> path) {
            registerPath(out, path.release(), PathType::kPocket3D, false, k);
        };
        for (const TopClearanceRegion &region :
             services().topClearanceRegions(entry.lstSelectMashID)) {
            auto path = buildTopClearanceContour(
                region, QCoreApplication::translate("CNC3DStrategy", "3D Contour(Top Clearance)-") +
                            QString::number(topCounter));
            // The error is checked before the pointer, since a null path alone is only a skipped
            // region.
            if (!m_lastError.isEmpty())
                return fail();
            if (path) {
                add(std::move(path));
                ++topCounter;
            }
        }
        const HoleClassificationView classification =
            services().classifyHoles(entry.lstSelectMashID, true);
        // The names use the counters before it is known whether records come back. A counter moves
        // on only when its record exists, so the numbering has no gaps.
        SmallHolePaths small = services().buildSmallHolePaths(
            entry, classification,
            QCoreApplication::translate("CNC3DStrategy", "3D Pocket Small Hole-") +
                QString::number(smallPocketCounter),
            QCoreApplication::translate("CNC3DStrategy", "3D Contour(Small Hole)-") +
                QString::number(smallContourCounter));
        if (small.pocket) {
            // From here to registerPath() the list holds a bare pointer, so an early return in
            // this loop has to go through fail() to free it.
            smallPockets.append({small.pocket.release(), k});
            ++smallPocketCounter;
        }
        if (small.contour) {
            smallContours.append({small.contour.release(), k});
            ++smallContourCounter;
        }

        const FaceSelectionMap &chosen = entry.stepmesh_face_selection_map;
        // Nothing was picked by hand, so the pockets are built from the hole faces found on the
        // selected meshes.
        if (!hasFaces(chosen)) {
            bool holeFacesSeen = false;
            bool groupPocketMade = false;
            for (const std::vector<int> &group : groups) {
                FaceSelectionMap faces;
                for (int category : group) {
                    const FaceSelectionMap raw =
                        services().holeFacesByAxis(entry.lstSelectMashID, category, true);
                    // Looks at the faces before filtering. An entry whose hole faces are all
                    // filtered out still counts as having holes and gets the large-hole contour
                    // below instead of a general pocket.
                    holeFacesSeen = holeFacesSeen || hasFaces(raw);
                    mergeFaceMaps(faces, services().filterHoleFaces(raw, category, classification));
                }
                if (faces.empty())
                    continue;
                auto path = buildRoughPocket(
                    entry,
                    QCoreApplication::translate("CNC3DStrategy", "3D Pocket Rough-") +
                        QString::number(roughCounter++),
                    faces);
                if (!path)
                    return fail();
                // Only the merged group 0 and 1 gets an allowance, 0.1 for metal and 0.4
                // otherwise. The category 2 pocket keeps the value its record came with.
                if (group != std::vector<int>{2})
                    static_cast<Pocket3DPath *>(path.get())
                        ->setAxialAllowance({metal ? 0.1f : 0.4f});
                // A group's faces may all lie where the main tool does not fit (a small
                // eye's wall); the other records still machine the bodies.
                registerPath(out, path.release(), PathType::kPocket3D, false, k, true);
                groupPocketMade = true;
            }
            // Any one of the three signs finishes this entry with a large-hole contour. The
            // general pocket further down is reached without picked faces only when all three are
            // false.
            if (groupPocketMade || holeFacesSeen || classification.hasLargeHoles) {
                auto contour = buildLargeHoleContour(
                    entry, QCoreApplication::translate("CNC3DStrategy", "3D Contour(Large Hole)"));
                if (!contour)
                    return fail();
                add(std::move(contour));
                continue;
            }
        }

        FaceSelectionMap remaining = services().excludeClassifiedHoleFaces(chosen, classification);
        if (!hasFaces(chosen)) {
            for (int category : {2, 0, 1})
                mergeFaceMaps(remaining,
                              services().filterHoleFaces(
                                  services().holeFacesByAxis(entry.lstSelectMashID, category, true),
                                  category, classification));
        } else if (!hasFaces(remaining)) {
            if (classification.hasLargeHoles) {
                auto contour = buildLargeHoleContour(
                    entry, QCoreApplication::translate("CNC3DStrategy", "3D Contour(Large Hole)"));
                if (!contour)
                    return fail();
                add(std::move(contour));
            }
            continue;
        }

        auto pocket = newRecord<Pocket3DPath>();
        if (!pocket)
            return fail();
        setToolAndName(*pocket, entry.cutterID,
                       QCoreApplication::translate("CNC3DStrategy", "3D Pocket Rough-") +
                           QString::number(roughCounter++));
        setSelection(*pocket, entry.lstSelectMashID, entry.nSelectObjCount);
        // An empty `remaining` is ignored by applyFaceSelection(), which leaves the pocket on the
        // entry's whole meshes. Holes are not counted here, so the entry's own object count stays.
        applyFaceSelection(pocket.get(), remaining, false);
        add(std::move(pocket));
        if (classification.hasLargeHoles) {
            auto contour = buildLargeHoleContour(
                entry, QCoreApplication::translate("CNC3DStrategy", "3D Contour(Large Hole)"));
            if (!contour)
                return fail();
            add(std::move(contour));
        }
    }
    // Holes narrower than every tool the user has are left to the drilling.
    for (const auto &p : smallPockets)
        registerPath(out, p.first, PathType::kPocket3D, false, p.second, true);
    // The pointers have been handed over. Left in the list, they would be deleted a second time by
    // a later call of fail().
    smallPockets.clear();
    for (const auto &p : smallContours)
        registerPath(out, p.first, PathType::kPocket3D, false, p.second, true);
    smallContours.clear();

    for (int i = 0; i < static_cast<int>(scheme.lstFinePocket3DScheme.size()); ++i) {
        const Pocket3DScheme &entry = scheme.lstFinePocket3DScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<Pocket3DPath>();
        // The held-back lists are empty by now, so from here on failures go straight to
        // failedOrDone().
        if (!path)
            return failedOrDone(out);
        // The step-over is changed on a local copy before the tool joins the record, which is why
        // setToolAndName() is not used. An unknown id adds no tool.
        Tool tool;
        if (findLibraryTool(entry.cutterID, tool)) {
            setStepOverMM(tool, 0.1);
            path->addTool(new Tool(tool));
        }
        path->setPathName(path->formatToolNumbers() +
                          QCoreApplication::translate("CNC3DStrategy", "3D Pocket Finishing-") +
                          QString::number(i + 1));
        setSelection(*path, entry.lstSelectMashID, entry.nSelectObjCount);
        path->setFinishing({true});
        path->setPocketStrategy(1);
        path->setParallelAngle(45.0);
        // The ball rides the surface up to the faces' edges: kept inside them by its radius
        // it would leave every edge, and a face narrower than the tool, unfinished.
        path->setToolContainment(kOnLineContainment);
        applyFaceSelection(path.get(), entry.stepmesh_face_selection_map, true);
        registerPath(out, path.release(), PathType::kPocket3D, true, i);
    }

    for (int i = 0; i < static_cast<int>(scheme.lstThread3DScheme.size()); ++i) {
        const Thread3DScheme &entry = scheme.lstThread3DScheme[static_cast<std::size_t>(i)];
        const FaceSelectionMap &faces = entry.stepmesh_face_selection_map;
        // The pilot is registered before the thread and with the same entry index, because the
        // hole has to exist before the thread is cut. Both work on the same faces but use
        // different tools, drillID and cutterID.
        if (entry.bEnableDrilling) {
            std::unique_ptr<Paths> pilot;
            if (entry.bDrillMethod) {
                pilot = buildHoleMillingContour(
                    entry, faces, entry.drillID,
                    QCoreApplication::translate("CNC3DStrategy", "3D Thread-%1 (Pilot_M)")
                        .arg(i + 1));
            } else if ((pilot = newRecord<Drill3DPath>())) {
                setLibraryTool(*pilot, entry.drillID);
                pilot->setPathName(
                    pilot->formatToolNumbers() +
                    QCoreApplication::translate("CNC3DStrategy", "3D Thread-%1 (Pilot_D)")
                        .arg(i + 1));
                setSelection(*pilot, entry.lstSelectMashID, entry.nSelectObjCount);
                pilot->setStepMeshFaceSelectionMap(faces);
            }
            // Covers both ways of making the pilot: a failed milling contour and a failed drill
            // record each leave it null.
            if (!pilot)
                return failedOrDone(out);
            registerPath(out, pilot.release(), PathType::kThread3D, false, i);
        }
        auto path = newRecord<Thread3DPath>();
        if (!path)
            return failedOrDone(out);
        setToolAndName(*path, entry.cutterID,
                       QCoreApplication::translate("CNC3DStrategy", "3D Thread-") +
                           QString::number(i + 1));
        setSelection(*path, entry.lstSelectMashID, entry.nSelectObjCount);
        path->setStepMeshFaceSelectionMap(faces);
        registerPath(out, path.release(), PathType::kThread3D, false, i);
    }

    for (int i = 0; i < static_cast<int>(scheme.lstDrill3DScheme.size()); ++i) {
        const Drill3DScheme &entry = scheme.lstDrill3DScheme[static_cast<std::size_t>(i)];
        std::unique_ptr<Paths> path;
        // The method text of the card decides the record type: milling gives a contour around the
        // holes, anything else a drill record. Either way it is registered as kDrill3D, under its
        // own card.
        if (isMillingMethod(entry.drillMethod)) {
            path = buildHoleMillingContour(
                entry, entry.stepmesh_face_selection_map, entry.cutterID,
                // Named after its drilling card, not after a contour card.
                QCoreApplication::translate("CNC3DStrategy", "3D Drill-") +
                    QString::number(i + 1) +
                    QCoreApplication::translate("CNC3DStrategy", " (Drill Milling)"));
        } else if ((path = newRecord<Drill3DPath>())) {
            setToolAndName(*path, entry.cutterID,
                           QCoreApplication::translate("CNC3DStrategy", "3D Drill-") +
                               QString::number(i + 1));
            setSelection(*path, entry.lstSelectMashID, entry.nSelectObjCount);
            path->setStepMeshFaceSelectionMap(entry.stepmesh_face_selection_map);
        }
        if (!path)
            return failedOrDone(out);
        registerPath(out, path.release(), PathType::kDrill3D, false, i);
    }

    for (int i = 0; i < static_cast<int>(scheme.lstContour3DScheme.size()); ++i) {
        const Contour3DScheme &entry = scheme.lstContour3DScheme[static_cast<std::size_t>(i)];
        auto path = newRecord<Contour3DPath>();
        if (!path)
            return failedOrDone(out);
        setToolAndName(*path, entry.cutterID,
                       QCoreApplication::translate("CNC3DStrategy", "3D Contour-") +
                           QString::number(i + 1));
        // The model and the selection stand in for each other when a list is empty or its count is
        // below 1. An empty model with selection {a, b} and count 2 gives both {a, b} and 2. An
        // empty selection with model {m} and count 1 gives both {m} and 1.
        std::vector<std::string> modelIds = entry.lstModelMeshID;
        int modelCount = entry.nModelObjCount;
        if (modelIds.empty() || modelCount < 1) {
            modelIds = entry.lstSelectMashID;
            modelCount = entry.nSelectObjCount;
        }
        std::vector<std::string> ids = entry.lstSelectMashID;
        int count = entry.nSelectObjCount;
        if (ids.empty() || count < 1) {
            ids = modelIds;
            count = modelCount;
        }
        setSelection(*path, ids, count);
        path->selectModel = entry.selectModel;
        path->keepModelOpaque = false;
        path->outerContourOnly = true;
        path->setChooseType(entry.nChooseType);
        path->setModelMeshIds(modelIds);
        path->setModelObjCount(modelCount);
        path->setContourMeshIds(entry.lstContourMeshID);
        if (entry.cutThrough) {
            // Uses `ids` after the fallback above. With a stock height of 20 and a common level of
            // 5 the end offset becomes 15. At either of the two excluded values the offset is left
            // as it was.
            const double level = services().commonMeshLevel(ids);
            if (level != -99999.0 && level != 123456789.0)
                path->setEndOffset(data.stStockInfo.height - level);
        }
        path->setTabs(makeContourTabs(entry.bAddSupportTab, metal, path->getTabs()));
        registerPath(out, path.release(), PathType::kContour3D, false, i);
    }
    return failedOrDone(out);
}
