#include "Application.h"

#include "MouseTrackRect.h"
#include "PostPass.h"
#include "SelectionOutlinePass.h"
#include "Sigs.h"
#include "ViewCube.h"

#include "../core/Camera.h"
#include "../core/DataPaths.h"
#include "../core/FrameBuffer.h"
#include "../core/PostPassAO.h"
#include "../core/ShaderProgram.h"
#include "../core/TextRenderer.h"
#include "../internal/Gl.h"
#include "../primitives/AxisHelper.h"
#include "../primitives/DynamicGeometry.h"
#include "../primitives/GbufferMaterial.h"
#include "../primitives/GridMesh.h"
#include "../primitives/Mesh.h"
#include "../primitives/MeshBasicMaterial.h"
#include "../primitives/MeshDashedLineMaterial.h"
#include "../primitives/MeshFactory.h"
#include "../primitives/MeshOutlineMaterial.h"
#include "../primitives/Sprite.h"
#include "../scene/AxisNodeMesh.h"
#include "../scene/FeatureCache.h"
#include "../scene/FeatureSelection.h"
#include "../scene/PredefinedModels.h"
#include "../scene/Scene.h"
#include "../scene/commands/CommandStack.h"
#include "../scene/commands/SelectCommand.h"
#include "../scene/commands/TransCommand.h"
#include "../scene/gizmo/GizmoController.h"
#include "../scene/gizmo/TransformGizmo.h"

#include <geometry/PointFrames.h>
#include <import/ModelLoader.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

float largestDifference(const glm::mat4 &a, const glm::mat4 &b)
{
    float d = 0.0f;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            d = std::max(d, std::fabs(a[c][r] - b[c][r]));
    return d;
}

bool containsMesh(const std::vector<Mesh *> &list, const Mesh *m)
{
    return std::find(list.begin(), list.end(), m) != list.end();
}

bool visibleChain(const Mesh *m)
{
    for (; m; m = m->parent)
        if (!m->isVisible())
            return false;
    return true;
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
    camera = std::make_unique<Camera>(width, height, false, glm::vec3(-1000, 1000, -1000),
                                      glm::vec3(0.0f), glm::vec3(0, 1, 0));
    if (sharedScene) {
        scene = sharedScene;
    } else {
        ownedScene = std::make_unique<Scene>();
        scene = ownedScene.get();
    }
    modelLoader = std::make_unique<ModelLoader>();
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
    toolpathBuilder = std::make_unique<SceneService>(scene);
    logLine("path_generator init");
    for (int i = 0; i < 9; ++i)
        pathObjects.push_back(std::make_unique<SceneService>(scene));
    logLine("laserpathgenerator init");
    gApplication = this;
    dashedLineMaterial = std::make_unique<MeshDashedLineMaterial>();
    dashedLineMaterial->buildProgram();
    outlineMaterial = std::make_unique<MeshOutlineMaterial>();
    outlineMaterial->buildProgram();
    outlinePass = std::make_unique<SelectionOutlinePass>();
    heightMapPreview = std::make_unique<HeightMapLayer>();
    voxelPreviewRenderer = std::make_unique<VoxelLayer>();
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
    dynamicMesh->name = "dgmesh";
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
}

void Application::setScene(Scene *sharedScene)
{
    if (!sharedScene || sharedScene == scene)
        return;
    predefinedModels.reset();
    disconnectScene();
    scene = sharedScene;
    ownedScene.reset();
    for (auto &object : pathObjects)
        object->scene = scene;
    toolpathBuilder->scene = scene;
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
    toolpathBuilder.reset();
    pathObjects.clear();
    gcodeViewer.reset();
    modelLoader.reset();
    removedPaths.clear();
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
    return info;
}

// ---- Frame ---------------------------------------------------------------

