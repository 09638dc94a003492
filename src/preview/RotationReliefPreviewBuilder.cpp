/*
 * Carves rotary relief previews around the X axis of the current coordinate node, one tool after
 * another. A build removes the previous previews, sets up the shared generator, loads the part's
 * triangles once, then for each tool builds a knife map, a grid and passes, and files the
 * resulting mesh under the tool's position. The generator holds the state between these steps, so
 * their order matters. Failures travel as exceptions up to the build call, which turns them into a
 * status code and an error text and removes whatever was already drawn.
 */
#include "RotationReliefPreviewBuilder.h"

#include "HeightMapDiagnostics.h"

#include <geometry/Box3.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/matrix.hpp>

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QString>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace toolpath {

namespace {

Q_LOGGING_CATEGORY(lcRotaryRelief, "fenrik.preview.rotary")

// The rotary grids are sampled this fine (mm) whatever the tool.
constexpr float kRotaryCellSize = 0.05f;
// Neither grid direction takes more steps than this.
constexpr double kRotaryMaxSteps = 20000.0;
// Largest tool radius a knife map is built for: (2 x 50 / 0.05)^2 cells are 16 M floats.
constexpr float kMaxRotaryToolRadius = 50.0f;
constexpr const char *kPartLayer = "Coordinate";

// NaN fails the first comparison and infinity the second, so neither passes.
bool positiveUpTo(float value, float limit)
{
    return value > 0.0f && value <= limit && std::isfinite(value);
}

// The ball of a tapered ball nose: its corner radius, or its tip where the library keeps it
// there.
float taperedBallRadius(const PathGenParams &tool)
{
    return tool.cornerRadius > 0.0f ? tool.cornerRadius : tool.tipRadius;
}

// Both ends are excluded: a half angle of 0 would be a cylinder and 90 a plane, neither of which
// is a cone.
bool coneAngleValid(float halfAngle)
{
    return halfAngle > 0.0f && halfAngle < 90.0f;
}

} // namespace

// On false the reason is filled and the knife must not be used: checks made after the reset can
// leave it partly filled. Refusals of the radius or the allowance leave the caller's knife
// untouched.
bool rotaryKnifeOf(const PathGenParams &tool, float sideAllowance, RotaryKnife &knife,
                   std::string &reason)
{
    const float r = tool.toolRadius;
    if (!positiveUpTo(r, kMaxRotaryToolRadius)) {
        reason = "tool radius " + std::to_string(r) + " is no positive number of at most 50 mm";
        return false;
    }
    // The comparisons are negated so that NaN, which fails every comparison, is refused too.
    if (!(sideAllowance >= 0.0f) || !(sideAllowance <= kMaxRotaryToolRadius)) {
        reason = "side allowance " + std::to_string(sideAllowance) + " is out of range";
        return false;
    }
    knife = RotaryKnife();
    // The allowance widens the knife on both sides: radius 3 with allowance 0.5 gives 7 mm.
    knife.width = float(2.0f * r + 2.0f * sideAllowance);
    knife.angle = tool.toolAngle;
    const auto cone = [&](float tip) {
        if (!coneAngleValid(tool.toolHalfAngle)) {
            reason = "cone half angle " + std::to_string(tool.toolHalfAngle) +
                     " lies outside 0..90 degrees";
            return false;
        }
        // A tip of 0 is a sharp point. A tip as wide as the tool is refused, as no slope would
        // remain between tip and rim.
        if (!(tip >= 0.0f) || !(tip < r)) {
            reason = "tip radius " + std::to_string(tip) + " does not fit the tool";
            return false;
        }
        knife.profile = fbvh::ConeWithFlatTip;
        knife.angle = tool.toolHalfAngle;
        knife.tipRadius = tip;
        return true;
    };
    switch (tool.toolType) {
    case kFlatEndToolType:
        knife.profile = fbvh::FlatEnd;
        return true;
    case kBallNoseToolType:
        knife.profile = fbvh::BallEnd;
        knife.angle = tool.toolHalfAngle;
        knife.tipRadius = tool.tipRadius;
        return true;
    case kVBitToolType:
        // A V-bit's point is a cone down to its tip flat, which may be none.
        return cone(tool.tipRadius);
    case kEngravingToolType:
        return cone(tool.tipRadius);
    case kBullNoseToolType:
        // Both limits are allowed: 0 is a square corner, and a corner equal to the tool radius is
        // a full ball.
        if (!(tool.cornerRadius >= 0.0f) || !(tool.cornerRadius <= r)) {
            reason =
                "corner radius " + std::to_string(tool.cornerRadius) + " does not fit the tool";
            return false;
        }
        // This flag, not the profile, makes buildKnife choose the bull nose map.
        knife.bullNose = true;
        knife.cornerRadius = tool.cornerRadius;
        return true;
    case kTaperedBallNoseToolType: {
        const float ball = taperedBallRadius(tool);
        if (!(ball > 0.0f) || !(ball < r)) {
            reason = "ball radius " + std::to_string(ball) + " does not fit the tool";
            return false;
        }
        if (!positiveUpTo(tool.fluteLength, 1000.0f)) {
            reason = "flute length " + std::to_string(tool.fluteLength) + " gives no taper";
            return false;
        }
        knife.profile = fbvh::TaperedBallEnd;
        knife.angle = tool.toolHalfAngle;
        knife.tipRadius = ball;
        knife.taperHeight = tool.fluteLength;
        return true;
    }
    case kDrillToolType:
    case kThreadToolType:
    default:
        reason = "tool type " + std::to_string(tool.toolType) + " cannot carve a rotary relief";
        return false;
    }
}

// The step is a percentage of the width that does the cutting: the tip for an engraving tool, the
// ball for a tapered ball nose, the full tool otherwise. An engraving tip radius of 0.1 at 50
// percent gives 0.2 x 50 / 100 = 0.1 mm, whatever the shank measures.
float rotaryStepOver(const PathGenParams &tool)
{
    float radius = tool.toolRadius;
    if (tool.toolType == kEngravingToolType)
        radius = tool.tipRadius;
    else if (tool.toolType == kTaperedBallNoseToolType)
        radius = taperedBallRadius(tool);
    const float diameter = 2.0f * radius;
    return float(double(diameter) * tool.stepOver / 100.0);
}

RotationReliefPreviewBuilder::RotationReliefPreviewBuilder(Scene *s) : scene(s) {}

RotationReliefPreviewBuilder::~RotationReliefPreviewBuilder() = default;

void RotationReliefPreviewBuilder::setTargetMeshes(std::vector<Mesh *> meshes)
{
    targetMeshes = std::move(meshes);
}

void RotationReliefPreviewBuilder::setMeshIdMap(MeshNameMap map)
{
    toolMeshIds = std::move(map);
}

void RotationReliefPreviewBuilder::setToolRequests(std::vector<PathGenParams> requests)
{
    toolRequests = std::move(requests);
}

// Previews are found by id and not by pointer, so one that has already left the scene is simply
// skipped.
void RotationReliefPreviewBuilder::removeMeshes(const MeshNameMap &map)
{
    if (!scene)
        return;
    for (const auto &entry : map)
        for (const std::string &id : entry.second)
            // The returned hold is the last one: the preview and its GL buffers go with it.
            if (Mesh *mesh = scene->findMeshRecursive(id))
                scene->removeMesh(mesh);
}

// The ids are cleared together with the meshes; otherwise the new build's ids would be appended to
// a list that still names removed ones.
void RotationReliefPreviewBuilder::removePreviousPreviews()
{
    removeMeshes(toolMeshIds);
    toolMeshIds.clear();
}

// Common exit of build and prepare. The status pointer may be null, and the returned map is empty
// after a failure.
MeshNameMap RotationReliefPreviewBuilder::finish(std::int32_t *status, std::int32_t result)
{
    if (result != kGenerationDone) {
        // A failed build leaves no half preview, and nothing that names one.
        removeMeshes(toolMeshIds);
        toolMeshIds.clear();
        processingTimeSeconds = 0.0;
    }
    if (status)
        *status = result;
    return toolMeshIds;
}

MeshNameMap RotationReliefPreviewBuilder::build(const PathGenParams &request, std::int32_t *status)
{
    m_lastError.clear();
    removePreviousPreviews();
    // Keys are tool positions: every build files its first tool under 0.
    toolIndex = 0;
    Sigs *hub = Sigs::instance();
    // Runs on every way out, so the progress display cannot stay open. The exception is caught
    // inside because one that escapes a scope guard's destructor would end the program.
    const auto endBuild = qScopeGuard([hub] {
        try {
            hub->progressVisible(false);
        } catch (const std::exception &e) {
            qCWarning(lcRotaryRelief) << "ending a rotary relief build failed:" << e.what();
        }
    });
    std::int32_t result = kGenerationDone;
    try {
        result = run(request);
    } catch (const RotaryToolRefused &e) {
        m_lastError = e.reason;
        result = kRotaryToolRefused;
    } catch (const std::invalid_argument &e) {
        // Has to stand before the handler for std::exception, its base class, or a bad request
        // would be reported as a general failure.
        m_lastError = e.what();
        result = kInvalidRequest;
    } catch (const std::exception &e) {
        m_lastError = e.what();
        result = kGenerationFailed;
    }
    if (result != kGenerationDone)
        qCWarning(lcRotaryRelief).noquote()
            << "rotary relief build failed, code" << result << ":" << m_lastError.c_str();
    return finish(status, result);
}

// Does the removal and the generator setup of a build, but loads no part and carves nothing.
// Unlike in build, any exception here counts as an invalid request.
MeshNameMap RotationReliefPreviewBuilder::prepare(const PathGenParams &request,
                                                  std::int32_t *status)
{
    m_lastError.clear();
    removePreviousPreviews();
    toolIndex = 0;
    std::int32_t result = kGenerationDone;
    try {
        result = configureGenerator(request);
    } catch (const std::exception &e) {
        m_lastError = e.what();
        result = kInvalidRequest;
    }
    Sigs::instance()->progressVisible(false);
    return finish(status, result);
}

std::vector<Mesh *> RotationReliefPreviewBuilder::collectPartMeshes() const
{
    std::vector<Mesh *> parts;
    if (!scene)
        return parts;
    // Looked up, not created: a scene without the layer has no part.
    const auto layer = scene->layers.find(kPartLayer);
    if (layer == scene->layers.end())
        return parts;
    // The view's dynamic mesh hangs under the node as an ordinary mesh but is no part: its
    // placeholder square would stand in the carving.
    const auto keep = [&parts](Mesh *m) {
        // The kind is tested as a bit mask, so one test admits both kinds.
        if ((m->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0 && m->geometry &&
            m->name != kDynamicMeshName)
            parts.push_back(m);
    };
    for (const MeshRef &top : layer->second)
        if (top)
            top->traverse(keep);
    return parts;
}

std::vector<Mesh *> RotationReliefPreviewBuilder::pathTargets() const
{
    std::vector<Mesh *> targets;
    for (Mesh *m : targetMeshes)
        if (m && (m->kind & MeshKind::Shape) != 0 && m->geometry)
            targets.push_back(m);
    return targets;
}

// The generator is created on first use and kept for later builds; the settings below are written
// anew each time. Without a scene nothing is created and the result still counts as done.
std::int32_t RotationReliefPreviewBuilder::configureGenerator(const PathGenParams &request)
{
    if (!scene)
        return kGenerationDone;
    if (!generator)
        generator = std::make_shared<fbvh::FBVH>();
    fbvh::FBVH &g = *generator;
    g.safeHeight = request.startZ;
    g.stepDown = request.stepDown;
    g.stepOver = rotaryStepOver(request);
    g.boundaryOffset = request.boundOffset;
    g.rampEnabled = request.useRamping;
    g.rampLength = request.rampDistance;
    g.rampAngle = request.rampAngle;
    g.stepRampAngle = request.rampEntryAngle;
    g.rampHeight = request.rampZ;
    // The tool containment offset: the finishing tool's diameter, else the first tool's.
    float diameter = 2.0f * request.toolRadius;
    // The finishing diameter never drops below the first tool's: with a first radius of 3, a
    // finishing radius of 1 gives 6 mm and one of 4 gives 8 mm. With several finishing tools the
    // last one decides.
    for (const PathGenParams &u : toolRequests)
        if (u.finishing)
            diameter = 2.0f * std::max(u.toolRadius, request.toolRadius);
    g.toolDiameter = diameter;
    g.boundaryMode = request.bounding;
    g.codeOffset = 0;
    g.cellSize = kRotaryCellSize;
    return kGenerationDone;
}

void RotationReliefPreviewBuilder::emitProgress()
{
    Sigs::instance()->progressStep(std::int32_t(progress));
}

// Replaces the generator's triangles with those of all parts, moved from world space into the
// node's frame. It needs the generator that configureGenerator creates.
void RotationReliefPreviewBuilder::loadPartTriangles()
{
    AxisNodeMesh *node = scene->currentAxisNode();
    if (!node)
        throw std::runtime_error("the scene has no current coordinate node for the rotary axis");
    // The inverse below and the world vertices both depend on current matrices.
    refreshWorldMatrices(node);
    const glm::mat4 toWork = glm::inverse(node->worldMatrix);
    const std::vector<glm::vec3> world = preview::worldTriangleVertices(collectPartMeshes());
    std::vector<fbvh::BvhTriangle> triangles;
    triangles.reserve(world.size() / 3);
    const auto work = [&toWork](const glm::vec3 &p) { return glm::vec3(toWork * glm::vec4(p, 1)); };
    // Each three consecutive vertices form one triangle; the bound keeps an incomplete last group
    // from being read.
    for (std::size_t k = 0; k + 2 < world.size(); k += 3)
        triangles.emplace_back(work(world[k]), work(world[k + 1]), work(world[k + 2]));
    generator->loadTriangles(std::move(triangles));
}

// A refused tool leaves by exception, before the generator's knife map is touched, and build
// reports it with its own status. The width already contains the side allowance; the axial
// allowance is passed separately.
void RotationReliefPreviewBuilder::buildKnife(const PathGenParams &tool, float sideAllowance)
{
    RotaryKnife knife;
    std::string reason;
    if (!rotaryKnifeOf(tool, sideAllowance, knife, reason))
        throw RotaryToolRefused{reason};
    if (knife.bullNose)
        generator->buildBullNoseKnifeMap(knife.width, knife.cornerRadius, tool.axialAllowance);
    else
        generator->buildKnifeMap(knife.width, knife.width, knife.angle, tool.axialAllowance,
                                 knife.profile, knife.tipRadius, knife.taperHeight);
}

// Estimates the memory before anything is allocated. For a box 100 mm long with y from -30 to 30
// and z from -40 to 40, diagonal and reach both give a diameter of 100. At 0.05 mm that makes
// about 6283 columns and 2001 rows, and at 44 bytes a cell roughly 553 million bytes. An empty box
// or a cell size that is not positive gives 0.
std::uint64_t RotationReliefPreviewBuilder::rotaryGridBytes(const Box3 &parts, const Box3 &workArea,
                                                            float cellSize)
{
    Box3 all = parts;
    all.unionWith(workArea);
    if (all.isEmpty() || !(cellSize > 0.0f))
        return 0;
    // Both builds size the cylinder by the larger of the box's y-z diagonal and its reach
    // from the axis.
    const glm::vec3 size = all.size();
    double diameter = std::hypot(double(size.y), double(size.z));
    // The reach decides for a part away from the axis: with y from 40 to 50 and z flat at 0 the
    // diagonal is 10, but the cylinder must be 100 wide.
    for (float y : {all.min.y, all.max.y})
        for (float z : {all.min.z, all.max.z})
            diameter = std::max(diameter, 2.0 * std::hypot(double(y), double(z)));
    const double columns = std::min(diameter * 3.1415927 / cellSize, kRotaryMaxSteps);
    // One more than the steps, since rows stand at both ends: 100 mm at 0.05 is 2000 steps and
    // 2001 rows.
    const double rows = std::min(std::ceil(double(size.x) / cellSize), kRotaryMaxSteps) + 1.0;
    // Part grid and widened grid (three floats each), the samples (four) and a ray answer.
    constexpr double kBytesPerCell = 4.0 * (3 + 3 + 4 + 1);
    return std::uint64_t(std::max(columns, 0.0) * rows * kBytesPerCell);
}

// Runs one tool from knife map to mesh, over triangles that loadPartTriangles must have loaded
// already.
void RotationReliefPreviewBuilder::passesForTool(const PathGenParams &tool, float sideAllowance)
{
    AxisNodeMesh *node = scene->currentAxisNode();
    if (!node)
        throw std::runtime_error("the scene has no current coordinate node for the rotary axis");
    const glm::mat4 toWork = glm::inverse(node->worldMatrix);
    // The part to carve: the operation's models, or every part when it names none.
    std::vector<Mesh *> models;
    // Shapes among the targets do not count as models, so an operation with shapes alone takes
    // every part. The choice affects just the boxes and the work area here; the loaded triangles
    // are still those of all parts.
    for (Mesh *m : targetMeshes)
        if (m && (m->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0 && m->geometry)
            models.push_back(m);
    if (models.empty())
        models = collectPartMeshes();
    fbvh::FBVH::RotaryScene rotary;
    for (Mesh *m : models) {
        const Box3 box = transformedBox(m->worldBoundingBox(), toWork);
        if (!box.isEmpty()) {
            rotary.meshBoxes.push_back(box);
            rotary.workArea.unionWith(box);
        }
    }
    // The A axis is the node's X axis: the pivot is the node's origin.
    rotary.pivot = glm::vec3(0.0f);
    // The work area is already the union of the mesh boxes, so it serves as both arguments. The
    // check comes before the knife and the grid are built, so an oversized part fails early.
    const std::uint64_t bytes = rotaryGridBytes(rotary.workArea, rotary.workArea, kRotaryCellSize);
    if (bytes > kRotaryGridBudgetBytes)
        throw std::length_error("the rotary grid of the part would need " +
                                std::to_string(bytes >> 20) + " MB, more than the " +
                                std::to_string(kRotaryGridBudgetBytes >> 20) + " MB allowed");

    buildKnife(tool, sideAllowance);
    progress += 1;
    emitProgress();
    // Any direction other than 0 is treated as 1.
    const int alongAxis = tool.reliefDirection == 0 ? 0 : 1;
    // The finishing branch asks for no separate pass extraction: addPassMesh reads the pass list
    // right after buildOnGpu. The other branch builds the part grid first and then extracts
    // carving passes from it.
    if (tool.finishing) {
        generator->buildOnGpu(rotary, alongAxis);
        progress += 1;
        emitProgress();
        meshFromBuild(tool);
    } else {
        generator->buildRotaryPartGrid(rotary);
        progress += 1;
        emitProgress();
        extractPassesAndMesh(tool);
    }
}

void RotationReliefPreviewBuilder::extractPassesAndMesh(const PathGenParams &request)
{
    generator->rotaryCarvingPasses(request.reliefDirection == 0 ? 0 : 1);
    progress += 1;
    emitProgress();
    addPassMesh(request);
    progress += 1;
    emitProgress();
}

// The first step has no work behind it; it stands in for the extraction step, so both branches
// advance the progress equally.
void RotationReliefPreviewBuilder::meshFromBuild(const PathGenParams &request)
{
    progress += 1;
    emitProgress();
    addPassMesh(request);
    progress += 1;
    emitProgress();
}

// Roughs over the bounds of the hierarchy the generator holds, without building a knife or a grid
// itself. The finishing flag reaches the generator only when the caller allows it and the request
// has it set.
void RotationReliefPreviewBuilder::roughPassesAndMesh(const PathGenParams &request,
                                                      bool useFinishingFlag)
{
    if (!generator)
        return;
    generator->roughingPasses(generator->bounds(), request.reliefDirection,
                              useFinishingFlag && request.finishing);
    progress += 1;
    emitProgress();
    addPassMesh(request);
    progress += 1;
    emitProgress();
}

std::int32_t RotationReliefPreviewBuilder::run(const PathGenParams &request)
{
    if (!scene)
        return kGenerationDone;
    // Comes first because it creates the generator that the loading and the passes below use
    // without a check.
    configureGenerator(request);
    Sigs *hub = Sigs::instance();
    const auto k = std::int32_t(toolRequests.size());
    hub->progressStarted(QStringLiteral("1/1"), 3 * (k + 2));
    progress = 1;
    emitProgress();
    hub->progressVisible(true);

    // The part is the same for every tool: its triangles and hierarchy are built once.
    loadPartTriangles();
    progress += 1;
    emitProgress();
    passesForTool(request, request.sideAllowance);

    // Just the step sizes and the code offset are renewed for a further tool. Safe height,
    // ramping, boundary settings and the containment diameter remain those set from the first
    // request.
    for (const PathGenParams &u : toolRequests) {
        generator->codeOffset = 0;
        generator->stepOver = rotaryStepOver(u);
        generator->stepDown = u.stepDown;
        // Advanced before the passes are made, because addPassMesh files the mesh under this
        // index: the first tool has 0, the first further tool 1.
        toolIndex += 1;
        emitProgress();
        hub->progressVisible(true);
        progress += 1;
        emitProgress();
        // Every tool keeps the first tool's side allowance.
        passesForTool(u, request.sideAllowance);
    }
    return kGenerationDone;
}

} // namespace toolpath
