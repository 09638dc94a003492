/*
 * Answers the scheme items' questions about tools, holes and fitting diameters, and runs the
 * picking of faces, holes and objects in the scene. Hole questions go through the analysis shared
 * with the 3D scheme services and are reduced to a PocketHoleSummary. The methods that group or
 * count chosen holes first have the face records of the models read. Picking keeps its state in
 * the scene's feature cache and in the selected faces of the meshes, so a begin or start call
 * comes before the match switches are changed or the selection is read back.
 */
#include "SchemeToolAdvisor.h"

#include "internal/SceneFaceChoice.h"
#include "internal/SceneSolids.h"

#include <geometry/features/FaceChoice.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/HoleSizes.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <selection/SurfaceClassSelection.h>
#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/OperationToolChoice.h>
#include <toolrec/PocketToolChoice.h>
#include <toolrecui/SceneMeasures.h>
#include <workarea/DesignAreaController.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Kind bit of a solid's boundary-edge object, which has nothing to slice.
constexpr int kEdgeObjectBit = 2048;

// The scene with the face records of the set's models read: the recognition reads them from
// the model files on first use.
Scene *sceneWithFaceRecords(const FaceSelectionMap &faces)
{
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene)
        return nullptr;
    // Names that find no mesh are passed over, and so are meshes that are not face selectable.
    for (const auto &entry : faces)
        if (Mesh *mesh = scene->findMeshRecursive(entry.first))
            if (mesh->kind == MeshKind::FaceSelectable)
                ensureFaceRecords(mesh, scene);
    return scene;
}

std::vector<features::HoleGroupKey> toFeatureKeys(const std::vector<ChosenHoleKey> &keys)
{
    std::vector<features::HoleGroupKey> out;
    out.reserve(keys.size());
    for (const ChosenHoleKey &key : keys)
        out.push_back({key.meshName, key.group});
    // The keys arrive in the order of choice; they are put in compareNameKey order before
    // withoutHoleGroups or the feature cache gets them. Repeated keys stay.
    std::sort(out.begin(), out.end(), features::compareNameKey);
    return out;
}

// The holes feature recognition found on the solids of the meshes, built once per digest.
HoleFeatureAnalysis holesOf(const std::vector<std::string> &ids)
{
    return schemeui_internal::sceneHoleAnalysis(ids);
}

// The rule-based recommendation and the measures of the work area's scene.
class ProgramToolAdvisor final : public SchemeToolAdvisor
{
public:
    // Status, message and reasons are copied for every outcome, so a caller can explain an empty
    // proposal list. Each proposal keeps the candidates that came with its tool.
    ToolAdvice recommendDrillTool(const DrillToolQuery &query) override
    {
        const DrillToolRequest request = DrillToolRequest::fromProject(
            query.operationName, query.method, query.diameter, query.depth);
        const RecommendationResult result = OperationToolChoice::recommendDrill2D(request);
        ToolAdvice advice;
        advice.status = result.status;
        for (const RecommendedTool &entry : result.tools)
            advice.entries.append(ProposedTool{entry.tool, entry.candidates});
        advice.reason = result.error.message;
        advice.reasons = result.error.reasons;
        return advice;
    }

    // Says only whether small holes were found, not whether the analysis could be relied on;
    // analyseSmallHoles gives both. An empty selection is answered without an analysis.
    bool hasSmallHoles(const std::vector<std::string> &ids) override
    {
        return !ids.empty() && PocketHoleSummary::of(holesOf(ids)).hasSmallHoles;
    }

    SmallHoleAnalysis analyseSmallHoles(const std::vector<std::string> &ids) override
    {
        if (ids.empty())
            return {};
        const PocketHoleSummary summary = PocketHoleSummary::of(holesOf(ids));
        // The second value tells a firm answer from an open one: false with true means there are
        // no small holes, false with false means the analysis could not settle it.
        return {summary.hasSmallHoles, summary.analysed && summary.reliable};
    }

    std::string selectionDigest(const std::vector<std::string> &ids) override
    {
        return schemeui_internal::holeSelectionDigest(ids).toStdString();
    }