void Application::renderFrame(float dt)
{
    framePasses.clear();
    if (!camera || renderingSuspended)
        return;
    camera->advanceAnimation(dt);
    const float r = camera->pixelRatio;
    const int scaledW = static_cast<int>(static_cast<float>(viewportWidth) * r);
    const int scaledH = static_cast<int>(static_cast<float>(viewportHeight) * r);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glViewport(0, 0, viewportWidth, viewportHeight);

    // Hover pick: asynchronous, the result of an earlier frame.
    framePasses.push_back("hover-pick");
    PickReadback probe;
    probe.depths.fill(1.0f);
    const int px = static_cast<int>(mousePosition.x - 3.0f);
    const int py = static_cast<int>(static_cast<float>(viewportHeight - 4) - mousePosition.y);
    std::vector<Mesh *> picked = scene->pick(camera.get(), px, py, 6, 6, false, true, &probe);
    const bool ready = probe.fresh && probe.valid;
    const glm::ivec2 pickPixel(probe.depthCentre[0], probe.depthCentre[1]);
    bool useMousePoint = ready;
    if (pendingClick) {
        framePasses.push_back("pending-click");
        pendingClick = false;
        resolvePick(pendingClickNdc);
    } else {
        useMousePoint = ready && [&] {
            hoverUpdate(picked, ready, pickPixel, probe.view, probe.projection);
            return hoverValid;
        }();
    }
    picked.clear();
    mouseWorldPointValid = false;
    mouseWorldPoint.w = 0.0f;
    if (useMousePoint) {
        framePasses.push_back("mouse-point");
        mousePoint(probe.depths, pickPixel);
    }

    const bool ssao = ssaoEnabled && colorTarget;
    if (ssao) {
        if (!gbufferTarget)
            return;
        framePasses.push_back("gbuffer");
        gbufferTarget->bind();
        glViewport(0, 0, scaledW, scaledH);
        scene->drawGbuffer(camera.get(), scene->gbufferMaterial.get());
        gbufferTarget->unbind();
        colorTarget->bind();
    }
    gizmoController->update(camera.get());
    if (predefinedModels)
        predefinedModels->update(*camera);

    framePasses.push_back("main");
    glViewport(0, 0, scaledW, scaledH);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 0.5f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->draw(camera.get());

    if (simulationPreview) {
        framePasses.push_back("simulation");
        simulationPreview->renderSimulationFrame(camera.get());
        simulationPreview->updateSimulationPreview();
    }
    if (gcodeViewer) {
        framePasses.push_back("gcode");
        gcodeViewer->draw(camera->viewMatrix(), camera->projectionMatrix());
    }
    if (outlinePass && outlineMaterial) {
        framePasses.push_back("outline");
        outlinePass->render(camera.get(), outlineMaterial.get(), scene->selection);
    }
    if (heightMapPreview) {
        framePasses.push_back("heightmap");
        const glm::vec3 s = gridBoundingBox().size();
        heightMapPreview->setOffset(glm::vec3(-s.x / 2.0f, -s.y / 2.0f, s.z / 2.0f));
        heightMapPreview->draw(camera.get());
        heightMapPreview->playbackStep(dt);
    }
    if (captureRequested) {
        framePasses.push_back("capture");
        const QImage image =
            renderCapture(captureNames, captureWidth, captureHeight, captureViewMode, true);
        auto callback = std::move(captureCallback);
        captureRequested = false;
        captureCallback = nullptr;
        if (callback)
            callback(image);
        if (ssao)
            colorTarget->bind();
        glViewport(0, 0, scaledW, scaledH);
    }
    if (rubberBand && !camera->dragStartedInRegion && rubberBand->active) {
        framePasses.push_back("rubber-band");
        glDisable(GL_DEPTH_TEST);
        rubberBand->draw(camera.get());
        glEnable(GL_DEPTH_TEST);
    }
    if (ssao) {
        framePasses.push_back("composite");
        colorTarget->unbind();
        aoPass->inputTextures["rt_map"] = {colorTarget->attachments.at(0).first, GL_TEXTURE_2D};
        aoPass->inputTextures["gDepth"] = {gbufferTarget->attachments.at(0).first, GL_TEXTURE_2D};
        aoPass->inputTextures["gNormal"] = {gbufferTarget->attachments.at(1).first, GL_TEXTURE_2D};
        glViewport(0, 0, scaledW, scaledH);
        aoPass->draw(camera.get(), scaledW, scaledH);
    }
    framePasses.push_back("gizmo");
    glEnable(GL_BLEND);
    TransformGizmo::Flush(*camera);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (viewCube) {
        framePasses.push_back("view-cube");
        viewCube->draw(camera.get());
    }
}

