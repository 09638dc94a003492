// The workbench's geometry tests: hulls, simplified and silhouette meshes, slices of the selection.
#include "internal/WorkbenchMenus.h"

#include "DiagnosticWorkbench.h"

#include <geometry/mesh/GeometryHelper.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/Line3DGeometry.h>
#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/TriangleList.h>
#include <preview/HeightMapDiagnostics.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <imgui.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

namespace workbench {

namespace {

// Every vertex of the selected meshes and their subtrees, each through its own mesh's matrix.
std::vector<glm::vec3> selectionPoints()
{
    std::vector<glm::vec3> points;
    // Worklist instead of recursion: each mesh taken off pushes its children, and null entries are
    // dropped when they are popped. A mesh selected together with its ancestor is visited twice;
    // the repeated points do not change a convex hull.
    std::vector<Mesh *> open = selectedMeshes();
    while (!open.empty()) {
        Mesh *mesh = open.back();
        open.pop_back();
        if (!mesh)
            continue;
        if (mesh->geometry)
            for (const glm::vec3 &p : mesh->geometry->position.values)
                points.push_back(glm::vec3(mesh->worldMatrix * glm::vec4(p, 1.0f)));
        open.insert(open.end(), mesh->children.begin(), mesh->children.end());
    }
    return points;
}

// Builds the hull from the points of the whole selected subtrees, already in world coordinates, so
// the new mesh needs no transform of its own. Exceptions from the geometry code end as a printed
// line instead of leaving the command.
void convexHullCommand()
{
    Scene *s = scene();
    if (!s)
        return;
    const std::vector<glm::vec3> points = selectionPoints();
    // A solid needs at least four points. This only counts them: four points in one plane pass and
    // are left to the hull call.
    if (points.size() < 4) {
        std::fputs("ConvexHull skipped: select a model with at least 4 points.\n", stdout);
        return;
    }
    try {
        const MeshData data = GeometryHelper::toMesh(GeometryHelper::convexHull(points));
        Mesh *hull = data.isEmpty() ? nullptr
                                    : Mesh::createPhongMesh(data.positions, data.indices, data.normals, data.uvs);
        if (!hull) {
            std::fputs("ConvexHull failed: qhull returned an empty hull.\n", stdout);
            return;
        }
        hull->name = "convexhull";
        if (hull->material)
            hull->material->setColor(glm::vec3(0.1f, 0.8f, 0.9f));
        s->addToLayer("Geometry", hull);
        s->selectMesh(hull, true);
    } catch (const std::exception &error) {
        std::printf("ConvexHull failed: %s\n", error.what());
    }
}

// The meshes' triangles in world coordinates, three unshared vertices each.
MeshData worldTriangleSoup(const std::vector<Mesh *> &meshes)
{
    MeshData soup;
    soup.positions = preview::worldTriangleVertices(meshes);
    // Integer division drops an incomplete last triangle: 11 vertices become 11 / 3 * 3 = 9. The
    // index list below therefore always describes whole triangles.
    soup.positions.resize(soup.positions.size() / 3 * 3);
    soup.indices.resize(soup.positions.size());
    // Vertex i is simply index i, because no vertex is shared between triangles in a soup.
    for (std::size_t i = 0; i < soup.indices.size(); ++i)
        soup.indices[i] = std::uint32_t(i);
    return soup;
}

// The selection's triangles, welded, in world coordinates.
TriangleMesh selectedTriangleMesh()
{
    const MeshData soup = worldTriangleSoup(selectedMeshes());
    SliceMesh slice;
    // The slice only points at the soup, so the soup has to stay alive until the triangles have
    // been collected.
    slice.mesh = &soup;
    return GeometryHelper::collectSelectedTriangles({slice});
}

// The mesh must not be null, as its name is set before anything is checked; the caller tests for
// an empty result first.
void addSelected(Scene &s, Mesh *mesh, const glm::vec3 &colour, const char *name)
{
    mesh->name = name;
    if (mesh->material)
        mesh->material->setColor(colour);
    s.addToLayer("Geometry", mesh);
    s.selectMesh(mesh, true);
}

void simplifyCommand()
{
    Scene *s = scene();
    if (!s)
        return;
    try {
        const TriangleMesh mesh = selectedTriangleMesh();
        if (mesh.triangles.empty()) {
            std::fputs("Simplify skipped: select a triangle mesh.\n", stdout);
            return;
        }
        // The 0.2f goes with the 20 in the menu label and in the result's name, so change all
        // three together.
        const MeshData data = GeometryHelper::toMesh(GeometryHelper::simplify(mesh, mesh.triangles, 0.2f));
        Mesh *result = data.isEmpty() ? nullptr
                                      : Mesh::createPhongMesh(data.positions, data.indices, data.normals, data.uvs);
        if (!result) {
            std::fputs("Simplify failed: simplifier returned an empty mesh.\n", stdout);
            return;
        }
        addSelected(*s, result, glm::vec3(0.9f, 0.55f, 0.15f), "simplify_20");
    } catch (const std::exception &error) {
        std::printf("Simplify failed: %s\n", error.what());
    }
}

// Projects the selection along z and draws the outline as flat lines at z = 0, outer rings in red
// and holes in green. Either group may be missing, but not both.
void silhouetteCommand()
{
    Scene *s = scene();
    if (!s)
        return;
    try {
        const TriangleMesh mesh = selectedTriangleMesh();
        if (mesh.triangles.empty()) {
            std::fputs("Project2XYPlane skipped: select a triangle mesh.\n", stdout);
            return;
        }
        std::vector<std::int32_t> depths;
        // The depths are matched to the rings by index: depths[r] tells how deeply rings[r] is
        // nested. Depth 0 is an outer ring, 1 a hole in it, and 2 an island inside that hole,
        // which counts as outer again. A ring without a depth is treated as outer.
        const Clip::PathsD rings = GeometryHelper::projectSilhouette(mesh, glm::vec3(0.0f, 0.0f, 1.0f), &depths);
        if (rings.empty()) {
            std::fputs("Project2XYPlane failed: projected silhouette is empty.\n", stdout);
            return;
        }
        std::vector<glm::vec3> outer, inner;
        for (std::size_t r = 0; r < rings.size(); ++r) {
            const auto &ring = rings[r];
            if (ring.size() < 2)
                continue;
            // Odd nesting depths are holes.
            std::vector<glm::vec3> &out = (r < depths.size() && depths[r] % 2 == 1) ? inner : outer;
            const auto point = [](const auto &p) { return glm::vec3(float(p.x), float(p.y), 0.0f); };
            // The points are stored as separate pairs, one per segment, so inner points appear
            // twice. That lets many rings share one list without a line joining one ring to the
            // next. An open ring of 4 points gives 3 pairs here and a closing pair below, 8 points
            // in all.
            for (std::size_t k = 1; k < ring.size(); ++k) {
                out.push_back(point(ring[k - 1]));
                out.push_back(point(ring[k]));
            }
            // Closes the ring only when its ends are more than 1e-6 apart. A ring that already
            // repeats its first point would otherwise get a segment of no length.
            if (glm::distance(glm::dvec2(ring.back().x, ring.back().y), glm::dvec2(ring.front().x, ring.front().y)) >
                1e-6) {
                out.push_back(point(ring.back()));
                out.push_back(point(ring.front()));
            }
        }
        // Rings were found, yet each had fewer than two points and was skipped.
        if (outer.empty() && inner.empty()) {
            std::fputs("Project2XYPlane failed: no drawable line segments generated.\n", stdout);
            return;
        }
        std::vector<Mesh *> made;
        // An empty group creates no mesh, so made holds just the lines that exist and both can be
        // selected in a single call.
        const auto lines = [&](const std::vector<glm::vec3> &points, const glm::vec3 &colour, const char *name) {
            if (points.empty())
                return;
            auto *line = new Mesh(new Line3DGeometry(points), new MeshBasicMaterial(colour), MeshKind::Ordinary);
            line->name = name;
            s->addToLayer("Geometry", line);
            made.push_back(line);
        };
        lines(outer, glm::vec3(1.0f, 0.0f, 0.0f), "project_xy_silhouette_outer");
        lines(inner, glm::vec3(0.0f, 1.0f, 0.0f), "project_xy_silhouette_inner");
        s->selectMeshes(made, true);
    } catch (const std::exception &error) {
        std::printf("Project2XYPlane failed: %s\n", error.what());
    }
}

} // namespace

void geometryMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Geometry"))
        return;
    queued(queue, "convexhull", nullptr, [] { convexHullCommand(); });
    queued(queue, "simplify 20%", nullptr, [] { simplifyCommand(); });
    queued(queue, "Project2XYPlane", nullptr, [] { silhouetteCommand(); });
    // Dear ImGui wants EndMenu only after a BeginMenu that returned true, hence the early return
    // above.
    ImGui::EndMenu();
}

