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

// More levels than this in one hole is a request error, not a hole.
constexpr double kMostDrillLevels = 100000.0;

bool isDrillFaceModel(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable;
}

double roundDrillMeasure(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// The model's hole points in the work frame: one per entry of the index list, only of the
// wanted faces when the geometry names faces and wanted is not empty.
std::vector<glm::vec3> holeFacePoints(const Mesh &model, const glm::mat4 &toWork,
                                      const std::unordered_set<std::int32_t> &wanted)
{
    std::vector<glm::vec3> points;
    const Geometry *g = model.geometry;
    if (!isDrillFaceModel(&model) || !g)
        return points;
    const auto &positions = g->position.values;
    const auto &faceIds = g->face_id.values;
    const bool filtered = !wanted.empty() && faceIds.size() == positions.size();
    for (std::uint32_t v : g->indices.values) {
        if (v >= positions.size() || !geometry::isFinitePoint(positions[v]))
            continue;
        if (filtered && !wanted.count(static_cast<std::int32_t>(faceIds[v])))
            continue;
        points.emplace_back(toWork * glm::vec4(positions[v], 1.0f));
    }
    return points;
}

Box3 boxOfHolePoints(const std::vector<glm::vec3> &points)
{
    Box3 box;
    for (const glm::vec3 &p : points)
        box.expandByPoint(p);
    return box;
}

} // namespace

// The triangles of the scene's models (kind bit 1 or 1024 with a triangle geometry) of the
// "Coordinate" layer in the work frame, three corners each.
std::vector<glm::vec3> drillSceneCorners(Scene &scene, const glm::mat4 &frame)
{
    std::vector<glm::vec3> corners;
    auto addModel = [&](const Mesh &m) {
        const Geometry *g = m.geometry;
        if ((m.kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) == 0 || !g ||
            g->drawMode == kDrawLines)
            return;
        const auto &positions = g->position.values;
        const glm::mat4 toWork = frame * m.worldMatrix;
        auto corner = [&](std::size_t k) {
            return g->indices.values.empty() ? k : std::size_t(g->indices.values[k]);
        };
        const std::size_t count =
            g->indices.values.empty() ? positions.size() : g->indices.values.size();
        for (std::size_t k = 0; k + 2 < count; k += 3) {
            glm::vec3 t[3];
            bool usable = true;
            for (int c = 0; c < 3 && usable; ++c) {
                const std::size_t v = corner(k + std::size_t(c));
                usable = v < positions.size();
                if (usable) {
                    t[c] = glm::vec3(toWork * glm::vec4(positions[v], 1.0f));
                    usable = geometry::isFinitePoint(t[c]);
                }
            }
            if (usable)
                corners.insert(corners.end(), t, t + 3);
        }
    };
    for (const MeshRef &top : scene.layers[SceneLayer::Coordinate])
        if (top)
            top->traverse([&](Mesh *m) { addModel(*m); });
    return corners;
}

void ToolpathBuilder::setFeatureQueries(std::shared_ptr<FeatureQueries> queries)
{
    featureQueries = std::move(queries);
}

FeatureQueries &ToolpathBuilder::features()
{
    if (!featureQueries)
        featureQueries = std::make_shared<RecognisedFeatureQueries>(scene);
    return *featureQueries;
}

std::int32_t ToolpathBuilder::generateDrill3DGroups(const toolpath::PathGenParams &params)
{
    if (params.pathKind != toolpath::Drill)
        return toolpath::kGenerationDone;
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
        if (!isDrillFaceModel(mesh) ||
            std::find(models.begin(), models.end(), mesh) != models.end())
            continue;
        models.push_back(mesh);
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
    if (const std::int32_t refused = splitDrillHoles(models, holes))
        return refused;

    // The drill markers added on the way are not models: one build serves every hole.
    std::optional<cam::DrillSceneTriangles> above;
    if (scene && !holes.empty())
        above.emplace(drillSceneCorners(*scene, workFrame()));
    std::int32_t result = toolpath::kGenerationDone;
    startProgress("1/1", static_cast<std::int32_t>(holes.size()));
    for (const FaceFeature &hole : holes) {
        if (!hole.model)
            continue;
        if (!hole.faces.empty()) {
            hole.model->selectedFaces.assign(hole.faces.begin(), hole.faces.end());
            hole.model->pickedFace = hole.faces.back();
        }
        const std::int32_t code =
            above ? drillHole(hole.model, params, *above) : toolpath::kGenerationDone;
        if (result == toolpath::kGenerationDone)
            result = code;
        stepProgress();
    }
    return result;
}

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
        if (!feature.model || feature.faces.empty()) {
            holes.push_back(std::move(feature));
            continue;
        }
        for (std::vector<std::int32_t> &faces :
             cam::holesOfFeature(std::move(feature.faces), selectedFaceIds(*feature.model),
                                 feature.model->faceAdjacency))
            holes.push_back({feature.model, std::move(faces)});
    }

    return toolpath::kGenerationDone;
}

std::int32_t ToolpathBuilder::generateDrill3D(Mesh *model, const toolpath::PathGenParams &params)
{
    if (!model || !scene)
        return toolpath::kGenerationDone;
    return drillHole(model, params,
                     cam::DrillSceneTriangles(drillSceneCorners(*scene, workFrame())));
}

