#pragma once

#include "ViewServices.h"

#include "../dexel/DexelSimulatorLayer.h"
#include "../scene/MeshRef.h"

#include <geometry/Box3.h>
#include <import/ImportResult.h>

#include <QImage>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AreaSlicer;
class AxisHelper;
class CustomCubeGizmo;
class FeatureCache;
class FeatureSelection;
class SceneFeatureRecognition;
class AxisNodeMesh;
class Camera;
class CommandStack;
class FrameBuffer;
class Mesh;
class MeshDashedLineMaterial;
class MeshOutlineMaterial;
class ModelLoader;
class ImageEditState;
class MouseTrackRect;
class PostPass;
class PostPassAO;
class PredefinedModels;
class GizmoController;
class Scene;
class SelectionOutlinePass;
class ShaderProgram;

// The path point nearest to a point on a path mesh, in the axis node's frame.
struct PathPointInfo
{
    std::string name;
    // The path mesh's uuid: names need not be unique, so callers find the path by this.
    std::string uuid;
    glm::vec3 segmentStart{0.0f};
    glm::vec3 segmentEnd{0.0f};
    glm::vec3 closest{0.0f};
    glm::vec3 direction{0.0f};
};

// The render application behind the 3D work area: camera, scene, render
// targets and passes, the view's auxiliary meshes, the gizmo and the objects
// of other subsystems that draw into the frame. One per process, made by the
// GL view with its context current and reached by others through instance().
// GUI thread only.
class Application
{
public:
    // The scene is the work area's when given (it outlives the application
    // or is handed over with setScene), else the application's own.
    Application(std::int32_t width, std::int32_t height, std::int32_t simulationPreviewMode,
                Scene *sharedScene = nullptr);
    virtual ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    static Application *instance();

    // One frame into the currently bound frame buffer (the widget's).
    void renderFrame(float dt);
    void notify(const std::string &text);
    void gridWorldBox(Box3 &out);
    PathPointInfo closestPathPointInfo(Mesh *mesh, const glm::vec3 &worldPoint,
                                       AxisNodeMesh *axisNode);

    // Input: button codes 0 pick, 1 pan, 5 rotate, 6 zoom tool, -1 none;
    // actions 1 press, 0 release, -1 move. Coordinates are widget pixels.
    void onMouse(int x, int y, int button, int action);
    void onWheel(int delta);
    void resolvePick(const glm::vec3 &ndc);
    static bool rayHitsBox(const Camera &camera, float ndcX, float ndcY, const Box3 &box,
                           glm::vec3 &point);

    // Scene services.
    void resize(int w, int h);
    // Loads the file through the model loader and places its meshes on the
    // current coordinate node (the scene's root without one); lift raises
    // them by half the grid box's height. Answers the new meshes' names.
    std::vector<std::string> importModels(const std::string &path, int option, bool lift);
    // The same for a file read off the GUI thread (ModelLoader::read): builds
    // its meshes and places them. lastError of the loader says why none.
    std::vector<std::string> importModels(ImportResult read, bool lift);
    // Fits every model (the work area's grid when there is none) into the view, looking from
    // `direction` (unit, from the models towards the eye).
    void frameModels(const glm::vec3 &direction);
    // The same for the stock together with every model.
    void frameStockAndModels(const glm::vec3 &direction);
    // The home view: the stock and every model, from front right above. The view cube's home
    // button, the view's Home and F keys and the page's Fit All.
    void fitAll();
    void requestCapture(std::vector<std::string> names, int width, int height, int viewMode,
                        std::function<void(const QImage &)> callback);
    QImage renderCapture(const std::vector<std::string> &names, int width, int height,
                         int viewMode, bool tight);
    Box3 gridBoundingBox();
    void setAxisSpriteVisible(bool visible);
    bool loadScene(const std::string &path, std::string *error = nullptr);
    bool saveScene(const std::string &path, std::string *error = nullptr);
    Box3 selectionBoundingBox();
    AxisNodeMesh *currentAxisNode();
    bool isSimulationPreviewActive() const;
    bool isSimulationPreviewRunning() const;
    // Whether the picture moves by itself: a camera animation, a simulation preview or a
    // height-map playback. The view keeps drawing frames while it does.
    bool isAnimating() const;
    // Whether the last frame found the scene under the cursor for the cursor and camera it
    // drew: the hover pick answers a frame or two late.
    bool isHoverSettled() const { return hoverSettled; }
    // Asks the view for a frame: the scene changed outside its input (a command ran, undone or
    // redone). May be empty.
    std::function<void()> frameRequested;
    // Moves the view onto another scene (the work area replaced its scene):
    // the view's own meshes are added to it again.
    void setScene(Scene *sharedScene);
    // The area slicer of the 3D pocket operation, bound to the current scene; a scene change
    // gives a new one.
    AreaSlicer *areaSlicer() const { return slicer.get(); }
    // Subscribes to the signal hub's selectMeshes and addSpriteMesh.
    void connectSignals();

    // Names of the passes the last frame ran, in order, for diagnosis.
    std::vector<std::string> framePasses;

