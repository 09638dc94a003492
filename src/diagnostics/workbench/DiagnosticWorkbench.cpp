#include "DiagnosticWorkbench.h"

#include "DiagnosticActionQueue.h"
#include "internal/ImageTests.h"
#include "internal/ToolpathTestActions.h"
#include "internal/Toolpath4DPanel.h"
#include "internal/TriDexelPanel.h"
#include "VoxelSimulationGrid.h"
#include "internal/WorkbenchGcodePlayer.h"

#include <geometry/mesh/GeometryHelper.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/Line3DGeometry.h>
#include <geometry/mesh/MeshSlicer.h>
#include <geometry/mesh/TriangleList.h>
#include <platform/AppDataPaths.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <preview/HeightMapDiagnostics.h>
#include <preview/ToolpathBuilder.h>
#include <render/core/Camera.h>
#include <render/core/PostPassAO.h>
#include <render/primitives/AxisGeometry.h>
#include <render/primitives/AxisGeoMaterial.h>
#include <render/core/Texture.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/CameraFit.h>
#include <render/view/VoxelPreviewRenderer.h>
#include <render/scene/MeshColor.h>
#include <render/scene/Scene.h>
#include <render/scene/SceneBvh.h>
#include <compute/bvh/Bvh.h>
#include <render/view/Application.h>

#include <glm/gtc/matrix_transform.hpp>

#include <QDir>
#include <QImage>
#include <QFile>
#include <QSaveFile>

#include <imgui.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <iostream>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

namespace workbench {

namespace {

constexpr char kOutputFolder[] = "workbench";
constexpr char kSceneFile[] = "test.bin";
constexpr char kCylinderHeightmapFile[] = "cylinder_heightmap.bin";
constexpr char kPathDumpFile[] = "FksPaths.txt";
// G-code fixtures the program does not ship: a developer drops them into the workbench folder.
constexpr char kThreeAxisProgram[] = "vase.gcode";
constexpr char kFourAxisProgram[] = "gcode34.nc";
// The slowest speed "increase movespeed" halves down to, lines per second.
constexpr std::int32_t kSlowestMoveSpeed = 100;
// Fonts with the CJK glyphs of the workbench's texts, as Debian installs them; the default
// font has Latin letters only.
constexpr const char *kCjkFontFiles[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                         "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"};
// The default font's size.
constexpr float kOverlayFontPixels = 13.0f;
// The view's placement mode whose grid picks go to Application::placementCallbacks1.
constexpr int kGridPickMode = 1;

// Set by "CauseException"; thrown once the menu window is ended.
bool causeException = false;

Application *app() { return Application::instance(); }

Scene *scene()
{
    Application *a = app();
    return a ? a->scene : nullptr;
}

Box3 gridBox()
{
    Application *a = app();
    return a ? a->gridBoundingBox() : Box3();
}

// The view's voxel preview, when the view has one.
VoxelPreviewRenderer *voxelPreview()
{
    Application *a = app();
    return a ? dynamic_cast<VoxelPreviewRenderer *>(a->heightMapPreview.get()) : nullptr;
}

// An item whose action is queued: the click appends it, the drain runs it.
void queued(DiagnosticActionQueue &queue, const char *label, const char *shortcut,
            DiagnosticActionQueue::Action action)
{
    if (ImGui::MenuItem(label, shortcut, false, static_cast<bool>(action)))
        queue.append(std::move(action));
}

// An item of a tool the workbench does not carry in this build: shown, not clickable.
void unavailable(const char *label, const char *shortcut = nullptr)
{
    ImGui::MenuItem(label, shortcut, false, false);
}

std::vector<Mesh *> selectedMeshes()
{
    Scene *s = scene();
    return s ? s->selection : std::vector<Mesh *>();
}

// The eye on the axis through the target, 100 to 500 away, +Z up.
void viewAlong(const glm::vec3 &axis)
{
    Application *a = app();
    if (!a || !a->camera)
        return;
    Camera &camera = *a->camera;
    const float distance = std::clamp(glm::distance(camera.eye, camera.target), 100.0f, 500.0f);
    camera.eye = camera.target + axis * distance;
    camera.up = glm::vec3(0.0f, 0.0f, 1.0f);
}

void tintSelection(const glm::vec3 &colour)
{
    for (Mesh *mesh : selectedMeshes())
        applyColor(mesh, colour, true);
}

void addToScene(Mesh *mesh)
{
    if (Scene *s = scene(); s && mesh)
        s->add(mesh);
}

// A fixture file the program does not ship: a developer drops it into the workbench folder.
void importFixture(const char *fileName)
{
    Application *a = app();
    const std::string path = outputPath(fileName);
    if (a && !path.empty())
        a->importModels(path, 0, false);
}

void fileMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("File"))
        return;
    const struct
    {
        const char *label;
        const char *shortcut;
        const char *fixture;
    } items[] = {{"Load DXF", nullptr, "triangle.dxf"},  {"Load PCB", nullptr, "copper2.GTL"},
                 {"Load DXF", "Ctrl+N", "venom.dxf"},    {"Load DXF2", nullptr, "Makerspace.dxf"},
                 {"Load Side", "Ctrl+O", "side.dxf"},    {"Load Monkey", nullptr, "monkeyhead.obj"}};
    for (const auto &item : items) {
        const char *fixture = item.fixture;
        queued(queue, item.label, item.shortcut, [fixture] { importFixture(fixture); });
    }
    ImGui::Separator();
    ImGui::MenuItem("Exit");
    ImGui::EndMenu();
}

