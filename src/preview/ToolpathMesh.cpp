/*
 * Turns toolpaths, drill marks and laser plates into meshes and hangs them in the scene. Toolpath
 * meshes can be built ahead in parallel without touching the scene; placement later takes them if
 * they belong to the same result and otherwise builds its own. Each geometry keeps a shared
 * pointer to its source toolpath, and that pointer is what the match is checked against. A mesh
 * belongs to a unique_ptr until the scene has accepted it.
 */
#include "ToolpathMesh.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>
#include <render/primitives/DrillGeometry.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/PlaneGeometry.h>
#include <render/scene/Scene.h>

#include <QImage>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace preview {

glm::vec3 toolpathColour(toolpath::MoveKind kind, const ToolpathColours &colours)
{
    return toolpath::isCutting(kind) ? colours.cut : colours.travel;
}

// Throws std::invalid_argument on a null path, before anything is allocated.
std::unique_ptr<GCodeGeometry> makeToolpathGeometry(std::shared_ptr<const toolpath::Toolpath> path,
                                                    const ToolpathColours &colours)
{
    if (!path)
        throw std::invalid_argument("makeToolpathGeometry: no toolpath");
    const toolpath::Toolpath &t = *path;
    // Starting from the travel colour covers positions that have no kind: with 5 positions and 3
    // kinds, the last two stay travel-coloured. The second bound in the loop keeps surplus
    // positions from reading past the kinds.
    std::vector<glm::vec3> vertexColours(t.positions.size(), colours.travel);
    for (std::size_t i = 0; i < vertexColours.size() && i < t.kinds.size(); ++i)
        vertexColours[i] = toolpathColour(t.kinds[i], colours);
    auto geometry = std::make_unique<GCodeGeometry>(t.positions, std::move(vertexColours));
    // One tag slot serves two uses: the A angles win when there are any, otherwise it holds the
    // retract flags.
    geometry->vertexTags = t.aAngles.empty() ? t.retractBefore : t.aAngles;
    geometry->secondTags = t.negativeRadius;
    geometry->angleDegrees = t.rotationAngle;
    // Moved last because t refers into the object path points to. The geometry then shares
    // ownership of the toolpath, and placeOperationPreviews compares this pointer.
    geometry->sourceToolpath = std::move(path);
    return geometry;
}

std::unique_ptr<Mesh> makeToolpathMesh(std::shared_ptr<const toolpath::Toolpath> path,
                                       const ToolpathColours &colours)
{
    // The mesh uploads the geometry and owns both from here on.
    auto mesh = std::make_unique<Mesh>(makeToolpathGeometry(std::move(path), colours).release(),
                                       new GCodeMaterial(), MeshKind::Ordinary);
    mesh->kind = MeshKind::Toolpath;
    mesh->name = kToolpathMeshName;
    return mesh;
}

namespace {

// The mesh the scene now holds; null when it takes none.
Mesh *placeMesh(Scene &scene, std::unique_ptr<Mesh> mesh)
{
    // The axis node is tried first and the scene itself is the fallback. Ownership is released
    // only after one of them took the mesh; on refusal the unique_ptr deletes it.
    Mesh *placed = scene.attachToAxisNode(mesh.get());
    if (!placed && !scene.add(mesh.get()))
        return nullptr;
    return mesh.release();
}

// A laser image's plate: a plane of those corners (kind 4) showing the picture, its texture
// made from the picture at the first draw.
Mesh *placeLaserPlate(Scene &scene, const QImage &picture, const std::array<glm::vec3, 4> &plane)
{
    auto *material = new MeshBasicMaterial(glm::vec3(1.0f));
    material->setPicture(picture);
    material->useColor = false;
    auto mesh = std::make_unique<Mesh>(new PlaneGeometry(plane[0], plane[1], plane[2], plane[3]),
                                       material, MeshKind::Ordinary);
    mesh->kind = MeshKind::Toolpath;
    Mesh *placed = scene.attachToAxisNode(mesh.get());
    if (!placed && !scene.add(mesh.get()))
        return nullptr;
    return mesh.release();
}

} // namespace

// An empty string means the scene took no mesh. A null path throws from the geometry step instead.
std::string placeToolpathMesh(Scene &scene, std::shared_ptr<const toolpath::Toolpath> path)
{
    const Mesh *placed = placeMesh(scene, makeToolpathMesh(std::move(path)));
    return placed ? placed->id : std::string();
}