void Application::hoverUpdate(const std::vector<Mesh *> &picked, bool ready,
                              const glm::ivec2 &pickPixel, const glm::mat4 &view,
                              const glm::mat4 &projection)
{
    if (!ready)
        return;
    Mesh *excluded = scene->pickExcludedMesh;
    const float hCam = camera->height;
    const float dx = mousePosition.x - static_cast<float>(pickPixel.x);
    const float dy = mousePosition.y - (hCam - 1.0f - static_cast<float>(pickPixel.y));
    const bool near = std::sqrt(dx * dx + dy * dy) <= 8.0f;
    const bool sameCamera = largestDifference(view, camera->viewMatrix()) <= 0.001f &&
                            largestDifference(projection, camera->projectionMatrix()) <= 0.001f;
    auto unhoverMissing = [](const std::vector<Mesh *> &from, const std::vector<Mesh *> &keep) {
        if (from.back()->kind == MeshKind::FaceSelectable) {
            for (Mesh *m : from)
                if (!containsMesh(keep, m))
                    m->setHover(false);
        } else if (!containsMesh(keep, from.back())) {
            from.back()->setHover(false);
        }
    };
    if (near && sameCamera) {
        if (!hoverList.empty() && hoverList.back() != excluded)
            unhoverMissing(hoverList, picked);
        hoverList = picked;
        hoveredMeshes = hoverList;
        hoverPixel = glm::vec2(static_cast<float>(pickPixel.x),
                               hCam - 1.0f - static_cast<float>(pickPixel.y));
        hoverValid = true;
        if (!hoverList.empty() && hoverList.back() != excluded) {
            Mesh *last = hoverList.back();
            if (last->kind == MeshKind::FaceSelectable) {
                for (Mesh *m : hoverList) {
                    const bool skip =
                        m->secondFaces.empty()
                            ? (m->secondFace != -1 && m->pickedFace == m->secondFace)
                            : std::find(m->secondFaces.begin(), m->secondFaces.end(),
                                            m->pickedFace) != m->secondFaces.end();
                    if (!skip)
                        m->setHover(true);
                }
            } else if (last->kind != MeshKind::NotPickable) {
                last->setHover(true);
            }
        }
    } else {
        if (!picked.empty() && picked.back() != excluded)
            unhoverMissing(picked, hoverList);
        hoveredMeshes.clear();
        hoverValid = false;
    }
}

void Application::mousePoint(const std::array<float, 9> &depths, const glm::ivec2 &pickPixel)
{
    const float n = camera->zNear;
    const float f = camera->zFar;
    int chosen = -1;
    for (int i = 0; i < 9; ++i) {
        const float z = depths[static_cast<std::size_t>(i)];
        const float L = 2.0f * n * f / (f + n - (2.0f * z - 1.0f) * (f - n));
        if (n < L && L < f - 10.0f) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        if (Mesh *marker = scene->findMesh("mousepoint"))
            marker->setVisible(false);
        return;
    }
    const float z = depths[static_cast<std::size_t>(chosen)];
    const glm::vec4 clip(static_cast<float>(pickPixel.x) / camera->width * 2.0f - 1.0f,
                         static_cast<float>(pickPixel.y) / camera->height * 2.0f - 1.0f,
                         2.0f * z - 1.0f, 1.0f);
    glm::vec4 world = glm::inverse(camera->projectionMatrix() * camera->viewMatrix()) * clip;
    world /= world.w;
    if (AxisNodeMesh *node = scene->currentAxisNode()) {
        mouseWorldPoint = glm::inverse(node->worldMatrix) * glm::vec4(glm::vec3(world), 1.0f);
        mouseWorldPointValid = true;
    }
}