// Slices only the first selected mesh, without its children, and returns silently when there is
// nothing to cut. The name labels the resulting lines and also starts the failure message.
void sliceSelectionCommand(const glm::vec3 &normal, const char *name)
{
    Scene *s = scene();
    const std::vector<Mesh *> selected = selectedMeshes();
    if (!s || selected.empty() || !selected.front())
        return;
    try {
        // The slicer's target points at this soup, so it is declared before the slicer and
        // outlives it.
        const MeshData soup = worldTriangleSoup({selected.front()});
        if (soup.positions.empty())
            return;
        MeshSlicer slicer;
        SliceMesh target;
        target.mesh = &soup;
        slicer.setTargetMesh(target);
        slicer.addPlanePolylineMeshes(normal, 1.0f);
        std::vector<glm::vec3> segments;
        for (const std::vector<SlicePolygon> &plane : slicer.planePolygons())
            for (const SlicePolygon &polygon : plane)
                for (std::size_t k = 1; k < polygon.points.size(); ++k) {
                    // Consecutive points become independent pairs, so a polygon of 4 points gives
                    // 3 segments. No closing segment is added here.
                    segments.push_back(polygon.points[k - 1]);
                    segments.push_back(polygon.points[k]);
                }
        if (segments.empty())
            return;
        // The cuts come in the slicing frame, whose +z is the normal.
        segments = TriangleList::transformInPlace(segments, normal);
        auto *lines = new Mesh(new Line3DGeometry(segments), new MeshBasicMaterial(glm::vec3(0.1f, 0.4f, 1.0f)),
                               MeshKind::Ordinary);
        lines->name = name;
        // A false return means the layer did not take the mesh, so it is still owned here and must
        // be deleted.
        if (!s->addToLayer(kWorkbenchGeometryLayer, lines))
            delete lines;
    } catch (const std::exception &error) {
        std::printf("%s failed: %s\n", name, error.what());
    }
}

// Gives each mesh its own soup, so the meshes stay separate slices, and cuts them along the x
// axis. Unlike the menu commands it catches nothing, so exceptions reach the caller.
std::vector<glm::vec3> selectionCentreLine(const std::vector<Mesh *> &meshes)
{
    std::vector<MeshData> soups;
    soups.reserve(meshes.size());
    for (Mesh *mesh : meshes)
        if (mesh)
            soups.push_back(worldTriangleSoup({mesh}));
    // The slices hold addresses of elements in soups, so they are built in a second loop, once
    // soups has stopped growing; a reallocation would leave them dangling. The matrix is the
    // identity because the soups are already in world coordinates, and applying a mesh's matrix
    // again would move it twice.
    std::vector<SliceMesh> slices;
    for (const MeshData &soup : soups)
        if (!soup.positions.empty())
            slices.push_back(SliceMesh{&soup, glm::mat4(1.0f), 0});
    MeshSlicer slicer;
    slicer.setMeshes(std::move(slices));
    return slicer.sliceCentres(glm::vec3(1.0f, 0.0f, 0.0f));
}

} // namespace workbench
