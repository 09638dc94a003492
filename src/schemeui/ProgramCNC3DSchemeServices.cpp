/*
 * Answers the scheme items' questions about holes, bodies and top clearance from the scene that
 * DesignAreaController holds. Mesh ids are resolved to solids, hidden models are dropped, and the
 * hole analysis of the rest comes from HoleAnalysisCache under a digest of the selection.
 * classifyHoles wraps that analysis in a HoleClassificationView; the path builder and the face
 * filters later unwrap the same view, so they work on one result without analysing again. The
 * outline functions turn the analysis into line meshes in the scene. Installing the services also
 * hooks the hole rings into the contour preview.
 */
#include "CNC3DSchemeServices.h"

#include "internal/RootModel.h"
#include "internal/SceneHoleRecognition.h"
#include "internal/SceneSolids.h"
#include "internal/SceneTopClearance.h"

#include <preview/ProjectedContours.h>
#include <preview/ToolpathBuilder.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolrec/HoleAnalysisCache.h>
#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/PocketToolChoice.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/PocketFloors.h>
#include <toolrec/RecommendationServices.h>
#include <toolrec/SmallHoleOperations.h>
#include <toolrecui/SceneMeasures.h>
#include <toolrecui/SceneSelectionDigest.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <workarea/DesignAreaController.h>
#include <workarea/TopClearancePlan.h>
#include <workarea/SchemeContourPreviewScene.h>

#include <map>
#include <memory>
#include <set>

// Replaces each id by the model meshes collected from its mesh, keeping the order in which they
// are first met. Ids that find no mesh add nothing, and two ids that lead to the same model give
// one entry, so a solid is not handed on twice. Without a scene the list is empty.
QList<QByteArray> schemeui_internal::solidIds(const std::vector<std::string> &ids)
{
    QList<QByteArray> out;
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene)
        return out;
    std::set<std::string> seen;
    for (const std::string &id : ids) {
        Mesh *mesh = schemeui_internal::findSchemeMesh(scene, id);
        std::vector<Mesh *> models;
        if (mesh)
            collectModelMeshes(mesh, models);
        for (const Mesh *model : models)
            if (seen.insert(model->id).second)
                out << QByteArray::fromStdString(model->id);
    }
    return out;
}

// Tries the scene's direct lookup first and the recursive one only when that finds nothing. A null
// scene gives null, so callers need to test just the result.
Mesh *schemeui_internal::findSchemeMesh(Scene *scene, const std::string &id)
{
    Mesh *mesh = scene ? scene->findMesh(id) : nullptr;
    return mesh || !scene ? mesh : scene->findMeshRecursive(id);
}

// Climbs until the parent is missing or is an axis node, so the axis node above a model is never
// taken for the model. With axis node > body > face mesh, a start at the face mesh ends at the
// body. Null stays null.
Mesh *schemeui_internal::rootModelOf(Mesh *mesh)
{
    while (mesh && mesh->parent && mesh->parent->kind != MeshKind::AxisNode)
        mesh = mesh->parent;
    return mesh;
}

// Covers all the given ids, hidden models included. sceneHoleAnalysis digests only the shown ones,
// so the two digests need not agree for the same list.
QString schemeui_internal::holeSelectionDigest(const std::vector<std::string> &ids)
{
    DesignAreaController *area = DesignAreaController::instance();
    return sceneSelectionDigest(area->project().projectData(), ids, area->scene());
}

// An empty analysis comes back both when there is no scene and when no given model is shown;
// callers see no holes in either case.
HoleFeatureAnalysis schemeui_internal::sceneHoleAnalysis(const std::vector<std::string> &ids)
{
    DesignAreaController *area = DesignAreaController::instance();
    Scene *scene = area->scene();
    if (!scene)
        return HoleFeatureAnalysis();
    // A hidden model is no part of the work: its holes are not machined.
    std::vector<std::string> shown;
    // Visibility is asked of the root model and not of the mesh itself: the choice stands or falls
    // with its whole model. A root without a name is left out as well.
    for (const std::string &id : ids) {
        Mesh *mesh = schemeui_internal::findSchemeMesh(scene, id);
        Mesh *root = schemeui_internal::rootModelOf(mesh);
        if (root && root->isVisible() && !root->name.empty())
            shown.push_back(id);
    }
    if (shown.empty())
        return HoleFeatureAnalysis();
    // The digest and the solids must both come from `shown`. If one of them used `ids`, a result
    // would be stored under a key that describes another selection, and hiding a model could bring
    // back its holes.
    return HoleAnalysisCache::analysis(
        sceneSelectionDigest(area->project().projectData(), shown, scene),
        schemeui_internal::SceneHoleRecognitionSource(scene, area->project().projectData()),
        solidIds(shown));
}

