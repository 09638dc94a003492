/*
 * Runs height map generators over scene meshes and shows or saves what they compute. Meshes become
 * world-space triangles, a knife map is built for a tool, and the generator's points then become a
 * grey line mesh under the axis node, or its cylinder depth map goes to a file. Each generator
 * keeps the ids of its preview meshes, so a new preview first removes the one before. Errors
 * thrown while the points or the depth map are computed are caught and logged.
 */
#include "HeightMapDiagnostics.h"
#include "internal/Log.h"

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <toolpath/heightmap/BvhHelper.h>
#include <toolpath/heightmap/FBVH.h>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <QString>

#include <memory>
#include <stdexcept>

namespace preview {

const char *const kDiagnosticsPolylineName = "gcode_polyline";

namespace {

constexpr const char *kKnifeNotReady = "knife heightmap is not ready";

// The meshes whose triangles make the generator's part: bodies and face-selectable meshes.
bool isPartKind(const Mesh *mesh)
{
    // The kind is a set of bits, so a mesh with either one counts; a null mesh does not.
    return mesh && (mesh->kind & (MeshKind::Ordinary | MeshKind::FaceSelectable)) != 0;
}

std::vector<fbvh::BvhTriangle> partTriangles(const std::vector<Mesh *> &meshes)
{
    std::vector<Mesh *> parts;
    for (Mesh *mesh : meshes) {
        if (isPartKind(mesh))
            parts.push_back(mesh);
    }
    const std::vector<glm::vec3> vertices = worldTriangleVertices(parts);
    std::vector<fbvh::BvhTriangle> triangles;
    triangles.reserve(vertices.size() / 3);
    // Three vertices in a row make one triangle, as worldTriangleVertices lays them out.
    for (std::size_t k = 0; k + 2 < vertices.size(); k += 3)
        triangles.emplace_back(vertices[k], vertices[k + 1], vertices[k + 2]);
    return triangles;
}

Box3 worldBoundsOf(const std::vector<Mesh *> &meshes)
{
    Box3 bounds;
    for (Mesh *mesh : meshes) {
        if (mesh)
            bounds.unionWith(mesh->worldBoundingBox());
    }
    return bounds;
}

// The generator's triangles in world terms, like the boxes the diagnostics sample over: the
// coordinate node's frame would only agree with them for a node that is merely shifted.
void loadWorldPart(fbvh::FBVH &generator, const std::vector<Mesh *> &meshes)
{
    // An empty list loads nothing, so the generator keeps the triangles it has.
    if (!meshes.empty())
        generator.loadTriangles(partTriangles(meshes));
}

} // namespace

// Writes separate segments, not a strip: 4 points give 3 segments, so 6 positions and 6 colours.
// Inner points are repeated so that neighbouring segments can differ in colour. Fewer than two
// points leave both lists empty.
void polylineSegments(const std::vector<glm::vec4> &points, std::vector<glm::vec3> &positions,
                      std::vector<glm::vec3> &colours)
{
    positions.clear();
    colours.clear();
    if (points.size() < 2)
        return;
    positions.reserve(2 * (points.size() - 1));
    colours.reserve(2 * (points.size() - 1));
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        // The start point's w chooses the grey for the whole segment, so the last point's w is
        // never read.
        const glm::vec3 grey(points[k].w > 0.5f ? kBreakGrey : kPathGrey);
        positions.emplace_back(points[k]);
        positions.emplace_back(points[k + 1]);
        colours.push_back(grey);
        colours.push_back(grey);
    }
}

Mesh *addPolylinePreviewMesh(Scene &scene, const std::vector<glm::vec4> &points,
                             std::vector<std::string> &meshIds)
{
    std::vector<glm::vec3> positions, colours;
    polylineSegments(points, positions, colours);
    auto geometry = std::make_unique<GCodeGeometry>(positions, colours);
    geometry->upload();
    auto *mesh = new Mesh(geometry.release(), new GCodeMaterial, MeshKind::Toolpath);
    mesh->name = kDiagnosticsPolylineName;
    if (AxisNodeMesh *node = scene.currentAxisNode()) {
        // The points are in world terms, so the node's placement has to be cancelled. Under a node
        // shifted by 10 in x the mesh is shifted by -10, and a point at 3 still shows at 3. A
        // stale world matrix would leave the path displaced.
        refreshWorldMatrices(node);
        mesh->setMatrix(glm::inverse(node->worldMatrix) * mesh->localMatrix, false);
        node->add(mesh);
    } else {
        scene.add(mesh);
    }
    // The id is what removePreviewMeshes later finds the mesh by.
    meshIds.push_back(mesh->id);
    return mesh;
}

// Working from ids and not pointers means a mesh that has already left the scene is just not
// found. The list is emptied in any case, ready for the next preview.
void removePreviewMeshes(Scene &scene, std::vector<std::string> &meshIds)
{
    for (const std::string &id : meshIds) {
        if (Mesh *mesh = scene.findMeshRecursive(id))
            scene.removeMesh(mesh); // the returned hold frees it
    }
    meshIds.clear();
}

std::vector<glm::vec3> worldTriangleVertices(const std::vector<Mesh *> &meshes)
{
    std::vector<glm::vec3> vertices;
    for (Mesh *mesh : meshes) {
        // Triangle geometries only: line meshes have no faces to hit.
        if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawTriangles)
            continue;
        // The matrix must be current before it is applied below, or a mesh moved since the last
        // refresh would give triangles at its old place.
        refreshWorldMatrices(mesh);
        const std::vector<glm::vec3> positions = mesh->geometry->unindexedPositions();
        // Rounds down to whole triangles: 8 positions give 6 corners, and the last two are
        // dropped.
        const std::size_t corners = positions.size() / 3 * 3;
        vertices.reserve(vertices.size() + corners);
        for (std::size_t i = 0; i < corners; ++i)
            vertices.emplace_back(mesh->worldMatrix * glm::vec4(positions[i], 1.0f));
    }
    return vertices;
}