// ---- Input ---------------------------------------------------------------

void Application::onWheel(int delta)
{
    camera->zoom(delta > 0);
    notify("zoom");
}

void Application::onMouse(int x, int y, int button, int action)
{
    mousePosition = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    const bool consumed = viewCube && viewCube->onMouse(camera.get(), x, y, button, action);
    camera->onButton(button, action, shiftOnly, controlOnly, altOnly);
    camera->onMouseMove(x, y);
    camera->cursorX = x;
    camera->cursorY = y;
    if (consumed) {
        camera->clicked = false;
        return;
    }

    const glm::vec3 ndc(static_cast<float>(x) / static_cast<float>(viewportWidth) * 2.0f - 1.0f,
                        static_cast<float>(viewportHeight - 1 - y) /
                                static_cast<float>(viewportHeight) * 2.0f -
                            1.0f,
                        -1.98f);
    const bool gizmoBusy = gizmoController && gizmoController->isDragging();
    const bool gizmoHit = button == 0 && gizmoController && gizmoController->isHovered(camera.get());

    if (action == 1 && button == 0) {
        gizmoDragging = gizmoBusy || gizmoHit;
        if (gizmoDragging)
            rubberBand->active = false;
    } else if (action == 0) {
        if (!scene->selection.empty() && gizmoController) {
            if (std::unique_ptr<TransCommand> command = gizmoController->takeDragCommand()) {
                CommandStack *stack =
                    scene->commandStack ? scene->commandStack : CommandStack::instance();
                stack->push(std::move(command));
                Sigs::instance()->selectionModified(scene->selection, false);
            }
        }
        if (button != 0)
            return;
        if (gizmoDragging || gizmoBusy) {
            rubberBand->active = false;
            gizmoDragging = false;
            return;
        }
    }
    if ((action == 1 || action == 0) && button == 0) {
        if (gizmoDragging || gizmoBusy || gizmoHit)
            return;
        if (action == 1) {
            glm::vec3 hit;
            if (placementMode == 1 &&
                rayHitsBox(*camera, ndc.x, ndc.y, gridBoundingBox(), hit)) {
                for (auto &callback : placementCallbacks1)
                    callback(hit, placementParams1.data(), placementFlag);
            } else if (placementMode == 3 &&
                       rayHitsBox(*camera, ndc.x, ndc.y, gridBoundingBox(), hit)) {
                const Box3 grid = gridBoundingBox();
                hit.z = (grid.min.z + grid.max.z) / 2.0f;
                for (auto &callback : placementCallbacks3)
                    callback(hit, placementParams3.data(), placementFlag);
            }
            rubberBand->begin(ndc);
        } else {
            pendingClickNdc = ndc;
            pendingClick = true;
        }
        return;
    }
    if (action == -1) {
        if (gizmoDragging || gizmoBusy)
            rubberBand->active = false;
        else if (rubberBand->active)
            rubberBand->move(ndc);
    }
}

bool Application::rayHitsBox(const Camera &camera, float ndcX, float ndcY, const Box3 &box,
                             glm::vec3 &point)
{
    const CameraRay ray = camera.rayThroughPoint(ndcX, ndcY);
    const glm::vec3 t0 = (box.min - ray.origin) / ray.direction;
    const glm::vec3 t1 = (box.max - ray.origin) / ray.direction;
    const glm::vec3 lo = glm::min(t0, t1);
    const glm::vec3 hi = glm::max(t0, t1);
    const float tNear = std::max(lo.x, std::max(lo.y, lo.z));
    const float tFar = std::min(hi.x, std::min(hi.y, hi.z));
    const bool hit = tFar >= 0.0f && tNear <= tFar;
    point = ray.origin + ray.direction * (hit ? tNear : tFar);
    return hit;
}