namespace {

using schemeui_internal::solidIds;

// Connected groups of the chosen faces, neighbours by the mesh's face adjacency; a mesh the
// scene lacks counts nothing, a listed mesh with faces at least one.
int countFaceGroups(const FaceSelectionMap &faces)
{
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene)
        return 0;
    int groups = 0;
    for (const auto &[name, ids] : faces) {
        Mesh *mesh = name.empty() ? nullptr : scene->findMeshRecursive(name);
        if (!mesh)
            continue;
        // The set merges repeated ids and the test drops those below 1, which have no place in the
        // adjacency table.
        std::set<int> left;
        for (int id : ids)
            if (id > 0)
                left.insert(id);
        // Each round takes one face and floods out from it. For chosen faces 3, 4 and 9, where
        // only 3 and 4 touch, the first round starts at 3 and removes 4, the second starts at 9:
        // two groups.
        while (!left.empty()) {
            ++groups;
            std::vector<int> open{*left.begin()};
            left.erase(left.begin());
            while (!open.empty()) {
                const int face = open.back();
                open.pop_back();
                // Face ids count from 1 and the adjacency table from 0, so face 1 reads entry 0. A
                // face past the end of the table has no known neighbours and is not expanded, but
                // its group is already counted.
                const std::size_t at = static_cast<std::size_t>(face - 1);
                if (at >= mesh->faceAdjacency.size())
                    continue;
                // Erasing succeeds only for a neighbour that is chosen and not yet reached. That
                // keeps unchosen faces from joining two groups and puts each face on the stack at
                // most once, so the loop ends.
                for (int next : mesh->faceAdjacency[at])
                    if (left.erase(next) > 0)
                        open.push_back(next);
            }
        }
    }
    return groups;
}

// The cast is unchecked: `detail` must be null or hold a HoleFeatureAnalysis, as classifyHoles
// stores it. The pointer is borrowed and lasts only while something still owns the detail.
const HoleFeatureAnalysis *analysisOf(const HoleClassificationView &view)
{
    return static_cast<const HoleFeatureAnalysis *>(view.detail.get());
}

// Line meshes in the scene of the analysis' outlines at `indices`, each at its hole's bottom.
std::vector<Mesh *> outlineRings(const HoleFeatureAnalysis &analysis,
                                 const std::vector<int> &indices)
{
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    preview::ToolpathBuilder *builder = controller->pathBuilder();
    std::vector<Mesh *> made;
    if (!scene || !builder)
        return made;
    // Grouping by model lets the builder run once per model, and repeated indices fall together on
    // one outline. The stored pointers lead into `analysis.outlines`, so the analysis must outlive
    // this call.
    std::map<QString, std::map<int, const HoleOutline *>> wanted;
    for (int j : indices)
        if (j >= 0 && std::size_t(j) < analysis.outlines.size()) {
            const HoleOutline &o = analysis.outlines[std::size_t(j)];
            wanted[o.objectName][o.outlineIndex] = &o;
        }
    for (const auto &[model, chosen] : wanted) {
        Mesh *root = scene->findMesh(model.toStdString());
        if (!root)
            root = scene->findMeshRecursive(model.toStdString());
        // A model that is no longer found is skipped without an error. The result can therefore be
        // shorter than `indices`, and a caller that needs every ring has to compare the counts.
        if (!root)
            continue;
        preview::HoleContourRequest request;
        request.createMeshes = true;
        // The builder numbers the outlines of the whole model; only those whose number is an
        // `outlineIndex` chosen for this model are accepted.
        request.acceptOutline = [&chosen = chosen](int j, const preview::ProjectedOutline &) {
            return chosen.count(j) > 0;
        };
        // Sets the height from the hole's own level. With an unknown level it returns false and
        // leaves `z` untouched.
        request.outlineHeight = [&chosen = chosen](int j, const preview::ProjectedOutline &,
                                                   double &z) {
            const auto it = chosen.find(j);
            if (it == chosen.end() || !it->second->levelKnown)
                return false;
            z = it->second->level;
            return true;
        };
        for (Mesh *mesh : builder->buildHoleContourMeshes(root, request)) {
            if (!mesh)
                continue;
            // The depth checks read the cached world box, which a new mesh has not made.
            mesh->updateMatrixWorld();
            mesh->worldBoundingBox();
            made.push_back(mesh);
        }
    }
    return made;
}