void aoSettings(Application &a)
{
    PostPassAO *ao = a.aoPass.get();
    if (!ao || !a.ssaoEnabled || !ImGui::BeginMenu("AO Settings"))
        return;
    float radius = ao->radiusPixels;
    if (ImGui::SliderFloat("Radius (px)", &radius, 2.0f, 96.0f, "%.0f"))
        ao->radiusPixels = radius;
    float strength = ao->aoStrength;
    if (ImGui::SliderFloat("Strength", &strength, 0.0f, 1.0f, "%.2f"))
        ao->aoStrength = strength;
    float power = ao->aoPower;
    if (ImGui::SliderFloat("Power", &power, 0.25f, 4.0f, "%.2f"))
        ao->aoPower = power;
    float bias = ao->biasRatio;
    if (ImGui::SliderFloat("Bias Ratio", &bias, 0.001f, 0.1f, "%.3f"))
        ao->biasRatio = bias;
    static const char *const views[] = {"Composite", "AO", "G-buffer Coverage", "Depth", "Normal"};
    int view = ao->debugView;
    if (ImGui::Combo("Debug View", &view, views, IM_ARRAYSIZE(views)))
        ao->debugView = view;
    ImGui::EndMenu();
}

// Written whole or not at all, owner-only, into the workbench folder.
void dumpPaths()
{
    const std::string path = outputPath(kPathDumpFile);
    QSaveFile file(QString::fromStdString(path));
    if (path.empty() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fputs("Path Txt File Open Failed\n", stderr);
        return;
    }
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(QByteArray::fromStdString(pathDumpText(currentDesignItemPaths(*scene()))));
    if (!file.commit())
        std::fputs("Path Txt File Open Failed\n", stderr);
}

void debugMenu(DiagnosticActionQueue &)
{
    if (!ImGui::BeginMenu("Debug"))
        return;
    Application *a = app();
    if (ImGui::MenuItem("wireframe") && scene()) {
        for (Mesh *mesh : scene()->selection)
            if (mesh && mesh->material)
                mesh->material->wireframe = !mesh->material->wireframe;
    }
    if (ImGui::MenuItem("AO", nullptr, a && a->ssaoEnabled, a != nullptr))
        a->ssaoEnabled = !a->ssaoEnabled;
    if (a)
        aoSettings(*a);
    if (ImGui::MenuItem("AddCube") && scene())
        addToScene(scene()->createCubeMesh({0.0f, 100.0f, 0.0f}, 100.0f, 100.0f, 100.0f));
    if (ImGui::MenuItem("AddSphere") && scene())
        addToScene(scene()->createSphereMesh({0.0f, 0.0f, 0.0f}, 100.0f, 64, 64));
    if (ImGui::MenuItem("AddCylinder") && scene())
        addToScene(scene()->createCylinderMesh({0.0f, 0.0f, 0.0f}, 30.0f, 10.0f, 50.0f, 36.0f, 1.0f));
    if (ImGui::MenuItem("AddPyramid") && scene()) {
        // Attached by the scene itself; without a coordinate node it is ours to add.
        Scene *s = scene();
        if (Mesh *pyramid = s->createPyramidMesh({0.0f, 0.0f, 0.0f}, 30.0f, 10.0f, 50.0f);
            pyramid && !s->currentAxisNode())
            s->add(pyramid);
    }
    if (ImGui::MenuItem("ArcFitter") && scene())
        dumpPaths();
    ImGui::EndMenu();
}

// Every vertex of the selected meshes and their subtrees, each through its own mesh's matrix.
std::vector<glm::vec3> selectionPoints()
{
    std::vector<glm::vec3> points;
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

void convexHullCommand()
{
    Scene *s = scene();
    if (!s)
        return;
    const std::vector<glm::vec3> points = selectionPoints();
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
    soup.positions.resize(soup.positions.size() / 3 * 3);
    soup.indices.resize(soup.positions.size());
    for (std::size_t i = 0; i < soup.indices.size(); ++i)
        soup.indices[i] = std::uint32_t(i);
    return soup;
}

// The selection's triangles, welded, in world coordinates.
TriangleMesh selectedTriangleMesh()
{
    const MeshData soup = worldTriangleSoup(selectedMeshes());
    SliceMesh slice;
    slice.mesh = &soup;
    return GeometryHelper::collectSelectedTriangles({slice});
}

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
            for (std::size_t k = 1; k < ring.size(); ++k) {
                out.push_back(point(ring[k - 1]));
                out.push_back(point(ring[k]));
            }
            if (glm::distance(glm::dvec2(ring.back().x, ring.back().y), glm::dvec2(ring.front().x, ring.front().y)) >
                1e-6) {
                out.push_back(point(ring.back()));
                out.push_back(point(ring.front()));
            }
        }
        if (outer.empty() && inner.empty()) {
            std::fputs("Project2XYPlane failed: no drawable line segments generated.\n", stdout);
            return;
        }
        std::vector<Mesh *> made;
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

void geometryMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Geometry"))
        return;
    queued(queue, "convexhull", nullptr, [] { convexHullCommand(); });
    queued(queue, "simplify 20%", nullptr, [] { simplifyCommand(); });
    queued(queue, "Project2XYPlane", nullptr, [] { silhouetteCommand(); });
    ImGui::EndMenu();
}

// Attaches a new mesh to the current coordinate node (the scene without one); frees it when
// there is no scene.
void attachNamed(Mesh *mesh, const char *name)
{
    Scene *s = scene();
    if (!mesh)
        return;
    if (name)
        mesh->name = name;
    if (!s || (!s->attachToAxisNode(mesh) && !s->add(mesh)))
        delete mesh;
}

