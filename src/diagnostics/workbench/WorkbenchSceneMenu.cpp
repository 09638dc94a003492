// The workbench's scene, camera and coordinate menus.
#include "internal/WorkbenchMenus.h"

#include "DiagnosticWorkbench.h"

#include <render/primitives/MeshBasicMaterial.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/core/Camera.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/CameraFit.h>
#include <render/view/VoxelPreviewRenderer.h>
#include <render/scene/MeshColor.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>

#include <glm/gtc/matrix_transform.hpp>

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

namespace workbench {

namespace {

// Builds the Scene, Camera and Axis menus together with the helpers that create meshes, mirror
// them, move the camera and add coordinates. Items either act while the menu is drawn or queue a
// callback, and the callbacks fetch the application, scene or selection anew and do nothing when
// what they need is absent. New meshes are handed to the scene, and the helper that offers one
// deletes it if the scene does not take it. Mouse placement works in two stages: a menu click
// registers a shape maker with the application, and later grid picks call it. SaveScene and
// LoadScene share the file named here.
constexpr char kSceneFile[] = "test.bin";
// The view's placement mode whose grid picks go to Application::placementCallbacks1.
constexpr int kGridPickMode = 1;

// The eye on the axis through the target, 100 to 500 away, +Z up.
void viewAlong(const glm::vec3 &axis)
{
    Application *a = app();
    if (!a || !a->camera)
        return;
    Camera &camera = *a->camera;
    // Keeps the present viewing distance within limits: 250 stays 250, 30 becomes 100 and 800
    // becomes 500. The axis must have unit length for the result to be the real distance.
    const float distance = std::clamp(glm::distance(camera.eye, camera.target), 100.0f, 500.0f);
    camera.eye = camera.target + axis * distance;
    // Up is fixed to +Z, so the axis must not be parallel to Z, or the view would have no defined
    // roll. This is why ToZ goes through viewAlongZ instead.
    camera.up = glm::vec3(0.0f, 0.0f, 1.0f);
}

void tintSelection(const glm::vec3 &colour)
{
    for (Mesh *mesh : selectedMeshes())
        applyColor(mesh, colour, true);
}

// Attaches a new mesh to the current coordinate node (the scene without one); frees it when
// there is no scene.
void attachNamed(Mesh *mesh, const char *name)
{
    Scene *s = scene();
    if (!mesh)
        return;
    // A null name leaves the mesh with the one it already has.
    if (name)
        mesh->name = name;
    // This function owns the mesh until something accepts it. The scene itself is tried only when
    // the coordinate node refuses, and a mesh refused by both is deleted, so callers must not use
    // the pointer afterwards.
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
    // The box is brought up to date first, since modes 0 to 2 take the mirror centre from it.
    mesh->updateBoundingBox();
    glm::vec3 centre(0.0f);
    // Modes 3 to 5 match neither branch and keep the zero centre.
    if (mode < 3)
        centre = mesh->worldBox.center();
    else if (mode >= 6)
        centre = gridBox().center();
    glm::vec3 scale(1.0f);
    // The remainder picks the axis within each group of three: mode 7 gives 7 % 3 = 1, so Y is
    // negated.
    scale[mode % 3] = -1.0f;
    // Applied from right to left: move the centre to the origin, flip, move back. With the centre
    // at x = 10, a point at x = 12 goes to 2, then -2, then 8.
    const glm::mat4 mirror = glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), scale) *
                             glm::translate(glm::mat4(1.0f), -centre);
    Mesh *copy = mesh->clone();
    const glm::mat4 world = mirror * mesh->worldMatrix;
    // A copy that neither the node nor the scene takes still belongs to this function and is
    // deleted.
    if (!s->attachToAxisNode(copy) && !s->add(copy)) {
        delete copy;
        return nullptr;
    }
    // The matrix is set after attaching, so the mirrored placement is the last one applied to the
    // copy.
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
    // The maker is moved into the callback because it has to outlive the menu click. The scene is
    // looked up at each pick, as it may have changed since registration.
    a->placementCallbacks1.push_back([make = std::move(make)](const glm::vec3 &picked, float *, bool &) {
        Scene *s = scene();
        if (!s)
            return;
        AxisNodeMesh *node = s->currentAxisNode();
        const glm::mat4 world = node ? node->worldMatrix : glm::mat4(1.0f);
        // Takes the picked point from world space into the node's frame; w = 1 makes the node's
        // translation count. With a node shifted 10 along X, a pick at (25, 5, 0) becomes (15, 5,
        // 0).
        const glm::vec3 q(glm::inverse(world) * glm::vec4(picked, 1.0f));
        Mesh *shape = make(glm::vec2(q));
        // The maker receives only X and Y, so the height within the node's frame is added
        // afterwards. A maker may return null, which attachNamed also accepts.
        if (shape && q.z != 0.0f)
            shape->translate(glm::vec3(0.0f, 0.0f, q.z));
        attachNamed(shape, nullptr);
    });
}

} // namespace

void sceneMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Scene"))
        return;
    // The item is tested before the scene so that it is still drawn when there is no scene.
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
        // Nothing happens when the scene holds no mesh of that name.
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
    // The modes follow the groups of attachMirroredCopy: Axis items use 3 to 5, Self items 0 to 2
    // and Content items 6 to 8.
    const struct
    {
        const char *label;
        int mode;
    } mirrors[] = {{"MirrorAxisX", 3},    {"MirrorAxisY", 4},    {"MirrorAxisZ", 5},
                   {"MirrorSelfX", 0},    {"MirrorSelfY", 1},    {"MirrorSelfZ", 2},
                   {"MirrorContentX", 6}, {"MirrorContentY", 7}, {"MirrorContentZ", 8}};
    for (const auto &item : mirrors) {
        // Copied by value because the table is local to this function and a queued callback must
        // not refer to it.
        const int mode = item.mode;
        queued(queue, item.label, nullptr, [mode] {
            const std::vector<Mesh *> selected = selectedMeshes();
            // Only the first selected mesh is mirrored here; the items ending in "s" below mirror
            // the whole selection.
            if (!selected.empty())
                attachMirroredCopy(selected.front(), mode);
        });
    }
    for (const auto &[label, mode] : {std::pair<const char *, int>{"MirrorContentXs", 6},
                                      {"MirrorContentYs", 7}, {"MirrorContentZs", 8}}) {
        // A plain variable is needed because a structured binding cannot be captured by a lambda
        // before C++20.
        const int m = mode;
        queued(queue, label, nullptr, [m] {
            for (Mesh *mesh : selectedMeshes())
                attachMirroredCopy(mesh, m);
        });
    }
    // Only raises a flag; nothing is thrown from inside the menu.
    if (ImGui::MenuItem("CauseException"))
        causeException = true;
    ImGui::EndMenu();
}

namespace {

// Adds the edges as blue lines directly to the scene, not to the current coordinate node as
// attachNamed would. An empty edge list adds nothing.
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
    // The corners lie at a quarter and three quarters of each side. An 800 x 600 view gives (200,
    // 150) and (600, 450), half the width and half the height.
    const glm::vec2 p0(0.25f * camera.width, 0.25f * camera.height);
    const glm::vec2 p1(0.75f * camera.width, 0.75f * camera.height);
    addFrustumMesh(camera.selectionFrustumEdges(p0, p1, true));
    // Made from the same two corners as the drawn edges, so the lines show the region that is used
    // for selecting.
    const std::array<FrustumPlane, 4> planes = camera.selectionFrustumPlanes(p0, p1, true);
    // A point is inside when it is behind none of the planes, which relies on their normals
    // pointing inwards. A point exactly on a plane gives 0 and counts as inside.
    const auto inside = [&planes](const glm::vec3 &p) {
        for (const FrustumPlane &plane : planes)
            if (glm::dot(p - plane.point, plane.normal) < 0.0f)
                return false;
        return true;
    };
    s->selectMeshes(s->meshesInRegion(inside, true), false);
}

} // namespace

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
        // Called last, so it works on a camera that already has its home eye, target and up.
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

namespace {

// Puts the origin at the left middle of the grid: a grid 300 wide gives x = -150. X and Z are
// fixed and only Y comes from the caller; with (0, -1, 0) the axes form a left-handed frame, since
// X cross Y is then -Z.
void addGridCoordinate(const glm::vec3 &y)
{
    if (Scene *s = scene())
        s->addUserCoordinate(glm::vec3(-gridBox().size().x / 2.0f, 0.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.0f), y,
                             glm::vec3(0.0f, 0.0f, 1.0f));
}

// The new coordinate has its origin at the world zero point; callers here give the angles as 0, 50
// or 90.
void createCoordinate(const glm::vec3 &normal, float angle, bool flip)
{
    if (Scene *s = scene())
        s->createUserCoordinate(glm::vec3(0.0f), normal, angle, flip);
}

} // namespace

void axisMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("Axis"))
        return;
    queued(queue, "Camera ToHome", nullptr, [] {
        Application *a = app();
        Scene *s = scene();
        AxisNodeMesh *node = s ? s->currentAxisNode() : nullptr;
        // With no current node the identity matrix stands in, so the camera is aligned to the
        // world axes.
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
        // Clearing the flag does not hide a marker that is already in the scene, so that is done
        // separately below.
        a->showMousePoint = false;
        // The marker may stand where the cursor last was over a model.
        if (Mesh *marker = a->scene ? a->scene->findMesh("mousepoint") : nullptr)
            marker->setVisible(false);
    });
    queued(queue, "simulation display", nullptr, [] {
        // 0.1 mm cells over the machine's grid box.
        if (VoxelPreviewRenderer *preview = voxelPreview()) {
            // The casts cut off fractions, so a side of 12.34 gives 123 cells. A 300 x 200 x 50
            // box gives 3000 x 2000 x 500, and halving the cell size would multiply the total by
            // eight.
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
        // The preview can exist without a height map, so both are checked before writing.
        if (preview && preview->heightMap && !path.empty())
            preview->heightMap->writeHeightMapFile(path);
    });
    ImGui::EndMenu();
}

} // namespace workbench