// The rings of a contour preview's inner option: the large holes' outlines, or the small
// ones' when the analysis can tell them all.
std::vector<Mesh *> previewHoleRings(const std::vector<Mesh *> &chosen, bool small)
{
    std::vector<std::string> ids;
    for (const Mesh *mesh : chosen)
        if (mesh)
            ids.push_back(mesh->id);
    if (ids.empty())
        return {};
    const HoleFeatureAnalysis analysis = schemeui_internal::sceneHoleAnalysis(ids);
    // Small rings are drawn only when the analysis is reliable and its small-hole counts match,
    // since a partial set would look complete. Large rings are drawn without this test.
    if (small && !(analysis.reliable && analysis.smallCountsMatch))
        return {};
    return outlineRings(analysis,
                        small ? analysis.smallOutlineIndices : analysis.largeOutlineIndices);
}

// The holes feature recognition found on the scene's solids and the program's tool library.
class ProgramCNC3DSchemeServices final : public CNC3DSchemeServices
{
public:
    // ProgramToolAdvisor reads its holes through sceneHoleAnalysis too, so clearing the cache
    // affects its next answers as well as those of this class.
    void clearHoleAnalysisCache() override { HoleAnalysisCache::clear(); }

    std::vector<TopClearanceRegion> topClearanceRegions(const std::vector<std::string> &ids) override
    {
        return schemeui_internal::sceneTopClearanceRegions(ids);
    }

    TopClearancePlan planTopClearance(const std::vector<std::string> &bodies,
                                      const FaceSelectionMap &faces) override
    {
        return schemeui_internal::sceneTopClearancePlan(bodies, faces);
    }

    std::vector<std::string> buildTopClearanceContours(const TopClearancePlan &plan) override
    {
        return schemeui_internal::sceneTopClearanceContours(plan);
    }

    // The stage and operation of the request are fixed here, and the depth travels beside the
    // request. Of each recommendation only the tool is kept, in the order found; the message is
    // copied whether or not the search succeeded.
    TopClearanceToolResult recommendTopClearanceTool(const QString &name,
                                                     const std::vector<std::string> &bodies,
                                                     double depth) override
    {
        RecommendationRequest request;
        request.name = name;
        request.stage = QStringLiteral("top_clearance");
        request.operation = QStringLiteral("3d_contour_pocket");
        for (const std::string &id : bodies)
            request.meshIds << QByteArray::fromStdString(id);
        const RecommendationResult found =
            PocketToolChoice::recommendTopClearanceTool(request, depth);
        TopClearanceToolResult out;
        out.error = !found.isOk();
        for (const RecommendedTool &t : found.tools)
            out.tools << t.tool;
        out.message = found.error.message;
        return out;
    }

    // Gives each body once, in the order its first mesh appears. Returns false without a scene,
    // when no id finds a mesh, or when a root has no id. In that last case `bodies` may already
    // hold earlier roots, so it counts only when the result is true.
    bool bodyIdsOfMeshes(const std::vector<std::string> &ids,
                         std::vector<std::string> &bodies) override
    {
        bodies.clear();
        Scene *scene = DesignAreaController::instance()->scene();
        if (!scene)
            return false;
        std::set<std::string> seen;
        for (const std::string &id : ids) {
            Mesh *mesh = schemeui_internal::findSchemeMesh(scene, id);
            // An id of no mesh is machined by no job either (a model's file name, say).
            if (!mesh)
                continue;
            const Mesh *root = schemeui_internal::rootModelOf(mesh);
            if (!root || root->id.empty())
                return false;
            if (seen.insert(root->id).second)
                bodies.push_back(root->id);
        }
        return !bodies.empty();
    }

    bool bodiesBottomDepth(const std::vector<std::string> &ids, double &depth) override
    {
        return schemeui_internal::sceneBodiesBottomDepth(ids, depth);
    }

    // The unnamed flag has no effect. For no ids the view carries no detail, which the filters
    // below take as "nothing classified" and the path builder as "no paths".
    HoleClassificationView classifyHoles(const std::vector<std::string> &ids, bool) override
    {
        HoleClassificationView view;
        if (ids.empty())
            return view;
        // The analysis is shared and const: copies of the view can hold on to the same result, and
        // none of its users can change it for the others.
        auto analysis =
            std::make_shared<const HoleFeatureAnalysis>(schemeui_internal::sceneHoleAnalysis(ids));
        view.hasLargeHoles = !analysis->largeHoles.empty();
        view.detail = analysis;
        return view;
    }

    SmallHolePaths buildSmallHolePaths(const Pocket3DScheme &entry,
                                       const HoleClassificationView &view,
                                       const QString &pocketName,
                                       const QString &contourName) override
    {
        SmallHolePaths paths;
        const HoleFeatureAnalysis *analysis = analysisOf(view);
        if (!analysis)
            return paths;
        // The group count is passed in as a function because it needs the face adjacency of the
        // scene's meshes, which the entry and the analysis do not bring along.
        SmallHoleOperations made =
            createSmallHoleOperations(entry, *analysis, pocketName, contourName,
                                      [](const FaceSelectionMap &faces) {
                                          return countFaceGroups(faces);
                                      });
        paths.pocket = std::move(made.pocket);
        paths.contour = std::move(made.contour);
        return paths;
    }