void Application::resolvePick(const glm::vec3 &ndc)
{
    rubberBand->finish(ndc);
    glm::vec3 origin, size;
    const bool isClick = rubberBand->pickRegion(viewportWidth, viewportHeight, origin, size);
    std::vector<Mesh *> candidates;
    if (isClick && hoverValid && std::fabs(hoverPixel.x - mousePosition.x) <= 0.5f &&
        std::fabs(hoverPixel.y - mousePosition.y) <= 0.5f) {
        candidates = hoveredMeshes;
        const auto &allowed = meshSceneHooks().facePickingAllowed;
        const bool facePicking = !allowed || allowed();
        for (Mesh *m : candidates) {
            if (m->kind != MeshKind::FaceSelectable)
                continue;
            if (!facePicking) {
                m->pickedFace = -1;
                m->secondFace = -1;
                m->selectedFaces.clear();
                m->secondFaces.clear();
            } else if (m->hoveredFace > 0) {
                m->pickedFace = m->hoveredFace;
            }
            m->markDirty();
        }
    } else {
        candidates = scene->pick(camera.get(), static_cast<int>(origin.x),
                                 static_cast<int>(origin.y), static_cast<int>(size.x),
                                 static_cast<int>(size.y), rubberBand->draggedDown, false,
                                 nullptr);
    }
    if (isClick && !candidates.empty()) {
        if (auto *sprite = dynamic_cast<Sprite *>(candidates.front())) {
            if (predefinedModels)
                predefinedModels->moveAxisHelper(sprite->getPivot());
            scene->pickOrigin(sprite->getPivot());
        }
    } else if (!isClick) {
        const std::array<FrustumPlane, 4> planes = camera->selectionFrustumPlanes(
            glm::vec2(rubberBand->start), glm::vec2(rubberBand->end), false);
        const auto inside = [&planes](const glm::vec3 &p) {
            for (const FrustumPlane &plane : planes)
                if (glm::dot(p - plane.point, plane.normal) < 0.0f)
                    return false;
            return true;
        };
        for (Mesh *m : scene->meshesInRegion(inside, true))
            if (!containsMesh(candidates, m))
                candidates.push_back(m);
    }
    std::vector<Mesh *> kept;
    for (Mesh *m : candidates)
        if (visibleChain(m) && !dynamic_cast<Sprite *>(m))
            kept.push_back(m);
    const bool multi = kept.size() >= 2 && !shiftOnly;
    std::vector<Mesh *> chosen;
    for (Mesh *m : kept) {
        if (m->kind == MeshKind::Marker && multi) {
            if (placementMode == 2) {
                removePickedPath(m);
                return;
            }
            continue;
        }
        chosen.push_back(m);
    }
    if (placementMode == 2) {
        pickPathPoint(chosen);
        return;
    }
    applySelection(std::move(chosen));
}

void Application::removePickedPath(Mesh *path)
{
    const std::string name = path->name;
    Sigs::instance()->meshPicked(name);
    // Kept alive: the hover lists, the selection and the gizmo may still
    // point at it.
    removedPaths.push_back(scene->removeMesh(path));
}

void Application::pickPathPoint(const std::vector<Mesh *> &chosen)
{
    if (chosen.empty() || !containsMesh(scene->selection, chosen.front()))
        return;
    Mesh *first = chosen.front();
    AxisNodeMesh *node = scene->currentAxisNode();
    const glm::mat4 toWorld = node ? node->worldMatrix : glm::mat4(1.0f);
    const glm::vec3 p = glm::vec3(toWorld * glm::vec4(glm::vec3(mouseWorldPoint), 1.0f));
    const PathPointInfo info = closestPathPointInfo(first, p, nullptr);
    mouseWorldPoint = glm::vec4(info.closest, mouseWorldPoint.w);
    std::vector<Mesh *> paths;
    for (Mesh *child : first->children)
        if (child->kind == MeshKind::Marker && child->worldBoundingBox().containsPoint(p))
            paths.push_back(child);
    for (Mesh *path : paths)
        removePickedPath(path);
    if (!paths.empty() || !mouseWorldPointValid)
        return;
    for (auto &callback : pathPointCallbacks)
        callback(glm::vec3(mouseWorldPoint), info, placementParams1[1], placementParams1[2]);
}

