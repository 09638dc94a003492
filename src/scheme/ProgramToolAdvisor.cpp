#include "SchemeToolAdvisor.h"

#include "internal/SceneSolids.h"

#include <geometry/features/FaceChoice.h>
#include <render/primitives/Mesh.h>
#include <render/scene/FeatureCounts.h>
#include <render/scene/HoleSizes.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/OperationToolChoice.h>
#include <toolrec/PocketToolChoice.h>
#include <toolrecui/SceneMeasures.h>
#include <workarea/DesignAreaController.h>

#include <algorithm>

namespace {

// The scene with the face records of the set's models read: the recognition reads them from
// the model files on first use.
Scene *sceneWithFaceRecords(const FaceSelectionMap &faces)
{
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene)
        return nullptr;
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
    std::sort(out.begin(), out.end(), features::compareNameKey);
    return out;
}

// The holes feature recognition found on the solids of the meshes.
HoleFeatureAnalysis holesOf(const std::vector<std::string> &ids)
{
    const QList<QByteArray> solids = scheme_internal::solidIds(ids);
    return HoleFeatureAnalysis::build(SceneHoleSource(), solids);
}

// The rule-based recommendation and the measures of the work area's scene.
class ProgramToolAdvisor final : public SchemeToolAdvisor
{
public:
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

    bool hasSmallHoles(const std::vector<std::string> &ids) override
    {
        return !ids.empty() && PocketHoleSummary::of(holesOf(ids)).hasSmallHoles;
    }

    RecommendationResult
    recommendPocket3DSmallHoleTool(const RecommendationRequest &request) override
    {
        std::vector<std::string> ids;
        for (const QByteArray &id : request.meshIds)
            ids.push_back(id.toStdString());
        return PocketToolChoice::recommendSmallHoleTool(request,
                                                        PocketHoleSummary::of(holesOf(ids)));
    }

    std::vector<std::string> selectedMeshNames() override
    {
        std::vector<std::string> names;
        for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes())
            if (mesh)
                names.push_back(mesh->name);
        return names;
    }

    double circleGroupDiameter(const std::vector<std::string> &names) override
    {
        return DesignAreaController::instance()->chosenHoleDiameter(names);
    }

    std::vector<double> circleGroupDiameters(const std::vector<std::string> &names) override
    {
        return DesignAreaController::instance()->chosenHoleDiameters(names);
    }

    bool hasNonCircleObjects(const std::vector<std::string> &names) override
    {
        return DesignAreaController::instance()->chosenIncludesNonHoles(names);
    }

    FaceSelectionMap chosenSceneFaces() override
    {
        FaceSelectionMap faces;
        for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes()) {
            if (!mesh || mesh->kind != MeshKind::FaceSelectable)
                continue;
            std::vector<int> ids = DesignAreaController::distinctPositiveIds(mesh->selectedFaces);
            if (ids.empty() && mesh->pickedFace > 0)
                ids.push_back(mesh->pickedFace);
            if (!ids.empty())
                faces[mesh->id] = std::move(ids);
        }
        return faces;
    }

    std::vector<ChosenHoleGroup> holeGroups(const FaceSelectionMap &faces) override
    {
        std::vector<ChosenHoleGroup> groups;
        for (const HoleSize &size : holeSizeList(sceneWithFaceRecords(faces), faces))
            groups.push_back({size.diameter, size.depth, size.isBlind, size.count});
        return groups;
    }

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
        if (keys.empty() || faces.empty())
            return faces;
        return withoutHoleGroups(sceneWithFaceRecords(faces), faces, toFeatureKeys(keys));
    }

    int countChosenFeatures(const FaceSelectionMap &faces) override
    {
        Scene *scene = sceneWithFaceRecords(faces);
        return scene ? countFeatures(scene, faces, true)
                     : SchemeToolAdvisor::countChosenFeatures(faces);
    }

    void startHoleChoice(const FaceSelectionMap &faces, int count, bool sameDiameter,
                         bool sameDepth, const std::vector<ChosenHoleKey> &excluded) override
    {
        features::FeatureCache &cache = features::FeatureCache::instance();
        cache.resetWith(true, sameDiameter, sameDepth, false);
        cache.setFaceMap(faces, count);
        cache.setExcludedHoles(toFeatureKeys(excluded));
        DesignAreaController *controller = DesignAreaController::instance();
        controller->setSceneViewFlags(false, false);
        Scene *scene = controller->scene();
        if (!scene)
            return;
        // The holes chosen before show as selected on their meshes.
        for (const auto &[name, ids] : faces) {
            Mesh *mesh = scene->findMeshRecursive(name);
            if (!mesh || mesh->kind != MeshKind::FaceSelectable)
                continue;
            mesh->selectedFaces = DesignAreaController::distinctPositiveIds(ids);
            mesh->pickedFace = mesh->selectedFaces.empty() ? -1 : mesh->selectedFaces.back();
        }
    }

    void setHoleMatch(bool sameDiameter, bool sameDepth) override
    {
        features::FeatureCache::instance().setMatchSwitches(sameDiameter, sameDepth, false);
    }

    void endHoleChoice() override { features::FeatureCache::instance().reset(); }

    bool measureOutlines(const std::vector<std::string> &names, bool outside, float *radius,
                         float *spacing) override
    {
        DesignAreaController *controller = DesignAreaController::instance();
        Scene *scene = controller->scene();
        if (!scene)
            return false;
        std::vector<Mesh *> meshes;
        for (const std::string &name : names)
            if (Mesh *mesh = scene->findMeshRecursive(name))
                meshes.push_back(mesh);
        if (meshes.empty())
            return false;
        *radius = controller->measureMinCornerRadius(meshes, outside);
        *spacing = controller->measureMinLineSpacing(meshes, outside);
        return true;
    }
};

} // namespace

void installProgramToolAdvisor()
{
    SchemeToolAdvisor::install(std::make_shared<ProgramToolAdvisor>());
}