    bool shiftOnly = false;
    bool controlOnly = false;
    bool altOnly = false;
    bool addToSelection = false;
    std::int32_t leftButtonMode = 0;
    std::array<float, 8> placementParams1{20, 20, 0, 0, 0, 0, 0, 0};
    std::array<float, 8> placementParams3{20, 20, 20, 20, 20, 20, 20, 20};
    bool placementFlag = false;
    std::int32_t selectionMode = 0;
    bool renderingSuspended = false;
    bool pendingClick = false;
    glm::vec3 pendingClickNdc{0.0f};
    bool gizmoDragging = false;
    std::unique_ptr<Camera> camera;
    std::int32_t viewportWidth = 0;
    std::int32_t viewportHeight = 0;
    bool captureRequested = false;
    std::vector<std::string> captureNames;
    std::int32_t captureWidth = 0;
    std::int32_t captureHeight = 0;
    std::int32_t captureViewMode = 0;
    std::function<void(const QImage &)> captureCallback;
    Scene *scene = nullptr;
    // The picture module's state for the program's life; the loader's
    // picture imports fill it.
    std::unique_ptr<ImageEditState> imageEditState;
    std::unique_ptr<ModelLoader> modelLoader;
    std::unique_ptr<FrameBuffer> gbufferTarget;
    // The digest of what gbufferTarget holds (Scene::drawGbuffer; 0: nothing known) and whether
    // anything drew into it: a frame that would draw the same keeps it.
    std::uint64_t keptGbuffer = 0;
    bool keptOccluders = false;
    std::unique_ptr<FrameBuffer> colorTarget;
    std::unique_ptr<SelectionOutlinePass> outlinePass;
    std::unique_ptr<PostPassAO> aoPass;
    std::unique_ptr<ShaderProgram> fxaaProgram;
    // Built but drawn by no frame.
    std::unique_ptr<PostPass> postPass;
    std::unique_ptr<PredefinedModels> predefinedModels;
    std::unique_ptr<GizmoController> gizmoController;
    std::unique_ptr<CustomCubeGizmo> viewCube;
    std::unique_ptr<MouseTrackRect> rubberBand;
    glm::vec2 mousePosition{0.0f};
    glm::vec2 hoverPixel{-1.0f, -1.0f};
    std::vector<Mesh *> hoveredMeshes;
    bool hoverValid = false;
    glm::vec4 mouseWorldPoint{0.0f};
    AxisHelper *axisHelper = nullptr;
    bool mouseWorldPointValid = false;
    std::function<void(const std::string &)> messageCallback;
    std::unique_ptr<HeightMapLayer> heightMapPreview;
    std::unique_ptr<VoxelLayer> voxelPreviewRenderer;
    std::unique_ptr<GcodeLayer> gcodeViewer;
    std::unique_ptr<SimulationLayer> simulationPreview;
    // Null until a dexel replay is started in the view.
    std::unique_ptr<DexelSimulatorLayer> dexelSimulator;
    // Two generators, the contour ordering, the engraving G-code object and
    // five preview builders, in that order.
    std::vector<std::unique_ptr<SceneService>> pathObjects;
    std::int32_t placementMode = 0;
    using PlacementCallback = std::function<void(const glm::vec3 &, float *params, bool &flag)>;
    std::vector<PlacementCallback> placementCallbacks1;
    std::vector<PlacementCallback> placementCallbacks3;
    std::vector<std::function<void(const glm::vec3 &, const PathPointInfo &, float &, float &)>>
        pathPointCallbacks;
    std::unique_ptr<MeshDashedLineMaterial> dashedLineMaterial;
    std::unique_ptr<MeshOutlineMaterial> outlineMaterial;
    glm::vec3 clearColor{232.0f / 255.0f, 234.0f / 255.0f, 235.0f / 255.0f};
    bool ssaoEnabled = true;
    // Machining feature recognition, which picks whole features of face
    // models; not owned. By default it has found nothing.
    FeatureCache *featureCache;
    FeatureSelection *featureSelection;
    // The scene's own recognition, which featureCache and featureSelection start as: whole
    // features are picked while an object chooser's face choice mode is on.
    std::unique_ptr<SceneFeatureRecognition> featureRecognition;

    // Set while the work area chooses the objects of an operation: a click then selects
    // nothing itself, and what it picked goes to objectsChosen (when set) instead.
    bool chooseObjectMode = false;
    std::function<void(const std::vector<Mesh *> &)> objectsChosen;

    // The diagnostics workbench: while shown, each frame ends with workbenchFrame (inside the
    // view's Dear ImGui frame), and a click on a workbench item (workbenchHovered) does not
    // reach the scene.
    bool workbenchShown = false;
    std::function<void()> workbenchFrame;
    std::function<bool()> workbenchHovered;
    // Whether the "mousepoint" marker follows the surface point under the cursor.
    bool showMousePoint = false;

private:
    void populateScene();
    // Drops the hooks populateScene gave the scene.
    void disconnectScene();
    void hoverUpdate(const std::vector<Mesh *> &picked, bool ready, const glm::ivec2 &pickPixel,
                     const glm::mat4 &view, const glm::mat4 &projection);
    void mousePoint(const std::array<float, 9> &depths, const glm::ivec2 &pickPixel);
    void applySelection(std::vector<Mesh *> meshes);
    // Placement mode 2: a picked path leaves the scene (meshPicked); a click
    // on a selected model hands the path point under it to pathPointCallbacks.
    void removePickedPath(Mesh *path);
    void pickPathPoint(const std::vector<Mesh *> &chosen);
    std::vector<std::string> placeImportedModels(const std::vector<Mesh *> &meshes, bool lift);

    // The command stack whose changes ask for frames.
    CommandStack *watchedStack = nullptr;
    bool hoverSettled = false;
    std::unique_ptr<Scene> ownedScene;
    std::unique_ptr<AreaSlicer> slicer;
    std::vector<MeshRef> removedPaths;
    std::vector<Mesh *> hoverList;
};
