// The render application's life: construction, the scene it populates and
// hands over, and the small queries of the view's frame. The frame loop,
// input and scene services are in the other Application*.cpp files.

#include "Application.h"

#include "internal/DepthCompositePass.h"
#include "ModelLoader.h"
#include "MouseTrackRect.h"
#include "internal/PostPass.h"
#include "internal/SelectionOutlinePass.h"
#include "VoxelPreviewRenderer.h"
#include "../scene/Sigs.h"
#include "ViewCube.h"

#include "../core/Camera.h"
#include "../internal/Gl.h"
#include "../core/internal/DataPaths.h"
#include "../core/internal/FrameBuffer.h"
#include "../core/PostPassAO.h"
#include "../core/ShaderProgram.h"
#include "../core/internal/TextRenderer.h"
#include "../primitives/internal/AxisHelper.h"
#include "../primitives/internal/DynamicGeometry.h"
#include "../primitives/internal/GbufferMaterial.h"
#include "../primitives/Geometry.h"
#include "../primitives/GridMesh.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"
#include "../primitives/internal/MeshDashedLineMaterial.h"
#include "../primitives/MeshFactory.h"
#include "../primitives/internal/MeshOutlineMaterial.h"
#include "../primitives/internal/Sprite.h"
#include "../scene/AxisNodeMesh.h"
#include "../scene/CameraFit.h"
#include "../scene/internal/FeatureCache.h"
#include "../scene/internal/FeatureSelection.h"
#include "../scene/internal/FeaturePicking.h"
#include "../scene/ImageAttributes.h"
#include "../scene/internal/PredefinedModels.h"
#include "../scene/Scene.h"
#include "../scene/commands/CommandStack.h"
#include "../scene/gizmo/GizmoController.h"
#include "../scene/gizmo/TransformGizmo.h"

#include <geometry/PointFrames.h>
#include <platform/LargePages.h>
#include <slicer/AreaSlicer.h>

#include <QString>

#include <glm/geometric.hpp>

#include <cstdio>
#include <cstring>

