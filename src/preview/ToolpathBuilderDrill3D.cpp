// 3D drilling: holes chosen as faces of solid models.

#include "ToolpathBuilder.h"
#include "internal/Log.h"

#include "FeatureQueries.h"
#include <cam/Drill3DGenerator.h>
#include <cam/Drill3DHoles.h>
#include <cam/HoleAxis.h>

#include <geometry/FinitePoint.h>
#include <geometry/SplitBvh.h>
#include <geometry/mesh/step/StepFaceRays.h>
#include <render/primitives/DrillGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <glm/matrix.hpp>

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

namespace preview {

namespace {

// Compares the whole kind, so a mesh with further kind bits set is not taken as a drill model,
// whereas drillSceneCorners tests single bits.
bool isDrillFaceModel(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable;
}

// The model's hole points (cam::holeFacePoints) for a face model.
std::vector<glm::vec3> modelHolePoints(const Mesh &model, const glm::mat4 &toWork,
                                       const std::unordered_set<std::int32_t> &wanted)
{
    const Geometry *g = model.geometry;
    if (!isDrillFaceModel(&model) || !g)
        return {};
    return cam::holeFacePoints(g->position.values, g->indices.values, g->face_id.values, toWork,
                               wanted);
}

} // namespace

// The triangles of the scene's models (kind bit 1 or 1024 with a triangle geometry) of the
// "Coordinate" layer in the work frame, three corners each.
std::vector<glm::vec3> drillSceneCorners(Scene &scene, const glm::mat4 &frame)
{
    std::vector<glm::vec3> corners;
    // Line geometry is left out because it has no triangles. The matrix product takes a corner
    // from the model to the world and from there to the work frame.
    auto addModel = [&](const Mesh &m) {
        const Geometry *g = m.geometry;
        if ((m.kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) == 0 || !g ||
            g->drawMode == kDrawLines)
            return;
        cam::appendTriangleCorners(g->position.values, g->indices.values, frame * m.worldMatrix,
                                   corners);
    };
    // Traversing each top mesh also reaches the models nested below it.
    for (const MeshRef &top : scene.layers[SceneLayer::Coordinate])
        if (top)
            top->traverse([&](Mesh *m) { addModel(*m); });
    return corners;
}

// After a null is set here, the next call of features() builds the default queries again.
void ToolpathBuilder::setFeatureQueries(std::shared_ptr<FeatureQueries> queries)
{
    featureQueries = std::move(queries);
}

// Built on first use and then kept, with the scene pointer the builder had at that moment.
FeatureQueries &ToolpathBuilder::features()
{
    if (!featureQueries)
        featureQueries = std::make_shared<RecognisedFeatureQueries>(scene);
    return *featureQueries;
}

// Splits the chosen faces into holes and drills them one by one. drillHole reads its faces from
// the model's selection, so each hole is written there in turn and the user's selection is put
// back at the end.
std::int32_t ToolpathBuilder::generateDrill3DGroups(const toolpath::PathGenParams &params)
{
    if (params.pathKind != toolpath::Drill)
        return toolpath::kGenerationDone;
    // Tested before any selection is touched; one NaN or infinite value refuses the whole run.
    if (!geometry::allFinite({params.startDepth, params.offset, params.stepDown, params.toolRadius,
                            params.finishStepDown, params.retractZ, params.retractDistance,
                            params.parallelAngle, params.startZ}))
        return toolpath::kInvalidRequest;

    struct Selection
    {
        Mesh *model;
        std::vector<int> faces;
        int picked;
    };
    std::vector<Selection> saved;
    std::vector<Mesh *> models;
    for (Mesh *mesh : lstInputMeshes) {
        // A model listed twice is taken once. Otherwise its holes could be found and drilled
        // twice.
        if (!isDrillFaceModel(mesh) ||
            std::find(models.begin(), models.end(), mesh) != models.end())
            continue;
        models.push_back(mesh);
        // The faces are copied, since the loop over the holes overwrites the selection on the
        // model itself.
        saved.push_back({mesh, mesh->selectedFaces, mesh->pickedFace});
    }
    // Also when a hole throws or the user stops the run.
    const auto restore = qScopeGuard([&saved] {
        for (const Selection &s : saved) {
            s.model->selectedFaces = s.faces;
            s.model->pickedFace = s.picked;
        }
    });

    std::vector<FaceFeature> holes;
    // Any code other than zero ends the run here, which relies on kGenerationDone being zero. The
    // guard still restores the selections.
    if (const std::int32_t refused = splitDrillHoles(models, holes))
        return refused;

    // The drill markers added on the way are not models: one build serves every hole.
    std::optional<cam::DrillSceneTriangles> above;
    // Stays empty without a scene; each hole then counts as done and nothing is drilled.
    if (scene && !holes.empty())
        above.emplace(drillSceneCorners(*scene, workFrame()));
    std::int32_t result = toolpath::kGenerationDone;
    startProgress("1/1", static_cast<std::int32_t>(holes.size()));
    for (const FaceFeature &hole : holes) {
        if (!hole.model)
            continue;
        if (!hole.faces.empty()) {
            // The picked face is set as well, because drillHole adds it to the wanted faces. A
            // pick left from another hole would mix that hole's face into this one.
            hole.model->selectedFaces.assign(hole.faces.begin(), hole.faces.end());
            hole.model->pickedFace = hole.faces.back();
        }
        const std::int32_t code =
            above ? drillHole(hole.model, params, *above) : toolpath::kGenerationDone;
        // The first code other than done is kept, and the later holes are still drilled. Results
        // of done, refused, done return the refusal.
        if (result == toolpath::kGenerationDone)
            result = code;
        stepProgress();
    }
    return result;
}

// Fills the list with one entry per hole to drill. A selection without any faces isn't refused
// here: it gives done and whatever features were found.
std::int32_t ToolpathBuilder::splitDrillHoles(const std::vector<Mesh *> &models,
                                             std::vector<FaceFeature> &holes)
{
    // Each feature as it comes, or, when the selection holds only some of its faces, the
    // selected ones in connected pieces: one hole each.
    std::vector<FaceFeature> found = features().threadFeatureList(models);
    // Faces were chosen, fillets or sides, and none of them is a hole's: saying nothing was
    // chosen would be wrong.
    if (found.empty() && std::any_of(models.begin(), models.end(),
                                     [](const Mesh *m) { return !selectedFaceIds(*m).empty(); }))
        return toolpath::kNoHoleChosen;
    for (FaceFeature &feature : found) {
        // Only the input models' selections are put back afterwards.
        if (feature.model && std::find(models.begin(), models.end(), feature.model) == models.end())
            continue;
        // There are no faces to split, so the feature goes on as it is; the caller skips entries
        // without a model.
        if (!feature.model || feature.faces.empty()) {
            holes.push_back(std::move(feature));
            continue;
        }
        // If a feature has faces 4, 5 and 6 and only 4 and 6 are selected without touching each
        // other, they become two holes; with 5 selected as a link between them, one.
        for (std::vector<std::int32_t> &faces :
             cam::holesOfFeature(std::move(feature.faces), selectedFaceIds(*feature.model),
                                 feature.model->faceAdjacency))
            holes.push_back({feature.model, std::move(faces)});
    }

    return toolpath::kGenerationDone;
}

// Drills the model's current selection as a single hole. It collects the scene's triangles for
// this one call, which is why the group run calls drillHole with a shared set.
std::int32_t ToolpathBuilder::generateDrill3D(Mesh *model, const toolpath::PathGenParams &params)
{
    if (!model || !scene)
        return toolpath::kGenerationDone;
    return drillHole(model, params,
                     cam::DrillSceneTriangles(drillSceneCorners(*scene, workFrame())));
}

// Gathers the hole's geometry in the work frame, lets the cam code make the passes in the helper,
// then places a marker and stores the preview.
std::int32_t ToolpathBuilder::drillHole(Mesh *model, const toolpath::PathGenParams &params,
                                        const cam::DrillSceneTriangles &drillSceneTriangles)
{
    if (!model || !scene)
        return toolpath::kGenerationDone;
    // The contours come from the faces now selected on the model, so the selection must be set
    // before this call.
    resetContoursFromFaces({model});
    if (lstContours.empty())
        return toolpath::kGenerationDone;
    if (!pathHelper)
        pathHelper = toolpath::makePathHelper();
    toolpath::SupportPathProcessor::clear(*pathHelper);

    const glm::mat4 frame = workFrame();
    const glm::mat4 toWork = frame * model->worldMatrix;
    const std::vector<std::int32_t> selected = selectedFaceIds(*model);
    std::unordered_set<std::int32_t> wanted(selected.begin(), selected.end());
    // Only a positive id counts as a picked face; zero and below add nothing.
    if (model->pickedFace > 0)
        wanted.insert(model->pickedFace);
    cam::Drill3DHole hole;
    hole.id = model->id;
    hole.contours = lstContours;
    hole.facePoints = modelHolePoints(*model, toWork, wanted);
    hole.modelBox = transformedBox(model->worldBoundingBox(), frame);
    // Points with a NaN or infinite coordinate are dropped so that they can't spoil measurements
    // taken over the model's points.
    if (model->geometry)
        for (const glm::vec3 &p : model->geometry->position.values)
            if (geometry::isFinitePoint(p))
                hole.modelPoints.emplace_back(toWork * glm::vec4(p, 1.0f));
    // The face axes are read only after the model's world triangles were updated successfully.
    // Without them the hole goes on with no feature axis.
    if (features().updateMeshWorldTriangles(*model)) {
        for (const FaceAxis &f : features().faceAxes(*model)) {
            // The first wanted face with a valid, finite axis decides, in the order faceAxes lists
            // them; later faces are not compared.
            if (wanted.count(f.faceId) && f.valid && geometry::isFinitePoint(f.axis)) {
                hole.hasFeatureAxis = true;
                hole.featureAxis = f.axis;
                break;
            }
        }
    }
    std::optional<glm::vec3> at;
    // On a refusal neither marker nor preview is made, and the code goes back to the caller.
    if (const std::int32_t refused =
            cam::drillHolePasses(hole, params, drillSceneTriangles, *pathHelper, at))
        return refused;
    // No position means there is nothing to mark, and the preview is not stored either.
    if (!at)
        return toolpath::kGenerationDone;

    auto marker = std::make_unique<Mesh>(new DrillGeometry(params.toolRadius),
                                         new MeshBasicMaterial(glm::vec3(0.0f, 1.0f, 1.0f)),
                                         MeshKind::Hidden);
    const std::string id = marker->id;
    // If the scene refuses the marker, the unique_ptr frees it on return, and the passes are not
    // stored as a preview.
    if (!scene->attachToAxisNode(marker.get()) && !scene->add(marker.get()))
        return toolpath::kGenerationDone;
    Mesh *placed = marker.release();
    placed->setPosition(*at);
    // Filed under layer 0, since 3D drilling uses a single tool here. The id was copied while the
    // marker was still owned.
    mapMeshNames[0].push_back(id);
    storePassPreview(params);
    return toolpath::kGenerationDone;
}

} // namespace preview