std::int32_t ToolpathBuilder::drillHole(Mesh *model, const toolpath::PathGenParams &params,
                                        const cam::DrillSceneTriangles &drillSceneTriangles)
{
    if (!model || !scene)
        return toolpath::kGenerationDone;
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
    if (model->pickedFace > 0)
        wanted.insert(model->pickedFace);
    std::vector<glm::vec3> points = holeFacePoints(*model, toWork, wanted);
    Box3 box = boxOfHolePoints(points);
    if (box.isEmpty())
        box = transformedBox(model->worldBoundingBox(), frame);
    if (box.isEmpty())
        return toolpath::kGenerationDone;
    const double zLow = box.min.z, zHigh = box.max.z;
    if (params.toolRadius <= 0.0f || params.stepDown == 0.0f)
        return toolpath::kGenerationDone;

    // Depth from the start down to the hole's bottom (the offset goes deeper). A start at or
    // below the bottom has nothing to drill: stepping on would cut below the hole.
    const double span = (double(params.offset) - zLow) - params.startDepth;
    if (!(span > 0.0)) {
        qCWarning(lcPreviewBuilder) << "hole of" << model->id.c_str()
                                    << "skipped: the start depth lies at or below its bottom";
        return toolpath::kGenerationDone;
    }
    const double stepDown = std::fabs(double(params.stepDown));
    const double levelCount = std::ceil(std::fabs(span) / stepDown - 1e-9);
    if (levelCount > kMostDrillLevels)
        return toolpath::kInvalidRequest;
    auto levels = static_cast<std::int32_t>(std::max(1.0, levelCount));
    double step = std::fabs(span) / levels;
    // With a finishing level the last cut takes the finishing depth alone, down to the bottom.
    bool finishLevel = false;
    if (params.enableLastLayer) {
        if (span <= params.finishStepDown) {
            levels = 1;
            step = span;
        } else {
            step = std::fabs(span - params.finishStepDown) / levels;
            finishLevel = true;
        }
    }

    if (points.empty() && model->geometry) {
        for (const glm::vec3 &p : model->geometry->position.values)
            if (geometry::isFinitePoint(p))
                points.emplace_back(toWork * glm::vec4(p, 1.0f));
    }
    if (points.empty())
        return toolpath::kGenerationDone;
    const Box3 extent = boxOfHolePoints(points);
    const double extentX = roundDrillMeasure(double(extent.max.x) - extent.min.x);
    const double extentY = roundDrillMeasure(double(extent.max.y) - extent.min.y);
    toolpath::HoleAxis hole = toolpath::findHoleAxis(points);
    const double diameter = roundDrillMeasure(hole.diameter);
    const auto middleZ = static_cast<float>((zLow + zHigh) / 2.0);

    bool fromFeature = false;
    if (features().updateMeshWorldTriangles(*model)) {
        for (const FaceAxis &f : features().faceAxes(*model)) {
            if (wanted.count(f.faceId) && f.valid && geometry::isFinitePoint(f.axis)) {
                hole.point = glm::vec3(f.axis.x, f.axis.y, middleZ);
                fromFeature = true;
                break;
            }
        }
    }
    if (!fromFeature &&
        (std::fabs(extentX - 2.0 * extentY) <= 0.01 || std::fabs(extentY - 2.0 * extentX) <= 0.01 ||
         (extentX != extentY && extentX <= diameter && extentY <= diameter)))
        hole.point.z = middleZ;

    toolpath::PassRequest request;
    request.mode = toolpath::kDrillPointPass;
    request.fillAngle = params.parallelAngle;
    request.toolRadius = params.toolRadius;
    request.retractPlaneZ = params.startZ;
    const glm::vec2 centre(hole.point.x, hole.point.y);
    auto drillTo = [&](double z) {
        request.passZ = z;
        request.fillStep = params.toolRadius;
        pathHelper->contoursForKindAt(lstContours, centre, request);
        if (params.retractMode == 0)
            return;
        request.passZ =
            params.retractMode == 1 ? double(params.retractZ) : z + double(params.retractDistance);
        request.fillStep = 0.0;
        pathHelper->contoursForKindAt(lstContours, centre, request);
    };
    if (params.retractMode >= 0 && params.retractMode <= 2) {
        for (std::int32_t i = 1; i <= levels; ++i)
            drillTo(-double(params.startDepth) - i * step);
        if (finishLevel)
            drillTo(-double(params.startDepth) - span);
    }

    // Open from above when nothing of the scene lies over the hole's first point on its axis.
    if (drillSceneTriangles.empty())
        return toolpath::kGenerationDone;
    // From above everything: a lid over the hole must be met.
    const float top =
        std::max({drillSceneTriangles.top(), points.front().z, static_cast<float>(zHigh)}) + 1.0f;
    const glm::vec3 origin(hole.point.x, hole.point.y, top);
    const float hit = drillSceneTriangles.nearestHit(origin, glm::vec3(0.0f, 0.0f, -1.0f),
                                                     std::numeric_limits<float>::max());
    const bool open = zHigh - zLow >= 0.000001 && (hit < 0.0f || points.front().z > top - hit);

    auto marker = std::make_unique<Mesh>(new DrillGeometry(params.toolRadius),
                                         new MeshBasicMaterial(glm::vec3(0.0f, 1.0f, 1.0f)),
                                         MeshKind::Hidden);
    const std::string id = marker->id;
    if (!scene->attachToAxisNode(marker.get()) && !scene->add(marker.get()))
        return toolpath::kGenerationDone;
    Mesh *placed = marker.release();
    placed->setPosition(
        hole.point - glm::vec3(0.0f, 0.0f, open ? static_cast<float>((zHigh - zLow) / 2.0) : 0.0f));
    mapMeshNames[0].push_back(id);
    storePassPreview(params);
    return toolpath::kGenerationDone;
}

} // namespace preview
