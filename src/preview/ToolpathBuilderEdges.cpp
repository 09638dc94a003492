// The 3D chamfer along edges of solid models: the outlines of the selected faces taken off the
// scene for the headless run (cam/Chamfer3DEdgesGenerator.h), and the builder's own run of it.

#include "ToolpathBuilder.h"

#include "CamShapes.h"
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

namespace toolpath {

namespace {

struct OutlineHalfEdge
{
    OutlineHalfEdge *next = nullptr;
    OutlineHalfEdge *twin = nullptr;
    std::uint32_t from = 0;
};

struct OutlineTriangle
{
    std::vector<OutlineHalfEdge *> halfEdges;
};

// The border loops of the selected faces of a face model, in world coordinates, each closed
// (its first point repeated at the end). Corners are joined by exact position, as the faces
// of one solid share their edge points.
std::vector<std::vector<glm::vec3>> selectedFaceLoops(const Mesh &model)
{
    const Geometry *g = model.geometry;
    const std::vector<std::int32_t> selected = selectedFaceIds(model);
    if (!g || selected.empty() || g->face_id.values.size() != g->position.values.size())
        return {};
    const std::unordered_set<std::int32_t> wanted(selected.begin(), selected.end());
    const auto &positions = g->position.values;
    const auto &indices = g->indices.values;

    std::vector<glm::vec3> corners;
    std::map<std::array<float, 3>, std::uint32_t> cornerOf;
    auto cornerIndex = [&](std::uint32_t v) {
        const glm::vec3 p = glm::vec3(model.worldMatrix * glm::vec4(positions[v], 1.0f));
        const auto [it, fresh] =
            cornerOf.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(corners.size()));
        if (fresh)
            corners.push_back(p);
        return it->second;
    };

    auto usable = [&](std::uint32_t v) {
        return v < positions.size() && geometry::isFinitePoint(positions[v]);
    };
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const std::uint32_t a = indices[k], b = indices[k + 1], c = indices[k + 2];
        // A corner that is not a number would also break the ordering of the corner map.
        if (!usable(a) || !usable(b) || !usable(c) ||
            !wanted.count(static_cast<std::int32_t>(g->face_id.values[a])))
            continue;
        const std::array<std::uint32_t, 3> t{cornerIndex(a), cornerIndex(b), cornerIndex(c)};
        if (t[0] != t[1] && t[1] != t[2] && t[2] != t[0])
            triangles.push_back(t);
    }

    std::vector<OutlineHalfEdge> edges(triangles.size() * 3);
    std::vector<OutlineTriangle> faces(triangles.size());
    std::map<std::pair<std::uint32_t, std::uint32_t>, OutlineHalfEdge *> edgeOf;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t c = 0; c < 3; ++c) {
            OutlineHalfEdge &e = edges[t * 3 + c];
            e.from = triangles[t][c];
            e.next = &edges[t * 3 + (c + 1) % 3];
            faces[t].halfEdges.push_back(&e);
            edgeOf.emplace(std::make_pair(triangles[t][c], triangles[t][(c + 1) % 3]), &e);
        }
    }
    for (const auto &[key, e] : edgeOf) {
        const auto twin = edgeOf.find({key.second, key.first});
        if (twin != edgeOf.end())
            e->twin = twin->second;
    }
    std::vector<OutlineTriangle *> group;
    for (OutlineTriangle &f : faces)
        group.push_back(&f);

    std::vector<std::vector<glm::vec3>> loops;
    for (const auto &loop : boundaryLoops<OutlineTriangle>({group})) {
        if (loop.size() < 2)
            continue;
        std::vector<glm::vec3> points;
        for (const OutlineHalfEdge *e : loop)
            points.push_back(corners[e->from]);
        points.push_back(points.front());
        loops.push_back(std::move(points));
    }
    return loops;
}

// A closed line mesh (one position pair per segment) through the points.
std::unique_ptr<Mesh> faceOutlineMesh(const std::vector<glm::vec3> &points)
{
    std::vector<glm::vec3> positions;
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

std::vector<Mesh *> ToolpathBuilder::selectedFaceOutlines(std::vector<Box3> &boxes)
{
    lstEdgeOutlines.clear();
    std::vector<Mesh *> outlines;
    if (!scene)
        return outlines;
    std::unordered_set<const Mesh *> seen;
    for (Mesh *selected : scene->selection) {
        if (!selected)
            continue;
        selected->traverse([&](Mesh *m) {
            if (m->kind != MeshKind::FaceSelectable || !m->geometry || !seen.insert(m).second)
                return;
            const std::vector<std::vector<glm::vec3>> loops = selectedFaceLoops(*m);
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
                boxes.push_back(box);
            }
        });
    }
    return outlines;
}

cam::Chamfer3DEdgesInput ToolpathBuilder::chamfer3DEdgesInput(const PathGenParams &params)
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

std::vector<Mesh *> ToolpathBuilder::edgeOutlines() const
{
    std::vector<Mesh *> outlines;
    for (const std::unique_ptr<Mesh> &outline : lstEdgeOutlines)
        outlines.push_back(outline.get());
    return outlines;
}

void ToolpathBuilder::generateEdgeContours(std::vector<Box3> boxes, std::vector<Mesh *> meshes,
                                           const PathGenParams &params, std::int32_t)
{
    std::vector<cam::ChamferEdge> edges;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (!meshes[i])
            continue;
        const Box3 box = i < boxes.size() ? boxes[i] : meshes[i]->worldBoundingBox();
        edges.push_back({preview::lineShapeOf(*meshes[i]), box});
    }
    cam::OperationResult made;
    cam::chamferEdgeGroup(edges, workFrame(), params, made, [this] { stepProgress(); });
    placeOperationResult(made);
}

std::int32_t ToolpathBuilder::generateEdgesEntry(PathGenParams &params)
{
    const cam::Chamfer3DEdgesInput input = chamfer3DEdgesInput(params);
    // Progress as the hub counts it, a step per level; Stop as the builder and the hub ask.
    class LevelSteps : public JobContext
    {
    public:
        explicit LevelSteps(const std::atomic<bool> &stop) : m_stop(stop) {}
        bool cancelled() const override
        {
            return m_stop || Sigs::instance()->calculationStopRequested;
        }
        void progress(double, const QString &) override {}

    private:
        const std::atomic<bool> &m_stop;
    } steps(stopRequested);
    cam::StepObserver observer;
    observer.started = [this](const std::string &stage, std::int32_t total) {
        startProgress(stage, total);
    };
    observer.stepped = [this](std::int32_t step) {
        nProgressStep = step;
        Sigs::instance()->progressStep(step);
    };
    cam::OperationResult made;
    try {
        made = cam::generateChamfer3DEdges(input, steps, &observer);
    } catch (const JobCancelled &) {
        throw GenerationStopped{};
    }
    placeOperationResult(made);
    return made.code;
}

} // namespace toolpath