    FaceSelectionMap holeFacesByAxis(const std::vector<std::string> &ids, int category,
                                     bool applyShading) override
    {
        Scene *scene = DesignAreaController::instance()->scene();
        // `category` is cast to FaceKindFilter further down, so values outside 0 to 2 are turned
        // away first and give an empty map.
        if (!scene || category < 0 || category > 2)
            return {};
        std::vector<std::string> names;
        for (const QByteArray &id : solidIds(ids))
            names.push_back(id.toStdString());
        const features::FaceIdSet found = selectObjectFacesByKind(
            scene, names, static_cast<FaceKindFilter>(category), applyShading);
        FaceSelectionMap out;
        // Meshes without a matching face get no entry, so an empty map means that nothing was
        // found.
        for (const auto &[mesh, faces] : found)
            if (!faces.empty())
                out[mesh].assign(faces.begin(), faces.end());
        return out;
    }

    // One per recognised hole among the faces, one per chosen face outside any hole.
    std::vector<std::string> smallHoleContours(const std::vector<std::string> &ids) override
    {
        DesignAreaController *controller = DesignAreaController::instance();
        if (ids.empty())
            return {};
        const HoleFeatureAnalysis analysis = schemeui_internal::sceneHoleAnalysis(ids);
        // The matching counts are enough here; `reliable` is not asked for, unlike in the
        // preview's small rings.
        if (!analysis.smallCountsMatch || analysis.smallOutlineIndices.empty())
            return {};
        std::vector<std::string> made;
        for (Mesh *mesh : outlineRings(analysis, analysis.smallOutlineIndices)) {
            controller->setMeshDisplayMode(mesh->id, false, 0);
            made.push_back(mesh->id);
        }
        // All or nothing. If 3 outlines were wanted and 2 meshes were made, both are taken out of
        // the scene again and the list comes back empty, so no stray contours remain and the
        // caller never gets a partial set.
        if (made.size() != analysis.smallOutlineIndices.size()) {
            controller->removeMeshesByUuid(made);
            made.clear();
        }
        return made;
    }

    // Zero stands for no scene and for no faces alike; the unnamed flag is not used. The faces are
    // copied because the counter takes its own set type.
    int recognizeFeatures(const FaceSelectionMap &faces, bool) override
    {
        Scene *scene = DesignAreaController::instance()->scene();
        if (!scene || faces.empty())
            return 0;
        features::FaceIdSet set;
        for (const auto &[name, ids] : faces)
            set[name].assign(ids.begin(), ids.end());
        return countFeatures(scene, set, true);
    }

    // Without a classification the faces come back unchanged, so a default view filters nothing.
    FaceSelectionMap filterHoleFaces(const FaceSelectionMap &faces, int category,
                                     const HoleClassificationView &view) override
    {
        const HoleFeatureAnalysis *analysis = analysisOf(view);
        return analysis ? HoleFeatureAnalysis::roughingFaces(faces, category, *analysis) : faces;
    }

    FaceSelectionMap excludeClassifiedHoleFaces(const FaceSelectionMap &faces,
                                                const HoleClassificationView &view) override
    {
        const HoleFeatureAnalysis *analysis = analysisOf(view);
        return analysis ? HoleFeatureAnalysis::withoutHoleFaces(faces, *analysis) : faces;
    }

    // Measures the holes directly rather than through the cached analysis, and does not apply the
    // visibility test of sceneHoleAnalysis. It stops at the first hole that is not tiny.
    bool hasHoleFeatures(const std::vector<std::string> &ids) override
    {
        if (ids.empty())
            return false;
        // Holes below the tiny size are rounding seams of the model, never machined.
        for (const MeasuredHole &hole : SceneHoleSource().holes(solidIds(ids)))
            if (!HoleFeatureAnalysis::isTinyHoleDiameter(hole.diameter))
                return true;
        return false;
    }

    // Returns false when no tool library is available, the same answer as for a load that fails.
    bool loadLibraryTool(const QString &id, Tool &tool) override
    {
        RecommendationLibrary *library = RecommendationServices::library();
        return library && library->loadToolById(id, tool);
    }
};

} // namespace

// The preview does not go through the services object but through a function of its own, so both
// are set here.
void installProgramCNC3DSchemeServices()
{
    CNC3DSchemeServices::install(std::make_shared<ProgramCNC3DSchemeServices>());
    SchemeContourPreview::holeRingSource() = previewHoleRings;
}
