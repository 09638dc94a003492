/*
 * Builds mesh trees from the nodes of an import, choosing geometry, material and mesh kind by the
 * node's kind. Group-like nodes recurse through buildImportedMesh for their children, so a whole
 * tree comes from one call on its root. The builders move large data out of the nodes instead of
 * copying it, which means that a node can be built only once. Meshes are handed on as plain
 * pointers, first to a parent group and at the top level to the caller.
 */
#include "ImportedMeshes.h"

#include "../primitives/AxisGeometry.h"
#include "../primitives/CircleGeometry.h"
#include "../primitives/Geometry.h"
#include "../primitives/LineGeometry.h"
#include "../primitives/MatcapMaterial.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"
#include "../primitives/MeshDataGeometry.h"
#include "../primitives/MeshInstanceLineMaterial.h"
#include "../primitives/PlaneGeometry.h"
#include "../primitives/internal/StepBoundaryMaterial.h"
#include "../scene/ImageAttributes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// A group of 2D entities (a drawing layer, an SVG drawing): picking tests
// its children.
constexpr int kEntityGroupKind = 256;

// The unique_ptr frees the mesh if a later step throws; release hands it to the caller at the end.
Mesh *modelMesh(ImportedNode &node)
{
    auto mesh = std::make_unique<Mesh>(node.name, nullptr, MeshKind::Ordinary);
    auto *material = new MatcapMaterial;
    // Without a colour in the node the material keeps its default. With one, both colour fields
    // are set, so that they agree.
    if (node.colour)
        material->color = material->baseColor = *node.colour;
    mesh->setGeometry(makeMeshDataGeometry(std::move(node.mesh)));
    mesh->material = material;
    // A moved-from value is valid but unspecified, so it is replaced with an empty one.
    node.mesh = MeshData();
    return mesh.release();
}

// The face ids are read and the face tables taken out before the rest of the mesh data is moved
// into the geometry; after that move the node has nothing left to read.
Mesh *solidFacesMesh(ImportedNode &node)
{
    // Ids are stored as floats and floored. The result is the highest id, not the number of
    // different ids: ids 1, 2 and 5 give 5, and no ids give 0.
    int highest = 0;
    for (const float id : node.mesh.faceIds)
        highest = std::max(highest, static_cast<int>(std::floor(id)));
    // The face records go to the mesh, the vertex lists to its geometry.
    std::vector<FaceRecord> records = std::move(node.mesh.faceRecords);
    // Taken out here so that it ends up in the mesh and not in the geometry.
    std::vector<std::vector<std::int32_t>> adjacency = std::move(node.mesh.faceAdjacency);
    auto *mesh = new Mesh(makeMeshDataGeometry(std::move(node.mesh)), new MatcapMaterial,
                          MeshKind::Ordinary);
    mesh->kind = MeshKind::FaceSelectable;
    mesh->name = node.name;
    mesh->faceCount = highest;
    mesh->faceRecords = std::move(records);
    // World-space data is rebuilt by feature recognition when it is needed.
    mesh->faceCacheValid = false;
    mesh->faceAdjacency = std::move(adjacency);
    node.mesh = MeshData();
    return mesh;
}

Mesh *solidEdgesMesh(ImportedNode &node)
{
    // Dark grey lines, the same shade as the material's own colour.
    const glm::vec3 grey = glm::vec3(38.0f, 39.0f, 38.0f) / 255.0f;
    // Must be set before the data is moved, because the geometry is made from it and has to be
    // drawn as lines.
    node.mesh.primitive = MeshPrimitive::Lines;
    auto *mesh = new Mesh(makeMeshDataGeometry(std::move(node.mesh)),
                          new StepBoundaryMaterial(grey, 1.0f), MeshKind::Ordinary);
    mesh->kind = MeshKind::IgnoresStates;
    mesh->name = node.name;
    node.mesh = MeshData();
    return mesh;
}

