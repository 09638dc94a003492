/*
 * Draws the workbench's menus and windows inside the view's Dear ImGui frame and turns clicks into
 * changes to the scene, the render settings and files. installDiagnosticWorkbench stores the
 * project and sets the frame callback; each frame then draws the menu bar, the panels and the
 * status bar, which drains the action queue last. Some items act at once, while queued ones run
 * after the windows are closed. State that outlives a frame sits in function-local statics behind
 * settings() and voxelSimulation().
 */
#include "DiagnosticWorkbench.h"

#include "internal/WorkbenchMenus.h"
#include "internal/Toolpath4DPanel.h"
#include "internal/TriDexelPanel.h"

#include "DiagnosticActionQueue.h"
#include "internal/WorkbenchGcodePlayer.h"

#include <platform/AppDataPaths.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <render/core/PostPassAO.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/view/VoxelPreviewRenderer.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <imgui.h>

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

// What the menus share.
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

VoxelPreviewRenderer *voxelPreview()
{
    Application *a = app();
    // The cast gives null for a preview of another kind as well, so callers must check the result.
    return a ? dynamic_cast<VoxelPreviewRenderer *>(a->heightMapPreview.get()) : nullptr;
}

// An empty action draws the item disabled. A click only queues the action, so whatever it captures
// must still be alive when the queue is drained.
void queued(DiagnosticActionQueue &queue, const char *label, const char *shortcut,
            DiagnosticActionQueue::Action action)
{
    if (ImGui::MenuItem(label, shortcut, false, static_cast<bool>(action)))
        queue.append(std::move(action));
}

void unavailable(const char *label, const char *shortcut)
{
    ImGui::MenuItem(label, shortcut, false, false);
}

// Returns a copy of the list, so a caller can loop over it while the selection changes; the copy
// does not keep the meshes alive.
std::vector<Mesh *> selectedMeshes()
{
    Scene *s = scene();
    return s ? s->selection : std::vector<Mesh *>();
}

// A null mesh is ignored, so the result of a create call can be passed in directly.
void addToScene(Mesh *mesh)
{
    if (Scene *s = scene(); s && mesh)
        s->add(mesh);
}

namespace {

constexpr char kOutputFolder[] = "workbench";
constexpr char kPathDumpFile[] = "FksPaths.txt";
// Fonts with the CJK glyphs of the workbench's texts, as Debian installs them; the default
// font has Latin letters only.
constexpr const char *kCjkFontFiles[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                         "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"};
// The default font's size.
constexpr float kOverlayFontPixels = 13.0f;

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
    // EndMenu may be called only after BeginMenu returned true, hence the early return.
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
        // The lambda captures the pointer to the string literal, not the item: the array is gone
        // by the time the queue runs, the literal is not.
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
    // BeginMenu stands last in the condition, so a missing pass or disabled AO returns before a
    // submenu is opened that would need EndMenu.
    if (!ao || !a.ssaoEnabled || !ImGui::BeginMenu("AO Settings"))
        return;
    // Each control edits a local copy, and the pass is written only in a frame where the value
    // changed.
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
    // The order is the meaning of debugView, because the combo stores the index: "Composite" is 0
    // and "Depth" is 3.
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
    // The path is tested before open(), so a folder that could not be made is reported like a file
    // that could not be opened.
    if (path.empty() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fputs("Path Txt File Open Failed\n", stderr);
        return;
    }
    // Set before the text goes in; the permissions stay with the file when commit() renames it
    // into place.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Needs a scene: the "ArcFitter" item tests for one before it calls.
    file.write(QByteArray::fromStdString(pathDumpText(currentDesignItemPaths(*scene()))));
    // A failed write shows up here too, since QSaveFile remembers it and commit() then returns
    // false.
    if (!file.commit())
        std::fputs("Path Txt File Open Failed\n", stderr);
}