void Application::applySelection(std::vector<Mesh *> meshes)
{
    if (meshes.empty())
        gizmoController->visible = false;
    if (meshes.size() == 1 && meshes.front()->groupIndex >= 0 &&
        static_cast<std::size_t>(meshes.front()->groupIndex) < scene->groups.size())
        meshes = scene->groups[static_cast<std::size_t>(meshes.front()->groupIndex)];
    const bool toggle = shiftOnly || addToSelection;
    if (!toggle && selectionMode >= 1 && selectionMode <= 3) {
        // Moving a picked object: the click starts or ends the move.
        Mesh *first = meshes.empty() ? nullptr : meshes.front();
        if (selectionMode == 1) {
            if (first && containsMesh(scene->selection, first)) {
                Sigs::instance()->moveStarted(first);
                scene->pickExcludedMesh = first;
            }
        } else {
            if (first)
                Sigs::instance()->moveFinished(first);
            if (selectionMode == 2) {
                selectionMode = 0;
                scene->pickExcludedMesh = nullptr;
            }
        }
        camera->pivot = glm::vec3(0.0f);
        return;
    }
    const bool features = featureCache && featureCache->hasEntries() && featureSelection;
    auto facePicked = [](const Mesh *m) {
        return m->kind == MeshKind::FaceSelectable && m->pickedFace > 0;
    };
    // A plain pick of faces: the whole feature of each picked face when
    // recognition knows it, else the face alone.
    auto selectPickedFaces = [&](std::vector<Mesh *> &list) {
        std::vector<Mesh *> collected;
        bool any = false;
        for (Mesh *m : list) {
            if (!facePicked(m))
                continue;
            if (features)
                any = featureSelection->selectPickedFeature(m, collected) || any;
            else
                m->selectedFaces = {m->pickedFace};
        }
        if (any)
            list = std::move(collected);
    };
    if (!toggle) {
        selectPickedFaces(meshes);
        Sigs::instance()->selectMeshes(meshes);
        // After the hub: selecting clears the old selection first, which also
        // clears the gizmo.
        gizmoController->setTargets(meshes);
        gizmoController->visible = !meshes.empty();
        Box3 box;
        for (Mesh *m : scene->selection)
            box.unionWith(m->worldBoundingBox());
        camera->pivot = meshes.empty() || box.isEmpty() ? glm::vec3(0.0f) : box.center();
        return;
    }
    std::vector<Mesh *> result = scene->selection;
    if (!result.empty()) {
        auto singlePath = [](const std::vector<Mesh *> &list) {
            return list.size() == 1 && list.front()->kind == MeshKind::Marker;
        };
        if (singlePath(result) || singlePath(meshes))
            meshes.clear();
        for (Mesh *m : meshes) {
            const auto at = std::find(result.begin(), result.end(), m);
            if (!facePicked(m)) {
                if (at != result.end())
                    result.erase(at);
                else
                    result.push_back(m);
                continue;
            }
            const int f = m->pickedFace;
            auto &faces = m->selectedFaces;
            const auto face = std::find(faces.begin(), faces.end(), f);
            if (face == faces.end()) {
                faces.push_back(f);
                if (at == result.end())
                    result.push_back(m);
                if (features)
                    featureSelection->addPickedFeature(m, result);
            } else if (features) {
                featureSelection->removePickedFeature(m, result);
            } else {
                faces.erase(face);
                m->pickedFace = faces.empty() ? -1 : faces.back();
                if (faces.empty() && at != result.end())
                    result.erase(at);
                else if (!faces.empty() && at == result.end())
                    result.push_back(m);
            }
        }
    } else {
        selectPickedFaces(meshes);
        result.insert(result.begin(), meshes.begin(), meshes.end());
    }
    if (features)
        uniqueMeshes(result);
    if (meshes.empty()) {
        camera->pivot = glm::vec3(0.0f);
        return;
    }
    Sigs::instance()->selectMeshes(result);
    gizmoController->setTargets(result);
    gizmoController->visible = !result.empty();
    notify("select");
    glm::vec3 pivot(0.0f);
    for (Mesh *m : result)
        pivot += m->getPivot();
    camera->pivot = result.empty() ? glm::vec3(0.0f) : pivot / static_cast<float>(result.size());
}

