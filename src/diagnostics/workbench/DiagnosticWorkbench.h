#pragma once

#include "VoxelSimulationGrid.h"
#include "VoxelStockEngine.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Application;
class DesignItem;
class Job;
class ProjectManager;
class QImage;
class QProgressDialog;
class DiagnosticActionQueue;
class GCodeGeometry;
class Mesh;
class Scene;

// The diagnostics workbench over the 3D view: a menu bar of settings and
// test actions, drawn inside the view's Dear ImGui frame while
// Application::workbenchShown is on.
namespace workbench {

// The stretches of a "test slice z" simulation, in their order.
enum class SliceZStretch
{
    Reading,
    Cutting,
    Meshing,
};

// Settings the inline items write.
struct WorkbenchSettings
{
    bool toolpath4DWindow = false;
    int sliceNumber = 0;
    // The project whose current design item the workbench reads and adds records to; not
    // owned. Set by installDiagnosticWorkbench.
    ProjectManager *project = nullptr;
    // The project's G-code metadata header, from the work area that owns the project.
    std::function<std::string()> gcodeHeader;
    // The save dialog (title, start path, filter) -> chosen path, empty when cancelled. Null:
    // the platform's dialog.
    std::function<std::string(const std::string &, const std::string &, const std::string &)>
        saveFileName;
    // The simulation panel's "Controls" window: GCODEController's "showSimulationControls"
    // switches it on (null: the item is disabled); drawn in every workbench frame.
    std::function<void()> showSimulationControls;
    std::function<void()> drawSimulationControls;
    // The open dialog (title, start path, filter) -> chosen path, empty when cancelled. Null:
    // the platform's dialog.
    std::function<std::string(const std::string &, const std::string &, const std::string &)>
        openFileName;
    // The folder dialog (title, start folder) -> chosen folder, empty when cancelled. Null: the
    // platform's dialog.
    std::function<std::string(const std::string &, const std::string &)> chooseFolder;
    // Shows a picture in a window of that title. Null: a window that closes at a key.
    std::function<void(const std::string &, const QImage &)> showPicture;
    // Starts the window's export job on the export panel's checked toolpaths, as a program for
    // a file; `done` gets the program text, empty when the export failed or was stopped. The
    // export's job, whose progress is followed and whose cancel stops it; null, and done never
    // called, when the panel has no toolpaths or the export does not start. Null: "test slice
    // z" is disabled.
    std::function<Job *(std::function<void(std::string)> done)> exportPanelProgram;
    // The window's progress dialog for "test slice z", made once and owned by the window, its
    // texts set in the current language at each call. The item moves it, takes its canceled as
    // its Stop and resets it at its end. Null: the item runs without one.
    std::function<QProgressDialog *()> sliceZProgress;
    // Told how far each stretch of a "test slice z" simulation has got, from 0 to 1, each time
    // before the stretch asks whether it was stopped; on the simulation's threads (the read's
    // may be one of the reader's own). Taken as a run starts its simulation. Null: nobody is
    // told.
    std::function<void(SliceZStretch, double)> sliceZFollower;
};
WorkbenchSettings &settings();
// A run of "test slice z" goes: its program is written or simulated, or it ends after its Stop.
bool sliceZRunning();
// The current design item of the workbench's project; null without a project or an item.
DesignItem *workbenchDesignItem();

// The voxel simulation of the "VoxelSimulation" menu: "Init" builds the grid once.
struct VoxelSimulationState
{
    bool initialised = false;
    bool visible = false;
    bool playing = false;
    std::unique_ptr<VoxelGrid> grid;
    ToolModel tool;
    // The grid mirrored on the OpenCL device; null or not ready without one.
    std::unique_ptr<VoxelStockEngine> engine;
};
// Stores the flag and shows or hides the voxel tool marker meshes, when the scene has them.
void setVoxelToolVisible(bool visible);
VoxelSimulationState &voxelSimulation();

// The layer the workbench's own meshes go to when there is no coordinate node.
inline constexpr char kWorkbenchGeometryLayer[] = "Geometry";
// The application's scene, or null.
Scene *workbenchScene();

void drawDiagnosticMenuBar(DiagnosticActionQueue &queue);
// Draws the (empty) status window, then drains the queue.
void drawDiagnosticStatusBar(DiagnosticActionQueue &queue);
// Whether a workbench item is under the mouse.
bool isDiagnosticUiHovered();

// Merges the CJK glyphs of the workbench's texts into the current Dear ImGui font atlas, from
// a system font when one is installed; the atlas is uploaded again at the next frame start.
void addOverlayGlyphs();

// Hooks the workbench into the application's frame and mouse handler (and adds its glyphs);
// it works on `project`, which must outlive the application.
void installDiagnosticWorkbench(Application &application, ProjectManager &project);

// Where the workbench writes its files: the per-user folder
// "<AppData>/workbench", made owner-only on first use; never the working
// folder. Empty when the folder cannot be made.
std::string outputPath(const std::string &fileName);

// The path dump of "ArcFitter": one block per toolpath mesh, "path_ N(count:M):" and one
// line per point, position with 16 decimals and colour with 2.
std::string pathDumpText(const std::vector<GCodeGeometry *> &paths);
// The toolpath meshes of the workbench project's current design item, in its path order.
std::vector<GCodeGeometry *> currentDesignItemPaths(Scene &scene);

// "get centerline": the centre of each 1 mm cut of the meshes across X, in world coordinates,
// in ascending X; empty without meshes.
std::vector<glm::vec3> selectionCentreLine(const std::vector<Mesh *> &meshes);

// The C atoi rules the slice field uses: leading digits, 0 without any.
int sliceNumberOf(const char *text);

} // namespace workbench