Mesh *placeDrillMarker(Scene &scene, const glm::vec3 &pivot, float radius)
{
    // Cyan: apart from the blue cuts and red rapids of the path preview.
    auto marker = std::make_unique<Mesh>(new DrillGeometry(radius),
                                         new MeshBasicMaterial(glm::vec3(0.0f, 1.0f, 1.0f)),
                                         MeshKind::Hidden);
    Mesh *placed = scene.attachToAxisNode(marker.get());
    if (!placed && !scene.add(marker.get()))
        return nullptr;
    Mesh *drill = marker.release();
    drill->setPivot(pivot);
    return drill;
}

// Defaulted here, where Mesh is a complete type, because destroying a unique_ptr to it needs the
// full definition.
PreparedPreviews::PreparedPreviews() = default;
PreparedPreviews::~PreparedPreviews() = default;
PreparedPreviews::PreparedPreviews(PreparedPreviews &&) noexcept = default;
PreparedPreviews &PreparedPreviews::operator=(PreparedPreviews &&) noexcept = default;

PreparedPreviews prepareOperationPreviews(const cam::OperationResult &made)
{
    std::vector<std::shared_ptr<const toolpath::Toolpath>> paths;
    // This filter and its order must agree with the counting loop in placeOperationPreviews, which
    // pairs meshes with paths by position.
    for (const cam::ResultEntry &entry : cam::resultEntries(made))
        if (!entry.mark && !entry.plate && entry.path)
            paths.push_back(entry.path);
    // A board's tools each leave millions of vertices to copy, and its regions tens of
    // thousands of meshes: made side by side, the window only hangs them into its scene.
    PreparedPreviews prepared;
    // Sized before the parallel work so that each task writes only its own slot and the vector
    // never reallocates under them.
    prepared.meshes.resize(paths.size());
    geometry::SharedEach(geometry::ThreadPool::lasting(), paths.size(), [&](std::size_t i) {
        prepared.meshes[i] = makeToolpathMesh(paths[i]);
    }).finish(geometry::noCheck, 0.0, 1.0);
    return prepared;
}

std::vector<PlacedPreview> placeOperationPreviews(Scene &scene, const cam::OperationResult &made,
                                                  PreparedPreviews *prepared)
{
    const std::vector<cam::ResultEntry> entries = cam::resultEntries(made);
    // Only geometries over this result's very toolpaths, one each, are taken.
    std::size_t paths = 0;
    // With no prepared set this starts false, and the short-circuit below then keeps the null
    // pointer from being dereferenced.
    bool matches = prepared != nullptr;
    const auto sourceOf = [](const std::unique_ptr<Mesh> &mesh) {
        const auto *g = mesh ? dynamic_cast<const GCodeGeometry *>(mesh->geometry) : nullptr;
        return g ? g->sourceToolpath : nullptr;
    };
    for (const cam::ResultEntry &entry : entries) {
        if (entry.mark || entry.plate || !entry.path)
            continue;
        // The count is checked before the slot is read. With 3 paths and 2 prepared meshes, the
        // third entry fails here; with 2 paths and 3 meshes, the size check after the loop fails.
        matches = matches && paths < prepared->meshes.size() &&
                  sourceOf(prepared->meshes[paths]) == entry.path;
        ++paths;
    }
    // All or nothing: a single mismatch makes every toolpath mesh be built afresh, and the
    // prepared ones stay with their owner.
    matches = matches && paths == prepared->meshes.size();
    std::vector<PlacedPreview> placed;
    std::size_t next = 0;
    // An entry the scene refuses gets no record and the loop goes on, so the returned list keeps
    // the entry order but may be shorter than the entries.
    for (const cam::ResultEntry &entry : entries) {
        if (entry.mark) {
            if (Mesh *marker = placeDrillMarker(scene, entry.mark->pivot, entry.mark->radius))
                placed.push_back({entry.layer, marker->id, nullptr, nullptr, marker});
            continue;
        }
        if (entry.plate) {
            if (Mesh *plate = placeLaserPlate(scene, entry.plate->picture, entry.plate->plane))
                placed.push_back({entry.layer, plate->id, nullptr, entry.plate, plate});
            continue;
        }
        if (!entry.path)
            continue;
        // next advances only when the prepared set matched, once per path entry, so it follows the
        // order checked above. The slot is left null after the move, even if the scene then
        // refuses the mesh.
        Mesh *mesh = placeMesh(scene, matches ? std::move(prepared->meshes[next++])
                                              : makeToolpathMesh(entry.path));
        if (mesh)
            placed.push_back({entry.layer, mesh->id, entry.path, nullptr, mesh});
    }
    return placed;
}

} // namespace preview