    // Intersects the fitting diameters over the meshes of each object and then over the objects.
    // If one object's meshes take 6, 8, 10 and 8, 10, 12, it is left with 8 and 10; a second
    // object taking 10 and 12 leaves 10. True with an empty list means that no diameter fits all.
    // On false the list may hold the result of earlier objects and must not be used.
    bool commonFitDiameters(const std::vector<std::string> &ids, QList<float> &diameters) override
    {
        diameters.clear();
        DesignAreaController *controller = DesignAreaController::instance();
        Scene *scene = controller->scene();
        if (!scene || ids.empty())
            return false;
        // Objects sharing a mesh slice it once per call.
        std::map<std::string, QList<float>> fitOf;
        bool found = false;
        for (const std::string &id : ids) {
            Mesh *object = scene->findMeshRecursive(id);
            if (!object)
                return false;
            // An edge object is skipped and does not fail the call. If the selection holds nothing
            // else, `found` stays false and so does the result.
            if ((object->kind & kEdgeObjectBit) != 0)
                continue;
            std::vector<Mesh *> meshes;
            std::set<std::string> taken;
            object->traverse([&](Mesh *m) {
                // Position values come in threes, so fewer than 3 means not even one point to
                // measure. `taken` keeps a mesh that is met twice under one object from being
                // listed twice.
                const bool usable = m->geometry && m->geometry->position.values.size() >= 3 &&
                                    (m->kind == MeshKind::Ordinary ||
                                     m->kind == MeshKind::FaceSelectable);
                if (usable && taken.insert(m->id).second)
                    meshes.push_back(m);
            });
            if (meshes.empty())
                return false;
            QList<float> objectFit;
            for (std::size_t k = 0; k < meshes.size(); ++k) {
                auto it = fitOf.find(meshes[k]->id);
                if (it == fitOf.end()) {
                    const std::vector<float> fit =
                        controller->measures().fittingToolDiameters(meshes[k], false);
                    it = fitOf.emplace(meshes[k]->id, QList<float>(fit.begin(), fit.end())).first;
                }
                // The first mesh supplies the starting list. Intersecting it with the still empty
                // `objectFit` would leave nothing for every object.
                objectFit = k == 0 ? it->second
                                   : PocketToolChoice::intersectFitDiameters(objectFit, it->second);
                // An empty intersection cannot grow again, so the remaining meshes are not sliced.
                if (objectFit.isEmpty())
                    break;
            }
            // `found` marks the first measured object, whose list is taken whole for the same
            // reason as the first mesh's list above.
            diameters = found ? PocketToolChoice::intersectFitDiameters(diameters, objectFit)
                              : objectFit;
            found = true;
            if (diameters.isEmpty())
                break;
        }
        return found;
    }

    // Starts the face choice, switches the view flags and then marks the stored faces on their
    // meshes. Without a choice scene the marking is left out.
    void beginFacePicking(const FaceSelectionMap &faces, int count) override
    {
        schemeui_internal::startSceneFaceChoice(faces, count);
        DesignAreaController::instance()->setSceneViewFlags(false, false);
        Scene *scene = selection::faceChoiceScene();
        if (!scene)
            return;
        // A stored choice may name a face twice or an id below 1: the view shows each face
        // once, as startHoleChoice does.
        for (const auto &[name, ids] : faces) {
            Mesh *mesh = scene->findMeshRecursive(name);
            std::vector<std::int32_t> shown = features::distinctPositiveIds(ids);
            if (!mesh || shown.empty())
                continue;
            // The last face has to be read before the list is moved away on the next line. Stored
            // ids 4, 4, 0, 7 become 4, 7, and the picked face is 7.
            mesh->pickedFace = shown.back();
            mesh->selectedFaces = std::move(shown);
        }
    }

    // Ends a running face choice first, then drops the project's current path and sets the first
    // view flag, which face picking clears.
    void beginObjectPicking() override
    {
        schemeui_internal::endSceneFaceChoice();
        DesignAreaController *area = DesignAreaController::instance();
        area->project().setCurrentPath(nullptr);
        area->setSceneViewFlags(true, false);
    }