// Mode 0-2 mirrors in X, Y or Z about the mesh's own box centre, 3-5 about the coordinate
// origin, 6-8 about the grid's centre.
Mesh *attachMirroredCopy(Mesh *mesh, int mode)
{
    Scene *s = scene();
    if (!s || !mesh || mode < 0 || mode > 8)
        return nullptr;
    mesh->updateBoundingBox();
    glm::vec3 centre(0.0f);
    if (mode < 3)
        centre = mesh->worldBox.center();
    else if (mode >= 6)
        centre = gridBox().center();
    glm::vec3 scale(1.0f);
    scale[mode % 3] = -1.0f;
    const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), scale) *
                             glm::translate(glm::mat4(1.0f), -centre);
    Mesh *copy = mesh->clone();
    const glm::mat4 world = mirror * mesh->worldMatrix;
    if (!s->attachToAxisNode(copy) && !s->add(copy)) {
        delete copy;
        return nullptr;
    }
    copy->setMatrix(world, true);
    return copy;
}

// Each click registers one more shape; every registered one is placed at each grid pick, in the
// current coordinate node's frame.
void placeOnPick(std::function<Mesh *(const glm::vec2 &)> make)
{
    Application *a = app();
    if (!a)
        return;
    a->placementMode = kGridPickMode;
    a->placementCallbacks1.push_back([make = std::move(make)](const glm::vec3 &picked, float *, bool &) {
        Scene *s = scene();
        if (!s)
            return;
        AxisNodeMesh *node = s->currentAxisNode();
        const glm::mat4 world = node ? node->worldMatrix : glm::mat4(1.0f);
        const glm::vec3 q(glm::inverse(world) * glm::vec4(picked, 1.0f));
        Mesh *shape = make(glm::vec2(q));
        if (shape && q.z != 0.0f)
            shape->translate(glm::vec3(0.0f, 0.0f, q.z));
        attachNamed(shape, nullptr);
    });
}

void sceneMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Scene"))
        return;
    if (ImGui::MenuItem("togglepick") && scene())
        scene()->pickingEnabled = !scene()->pickingEnabled;
    if (ImGui::MenuItem("add TriSupport test"))
        attachNamed(makeTriSupportMesh(glm::vec3(0.0f), glm::vec3(10.0f), glm::vec3(1.0f, 0.0f, 0.0f)),
                    "testtrisupport");
    if (ImGui::MenuItem("add CuboidSupport test"))
        attachNamed(makeCuboidSupportMesh(glm::vec3(15.0f, 0.0f, 0.0f), glm::vec3(10.0f), glm::vec3(1.0f, 0.0f, 0.0f)),
                    "testtrisupport");
    if (ImGui::MenuItem("testManualmove") && scene())
        scene()->moveSelection(5.0f, 0.0f, 0.0f);
    if (ImGui::MenuItem("testManualRotate") && scene())
        scene()->rotateSelection(30.0f);
    if (ImGui::MenuItem("testManualScale") && scene())
        scene()->scaleSelection(0.3f, 1.0f, 0.0f);
    queued(queue, "SaveScene", "Ctrl+S", [] {
        Application *a = app();
        const std::string path = outputPath(kSceneFile);
        std::string error;
        if (a && !path.empty() && !a->saveScene(path, &error))
            std::cerr << "SaveScene: " << error << '\n';
    });
    queued(queue, "ClearScene", "Ctrl+K", [] {
        if (Scene *current = scene())
            current->clear(false);
    });
    queued(queue, "LoadScene", "Ctrl+L", [] {
        Application *a = app();
        const std::string path = outputPath(kSceneFile);
        std::string error;
        if (a && !path.empty() && !a->loadScene(path, &error))
            std::cerr << "LoadScene: " << error << '\n';
    });
    queued(queue, "toggle axis visiblity", nullptr, [] {
        if (Scene *current = scene())
            if (Mesh *axis = current->findMesh("axishelper"))
                axis->setVisible(!axis->isVisible());
    });
    queued(queue, "create circle", nullptr,
           [] { attachNamed(makeCircleMesh(glm::vec2(0.0f), 20.0f), nullptr); });
    queued(queue, "create Rect", nullptr,
           [] { attachNamed(makeRectMesh(glm::vec2(0.0f), 20.0f, 20.0f), nullptr); });
    queued(queue, "create Mouse pick Rect", nullptr,
           [] { placeOnPick([](const glm::vec2 &at) { return makeRectMesh(at, 20.0f, 20.0f); }); });
    queued(queue, "create Mouse pick circle", nullptr,
           [] { placeOnPick([](const glm::vec2 &at) { return makeCircleMesh(at, 20.0f); }); });
    queued(queue, "SetColorRed", nullptr, [] { tintSelection(glm::vec3(1.0f, 0.0f, 0.0f)); });
    queued(queue, "SetColorYellow", nullptr, [] { tintSelection(glm::vec3(1.0f, 1.0f, 0.0f)); });
    const struct
    {
        const char *label;
        int mode;
    } mirrors[] = {{"MirrorAxisX", 3},    {"MirrorAxisY", 4},    {"MirrorAxisZ", 5},
                   {"MirrorSelfX", 0},    {"MirrorSelfY", 1},    {"MirrorSelfZ", 2},
                   {"MirrorContentX", 6}, {"MirrorContentY", 7}, {"MirrorContentZ", 8}};
    for (const auto &item : mirrors) {
        const int mode = item.mode;
        queued(queue, item.label, nullptr, [mode] {
            const std::vector<Mesh *> selected = selectedMeshes();
            if (!selected.empty())
                attachMirroredCopy(selected.front(), mode);
        });
    }
    for (const auto &[label, mode] : {std::pair<const char *, int>{"MirrorContentXs", 6},
                                      {"MirrorContentYs", 7}, {"MirrorContentZs", 8}}) {
        const int m = mode;
        queued(queue, label, nullptr, [m] {
            for (Mesh *mesh : selectedMeshes())
                attachMirroredCopy(mesh, m);
        });
    }
    if (ImGui::MenuItem("CauseException"))
        causeException = true;
    ImGui::EndMenu();
}