// ---- Scene services ------------------------------------------------------

void Application::connectSignals()
{
    Sigs *hub = Sigs::instance();
    hub->selectMeshes.connect([this](const Sigs::MeshList &meshes) {
        if (meshes.empty()) {
            scene->clearSelectionHighlight();
            scene->selectMeshes({}, true);
            Sigs::instance()->selectionCleared(meshes);
            return;
        }
        // Run once, not recorded for undo.
        SelectCommand command(scene, meshes, true);
        command.redo();
    });
    hub->addSpriteMesh.connect([this](Mesh *mesh) { scene->addToLayer("sprite", mesh); });
}

void Application::resize(int w, int h)
{
    camera->resize(w, h, true);
    viewportWidth = w;
    viewportHeight = h;
    TransformGizmo::SetViewportSize(w, h);
    TextRenderer::instance().setViewport(w, h);
    // A collapsed view keeps targets of at least one pixel.
    const auto W = static_cast<unsigned int>(std::max(1, static_cast<int>(w * camera->pixelRatio)));
    const auto H = static_cast<unsigned int>(std::max(1, static_cast<int>(h * camera->pixelRatio)));
    if (gbufferTarget)
        gbufferTarget->resize(W, H);
    else
        gbufferTarget = std::make_unique<FrameBuffer>(W, H, true,
                                                      std::vector<int>{GL_R32F, GL_RG16F});
    if (colorTarget)
        colorTarget->resize(W, H);
    else
        colorTarget = std::make_unique<FrameBuffer>(
            W, H, true, std::vector<int>{GL_UNSIGNED_BYTE});
}

std::vector<std::string> Application::importModels(const std::string &path, int option,
                                                   bool lift)
{
    std::vector<std::string> names;
    const std::vector<Mesh *> meshes =
        modelLoader->load(QString::fromStdString(path).toStdWString(), option, false);
    const Box3 grid = gridBoundingBox();
    const float half = grid.isEmpty() ? 0.0f : (grid.max.z - grid.min.z) / 2.0f;
    for (Mesh *m : meshes) {
        if (!scene->attachToAxisNode(m)) {
            scene->add(m);
        }
        names.push_back(m->name);
        if (lift && !(m->kind & (0x001 | 0x400 | 0x800)))
            m->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, half)) * m->localMatrix,
                         false);
        refreshWorldMatrices(m);
        m->updateBoundingBox();
    }
    modelLoader->loadedMeshes.clear();
    return names;
}

void Application::requestCapture(std::vector<std::string> names, int width, int height,
                                 int viewMode, std::function<void(const QImage &)> callback)
{
    captureNames = std::move(names);
    captureWidth = width;
    captureHeight = height;
    captureViewMode = viewMode;
    captureCallback = std::move(callback);
    captureRequested = true;
}