    // The keys are mesh ids, the same names beginFacePicking looks up, so a selection read here
    // can be handed back to it. Meshes with no selected face get no entry.
    FaceSelectionMap sceneFaceSelection() override
    {
        FaceSelectionMap faces;
        for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes()) {
            if (!mesh || mesh->kind != MeshKind::FaceSelectable)
                continue;
            const std::vector<std::int32_t> ids = selectedFaceIdsOf(mesh);
            if (!ids.empty())
                faces[mesh->id].assign(ids.begin(), ids.end());
        }
        return faces;
    }

    bool facePickingEnabled() override
    {
        // Having a feature cache is not enough; picking must also be active in it.
        const features::FeatureCache *cache = selection::sceneFeatureCache();
        return cache && cache->isPickActive();
    }

    void endFacePicking() override { schemeui_internal::endSceneFaceChoice(); }

    RecommendationResult
    recommendPocket3DSmallHoleTool(const RecommendationRequest &request) override
    {
        std::vector<std::string> ids;
        for (const QByteArray &id : request.meshIds)
            ids.push_back(id.toStdString());
        // The tool is chosen from the same hole analysis that hasSmallHoles reads, so for the same
        // meshes and scene the question and the recommendation rest on the same holes.
        return PocketToolChoice::recommendSmallHoleTool(request,
                                                        PocketHoleSummary::of(holesOf(ids)));
    }

    std::vector<std::string> selectedMeshIds() override
    {
        std::vector<std::string> ids;
        for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes())
            if (mesh)
                ids.push_back(mesh->id);
        return ids;
    }

    double circleGroupDiameter(const std::vector<std::string> &names) override
    {
        return DesignAreaController::instance()->choice().chosenHoleDiameter(names);
    }

    std::vector<double> circleGroupDiameters(const std::vector<std::string> &names) override
    {
        return DesignAreaController::instance()->choice().chosenHoleDiameters(names);
    }

    bool hasNonCircleObjects(const std::vector<std::string> &names) override
    {
        return DesignAreaController::instance()->choice().chosenIncludesNonHoles(names);
    }

    void markModelMeshes(const std::vector<std::string> &ids) override
    {
        DesignAreaController::instance()->setMeshesActive(ids, true);
    }

    // Only starts the choice: unlike beginFacePicking it neither changes the view flags nor marks
    // the faces.
    void startFaceChoice(const FaceSelectionMap &faces, int count) override
    {
        schemeui_internal::startSceneFaceChoice(faces, count);
    }

    void collectSelectableHoles(const FaceSelectionMap &faces) override
    {
        schemeui_internal::applySceneFaceChoice(faces);
    }

    // An empty list gives false, so a selection that was never made does not pass as present.
    bool allMeshesInScene(const std::vector<std::string> &ids) override
    {
        Scene *scene = DesignAreaController::instance()->scene();
        if (!scene || ids.empty())
            return false;
        for (const std::string &id : ids)
            if (!scene->findMeshRecursive(id))
                return false;
        return true;
    }

    std::vector<ChosenHoleGroup> holeGroups(const FaceSelectionMap &faces) override
    {
        std::vector<ChosenHoleGroup> groups;
        for (const HoleSize &size : holeSizeList(sceneWithFaceRecords(faces), faces))
            groups.push_back({size.diameter, size.depth, size.isBlind, size.count});
        return groups;
    }

    // A key joins the mesh name with the hole's group on that mesh. withoutHoles and
    // startHoleChoice take keys of this form to leave holes out.
    std::vector<ChosenHoleKey> holeKeys(const FaceSelectionMap &faces) override
    {
        std::vector<ChosenHoleKey> keys;
        for (const features::HoleGroupKey &key :
             holeGroupKeys(sceneWithFaceRecords(faces), faces))
            keys.push_back({key.meshName, key.holeGroup});
        return keys;
    }

    FaceSelectionMap withoutHoles(const FaceSelectionMap &faces,
                                  const std::vector<ChosenHoleKey> &keys) override
    {
        // With nothing to remove, the faces go back as they came and no face records need to be
        // read.
        if (keys.empty() || faces.empty())
            return faces;
        return withoutHoleGroups(sceneWithFaceRecords(faces), faces, toFeatureKeys(keys));
    }

    int countChosenFeatures(const FaceSelectionMap &faces) override
    {
        Scene *scene = sceneWithFaceRecords(faces);
        // Without a scene the count falls back to the base class, which works from the faces
        // alone.
        return scene ? countFeatures(scene, faces, true)
                     : SchemeToolAdvisor::countChosenFeatures(faces);
    }

    void startHoleChoice(const FaceSelectionMap &faces, int count, bool sameDiameter,
                         bool sameDepth, const std::vector<ChosenHoleKey> &excluded) override
    {
        Scene *scene = selection::faceChoiceScene();
        if (!scene)
            return;
        features::FeatureCache &cache = scene->featureCache;
        // The reset comes before the faces and the excluded holes are set, so that both belong to
        // the choice now starting.
        cache.resetWith(true, sameDiameter, sameDepth, false);
        cache.setFaceMap(faces, count);
        cache.setExcludedHoles(toFeatureKeys(excluded));
        DesignAreaController::instance()->setSceneViewFlags(false, false);
        // The holes chosen before show as selected on their meshes.
        for (const auto &[name, ids] : faces) {
            Mesh *mesh = scene->findMeshRecursive(name);
            if (!mesh || mesh->kind != MeshKind::FaceSelectable)
                continue;
            // Meshes without a valid id are not skipped here, unlike in beginFacePicking: a list
            // holding only 0 empties the mesh's selection and sets the picked face to -1, so no
            // earlier marking remains.
            mesh->selectedFaces = features::distinctPositiveIds(ids);
            mesh->pickedFace = mesh->selectedFaces.empty() ? -1 : mesh->selectedFaces.back();
        }
    }

    // Changes the switches of the present feature cache without resetting it. When there is no
    // cache the call does nothing.
    void setHoleMatch(bool sameDiameter, bool sameDepth) override
    {
        if (features::FeatureCache *cache = selection::sceneFeatureCache())
            cache->setMatchSwitches(sameDiameter, sameDepth, false);
    }

    // Ids without a mesh are skipped, and one found mesh is enough for true; commonFitDiameters
    // instead fails on a missing object. `radius` and `spacing` must not be null, and they are
    // written only when the result is true.
    bool measureOutlines(const std::vector<std::string> &ids, bool outside, float *radius,
                         float *spacing) override
    {
        DesignAreaController *controller = DesignAreaController::instance();
        Scene *scene = controller->scene();
        if (!scene)
            return false;
        std::vector<Mesh *> meshes;
        for (const std::string &id : ids)
            if (Mesh *mesh = scene->findMeshRecursive(id))
                meshes.push_back(mesh);
        if (meshes.empty())
            return false;
        *radius = controller->measures().measureMinCornerRadius(meshes, outside);
        *spacing = controller->measures().measureMinLineSpacing(meshes, outside);
        return true;
    }
};

} // namespace

void installProgramToolAdvisor()
{
    SchemeToolAdvisor::install(std::make_shared<ProgramToolAdvisor>());
}
