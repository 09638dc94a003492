#include "SchemeToolAdvisor.h"

#include "internal/SceneSolids.h"

#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/OperationToolChoice.h>
#include <toolrec/PocketToolChoice.h>
#include <toolrecui/SceneMeasures.h>
#include <workarea/DesignAreaController.h>

namespace {

// The holes feature recognition found on the solids of the meshes, built once per digest.
HoleFeatureAnalysis holesOf(const std::vector<std::string> &ids)
{
    return scheme_internal::sceneHoleAnalysis(ids);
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

    std::string selectionDigest(const std::vector<std::string> &ids) override
    {
        return scheme_internal::holeSelectionDigest(ids).toStdString();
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