void addFrustumMesh(const std::vector<glm::vec3> &edges)
{
    Scene *s = scene();
    if (!s || edges.empty())
        return;
    auto *mesh = new Mesh(new Line3DGeometry(edges), new MeshBasicMaterial(glm::vec3(0.0f, 0.0f, 1.0f)),
                          MeshKind::Ordinary);
    mesh->name = "frustum";
    if (!s->add(mesh))
        delete mesh;
}

// The frustum of the middle half of the view, and the meshes wholly inside it added to the
// selection.
void showHalfFrustum()
{
    Application *a = app();
    Scene *s = scene();
    if (!a || !a->camera || !s)
        return;
    const Camera &camera = *a->camera;
    const glm::vec2 p0(0.25f * camera.width, 0.25f * camera.height);
    const glm::vec2 p1(0.75f * camera.width, 0.75f * camera.height);
    addFrustumMesh(camera.selectionFrustumEdges(p0, p1, true));
    const std::array<FrustumPlane, 4> planes = camera.selectionFrustumPlanes(p0, p1, true);
    const auto inside = [&planes](const glm::vec3 &p) {
        for (const FrustumPlane &plane : planes)
            if (glm::dot(p - plane.point, plane.normal) < 0.0f)
                return false;
        return true;
    };
    s->selectMeshes(s->meshesInRegion(inside, true), false);
}

void cameraMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Camera"))
        return;
    queued(queue, "ShowFrustum", nullptr, [] {
        if (Application *a = app(); a && a->camera)
            addFrustumMesh(a->camera->frustumEdges());
    });
    queued(queue, "ShowHalfFrustum", nullptr, [] { showHalfFrustum(); });
    queued(queue, "ToHome", nullptr, [] {
        Application *a = app();
        if (!a || !a->camera)
            return;
        Camera &camera = *a->camera;
        camera.eye = camera.homeEye;
        camera.target = camera.homeTarget;
        camera.up = camera.homeUp;
        viewAlongZ(camera, camera.homeAbove);
    });
    queued(queue, "ToX", nullptr, [] { viewAlong(glm::vec3(1.0f, 0.0f, 0.0f)); });
    queued(queue, "ToY", nullptr, [] { viewAlong(glm::vec3(0.0f, 1.0f, 0.0f)); });
    queued(queue, "ToZ", nullptr, [] {
        if (Application *a = app(); a && a->camera)
            viewAlongZ(*a->camera, true);
    });
    ImGui::EndMenu();
}

void addGridCoordinate(const glm::vec3 &y)
{
    if (Scene *s = scene())
        s->addUserCoordinate(glm::vec3(-gridBox().size().x / 2.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), y,
                             glm::vec3(0.0f, 0.0f, 1.0f));
}

void createCoordinate(const glm::vec3 &normal, float angle, bool flip)
{
    if (Scene *s = scene())
        s->createUserCoordinate(glm::vec3(0.0f), normal, angle, flip);
}

void axisMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Axis"))
        return;
    queued(queue, "Camera ToHome", nullptr, [] {
        Application *a = app();
        Scene *s = scene();
        AxisNodeMesh *node = s ? s->currentAxisNode() : nullptr;
        if (a && a->camera)
            alignCameraToAxisNode(*a->camera, node ? node->worldMatrix : glm::mat4(1.0f));
    });
    // The label of the axis has no switch of its own.
    queued(queue, "show label", nullptr, [] {});
    queued(queue, "add coord", nullptr, [] { addGridCoordinate(glm::vec3(0.0f, 1.0f, 0.0f)); });
    queued(queue, "TestIdentityCoord", nullptr, [] { addGridCoordinate(glm::vec3(0.0f, 1.0f, 0.0f)); });
    queued(queue, "TestNegYCoord", nullptr, [] { addGridCoordinate(glm::vec3(0.0f, -1.0f, 0.0f)); });
    queued(queue, "add coord 50", nullptr, [] { createCoordinate(glm::vec3(1.0f), 50.0f, false); });
    for (const char *label : {"axis rotation", "axis rotation 30", "axis rotation 60"})
        unavailable(label);
    queued(queue, "add axis rotation x0", nullptr,
           [] { createCoordinate(glm::vec3(1.0f, 0.0f, 0.0f), 0.0f, true); });
    queued(queue, "add axis rotation x90", nullptr,
           [] { createCoordinate(glm::vec3(1.0f, 0.0f, 0.0f), 90.0f, true); });
    queued(queue, "show", nullptr, [] {
        if (Application *a = app())
            a->setAxisSpriteVisible(true);
    });
    queued(queue, "hide", nullptr, [] {
        if (Application *a = app())
            a->setAxisSpriteVisible(false);
    });
    queued(queue, "ShowMousePoint", nullptr, [] {
        if (Application *a = app())
            a->showMousePoint = true;
    });
    queued(queue, "HideMousePoint", nullptr, [] {
        Application *a = app();
        if (!a)
            return;
        a->showMousePoint = false;
        // The marker may stand where the cursor last was over a model.
        if (Mesh *marker = a->scene ? a->scene->findMesh("mousepoint") : nullptr)
            marker->setVisible(false);
    });
    queued(queue, "simulation display", nullptr, [] {
        // 0.1 mm cells over the machine's grid box.
        if (VoxelPreviewRenderer *preview = voxelPreview()) {
            const glm::vec3 box = gridBox().size();
            preview->setup(int(box.x / 0.1f), int(box.y / 0.1f), int(box.z / 0.1f), false);
        }
    });
    queued(queue, "simulation wireframe", nullptr, [] {
        if (VoxelPreviewRenderer *preview = voxelPreview())
            preview->wireframe = !preview->wireframe;
    });
    queued(queue, "save heightmap", nullptr, [] {
        VoxelPreviewRenderer *preview = voxelPreview();
        const std::string path = outputPath("floattexture.raw");
        if (preview && preview->heightMap && !path.empty())
            preview->heightMap->writeHeightMapFile(path);
    });
    ImGui::EndMenu();
}