void debugMenu(DiagnosticActionQueue &)
{
    if (!ImGui::BeginMenu("Debug"))
        return;
    Application *a = app();
    // MenuItem comes first in these conditions so that the item is drawn even without a scene;
    // only the effect of the click depends on one.
    if (ImGui::MenuItem("wireframe") && scene()) {
        for (Mesh *mesh : scene()->selection)
            if (mesh && mesh->material)
                mesh->material->wireframe = !mesh->material->wireframe;
    }
    // Without an application the item is disabled and MenuItem returns false, so the body never
    // dereferences a null pointer.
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

// The bars are placed by code in every frame, so moving, resizing and saved positions are switched
// off; a click on one does not raise it above the other windows.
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
    // Stored before the meshes are looked up, so the choice is kept even when the scene has no
    // tool marker yet.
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

DesignItem *workbenchDesignItem()
{
    ProjectManager *project = settings().project;
    return project ? project->currentDesignItem() : nullptr;
}

// "12abc" gives 12 and "abc" gives 0; the text must not be null.
int sliceNumberOf(const char *text) { return std::atoi(text); }

std::string pathDumpText(const std::vector<GCodeGeometry *> &paths)
{
    std::string text;
    // Reused for each line; snprintf never writes past its end.
    char line[256];
    for (std::size_t n = 0; n < paths.size(); ++n) {
        const auto &points = paths[n]->position.values;
        const auto &colours = paths[n]->color.values;
        // Blocks are numbered from 0 by position in the list: a first path with two points starts
        // with "path_ 0(count:2):". The entries must not be null.
        std::snprintf(line, sizeof line, "path_ %zu(count:%zu):\n", n, points.size());
        text += line;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Points beyond the end of the colour list are written as black: with three points and
            // one colour, the last two lines end in "0.00 0.00 0.00".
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
    DesignItem *item = workbenchDesignItem();
    if (!item)
        return found;
    for (int i = 0; i < item->getPathList().size(); ++i) {
        Paths *paths = item->getPathList().at(i);
        if (!paths)
            continue;
        // Within one path the order is that of the map's entries and then of their ids. An id the
        // scene does not find, or a mesh with another kind of geometry, is skipped, so the result
        // can be shorter than the id lists.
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
    // Set again in each frame, before Begin, so that the bar follows the view's width; the lower
    // bound of 50 keeps the width positive while the view has none.
    ImGui::SetNextWindowSize(ImVec2(std::max(viewport->Size.x, 50.0f), ImGui::GetFrameHeight()), ImGuiCond_Always);
    // End must be called whatever Begin returned, but EndMenuBar only after a true BeginMenuBar,
    // which is why End stands outside this block.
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
    // A height of 0 lets Dear ImGui fit the window to its content.
    ImGui::SetNextWindowSize(ImVec2(std::max(viewport->Size.x, 50.0f), 0.0f), ImGuiCond_Always);
    ImGui::Begin("BottomStatusBar", nullptr, kBarFlags);
    ImGui::End();
    // Must stay after End(): an action that throws then leaves no window of this function open.
    queue.runPending();
}

bool isDiagnosticUiHovered() { return ImGui::GetCurrentContext() && ImGui::IsAnyItemHovered(); }

void addOverlayGlyphs()
{
    if (!ImGui::GetCurrentContext())
        return;
    QString font;
    // The first file found wins, so the order of the list is the order of preference.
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
    // Dear ImGui locks the atlas while a frame is being built and it must not change then, so a
    // call made inside a frame adds nothing.
    if (atlas.Locked)
        return;
    // Merge mode adds glyphs to a font already in the atlas, so there has to be one before the
    // merge.
    if (atlas.Fonts.empty())
        atlas.AddFontDefault();
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.PixelSnapH = true;
    // The atlas keeps the pointer to the ranges and reads it when it is built later; they are
    // static so that they outlive this call.
    if (!atlas.AddFontFromFileTTF(font.toLocal8Bit().constData(), kOverlayFontPixels, &merge,
                                  ranges.Data))
        return;
    // Uploaded again at the next frame start, with the merged glyphs.
    atlas.ClearTexData();
    atlas.SetTexID(nullptr);
}

void installDiagnosticWorkbench(Application &application, ProjectManager &project)
{
    settings().project = &project;
    // Has an effect only when a Dear ImGui context is already current.
    addOverlayGlyphs();
    application.workbenchFrame = [] {
        if (!ImGui::GetCurrentContext())
            return;
        DiagnosticActionQueue &queue = DiagnosticActionQueue::instance();
        // The order matters: menus and panels may append actions, and the status bar drains the
        // queue at the end, so a click is acted on in the same frame.
        drawDiagnosticMenuBar(queue);
        drawToolpath4DPanel(queue);
        drawTriDexelSimulationPanel(queue);
        if (const std::function<void()> &controls = settings().drawSimulationControls)
            controls();
        drawDiagnosticStatusBar(queue);
        if (causeException) {
            // Cleared before the throw, so one request raises one exception rather than one in
            // each frame. By now the windows are closed and the queue is drained.
            causeException = false;
            // Exercises the frame's failure path; the view reports it and keeps drawing.
            throw std::runtime_error("CauseException");
        }
    };
    application.workbenchHovered = [] { return isDiagnosticUiHovered(); };
    // The view's G-code viewer, unless a real one is plugged in already.
    const auto *viewer = application.gcodeViewer.get();
    // typeid compares the exact type: an empty slot or a plain GcodeLayer is replaced, while a
    // viewer of a derived class is kept. A second install therefore leaves the player in place.
    if (!viewer || typeid(*viewer) == typeid(GcodeLayer))
        application.gcodeViewer = std::make_unique<WorkbenchGcodePlayer>();
}

std::string outputPath(const std::string &fileName)
{
    const QString folder = AppDataPaths::path(QString::fromLatin1(kOutputFolder));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return {};
    // Applied at each call, so a folder that existed with wider permissions is narrowed too; the
    // owner's execute bit is needed to enter it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return (folder + QLatin1Char('/') + QString::fromStdString(fileName)).toStdString();
}

} // namespace workbench
