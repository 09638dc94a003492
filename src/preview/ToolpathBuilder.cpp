/*
 * Runs one toolpath generation from start to finish and keeps the record of what it left in the
 * scene. The setters load the inputs, then generateForWorkArea goes through runEntry, which clears
 * the last run's state, dispatches to a generator and turns exceptions into result codes.
 * Generators report through startProgress and stepProgress, and hand each finished pass to
 * storePassPreview, which places a preview and files its id in mapMeshNames. That map links runs:
 * the ids in it are what the next run removes first, so it has to survive a stopped or failed run.
 */
#include "ToolpathBuilder.h"
#include "internal/Log.h"

#include "MeshNesting.h"
#include "ToolpathMesh.h"

#include <cam/MoveSegments.h>
#include <cam/ShapeGroups.h>
#include <geometry/Clipper.h>
#include <geometry/ClipperHelper.h>
#include <geometry/RegionOps.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/Toolpath.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/MachiningTime.h>
#include <toolpath/path/PathHelper.h>

#include <glm/matrix.hpp>
#include <glm/mat4x4.hpp>

#include <QScopeGuard>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>

namespace preview {

namespace {

// The regions of the meshes, given the index of each one's smallest enclosing mesh.
std::vector<std::vector<Mesh *>> groupsOfParents(const std::vector<Mesh *> &meshes,
                                                 const std::vector<std::int32_t> &parents)
{
    std::vector<std::vector<Mesh *>> groups;
    // The qualified call groups indices only; they are turned back into mesh pointers here, so
    // parents has to line up with meshes entry by entry.
    for (const std::vector<std::size_t> &indices : cam::groupsOfParents(parents)) {
        std::vector<Mesh *> group;
        for (std::size_t i : indices)
            group.push_back(meshes[i]);
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

std::vector<std::vector<Mesh *>> groupContoursByNesting(const std::vector<Mesh *> &meshes,
                                                        bool worldBoxes)
{
    try {
        return groupsOfParents(meshes, findNestingParents(meshes, worldBoxes));
    } catch (const toolpath::OutlinesCrossError &) {
        // Crossing outlines give the same empty result as no meshes, so callers can't tell the two
        // apart; other exceptions pass through.
        return {};
    }
}

std::vector<std::vector<Mesh *>> groupContoursByNesting(const std::vector<Mesh *> &meshes,
                                                        const glm::mat4 &toFrame)
{
    try {
        return groupsOfParents(meshes, findNestingParents(meshes, toFrame));
    } catch (const toolpath::OutlinesCrossError &) {
        return {};
    }
}

std::vector<std::vector<Mesh *>> groupContoursByNestingWorld(const std::vector<Mesh *> &meshes)
{
    return groupContoursByNesting(meshes, true);
}

ToolpathBuilder::ToolpathBuilder(Scene *s)
    : scene(s), clipperHelper(std::make_shared<Utility::ClipperHelper>())
{
}

// Defined here because the header only forward-declares Mesh, and destroying the unique_ptr lists
// needs the complete type.
ToolpathBuilder::~ToolpathBuilder() = default;

void ToolpathBuilder::setInputMeshes(std::vector<Mesh *> meshes)
{
    // The pointers are not owned: releaseOwnedMeshes leaves this list alone, so the meshes must
    // outlive the run.
    lstInputMeshes = std::move(meshes);
}

void ToolpathBuilder::setMeshNameMap(const MeshNameMap &names)
{
    // Replaces the ids the next run will delete from the scene, so it has to be called before
    // generateForWorkArea.
    mapMeshNames = names;
}

void ToolpathBuilder::setLayerParams(std::vector<toolpath::PathGenParams> params)
{
    lstLayerParams = std::move(params);
}

void ToolpathBuilder::setNames(std::vector<std::string> names)
{
    lstNames = std::move(names);
}

void ToolpathBuilder::beginRun()
{
    // Must come first, while mapMeshNames still holds the old ids. Input meshes and layer
    // parameters are not reset and carry over to the next run.
    removePreviousPreviews();
    lstPassParams.clear();
    pathHelper.reset();
    dProcessingTime = 0.0;
    // Both stop flags are cleared, so a stop asked for before this point is dropped.
    stopRequested = false;
    Sigs::instance()->calculationStopRequested = false;
}

void ToolpathBuilder::removePreviousPreviews()
{
    if (scene) {
        for (const auto &entry : mapMeshNames)
            scene->removeMeshesByUuid(entry.second);
    }
    // The ids are forgotten even without a scene.
    mapMeshNames.clear();
}

void ToolpathBuilder::releaseOwnedMeshes()
{
    lstTempMeshes.clear();
    lstNextMeshes.clear();
}

std::int32_t ToolpathBuilder::runEntry(Entry entry, toolpath::PathGenParams &params, bool depthFlag)
{
    // Whatever happens below, the progress display closes and the owned meshes go; the names
    // of previews already placed stay in mapMeshNames, so the next run still removes them.
    const auto endRun = qScopeGuard([this] {
        // A throwing hub slot must not end the program from the guard's destructor.
        try {
            Sigs::instance()->progressVisible(false);
            releaseOwnedMeshes();
        } catch (const std::exception &e) {
            qCWarning(lcPreviewBuilder) << "ending a generation failed:" << e.what();
        }
    });
    // Runs after the guard is set up but outside the try block: an exception from here still
    // closes the progress display, then reaches the caller.
    beginRun();
    nLayerIndex = 0;
    if (!scene)
        return toolpath::kGenerationDone;
    try {
        switch (entry) {
        case Entry::Plain:
            return generate(params);
        case Entry::SupportAware:
            return generateWithSupports(params, depthFlag);
        }
    } catch (const GenerationStopped &) {
        // GenerationStopped has no base class, so a handler for std::exception on the way up
        // cannot swallow it.
        qCInfo(lcPreviewBuilder) << "generation stopped by the user";
        return toolpath::kGenerationStopped;
    } catch (const std::exception &e) {
        qCWarning(lcPreviewBuilder) << "generation failed:" << e.what();
    }
    return toolpath::kGenerationFailed;
}

MeshNameMap ToolpathBuilder::generateForWorkArea(toolpath::PathGenParams &params,
                                                 std::int32_t &result, bool bSupportAware,
                                                 bool bDepthFromTop)
{
    result = runEntry(bSupportAware ? Entry::SupportAware : Entry::Plain, params, bDepthFromTop);
    return mapMeshNames;
}

void ToolpathBuilder::startProgress(const std::string &layerText, std::int32_t totalLevels)
{
    Sigs *hub = Sigs::instance();
    hub->progressStarted(QString::fromStdString(layerText), totalLevels);
    // Counting starts at 1, so three later calls of stepProgress make the hub see 1, 2, 3, 4.
    nProgressStep = 1;
    hub->progressStep(nProgressStep);
    hub->progressVisible(true);
}

void ToolpathBuilder::stepProgress()
{
    ++nProgressStep;
    // A slot of the step (the progress dialog) may let events through and so press Stop.
    Sigs *hub = Sigs::instance();
    hub->progressStep(nProgressStep);
    if (stopRequested || hub->calculationStopRequested)
        throw GenerationStopped{};
}

void ToolpathBuilder::storePassPreview(const toolpath::PathGenParams &params)
{
    // Recorded before any early return, so lstPassParams can hold more entries than there are
    // preview ids.
    lstPassParams.push_back(params);
    if (!pathHelper)
        return;
    const std::vector<toolpath::ToolpathPoint> merged =
        cam::mergeRepeatedTravels(pathHelper->moves);
    const std::string id = placeMovesPreview(merged);
    if (id.empty())
        return;
    mapMeshNames[nLayerIndex].push_back(id);
    // Adds up over the passes that got a preview: 40 s and 25 s leave 65 s.
    dProcessingTime += estimateMachiningTime(merged, params);
}

std::string ToolpathBuilder::placeMovesPreview(const std::vector<toolpath::PathMove> &merged)
{
    if (merged.empty()) {
        qCDebug(lcPreviewBuilder) << "no valid vertices generated!";
        return {};
    }
    return placeToolpathPreview(std::make_shared<toolpath::Toolpath>(cam::previewSegments(merged)));
}

std::string ToolpathBuilder::placeToolpathPreview(std::shared_ptr<const toolpath::Toolpath> path)
{
    // The scene is dereferenced unchecked; runEntry returns before generating when there is none.
    return preview::placeToolpathMesh(*scene, std::move(path));
}

glm::mat4 ToolpathBuilder::workFrame() const
{
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    // The inverse takes world positions into the node's frame: with the node moved 10 along x,
    // world x 12 becomes 2. The node's matrix has to be invertible.
    return node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
}

} // namespace preview