// The first selected mesh's texture as RGBA rows (bottom row first), or an empty image when it
// has no textured basic material.
cv::Mat selectedTextureImage(Texture **texture)
{
    const std::vector<Mesh *> selected = selectedMeshes();
    auto *material = selected.empty() || !selected.front() ? nullptr
                                                           : dynamic_cast<MeshBasicMaterial *>(selected.front()->material);
    Texture *t = material ? material->texture() : nullptr;
    if (!t || t->width <= 0 || t->height <= 0)
        return {};
    std::vector<unsigned char> pixels = t->readPixels(4);
    if (pixels.size() != std::size_t(t->width) * std::size_t(t->height) * 4u)
        return {};
    if (texture)
        *texture = t;
    return cv::Mat(t->height, t->width, CV_8UC4, pixels.data()).clone();
}

void greyImageCommand()
{
    Scene *s = scene();
    Texture *texture = nullptr;
    const cv::Mat rgba = s ? selectedTextureImage(&texture) : cv::Mat();
    if (rgba.empty())
        return;
    cv::Mat grey, out;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    cv::cvtColor(grey, out, cv::COLOR_GRAY2BGRA);
    // Written into the workbench folder, top row first as image files are.
    const QImage picture = QImage(out.data, out.cols, out.rows, int(out.step), QImage::Format_ARGB32).mirrored();
    if (const std::string path = outputPath("testinvert.png"); !path.empty())
        picture.save(QString::fromStdString(path));
    cv::Mat upload;
    const int code = texture->channels == 3 ? cv::COLOR_BGRA2RGB : cv::COLOR_BGRA2RGBA;
    cv::cvtColor(out, upload, code);
    if (texture->channels == 3 || texture->channels == 4)
        texture->update(upload.data);
    s->clearSelectionHighlight();
}

void imageContourCommand()
{
    Scene *s = scene();
    const cv::Mat rgba = s ? selectedTextureImage(nullptr) : cv::Mat();
    if (rgba.empty())
        return;
    cv::Mat grey, edges;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    cv::Canny(grey, edges, 20, 50, 3, false);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const int w = rgba.cols, h = rgba.rows;
    const auto at = [&](const cv::Point &p) {
        return glm::vec3(float(p.x - w / 2) * 0.2f, 0.2f, float(p.y - h / 2) * 0.2f);
    };
    std::vector<glm::vec3> points;
    for (const std::vector<cv::Point> &contour : contours)
        for (std::size_t j = 1; j < contour.size(); ++j) {
            points.push_back(at(contour[j - 1]));
            points.push_back(at(contour[j]));
        }
    if (!points.empty()) {
        auto *material = new AxisGeoMaterial;
        material->name = "AxisMaterial";
        auto *mesh = new Mesh(new AxisGeometry(points, glm::vec3(0.9f, 0.2f, 0.6f)), material, MeshKind::Ordinary);
        s->addToLayer("image contour", mesh);
    }
    s->clearSelectionHighlight();
}

// The first selected mesh cut into 1 mm layers across the normal; the cuts become one line mesh.
void sliceSelectionCommand(const glm::vec3 &normal, const char *name)
{
    Scene *s = scene();
    const std::vector<Mesh *> selected = selectedMeshes();
    if (!s || selected.empty() || !selected.front())
        return;
    try {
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
        if (!s->addToLayer(kWorkbenchGeometryLayer, lines))
            delete lines;
    } catch (const std::exception &error) {
        std::printf("%s failed: %s\n", name, error.what());
    }
}

} // namespace

std::vector<glm::vec3> selectionCentreLine(const std::vector<Mesh *> &meshes)
{
    std::vector<MeshData> soups;
    soups.reserve(meshes.size());
    for (Mesh *mesh : meshes)
        if (mesh)
            soups.push_back(worldTriangleSoup({mesh}));
    std::vector<SliceMesh> slices;
    for (const MeshData &soup : soups)
        if (!soup.positions.empty())
            slices.push_back(SliceMesh{&soup, glm::mat4(1.0f), 0});
    MeshSlicer slicer;
    slicer.setMeshes(std::move(slices));
    return slicer.sliceCentres(glm::vec3(1.0f, 0.0f, 0.0f));
}