// Without a knife map this returns before anything is removed, so an earlier preview stays. Past
// that check the old preview goes first, and if the points then cannot be built the returned list
// is empty.
std::vector<std::string> showZigzag(fbvh::BVHHelper &helper, Scene &scene, const Box3 &workArea,
                                    int skipPasses)
{
    if (!helper.knifeMap) {
        qCWarning(lcPreviewDiagnostics, "%s", kKnifeNotReady);
        return {};
    }
    const Box3 box =
        fbvh::diagnosticsWorkArea(workArea, scene.selectionBoundingBox(), helper.toolDiameter);
    // The travel height is measured from the top of the given work area, not of the narrowed box:
    // a top of 20 with a safe height of 5 gives 25.
    const float top = workArea.max.z + helper.safeHeight;
    removePreviewMeshes(scene, helper.meshIds);
    try {
        addPolylinePreviewMesh(scene, helper.zigzagPoints(box, top, skipPasses), helper.meshIds);
    } catch (const std::exception &e) {
        qCWarning(lcPreviewDiagnostics) << "zig-zag not built:" << e.what();
    }
    return helper.meshIds;
}

// Follows the same steps as showZigzag, but the roughing passes get the full work area beside the
// narrowed box instead of a ready travel height.
std::vector<std::string> showZigzagRoughing(fbvh::FBVH &generator, Scene &scene,
                                            const Box3 &workArea, int skipPasses)
{
    if (!generator.knifeMap) {
        qCWarning(lcPreviewDiagnostics, "%s", kKnifeNotReady);
        return {};
    }
    const Box3 box =
        fbvh::diagnosticsWorkArea(workArea, scene.selectionBoundingBox(), generator.toolDiameter);
    removePreviewMeshes(scene, generator.meshIds);
    try {
        addPolylinePreviewMesh(scene, generator.zigzagRoughingPoints(box, workArea, skipPasses),
                               generator.meshIds);
    } catch (const std::exception &e) {
        qCWarning(lcPreviewDiagnostics) << "zig-zag roughing not built:" << e.what();
    }
    return generator.meshIds;
}

bool writeCylinderDepthMap(fbvh::FBVH &generator, Scene &scene, const std::vector<Mesh *> &meshes,
                           const Box3 &workArea, const std::string &outputPath, std::string *error)
{
    // Refused before any ray is cast: the map never lands in the working folder by default.
    if (outputPath.empty()) {
        if (error)
            *error = "no file given for the cylinder depth map";
        qCWarning(lcPreviewDiagnostics, "cylinder depth map not built: no file given");
        return false;
    }
    // Without an axis node the map is taken about the world origin.
    glm::vec3 pivot(0.0f);
    if (AxisNodeMesh *node = scene.currentAxisNode())
        pivot = node->getPivot();
    fbvh::CylinderDepthMap map;
    try {
        map = generator.cylinderDepthMap(worldBoundsOf(meshes), workArea, pivot);
    } catch (const std::exception &e) {
        if (error)
            *error = e.what();
        qCWarning(lcPreviewDiagnostics) << "cylinder depth map not built:" << e.what();
        return false;
    }
    // From here the result and any error text are the file writer's.
    return fbvh::writeCylinderDepthMapFile(map, outputPath, error);
}

// The helper and its id list end with this call while the preview stays in the scene, so the
// caller needs the returned ids to remove it.
std::vector<std::string> runBvhZigzagTest(Scene &scene, const std::vector<Mesh *> &meshes,
                                          const Box3 &workArea)
{
    if (meshes.empty())
        return {};
    auto helper = std::make_shared<fbvh::BVHHelper>();
    helper->build(worldTriangleVertices(meshes));
    helper->makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0);
    return showZigzag(*helper, scene, workArea, 0);
}

// As in runBvhZigzagTest, the generator does not outlive the call, and a second run does not
// remove the first one's preview; the returned ids serve for that.
std::vector<std::string> runFastBvhTest(Scene &scene, const std::vector<Mesh *> &meshes,
                                        const Box3 &workArea)
{
    if (meshes.empty())
        return {};
    auto generator = std::make_shared<fbvh::FBVH>();
    loadWorldPart(*generator, meshes);
    generator->buildKnifeMap(0.2f, 0.2f, 10.0f, 0.0f, fbvh::FlatEnd, 0.0f, 0.0f);
    // The knife map does not set the diameter; the pass rows and the work area need it.
    generator->toolDiameter = 0.2f;
    // No machining boundary here: the passes keep to the work-area box.
    generator->boundaryMode = 1;
    return showZigzagRoughing(*generator, scene, workArea, 0);
}

// An empty mesh list is not turned away here: the generator then gets no triangles, and what
// cylinderDepthMap throws comes back as false with its text in error.
bool runCylinderHeightmapTest(Scene &scene, const std::vector<Mesh *> &meshes, const Box3 &workArea,
                              const std::string &outputPath, std::string *error)
{
    auto generator = std::make_shared<fbvh::FBVH>();
    loadWorldPart(*generator, meshes);
    generator->buildKnifeMap(0.5f, 0.5f, 10.0f, 0.0f, fbvh::FlatEnd, 0.0f, 0.0f);
    return writeCylinderDepthMap(*generator, scene, meshes, workArea, outputPath, error);
}

} // namespace preview
