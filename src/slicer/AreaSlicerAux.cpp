// Auxiliary operations of the area slicer: linked mesh groups, layer sections and contours
// from line meshes.

#include "AreaSlicer.h"

#include "internal/SlicerMeshes.h"

#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/MeshSlicer.h>
#include <preview/ToolpathBuilder.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// Finds the connected groups of the link graph: first the links are collected in both directions,
// then each unvisited mesh starts a walk that gathers what it can reach. With meshes A, B, C, D
// where A names B and C, and B names D, the result is one group in the order A, B, D, C. Null
// entries are skipped, and a mesh without links forms a group of its own.
std::vector<std::vector<Mesh *>> AreaSlicer::groupLinkedMeshes(std::vector<Mesh *> meshes) const
{
    std::vector<std::vector<Mesh *>> groups;
    if (meshes.empty())
        return groups;
    // Positions by uuid, so each mesh finds the later meshes it links without a pass over
    // every pair.
    std::unordered_map<std::string, std::vector<std::size_t>> positionsById;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (meshes[i])
            positionsById[meshes[i]->id].push_back(i);
    }
    std::unordered_map<std::string, std::vector<Mesh *>> links;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (!meshes[i])
            continue;
        std::vector<std::size_t> partners;
        // The set drops ids listed twice, which would otherwise enter the same link twice.
        std::unordered_set<std::string> listed(meshes[i]->linkedMeshIds.begin(),
                                               meshes[i]->linkedMeshIds.end());
        for (const std::string &uuid : listed) {
            const auto found = positionsById.find(uuid);
            if (found == positionsById.end())
                continue;
            for (std::size_t j : found->second) {
                // A link is taken from the mesh that stands earlier in the list, and the strict
                // comparison also keeps a mesh from linking to itself.
                if (j > i)
                    partners.push_back(j);
            }
        }
        // The set above iterates in no defined order; sorting restores list order, so the groups
        // come out the same on each run.
        std::sort(partners.begin(), partners.end());
        for (std::size_t j : partners) {
            links[meshes[i]->id].push_back(meshes[j]);
            links[meshes[j]->id].push_back(meshes[i]);
        }
    }

    std::unordered_set<Mesh *> visited;
    for (Mesh *start : meshes) {
        if (!start || visited.count(start) != 0)
            continue;
        std::vector<Mesh *> group;
        // Depth first without recursion: long link chains must not exhaust the stack.
        std::vector<std::pair<Mesh *, std::size_t>> stack{{start, 0}};
        visited.insert(start);
        group.push_back(start);
        while (!stack.empty()) {
            auto &[mesh, next] = stack.back();
            const auto entry = links.find(mesh->id);
            if (entry == links.end() || next >= entry->second.size()) {
                stack.pop_back();
                continue;
            }
            // The index is advanced before anything is pushed, because emplace_back may reallocate
            // the stack and leave the references mesh and next dangling.
            Mesh *linked = entry->second[next++];
            if (visited.insert(linked).second) {
                group.push_back(linked);
                stack.emplace_back(linked, 0);
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// Cuts the model meshes at the depth levels and returns the polygons keyed by plane height, which
// the map iterates from low to high. Planes without polygons get no entry, and without models the
// map is empty.
std::map<float, std::vector<SlicePolygon>> AreaSlicer::sliceLayers(toolpath::PathGenParams params,
                                                                   float floorHeight)
{
    const std::vector<Mesh *> models = collectModelMeshes();
    const std::vector<float> heights = depthLevels(models, std::move(params), floorHeight);
    std::vector<MeshData> data;
    data.reserve(models.size());
    std::vector<SliceMesh> sliceMeshes;
    for (Mesh *mesh : models) {
        MeshData copy;
        copy.positions = mesh->geometry->position.values;
        copy.indices = mesh->geometry->indices.values;
        data.push_back(std::move(copy));
    }
    // The slice records point into data, so they are made only after it has been filled; a
    // push_back beyond the reserved room would move the elements and break the pointers.
    for (std::size_t i = 0; i < models.size(); ++i)
        sliceMeshes.push_back({&data[i], models[i]->worldMatrix, 0});
    std::map<float, std::vector<SlicePolygon>> sections;
    if (sliceMeshes.empty())
        return sections;
    MeshSlicer meshSlicer;
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    if (node)
        meshSlicer.setAxisMatrix(node->worldMatrix);
    meshSlicer.setMeshes(std::move(sliceMeshes));
    meshSlicer.sliceToSegmentMap(heights, glm::vec3(0.0f, 0.0f, 1.0f));
    const std::vector<float> &planes = meshSlicer.planes();
    std::vector<std::vector<SlicePolygon>> &polygons = meshSlicer.planePolygons();
    // Planes and polygon lists are paired by index. The polygons can be moved out because the
    // slicer is local and ends with this call.
    for (std::size_t i = 0; i < planes.size() && i < polygons.size(); ++i) {
        if (!polygons[i].empty())
            sections[planes[i]] = std::move(polygons[i]);
    }
    return sections;
}

// An empty list leaves the stored contours as they were; otherwise they are replaced.
void AreaSlicer::setContoursFromLineMeshes(std::vector<Mesh *> meshes)
{
    if (meshes.empty())
        return;
    toolpath::ToolpathBuilder builder(scene);
    contourList.clear();
    // A null mesh still adds an empty contour, so contour i keeps belonging to mesh i.
    for (Mesh *mesh : meshes)
        contourList.push_back(mesh ? builder.contourFromMesh(mesh, true) : FlaggedContour());
}