namespace {

void imageMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Image"))
        return;
    if (ImGui::MenuItem("change image gray"))
        greyImageCommand();
    queued(queue, "generate image contour", nullptr, [] { imageContourCommand(); });
    queued(queue, "test image contour", nullptr, [] { runSmoothContourTest(); });
    queued(queue, "test potrace", nullptr, [] { runTraceTest(); });
    if (ImGui::MenuItem("test slice x"))
        sliceSelectionCommand(glm::vec3(1.0f, 0.0f, 0.0f), "test_slice_x");
    if (ImGui::MenuItem("test slice y"))
        sliceSelectionCommand(glm::vec3(0.0f, 1.0f, 0.0f), "test_slice_y");
    // Needs the export panel's toolpaths and the dexel simulation, which this build lacks.
    unavailable("test slice z");
    if (ImGui::MenuItem("get centerline") && !selectedMeshes().empty()) {
        try {
            selectionCentreLine(selectedMeshes());
        } catch (const std::exception &error) {
            std::printf("get centerline failed: %s\n", error.what());
        }
    }
    queued(queue, "test BVHZigzag", nullptr, [] {
        if (Scene *s = scene())
            preview::runBvhZigzagTest(*s, selectedMeshes(), gridBox());
    });
    queued(queue, "test fast bvh", nullptr, [] {
        if (Scene *s = scene(); s && !s->selection.empty())
            preview::runFastBvhTest(*s, selectedMeshes(), gridBox());
    });
    queued(queue, "test cpu bvh", nullptr, [] {
        Scene *s = scene();
        if (!s)
            return;
        const auto bvh = buildMeshBvh(*s, selectedMeshes());
        float distance = 0.0f;
        if (bvh && bvh->raycastBvhNearest(0.0f, 0.0f, 100000.0f, 0.0f, 0.0f, -1.0f, &distance))
            std::printf("test distance is %f\n", double(distance));
    });
    unavailable("test gpu bvh array");
    unavailable("test gpu bvh depthmap");
    unavailable("test heightmap generation");
    queued(queue, "test cylinder heightmap", nullptr, [] {
        Scene *s = scene();
        const std::string path = outputPath(kCylinderHeightmapFile);
        std::string error;
        if (s && !path.empty() && !preview::runCylinderHeightmapTest(*s, selectedMeshes(), gridBox(), path, &error))
            std::cerr << "test cylinder heightmap: " << error << '\n';
    });
    unavailable("test cylinder heightmap gpubvh");
    ImGui::EndMenu();
}

void leftMouseMenu()
{
    if (!ImGui::BeginMenu("LeftMouse"))
        return;
    Application *a = app();
    if (ImGui::MenuItem("Pick", nullptr, false, a != nullptr))
        a->leftButtonMode = 0;
    if (ImGui::MenuItem("Pan/Rotate(shift)", nullptr, false, a != nullptr))
        a->leftButtonMode = 1;
    ImGui::EndMenu();
}

// The workbench's own builder on the view's scene, made anew when the view shows another: the
// view keeps no builder of its own.
preview::ToolpathBuilder *builder()
{
    static std::unique_ptr<preview::ToolpathBuilder> own;
    static const Scene *boundTo = nullptr;
    Application *a = app();
    if (!a || !a->scene)
        return nullptr;
    if (!own || boundTo != a->scene) {
        own = std::make_unique<preview::ToolpathBuilder>(a->scene);
        boundTo = a->scene;
    }
    return own.get();
}

void contourMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Contour"))
        return;
    const std::vector<ContourTest> &tests = contourTests();
    const auto pathItem = [&](std::size_t index) {
        const ContourTest test = tests[index];
        queued(queue, test.label, nullptr, [test] {
            if (preview::ToolpathBuilder *b = builder())
                runContourTest(*b, selectedMeshes(), test);
        });
    };
    pathItem(0);
    pathItem(1);
    queued(queue, "Drill", nullptr, [] {
        if (Scene *s = scene())
            addDrillMarker(*s, selectedMeshes());
    });
    for (std::size_t index = 2; index < tests.size(); ++index)
        pathItem(index);
    ImGui::EndMenu();
}

// A "Clipper" item that runs the builder over the selection.
void builderItem(DiagnosticActionQueue &queue, const char *label,
                 std::function<void(preview::ToolpathBuilder &, const std::vector<Mesh *> &)> run)
{
    queued(queue, label, nullptr, [run = std::move(run)] {
        if (preview::ToolpathBuilder *b = builder())
            run(*b, selectedMeshes());
    });
}

void clipperMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Clipper"))
        return;
    for (const char *label : {"project_2d_contour", "project_2d_boundary_contour", "test_tris_simple"})
        unavailable(label);
    // Bound to nothing: a click does nothing.
    ImGui::MenuItem("test_centerline");
    unavailable("test_hole");
    ImGui::MenuItem("test_cutting_simulation");
    // Shows "0" whenever it is not being edited; the number keeps the last value typed.
    char buffer[256] = "0";
    if (ImGui::InputText("slice_num", buffer, sizeof buffer))
        settings().sliceNumber = sliceNumberOf(buffer);
    for (const char *label :
         {"test_slice_paths", "test_suitable_radius", "test_slice_single_path", "test_narrow_dist",
          "test_round_corner", "test_vertical_round_corner", "test_round_corner_3d"})
        unavailable(label);
    builderItem(queue, "offset-1", [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &) {
        runRingPreview(b, -0.5f);
    });
    builderItem(queue, "offset+1", [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &) {
        runRingPreview(b, 0.1f);
    });
    unavailable("test contain");
    unavailable("test pair");
    builderItem(queue, "test offset",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runClippedOffset(b, selection, -0.5f);
                });
    builderItem(queue, "test offset tiny",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runClippedOffset(b, selection, -0.05f);
                });
    builderItem(queue, "test union",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runRegionTest(b, selection, 0);
                });
    builderItem(queue, "test subtract",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runRegionTest(b, selection, 1);
                });
    builderItem(queue, "export Arc to pts",
                [](preview::ToolpathBuilder &b, const std::vector<Mesh *> &selection) {
                    runContourReset(b, selection);
                });
    // The Gerber fixture lives on a developer drive the program does not ship.
    unavailable("load gerber test");
    ImGui::EndMenu();
}