QImage Application::renderCapture(const std::vector<std::string> &names, int width, int height,
                                  int viewMode, bool tight)
{
    if (names.empty() || width < 1 || height < 1)
        return QImage();
    std::vector<Mesh *> found;
    Box3 box;
    for (const std::string &name : names) {
        if (Mesh *m = scene->findMeshRecursive(name)) {
            m->updateBoundingBox();
            box.unionWith(m->worldBoundingBox());
            found.push_back(m);
        }
    }
    if (found.empty())
        return QImage();
    // Freed on every path: one target per capture, never left behind.
    FrameBuffer target(static_cast<unsigned int>(width), static_cast<unsigned int>(height), true,
                       std::vector<int>{GL_UNSIGNED_BYTE});
    const glm::vec3 centre = box.center();
    const glm::vec3 extentBox = box.size();
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float extent = std::max(extentBox.x, std::max(extentBox.y, extentBox.z));
    glm::vec3 d, u;
    bool perspective = false;
    if (viewMode == 0) {
        perspective = camera->perspective;
        d = camera->eye - camera->target;
        u = camera->up;
    } else if (viewMode == 1) {
        d = glm::vec3(0, 0, 500);
        u = glm::vec3(0, 1, 0);
    } else {
        d = glm::vec3(-1000, -1000, 1000);
        u = glm::vec3(0, 0, 1);
    }
    if (glm::dot(d, d) < 1e-12f)
        d = glm::vec3(-1, 1, -1);
    if (glm::dot(u, u) < 1e-12f)
        u = glm::vec3(0, 1, 0);
    d = glm::normalize(d);
    u = glm::normalize(u);
    if (std::fabs(glm::dot(d, u)) > 0.99f)
        u = std::fabs(d.z) > 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    float D = std::max(1.0f, 2.0f * extent);
    if (perspective) {
        const float radius = glm::length(extentBox) / 2.0f;
        const float t = std::tan(3.14159265f / 8.0f);
        const float a = std::atan(t * aspect);
        D = radius > 0.0f ? 1.1f * std::max(radius / t, radius / std::tan(a)) : 1.1f * D;
    }
    Camera shot(width, height, perspective, centre + d * D, centre, u);
    if (!perspective) {
        const glm::mat4 view = shot.viewMatrix();
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1) ? box.max.x : box.min.x,
                                   (i & 2) ? box.max.y : box.min.y,
                                   (i & 4) ? box.max.z : box.min.z);
            const glm::vec3 v = glm::vec3(view * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        float halfW = (hi.x - lo.x) / 2.0f;
        float halfH = std::max(1e-6f, (hi.y - lo.y) / 2.0f);
        if (aspect > halfW / halfH)
            halfW = halfH * aspect;
        else
            halfH = halfW / aspect;
        const float m = (tight && (halfW < 2.5f || halfH < 2.5f)) ? 12.1f : 1.1f;
        const float cx = (lo.x + hi.x) / 2.0f, cy = (lo.y + hi.y) / 2.0f;
        shot.left = cx - m * halfW;
        shot.right = cx + m * halfW;
        shot.bottom = cy - m * halfH;
        shot.top = cy + m * halfH;
    }
    target.bind();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glViewport(0, 0, width, height);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Mesh *m : found)
        m->draw(&shot, false, 0);
    QImage image(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    target.unbind();
    return image.mirrored(false, true);
}

void Application::setAxisSpriteVisible(bool visible)
{
    auto it = scene->layers.find(SceneLayer::AxisSprite);
    if (it == scene->layers.end())
        return;
    for (auto &m : it->second)
        m->setVisible(visible);
}

bool Application::loadScene(const std::string &path, std::string *error)
{
    // The load frees the meshes it replaces; nothing may stay selected in them.
    scene->clearSelectionHighlight();
    return scene->loadSceneFile(path, error);
}

bool Application::saveScene(const std::string &path, std::string *error)
{
    return scene->saveSceneFile(path, error);
}

Box3 Application::selectionBoundingBox()
{
    return scene->selectionBoundingBox();
}

AxisNodeMesh *Application::currentAxisNode()
{
    return scene->currentAxisNode();
}

bool Application::isSimulationPreviewActive() const
{
    return simulationPreview && simulationPreview->isActive();
}

bool Application::isSimulationPreviewRunning() const
{
    return simulationPreview && simulationPreview->isRunning();
}
