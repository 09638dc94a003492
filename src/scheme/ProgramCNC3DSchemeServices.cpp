#include "CNC3DSchemeServices.h"

#include "internal/SceneSolids.h"

#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolrec/HoleAnalysisCache.h>
#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/RecommendationServices.h>
#include <toolrecui/SceneMeasures.h>
#include <workarea/DesignAreaController.h>

#include <set>

QList<QByteArray> scheme_internal::solidIds(const std::vector<std::string> &ids)
{
    QList<QByteArray> out;
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene)
        return out;
    std::set<std::string> seen;
    for (const std::string &id : ids) {
        Mesh *mesh = scene->findMesh(id);
        if (!mesh)
            mesh = scene->findMeshRecursive(id);
        std::vector<Mesh *> models;
        if (mesh)
            collectModelMeshes(mesh, models);
        for (const Mesh *model : models)
            if (seen.insert(model->id).second)
                out << QByteArray::fromStdString(model->id);
    }
    return out;
}

namespace {

using scheme_internal::solidIds;

// The holes feature recognition found on the scene's solids and the program's tool library.
// The hole classification of the roughing keeps the plain answer: without the hole faces by
// axis it would trade the roughing pocket for the large-hole contour alone.
class ProgramCNC3DSchemeServices final : public CNC3DSchemeServices
{
public:
    void clearHoleAnalysisCache() override { HoleAnalysisCache::clear(); }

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

    bool loadLibraryTool(const QString &id, Tool &tool) override
    {
        RecommendationLibrary *library = RecommendationServices::library();
        return library && library->loadToolById(id, tool);
    }
};

} // namespace

void installProgramCNC3DSchemeServices()
{
    CNC3DSchemeServices::install(std::make_shared<ProgramCNC3DSchemeServices>());
}