void initVoxelSimulation()
{
    VoxelSimulationState &state = voxelSimulation();
    if (state.initialised)
        return;
    // 0.1 mm voxels over the grid.
    const glm::vec3 size = gridBox().size() * 10.0f;
    auto grid = std::make_unique<VoxelGrid>();
    if (!grid->build(int(size.x), int(size.y), int(size.z))) {
        std::printf("Init skipped: no voxel grid of %d x %d x %d.\n", int(size.x), int(size.y), int(size.z));
        return;
    }
    state.tool.radius = 1.0f;
    state.tool.height = 10.0f;
    state.tool.position[0] = state.tool.position[1] = state.tool.position[2] = -100.0f;
    grid->tool = &state.tool;
    setUpTool(state.tool, 1.0f, 10.0f, glm::vec3(-100.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    state.grid = std::move(grid);
    // The device mirror is optional: without OpenCL, or for a grid past the device's
    // allocation limit, the engine says so and the host grid stays.
    auto engine = std::make_unique<VoxelStockEngine>(0);
    engine->scale = 0.1f;
    if (engine->ready() && engine->createVoxelPreviewBuffers(*state.grid, state.grid->surfaceSize))
        state.engine = std::move(engine);
    state.initialised = true;
    state.visible = true;
}

void voxelMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("VoxelSimulation"))
        return;
    queued(queue, "Init", nullptr, [] { initVoxelSimulation(); });
    queued(queue, "visible", nullptr, [] { setVoxelToolVisible(!voxelSimulation().visible); });
    queued(queue, "toggle play", nullptr, [] { voxelSimulation().playing = !voxelSimulation().playing; });
    queued(queue, "add tool", nullptr, [] {
        if (Scene *s = scene())
            addToScene(s->createSphereMesh({0.0f, 0.0f, 0.0f}, 20.0f, 64, 64));
    });
    queued(queue, "setbackcolor black", nullptr, [] {
        if (Application *a = app())
            a->clearColor = glm::vec3(0.0f);
    });
    ImGui::EndMenu();
}

// The view's G-code viewer when it is the workbench's player, else null.
WorkbenchGcodePlayer *gcodePlayer()
{
    Application *a = app();
    return a ? dynamic_cast<WorkbenchGcodePlayer *>(a->gcodeViewer.get()) : nullptr;
}

void loadFixtureProgram(WorkbenchGcodePlayer &player, const char *fileName)
{
    // The viewer reads the A axis of a four-axis program by itself.
    if (const std::string path = outputPath(fileName); !path.empty() && player.load(path))
        player.play();
}

void gcodeMenu()
{
    if (!ImGui::BeginMenu("GCODEController"))
        return;
    WorkbenchGcodePlayer *player = gcodePlayer();
    const bool ready = player != nullptr;
    if (ImGui::MenuItem("Load GCode 3axis", nullptr, false, ready))
        loadFixtureProgram(*player, kThreeAxisProgram);
    if (ImGui::MenuItem("Load GCode 4 axis", nullptr, false, ready))
        loadFixtureProgram(*player, kFourAxisProgram);
    if (ImGui::MenuItem("Play", nullptr, false, ready))
        player->play();
    if (ImGui::MenuItem("Reset", nullptr, false, ready))
        player->reset();
    if (ImGui::MenuItem("ShowAll", nullptr, false, ready))
        player->showUpTo(player->moveCount());
    if (ImGui::MenuItem("increase movespeed", nullptr, false, ready))
        player->setMoveSpeed(2.0f * float(player->moveSpeed()));
    // The label is the first item's; this one halves the speed.
    if (ImGui::MenuItem("increase movespeed##slower", nullptr, false, ready))
        player->setMoveSpeed(float(std::max(player->moveSpeed() / 2, kSlowestMoveSpeed)));
    if (ImGui::MenuItem("offset to origin", nullptr, false, ready))
        player->setOriginOffset(gridBox().size() * glm::vec3(-0.5f, -0.5f, 0.5f));
    const std::function<void()> &show = settings().showSimulationControls;
    if (ImGui::MenuItem("showSimulationControls", nullptr, false, static_cast<bool>(show)))
        show();
    ImGui::EndMenu();
}

constexpr ImGuiWindowFlags kBarFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;

} // namespace

Scene *workbenchScene() { return scene(); }

VoxelSimulationState &voxelSimulation()
{
    static VoxelSimulationState state;
    return state;
}

void setVoxelToolVisible(bool visible)
{
    voxelSimulation().visible = visible;
    Scene *s = scene();
    Mesh *tool = s ? s->findMesh("voxel_tool") : nullptr;
    if (!tool)
        return;
    tool->setVisible(visible);
    if (Mesh *cylinder = s->findMesh("voxel_tool_cylinder"))
        cylinder->setVisible(visible);
}

WorkbenchSettings &settings()
{
    static WorkbenchSettings values;
    return values;
}

int sliceNumberOf(const char *text) { return std::atoi(text); }

