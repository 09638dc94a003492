#include "PocketSnapshot.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <geometry/features/UcsFaceRecords.h>

#include <glm/matrix.hpp>

#include <memory>
#include <unordered_map>
#include <utility>

namespace slicer {

namespace {

class TreeTaker
{
public:
    explicit TreeTaker(cam::PocketScene &into) : scene(into) {}

    // The mesh and its subtree, once; its index.
    std::size_t take(Mesh *mesh)
    {
        const auto known = taken.find(mesh);
        if (known != taken.end())
            return known->second;
        const std::size_t index = scene.meshes.size();
        taken.emplace(mesh, index);
        scene.meshes.emplace_back();
        {
            cam::PocketMesh &m = scene.meshes.back();
            m.id = mesh->id;
            m.kind = mesh->kind;
            m.faceCount = mesh->faceCount;
            m.worldMatrix = mesh->worldMatrix;
            m.selectedFaces = mesh->selectedFaces;
            m.pickedFace = mesh->pickedFace;
            m.linkedMeshIds = mesh->linkedMeshIds;
            if (mesh->geometry && mesh->kind != MeshKind::Marker)
                m.data = dataOf(*mesh);
            m.triangles = mesh->geometry && mesh->geometry->drawMode == kDrawTriangles;
            m.faceTriangles = !mesh->faceTriangles.empty();
        }
        for (Mesh *child : mesh->children) {
            if (!child)
                continue;
            const std::size_t c = take(child);
            scene.meshes[index].children.push_back(c);
        }
        return index;
    }

private:
    // Copied once per geometry: the run's own copies of the tree share it.
    std::shared_ptr<const MeshData> dataOf(const Mesh &mesh)
    {
        auto data = std::make_shared<MeshData>();
        data->positions = mesh.geometry->position.values;
        data->indices = mesh.geometry->indices.values;
        data->faceIds = mesh.geometry->face_id.values;
        data->faceRecords = mesh.faceRecords;
        data->faceAdjacency = mesh.faceAdjacency;
        return data;
    }

    cam::PocketScene &scene;
    std::unordered_map<Mesh *, std::size_t> taken;
};

} // namespace

cam::PocketScene pocketSceneOf(Scene *scene, const std::vector<Mesh *> &objects,
                               std::vector<std::size_t> &objectIndices)
{
    cam::PocketScene taken;
    objectIndices.clear();
    TreeTaker taker(taken);
    if (scene) {
        for (const MeshRef &top : scene->layers[SceneLayer::Coordinate]) {
            refreshWorldMatrices(top.get());
            const std::size_t first = taken.meshes.size();
            taker.take(top.get());
            // The models in traversal order, the order the trees were taken in.
            for (std::size_t i = first; i < taken.meshes.size(); ++i)
                if (taken.isModel(i))
                    taken.models.push_back(i);
        }
        if (AxisNodeMesh *node = scene->currentAxisNode()) {
            refreshWorldMatrices(node);
            taken.hasNode = true;
            taken.nodeWorld = node->worldMatrix;
            taken.toWork = glm::inverse(node->worldMatrix);
        }
    }
    for (Mesh *object : objects) {
        if (!object)
            continue;
        objectIndices.push_back(taker.take(object));
    }
    return taken;
}

cam::Pocket3DInput pocket3DInputOf(Scene *scene, const std::vector<Mesh *> &objects,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools)
{
    cam::Pocket3DInput input;
    input.primary = std::move(primary);
    input.furtherTools = std::move(furtherTools);
    input.scene = pocketSceneOf(scene, objects, input.objects);
    if (scene) {
        const Box3 box = scene->selectionBoundingBox();
        const glm::vec3 centre = box.isEmpty() ? glm::vec3(0.0f) : box.center();
        const glm::vec4 work = input.scene.toWork * glm::vec4(centre, 1.0f);
        input.selectionCentre = glm::vec2(work.x, work.y);
    }
    return input;
}

cam::Drill3DModels drill3DModelsOf(Scene *scene, const std::vector<Mesh *> &objects)
{
    cam::Drill3DModels models;
    models.scene = pocketSceneOf(scene, objects, models.objects);
    std::size_t k = 0;
    for (Mesh *object : objects) {
        if (!object)
            continue;
        cam::PocketMesh &m = models.scene.meshes[models.objects[k++]];
        // A copy carries only the user-coordinate records: take them back to model
        // coordinates through the matrix they were made with, or they would be moved twice.
        if (!m.data || !object->faceRecords.empty() || object->ucsFaceRecords.empty())
            continue;
        auto data = std::make_shared<MeshData>(*m.data);
        data->faceRecords = features::modelFaceRecordsOf(object->ucsFaceRecords, object->ucsMatrix);
        m.data = std::move(data);
    }
    return models;
}

} // namespace slicer
