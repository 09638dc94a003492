/*
 * Turns scene meshes into plain values and hands them to the analyses of the simulation area. Line
 * meshes become flat contours; triangle meshes are copied into a deque local to each call, and the
 * slices point into it until the analysis returns. The line contours and the curvature analysis
 * use positions as stored, the slicing analyses pass world matrices along, and the selected-face
 * analysis projects triangles into the view.
 */
#include "ToolFitAnalyses.h"

#include "FeatureQueries.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <simulation/meshkernels/CornerRadius.h>
#include <simulation/meshkernels/NarrowGap.h>
#include <simulation/meshkernels/RoundArcs.h>
#include <simulation/meshkernels/ToolDiameterFit.h>
#include <simulation/meshkernels/VertexCurvature.h>

#include <glm/matrix.hpp>

#include <algorithm>
#include <deque>

namespace preview {

namespace {

// Only neighbouring repeats are dropped: the segments AB, BC and CA, stored as A B B C C A, give A
// B C A, so the closing point stays. Height is ignored, so neighbours that differ in z alone
// merge, which is why the count is checked again afterwards.
Clip::PathsD lineMeshContours(const std::vector<Mesh *> &meshes)
{
    Clip::PathsD paths;
    for (const Mesh *mesh : meshes) {
        if (mesh == nullptr || mesh->geometry == nullptr || mesh->kind != MeshKind::Shape)
            continue;
        const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
        if (positions.size() <= 2)
            continue;
        Clip::PathD path;
        path.reserve(positions.size());
        // Positions come in pairs, one per drawn segment: each joint is stored twice.
        for (const glm::vec3 &p : positions)
            if (path.empty() || path.back().x != p.x || path.back().y != p.y)
                path.push_back({p.x, p.y});
        if (path.size() <= 2)
            continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

// The triangles of a scene mesh as plain values; kept in a deque so slices can point at them.
const MeshData *triangleData(const Mesh &mesh, std::deque<MeshData> &store)
{
    if (mesh.geometry == nullptr || mesh.geometry->drawMode != kDrawTriangles)
        return nullptr;
    // Adding at the end of a deque leaves earlier elements in place, so pointers already handed
    // out stay valid; a vector could move them.
    MeshData &data = store.emplace_back();
    data.positions = mesh.geometry->position.values;
    data.indices = mesh.geometry->indices.values;
    if (data.indices.empty()) {
        // Without indices, each three positions in a row form a triangle and a remainder is
        // dropped: 8 positions give the indices 0 to 5.
        data.indices.resize(data.positions.size() - data.positions.size() % 3);
        for (std::size_t i = 0; i < data.indices.size(); ++i)
            data.indices[i] = static_cast<std::uint32_t>(i);
    }
    return &data;
}

// Adds a mesh before its children; roundArcRadiusOnSlices relies on this to find the mesh's own
// part at the front. Each part carries its own world matrix.
void collectParts(const Mesh *mesh, std::deque<MeshData> &store, std::vector<SliceMesh> &parts)
{
    if (mesh == nullptr)
        return;
    if (const MeshData *data = triangleData(*mesh, store))
        parts.push_back({data, mesh->worldMatrix, 0});
    // Depth of the scene tree, which stays shallow.
    for (const Mesh *child : mesh->children)
        collectParts(child, store, parts);
}

} // namespace

float narrowestRegionGap(const std::vector<Mesh *> &meshes, bool holesMode)
{
    return simulation::narrowestRegionGap(lineMeshContours(meshes), holesMode);
}

float minCornerRadiusOfRegions(const std::vector<Mesh *> &meshes, std::int32_t turnMode)
{
    return simulation::minCornerRadiusOfRegions(lineMeshContours(meshes), turnMode);
}

std::vector<float> suitableToolDiameters(Scene *, Mesh *mesh, const std::vector<float> &diameters,
                                         bool flag)
{
    if (mesh == nullptr)
        return {};
    std::deque<MeshData> store;
    const MeshData *data = triangleData(*mesh, store);
    if (data == nullptr)
        return {};
    return simulation::suitableToolDiameters({data, mesh->worldMatrix, 0}, diameters, flag);
}

std::vector<float> suitableToolDiametersOnFaces(const Mesh *mesh, const glm::mat4 &cameraMatrix,
                                                const std::vector<float> &candidates, bool flag)
{
    if (mesh == nullptr || candidates.empty())
        return {};
    std::vector<std::int32_t> faces = selectedFaceIds(*mesh);
    std::deque<MeshData> store;
    const MeshData *data = triangleData(*mesh, store);
    if (faces.empty() || data == nullptr)
        return {};
    // The binary search below needs the ids in ascending order.
    std::sort(faces.begin(), faces.end());
    const std::vector<float> &faceIds = mesh->geometry->face_id.values;
    // Face ids are stored per vertex as floats; a vertex past the end of that list counts as not
    // selected.
    const auto selected = [&](std::uint32_t vertex) {
        return vertex < faceIds.size() &&
               std::binary_search(faces.begin(), faces.end(),
                                  static_cast<std::int32_t>(faceIds[vertex]));
    };
    // Takes stored positions to world space, then to the camera's; dropping z afterwards flattens
    // them along the viewing axis without perspective.
    const glm::mat4 toView = glm::inverse(cameraMatrix) * mesh->worldMatrix;
    Clip::PathsD outlines;
    for (std::size_t i = 0; i + 2 < data->indices.size(); i += 3) {
        const std::uint32_t *corner = &data->indices[i];
        if (!selected(corner[0]) || !selected(corner[1]) || !selected(corner[2]))
            continue;
        Clip::PathD triangle;
        for (int k = 0; k < 3; ++k) {
            // An index past the positions leaves the triangle short of three corners, so it is
            // left out below.
            if (corner[k] >= data->positions.size())
                break;
            const glm::vec4 p = toView * glm::vec4(data->positions[corner[k]], 1.0f);
            triangle.push_back({p.x, p.y});
        }
        if (triangle.size() == 3)
            outlines.push_back(std::move(triangle));
    }
    return simulation::suitableToolDiametersOnFaces(outlines, candidates, flag);
}

float roundArcRadiusOnSlices(const std::vector<Mesh *> &meshes, float minRadius, std::int32_t mode)
{
    std::deque<MeshData> store;
    std::vector<simulation::RoundArcModel> models;
    for (const Mesh *mesh : meshes) {
        if (mesh == nullptr)
            continue;
        simulation::RoundArcModel model;
        collectParts(mesh, store, model.parts);
        // The mesh itself, when it has triangles, is the first of its parts.
        if (mesh->geometry != nullptr && mesh->geometry->drawMode == kDrawTriangles &&
            !model.parts.empty())
            model.sliced = model.parts.front();
        // A mesh with no triangles of its own still adds a model, holding its children's parts and
        // with sliced left at its default.
        models.push_back(std::move(model));
    }
    return simulation::roundArcRadiusOnSlices(models, minRadius, mode);
}

float verticalRoundCornerRadius(const std::vector<Mesh *> &meshes)
{
    std::deque<MeshData> store;
    std::vector<SliceMesh> parts;
    for (const Mesh *mesh : meshes)
        collectParts(mesh, store, parts);
    // Only the mesh data goes on and the world matrices are dropped, so scaling a mesh in the
    // scene does not change the radius.
    std::vector<const MeshData *> data;
    data.reserve(parts.size());
    for (const SliceMesh &part : parts)
        data.push_back(part.mesh);
    return simulation::verticalRoundCornerRadius(data);
}

} // namespace preview