std::string pathDumpText(const std::vector<GCodeGeometry *> &paths)
{
    std::string text;
    char line[256];
    for (std::size_t n = 0; n < paths.size(); ++n) {
        const auto &points = paths[n]->position.values;
        const auto &colours = paths[n]->color.values;
        std::snprintf(line, sizeof line, "path_ %zu(count:%zu):\n", n, points.size());
        text += line;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const glm::vec3 c = i < colours.size() ? colours[i] : glm::vec3(0.0f);
            std::snprintf(line, sizeof line, "%.16f %.16f %.16f %.2f %.2f %.2f\n", double(points[i].x),
                          double(points[i].y), double(points[i].z), double(c.r), double(c.g), double(c.b));
            text += line;
        }
    }
    return text;
}

std::vector<GCodeGeometry *> currentDesignItemPaths(Scene &scene)
{
    std::vector<GCodeGeometry *> found;
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    if (!item)
        return found;
    for (int i = 0; i < item->getPathList().size(); ++i) {
        Paths *paths = item->getPathList().at(i);
        if (!paths)
            continue;
        for (const auto &entry : paths->getGcodeMeshUuidMap())
            for (const std::string &id : entry.second)
                if (Mesh *mesh = scene.findMeshRecursive(id))
                    if (auto *geometry = dynamic_cast<GCodeGeometry *>(mesh->geometry))
                        found.push_back(geometry);
    }
    return found;
}

void drawDiagnosticMenuBar(DiagnosticActionQueue &queue)
{
    const ImGuiViewport *viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, 0.0f), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(std::max(viewport->Size.x, 50.0f), ImGui::GetFrameHeight()), ImGuiCond_Always);
    if (ImGui::Begin("StatusBar", nullptr, kBarFlags | ImGuiWindowFlags_MenuBar) && ImGui::BeginMenuBar()) {
        fileMenu(queue);
        debugMenu(queue);
        geometryMenu(queue);
        sceneMenu(queue);
        cameraMenu(queue);
        axisMenu(queue);
        imageMenu(queue);
        leftMouseMenu();
        contourMenu(queue);
        clipperMenu(queue);
        voxelMenu(queue);
        gcodeMenu();
        if (ImGui::BeginMenu("Toolpath4D")) {
            if (ImGui::MenuItem("Open Toolpath4D Window"))
                settings().toolpath4DWindow = true;
            ImGui::EndMenu();
        }
        ImGui::EndMenuBar();
    }
    ImGui::End();
}

void drawDiagnosticStatusBar(DiagnosticActionQueue &queue)
{
    const ImGuiViewport *viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(150.0f, viewport->Size.y - 100.0f), ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(std::max(viewport->Size.x, 50.0f), 0.0f), ImGuiCond_Always);
    ImGui::Begin("BottomStatusBar", nullptr, kBarFlags);
    ImGui::End();
    queue.runPending();
}

bool isDiagnosticUiHovered() { return ImGui::GetCurrentContext() && ImGui::IsAnyItemHovered(); }

void addOverlayGlyphs()
{
    if (!ImGui::GetCurrentContext())
        return;
    QString font;
    for (const char *path : kCjkFontFiles)
        if (QFile::exists(QString::fromLatin1(path))) {
            font = QString::fromLatin1(path);
            break;
        }
    if (font.isEmpty())
        return;
    // Only the glyphs the workbench shows: the whole CJK range would bloat every atlas.
    static const ImVector<ImWchar> ranges = [] {
        ImFontGlyphRangesBuilder builder;
        builder.AddText(kTriDexelButtonLabel);
        ImVector<ImWchar> built;
        builder.BuildRanges(&built);
        return built;
    }();
    ImFontAtlas &atlas = *ImGui::GetIO().Fonts;
    if (atlas.Locked)
        return;
    if (atlas.Fonts.empty())
        atlas.AddFontDefault();
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.PixelSnapH = true;
    if (!atlas.AddFontFromFileTTF(font.toLocal8Bit().constData(), kOverlayFontPixels, &merge,
                                  ranges.Data))
        return;
    // Uploaded again at the next frame start, with the merged glyphs.
    atlas.ClearTexData();
    atlas.SetTexID(nullptr);
}

void installDiagnosticWorkbench(Application &application)
{
    addOverlayGlyphs();
    application.workbenchFrame = [] {
        if (!ImGui::GetCurrentContext())
            return;
        DiagnosticActionQueue &queue = DiagnosticActionQueue::instance();
        drawDiagnosticMenuBar(queue);
        drawToolpath4DPanel(queue);
        drawTriDexelSimulationPanel(queue);
        if (const std::function<void()> &controls = settings().drawSimulationControls)
            controls();
        drawDiagnosticStatusBar(queue);
        if (causeException) {
            causeException = false;
            // Exercises the frame's failure path; the view reports it and keeps drawing.
            throw std::runtime_error("CauseException");
        }
    };
    application.workbenchHovered = [] { return isDiagnosticUiHovered(); };
    // The view's G-code viewer, unless a real one is plugged in already.
    const auto *viewer = application.gcodeViewer.get();
    if (!viewer || typeid(*viewer) == typeid(GcodeLayer))
        application.gcodeViewer = std::make_unique<WorkbenchGcodePlayer>();
}

std::string outputPath(const std::string &fileName)
{
    const QString folder = AppDataPaths::path(QString::fromLatin1(kOutputFolder));
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return (folder + QLatin1Char('/') + QString::fromStdString(fileName)).toStdString();
}

} // namespace workbench