namespace {

Application *gApplication = nullptr;
// Until recognition has results: faces are picked one by one.
EmptyFeatureCache gNoFeatureCache;
NoFeatureSelection gNoFeatureSelection;

void logLine(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

// A software GL bins a frame's triangles in memory it frees once the frame is drawn: tens of
// megabytes for a model of a million triangles, which the next frame would take all the page
// faults for again (up to a third of its time) once the allocator gave it back. A second's
// delay (LargePages::keepFreedMemory) spans the frames of the largest models and still returns
// them once the view is idle. A GPU's driver bins elsewhere, so there the frames leave the
// allocator as it is (a board's ring levels may still set it, for their own memory).
void keepFrameMemory()
{
    static const bool once = [] {
        if (!glGetString) // no GL loaded (a view made without a context)
            return false;
        const auto *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
        if (!renderer || (!std::strstr(renderer, "llvmpipe") && !std::strstr(renderer, "softpipe")))
            return false;
        LargePages::keepFreedMemory();
        return true;
    }();
    (void)once;
}

} // namespace

Application *Application::instance()
{
    return gApplication;
}

Application::Application(std::int32_t width, std::int32_t height,
                         std::int32_t simulationPreviewMode, Scene *sharedScene)
    : viewportWidth(width), viewportHeight(height), featureCache(&gNoFeatureCache),
      featureSelection(&gNoFeatureSelection)
{
    keepFrameMemory();
    // From above, +Z up: a drawing on the table reads as drawn, never mirrored from below.
    camera = std::make_unique<Camera>(width, height, false, kHomeViewDirection * 1000.0f,
                                      glm::vec3(0.0f), glm::vec3(0, 0, 1));
    if (sharedScene) {
        scene = sharedScene;
    } else {
        ownedScene = std::make_unique<Scene>();
        scene = ownedScene.get();
    }
    slicer = std::make_unique<AreaSlicer>(scene);
    featureRecognition = std::make_unique<SceneFeatureRecognition>([this] { return scene; });
    featureCache = featureRecognition.get();
    featureSelection = featureRecognition.get();
    imageEditState = std::make_unique<ImageEditState>();
    modelLoader = std::make_unique<ModelLoader>(imageEditState.get());
    modelLoader->progress = [](int stage) { Sigs::instance()->importProgress(stage); };
    Sigs::instance();
    logLine("scene Init");
    fxaaProgram = std::make_unique<ShaderProgram>();
    // Read from the installation folder, never the working folder.
    fxaaProgram->loadFromFiles(predefinedDataPath("shaders/fxaa.vs"),
                               predefinedDataPath("shaders/fxaa.fs"));
    postPass = std::make_unique<PostPass>(fxaaProgram.get());
    aoPass = std::make_unique<PostPassAO>();
    viewCube = std::make_unique<CustomCubeGizmo>();
    viewCube->homeRequested = [this] { fitAll(); };
    logLine("Binding Init");
    connectSignals();
    TextRenderer::instance().loadFont();
    TextRenderer::instance().setViewport(width, height);
    rubberBand = std::make_unique<MouseTrackRect>();
    gizmoController = std::make_unique<GizmoController>(scene);
    // The gizmo context is process-wide: a new view starts without a drag.
    TransformGizmo::ResetContext();
    TransformGizmo::InitRenderer();
    TransformGizmo::SetViewportSize(width, height);
    populateScene();
    for (int i = 0; i < 9; ++i)
        pathObjects.push_back(std::make_unique<SceneService>(scene));
    gApplication = this;
    dashedLineMaterial = std::make_unique<MeshDashedLineMaterial>();
    dashedLineMaterial->buildProgram();
    outlineMaterial = std::make_unique<MeshOutlineMaterial>();
    outlineMaterial->buildProgram();
    outlinePass = std::make_unique<SelectionOutlinePass>();
    heightMapPreview = std::make_unique<VoxelPreviewRenderer>(scene);
    voxelPreviewRenderer = std::make_unique<DepthCompositePass>();
    voxelPreviewRenderer->initVoxelPreview();
    voxelPreviewRenderer->resizeVoxelPreview(width, height);
    simulationPreview = std::make_unique<SimulationLayer>();
    simulationPreview->setSimulationPreviewMode(simulationPreviewMode);
    gcodeViewer = std::make_unique<GcodeLayer>();
}

void Application::populateScene()
{
    scene->viewCamera = camera.get();
    camera->axisMirrored = [this] { return scene->isAxisMirrored(); };
    camera->axisNodeMatrix = [this]() -> std::optional<glm::mat4> {
        if (AxisNodeMesh *node = scene->currentAxisNode())
            return node->worldMatrix;
        return std::nullopt;
    };
    if (!scene->gbufferMaterial) {
        scene->gbufferMaterial = std::make_unique<GbufferMaterial>();
        scene->gbufferMaterial->buildProgram();
        scene->gbufferMaterial->name = "GbufferMaterial";
    }
    gizmoController->scene = scene;
    gizmoController->setTargets({});
    // A cleared selection (a load, a new scene) may have freed what the gizmo
    // and the hover cache point at.
    scene->selectionChanged = [this](const std::vector<Mesh *> &selection) {
        if (!selection.empty())
            return;
        gizmoController->setTargets({});
        gizmoController->visible = false;
        hoverList.clear();
        hoveredMeshes.clear();
        hoverValid = false;
    };
    hoverList.clear();
    hoveredMeshes.clear();
    hoverValid = false;
    // The scene library cannot see the hub: its announcements pass through.
    scene->transformApplied = [](const MessageTransform &m) {
        Sigs::instance()->transformApplied(m);
    };
    scene->imageTransformed = [](const Image_Attr &a) { Sigs::instance()->imageTransformed(a); };
    scene->gridChanged = [](const glm::vec3 &size) { Sigs::instance()->gridChanged(size); };
    scene->selectionModified = [](const std::vector<Mesh *> &meshes, bool flag) {
        Sigs::instance()->selectionModified(meshes, flag);
    };
    // Edits reach the scene through its command stack; each one wants a frame.
    watchedStack = CommandStack::orShared(scene->commandStack);
    watchedStack->changed = [this] {
        if (frameRequested)
            frameRequested();
    };

    GridMesh *grid = makeGridMesh(glm::vec3(-200, -200, -5), glm::vec3(200, 200, 5),
                                  glm::vec3(0.529f));
    grid->name = "grid";
    grid->pickable = false;
    grid->updateBoundingBox();
    logLine("grid create");
    scene->addUnsaved(grid);
    logLine("grid Init");
    Mesh *marker = makeSphereMesh(glm::vec3(0, 100000, 0), 2.0f);
    marker->name = "mousepoint";
    marker->setVisible(false);
    marker->pickable = false;
    scene->addUnsaved(marker);
    logLine("FAAA Init");
    // The predefined models load their axis through the application's loader.
    predefinedModels = std::make_unique<PredefinedModels>(scene, [this](const std::string &path) {
        const std::vector<Mesh *> meshes =
            modelLoader->loadModelTree(QString::fromStdString(path).toStdWString(), false);
        return meshes.empty() ? nullptr : meshes.front();
    });
    scene->predefinedModels = predefinedModels.get();
    // A scene that came with its work origin (a project opened before the view) shows it.
    if (AxisNodeMesh *node = scene->currentAxisNode())
        scene->placeOriginMarker(*node);
    Mesh *box = makeBoxLineMesh(glm::vec3(0.0f), glm::vec3(100.0f), glm::vec3(0.5f));
    box->setVisible(false);
    box->pickable = false;
    box->kind = MeshKind::BoxOutline;
    box->name = "highlightbox";
    scene->addUnsaved(box);
    logLine("AxisHelper Init");
    axisHelper = new AxisHelper(30.0f);
    axisHelper->placeAt(glm::vec3(0, 0, 5));
    axisHelper->setVisible(false);
    scene->addUnsaved(axisHelper);
    logLine("AxisMesh Circle init");
    for (Mesh *axis : predefinedModels->cornerMarkers()) {
        auto *sprite = new Sprite(glm::vec2(4.0f), predefinedDataPath("circle.png"));
        sprite->setPivot(axis->getPivot());
        sprite->setVisible(false);
        scene->addToLayer(SceneLayer::AxisSprite, sprite);
    }
    auto *dynamicMesh = new Mesh(new DynamicGeometry(), new MeshBasicMaterial(glm::vec3(1, 1, 0)),
                                 MeshKind::Ordinary);
    dynamicMesh->name = kDynamicMeshName;
    // Nothing draws into it yet: shown, its placeholder square flickers against the models at
    // the table's height, and only in views opened on a scene that already had its node.
    dynamicMesh->setVisible(false);
    dynamicMesh->pickable = false;
    if (!scene->attachToAxisNode(dynamicMesh))
        delete dynamicMesh;
}

void Application::disconnectScene()
{
    scene->selectionChanged = nullptr;
    scene->transformApplied = nullptr;
    scene->imageTransformed = nullptr;
    scene->gridChanged = nullptr;
    scene->selectionModified = nullptr;
    if (watchedStack)
        watchedStack->changed = nullptr;
    watchedStack = nullptr;
}

void Application::setScene(Scene *sharedScene)
{
    if (!sharedScene || sharedScene == scene)
        return;
    predefinedModels.reset();
    disconnectScene();
    scene = sharedScene;
    // The slicer's stored preview uuids name meshes of the old scene.
    slicer = std::make_unique<AreaSlicer>(scene);
    ownedScene.reset();
    for (auto &object : pathObjects)
        object->scene = scene;
    populateScene();
}

Application::~Application()
{
    camera.reset();
    if (scene) {
        scene->predefinedModels = nullptr;
        scene->viewCamera = nullptr;
        disconnectScene();
    }
    gbufferTarget.reset();
    colorTarget.reset();
    outlinePass.reset();
    postPass.reset();
    fxaaProgram.reset();
    aoPass.reset();
    rubberBand.reset();
    viewCube.reset();
    predefinedModels.reset();
    gizmoController.reset();
    heightMapPreview.reset();
    voxelPreviewRenderer.reset();
    simulationPreview.reset();
    dexelSimulator.reset();
    pathObjects.clear();
    gcodeViewer.reset();
    modelLoader.reset();
    removedPaths.clear();
    slicer.reset();
    ownedScene.reset();
    TransformGizmo::ShutdownRenderer();
    Sigs::release();
    if (gApplication == this)
        gApplication = nullptr;
}

void Application::notify(const std::string &text)
{
    if (messageCallback)
        messageCallback(text);
}

void Application::gridWorldBox(Box3 &out)
{
    if (Mesh *grid = scene->findMesh("grid"))
        out = grid->worldBoundingBox();
}

Box3 Application::gridBoundingBox()
{
    Box3 box;
    gridWorldBox(box);
    return box;
}

PathPointInfo Application::closestPathPointInfo(Mesh *mesh, const glm::vec3 &worldPoint,
                                                AxisNodeMesh *axisNode)
{
    PathPointInfo info;
    if (!mesh || !mesh->geometry || mesh->geometry->position.values.empty())
        return info;
    if (!axisNode)
        axisNode = scene->currentAxisNode();
    const glm::vec3 local = glm::vec3(glm::inverse(mesh->worldMatrix) * glm::vec4(worldPoint, 1));
    const Utility::PathProjection hit = Utility::closestPointOnPath(mesh->geometry->position.values, local);
    const glm::mat4 m =
        (axisNode ? glm::inverse(axisNode->worldMatrix) : glm::mat4(1.0f)) * mesh->worldMatrix;
    auto apply = [&m](const glm::vec3 &p) { return glm::vec3(m * glm::vec4(p, 1.0f)); };
    info.closest = apply(glm::vec3(hit.point, hit.z));
    info.segmentStart = apply(hit.segmentStart);
    info.segmentEnd = apply(hit.segmentEnd);
    const glm::vec3 d = info.segmentEnd - info.segmentStart;
    // Coinciding ends have no direction: leave it zero.
    const float length = glm::length(d);
    info.direction = length > 0.0f ? d / length : glm::vec3(0.0f);
    info.name = mesh->name;
    info.uuid = mesh->id;
    return info;
}
