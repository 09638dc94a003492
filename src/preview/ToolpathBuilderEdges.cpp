// The 3D chamfer along edges of solid models: the outlines of the selected faces taken off the
// scene for the headless run (cam/Chamfer3DEdgesGenerator.h), and the builder's own run of it.

#include "ToolpathBuilder.h"

#include "CamShapes.h"
#include "internal/BuilderStop.h"

#include <cam/ChamferEdgeLoops.h>
#include "FeatureQueries.h"

#include <platform/Job.h>
#include <render/scene/Sigs.h>

#include <geometry/FinitePoint.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/core/BoundaryLoops.h>
#include <toolpath/core/PolylineSideOffsets.h>
#include <toolpath/fitting/PointSetShapes.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>
#include <toolpath/path/ToolpathUtils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace preview {

namespace {

// A closed line mesh (one position pair per segment) through the points.
std::unique_ptr<Mesh> faceOutlineMesh(const std::vector<glm::vec3> &points)
{
    std::vector<glm::vec3> positions;
    // Each segment stores both of its ends, so a square given as five points, the first repeated
    // last, becomes four segments and eight positions. No segment is added from the last point
    // back to the first: the outline closes only when the loop repeats its first point. Comparing
    // i + 1 with the size keeps an empty loop from wrapping the unsigned count.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        positions.push_back(points[i]);
        positions.push_back(points[i + 1]);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(std::move(positions));
    geometry->drawMode = kDrawLines;
    auto mesh = std::make_unique<Mesh>(geometry, nullptr, MeshKind::Shape);
    mesh->name = "face_outline";
    return mesh;
}

} // namespace

// The returned pointers belong to lstEdgeOutlines and dangle once the next call clears it. Boxes
// are appended in step with the outlines, so the caller must pass an empty vector for equal
// indices to match.
std::vector<Mesh *> ToolpathBuilder::selectedFaceOutlines(std::vector<Box3> &boxes)
{
    lstEdgeOutlines.clear();
    std::vector<Mesh *> outlines;
    if (!scene)
        return outlines;
    // A mesh is reached twice when both it and an ancestor are selected; the set keeps its edges
    // from being taken twice.
    std::unordered_set<const Mesh *> seen;
    for (Mesh *selected : scene->selection) {
        if (!selected)
            continue;
        selected->traverse([&](Mesh *m) {
            if (m->kind != MeshKind::FaceSelectable || !m->geometry || !seen.insert(m).second)
                return;
            const std::vector<std::vector<glm::vec3>> loops =
                cam::selectedFaceLoops(preview::chamferFaceModelOf(*m));
            if (loops.empty())
                return;
            // The whole object: the mesh's own world box shrinks to a picked face.
            Box3 box;
            for (const glm::vec3 &p : m->geometry->position.values)
                box.expandByPoint(glm::vec3(m->worldMatrix * glm::vec4(p, 1.0f)));
            for (const std::vector<glm::vec3> &loop : loops) {
                lstEdgeOutlines.push_back(faceOutlineMesh(loop));
                lstEdgeOutlines.back()->updateMatrixWorld();
                outlines.push_back(lstEdgeOutlines.back().get());
                // The object's box is repeated for each of its loops: a selection that gives three
                // loops adds three outlines and three equal boxes, which keeps both lists the same
                // length.
                boxes.push_back(box);
            }
        });
    }
    return outlines;
}

// Gathering the input replaces the meshes in lstEdgeOutlines, so outlines obtained earlier must
// not be used after this call.
cam::Chamfer3DEdgesInput ToolpathBuilder::chamfer3DEdgesInput(const toolpath::PathGenParams &params)
{
    cam::Chamfer3DEdgesInput input;
    input.params = params;
    input.workFrame = workFrame();
    std::vector<Box3> boxes;
    const std::vector<Mesh *> outlines = selectedFaceOutlines(boxes);
    for (std::size_t i = 0; i < outlines.size(); ++i)
        input.edges.push_back({preview::lineShapeOf(*outlines[i]), boxes[i]});
    return input;
}

// Runs the given meshes as one group, without looking at the scene's selection. The result is
// placed only after the whole group is done, so an exception on the way places nothing.
void ToolpathBuilder::generateEdgeContours(std::vector<Box3> boxes, std::vector<Mesh *> meshes,
                                           const toolpath::PathGenParams &params, std::int32_t)
{
    std::vector<cam::ChamferEdge> edges;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (!meshes[i])
            continue;
        // Boxes pair with meshes by index, and a null mesh skips its box too. With three meshes
        // and two boxes, the third mesh falls back to its own world box.
        const Box3 box = i < boxes.size() ? boxes[i] : meshes[i]->worldBoundingBox();
        edges.push_back({preview::lineShapeOf(*meshes[i]), box});
    }
    cam::OperationResult made;
    cam::chamferEdgeGroup(edges, workFrame(), params, made, [this] { stepProgress(); });
    placeOperationResult(made);
}

std::int32_t ToolpathBuilder::generateEdgesEntry(toolpath::PathGenParams &params)
{
    const cam::Chamfer3DEdgesInput input = chamfer3DEdgesInput(params);
    // Progress as the hub counts it, a step per level; Stop as the builder and the hub ask.
    BuilderStop steps(&stopRequested);
    cam::StepObserver observer;
    observer.started = [this](const std::string &stage, std::int32_t total) {
        startProgress(stage, total);
    };
    observer.stepped = [this](std::int32_t step) {
        // The step arrives as an absolute number and is stored, not added, so the builder's count
        // and the signal stay equal.
        nProgressStep = step;
        Sigs::instance()->progressStep(step);
    };
    cam::OperationResult made;
    // A cancelled job leaves as GenerationStopped, the builder's own stop signal, before anything
    // is placed. Other exceptions pass through unchanged.
    try {
        made = cam::generateChamfer3DEdges(input, steps, &observer);
    } catch (const JobCancelled &) {
        throw GenerationStopped{};
    }
    // The result is placed whatever its code; the caller learns the outcome from the returned
    // value.
    placeOperationResult(made);
    return made.code;
}

} // namespace preview