// A drawn line or circle of a drawing: its name continues with the mesh's id.
Mesh *entityMesh(ImportedNode &node)
{
    Geometry *geometry = nullptr;
    if (node.kind == ImportedNode::Kind::Circle) {
        CircleGeometry *circle = nullptr;
        // A positive segment count fixes the number of chords, so the fields are set by hand and
        // the circle is rebuilt with that count. Otherwise setCircle is given only the centre and
        // the radius.
        if (node.segments > 0) {
            // Built once, with the chords the drawing's reader chose.
            circle = new CircleGeometry(0.0f);
            circle->centerX = node.centre.x;
            circle->centerY = node.centre.y;
            circle->radius = node.radius;
            circle->z = 0.0f;
            circle->rebuild(node.segments);
        } else {
            circle = new CircleGeometry(node.radius);
            circle->setCircle(node.centre, node.radius, 0.0f);
        }
        geometry = circle;
    } else {
        std::vector<glm::vec2> points;
        // Only the first polyline is used, and its z is dropped. A node without one gives a line
        // geometry with no points.
        if (!node.polylines.empty()) {
            points.reserve(node.polylines.front().size());
            for (const glm::vec3 &p : node.polylines.front())
                points.emplace_back(p);
        }
        auto *line = new LineGeometry;
        line->setPolyline(points, 0.0f);
        geometry = line;
    }
    auto *mesh =
        new Mesh(geometry, new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    // The mesh was made without a name of its own, so what stands here after construction is
    // appended to the node's name.
    mesh->name = node.name + mesh->name;
    mesh->updateBoundingBox();
    return mesh;
}

Mesh *segmentsMesh(const ImportedNode &node)
{
    // The empty list lets the reference below bind to either case without a copy; it must live as
    // long as that reference.
    const std::vector<glm::vec3> none;
    const std::vector<glm::vec3> &segments = node.polylines.empty() ? none : node.polylines.front();
    auto *mesh = new Mesh(new AxisGeometry(segments, glm::vec3(1.0f, 0.0f, 0.0f)),
                          new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Ordinary);
    mesh->kind = MeshKind::Shape;
    mesh->name = node.name;
    return mesh;
}

Mesh *pictureMesh(ImportedNode &node, const std::string &path, ImageEditState *images)
{
    auto *mesh = new Mesh(std::string(), nullptr, MeshKind::Ordinary);
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f), path);
    // The plane is centred on the origin: a size of 4 by 2 gives corners at x -2 and 2, y -1 and
    // 1, listed from the lower left by way of the upper left.
    const float hw = node.size.x * 0.5f;
    const float hh = node.size.y * 0.5f;
    mesh->setGeometry(new PlaneGeometry(glm::vec3(-hw, -hh, 0), glm::vec3(-hw, hh, 0),
                                        glm::vec3(hw, hh, 0), glm::vec3(hw, -hh, 0)));
    mesh->material = material;
    mesh->kind = MeshKind::Transparent;
    // Set before the edit state sees the mesh, since that call is given nothing but the mesh.
    mesh->sourceImage = std::move(node.image);
    // The plane shows grey; its colour picture stays for the adjustments.
    if (images)
        images->setImportedImage(mesh);
    return mesh;
}

// The parent of children built from the node's children, in order.
Mesh *groupMesh(ImportedNode &node, const std::string &path, ImageEditState *images)
{
    auto group = std::make_unique<Mesh>(std::string(), nullptr, MeshKind::Ordinary);
    // The kind decides how picking treats the group; a plain group keeps the ordinary kind.
    switch (node.kind) {
    case ImportedNode::Kind::Solid:
        group->kind = MeshKind::FaceSelectable;
        group->pickChildren = true;
        break;
    case ImportedNode::Kind::Layer:
        group->kind = kEntityGroupKind;
        break;
    case ImportedNode::Kind::Drawing:
        group->kind = kEntityGroupKind;
        group->pickChildren = true;
        break;
    default:
        break;
    }
    // A child that gives no mesh is skipped, so the group can have fewer children than the node.
    for (ImportedNode &child : node.children) {
        if (Mesh *mesh = buildImportedMesh(child, path, images))
            group->add(mesh);
    }
    // Named last: an empty name stays empty instead of taking the id.
    group->name = node.name;
    // Only plain groups fall back to the id; an unnamed solid, layer or drawing stays unnamed.
    if (node.kind == ImportedNode::Kind::Group && group->name.empty())
        group->name = group->id;
    node.children.clear();
    return group.release();
}

} // namespace

// The kinds are listed without a default, so a compiler that checks enum switches can point out a
// new kind that has no case here.
Mesh *buildImportedMesh(ImportedNode &node, const std::string &path, ImageEditState *images)
{
    switch (node.kind) {
    case ImportedNode::Kind::Model:
        return modelMesh(node);
    case ImportedNode::Kind::SolidFaces:
        return solidFacesMesh(node);
    case ImportedNode::Kind::SolidEdges:
        return solidEdgesMesh(node);
    case ImportedNode::Kind::Polyline:
    case ImportedNode::Kind::Circle:
        return entityMesh(node);
    case ImportedNode::Kind::Segments:
        return segmentsMesh(node);
    case ImportedNode::Kind::Picture:
        return pictureMesh(node, path, images);
    case ImportedNode::Kind::Group:
    case ImportedNode::Kind::Solid:
    case ImportedNode::Kind::Layer:
    case ImportedNode::Kind::Drawing:
        return groupMesh(node, path, images);
    case ImportedNode::Kind::Outlines:
        break;
    }
    return nullptr;
}

// Nodes without a mesh leave no gap, so an index in the answer need not match the node's index.
// With nodes A, outlines and B, the mesh of B is at index 1.
std::vector<Mesh *> buildImportedMeshes(ImportResult &result, ImageEditState *images)
{
    std::vector<Mesh *> meshes;
    for (ImportedNode &node : result.nodes) {
        if (Mesh *mesh = buildImportedMesh(node, result.path, images))
            meshes.push_back(mesh);
    }
    // The nodes were emptied by the moves above and must not be built again.
    result.nodes.clear();
    return meshes;
}
