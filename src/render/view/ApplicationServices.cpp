// The render application's scene services: the hub's requests, the view's
// size, model import, captures, scene files and the queries of other pages.

#include "Application.h"

#include "ModelLoader.h"
#include "../scene/Sigs.h"

#include "../core/Camera.h"
#include "../core/internal/FrameBuffer.h"
#include "../core/internal/TextRenderer.h"
#include "../internal/Gl.h"
#include "../primitives/Mesh.h"
#include "../scene/CameraFit.h"
#include "../scene/Scene.h"
#include "../scene/commands/internal/SelectCommand.h"
#include "../scene/gizmo/TransformGizmo.h"

#include <QString>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

// The handlers hold a plain this and read scene when a signal arrives, so this object and its
// scene have to be alive for as long as the hub can call them.
void Application::connectSignals()
{
    Sigs *hub = Sigs::instance();
    hub->selectMeshes.connect([this](const Sigs::MeshList &meshes) {
        // The work area's lists select too: the highlight wants a frame.
        if (frameRequested)
            frameRequested();
        // An empty list means deselect. It goes round SelectCommand, and the hub is told last,
        // when the highlight and the selection are already gone.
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

// The camera, the gizmo and the text renderer take the view's own size; the render targets take it
// multiplied by the camera's pixel ratio.
void Application::resize(int w, int h)
{
    camera->resize(w, h, true);
    viewportWidth = w;
    viewportHeight = h;
    TransformGizmo::SetViewportSize(w, h);
    TextRenderer::instance().setViewport(w, h);
    // A collapsed view keeps targets of at least one pixel.
    const auto W = static_cast<unsigned int>(std::max(1, static_cast<int>(w * camera->pixelRatio)));
    // The cast drops the fraction: at a pixel ratio of 1.5 a view of 801 by 600 gets targets of
    // 1201 by 900.
    const auto H = static_cast<unsigned int>(std::max(1, static_cast<int>(h * camera->pixelRatio)));
    // The first call creates the targets; later calls resize the same objects, so a pointer to a
    // target outlives a resize.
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

// Reads and builds in one call. The overload below takes a result that was read beforehand and has
// only the building left; both end in placeImportedModels.
std::vector<std::string> Application::importModels(const std::string &path, int option,
                                                   bool lift)
{
    return placeImportedModels(
        modelLoader->load(QString::fromStdString(path).toStdWString(), option, false), lift);
}

std::vector<std::string> Application::importModels(ImportResult read, bool lift)
{
    return placeImportedModels(modelLoader->build(std::move(read)), lift);
}

// Puts the built meshes into the scene and returns their names in the same order. With lift set,
// meshes are raised by half the grid's height.
std::vector<std::string> Application::placeImportedModels(const std::vector<Mesh *> &meshes,
                                                          bool lift)
{
    std::vector<std::string> names;
    const Box3 grid = gridBoundingBox();
    // A grid from z = 0 to z = 20 gives a lift of 10. Without a grid the lift is 0 and the
    // translation below changes nothing.
    const float half = grid.isEmpty() ? 0.0f : (grid.max.z - grid.min.z) / 2.0f;
    for (Mesh *m : meshes) {
        // A mesh that the axis node takes must not be added to the scene a second time, so add is
        // the fallback.
        if (!scene->attachToAxisNode(m)) {
            scene->add(m);
        }
        names.push_back(m->name);
        // A kind with any of these three bits keeps its place. The translation is multiplied from
        // the left, so it moves the mesh along its parent's z, whatever rotation or scale the mesh
        // has itself.
        if (lift && !(m->kind & (0x001 | 0x400 | 0x800)))
            m->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, half)) * m->localMatrix,
                         false);
        // The matrix may just have changed, so world matrices and box are renewed here, before
        // frameModels asks the scene for the models' box.
        refreshWorldMatrices(m);
        m->updateBoundingBox();
    }
    modelLoader->loadedMeshes.clear();
    // A model placed out of sight is a model lost: every import brings the scene into view.
    if (!names.empty())
        frameModels(frameDirectionFromAbove(*camera));
    return names;
}

// Falls back in two steps: without models the grid is framed, and without a grid the camera
// returns to its reset view.
void Application::frameModels(const glm::vec3 &direction)
{
    Box3 box = scene->modelsBoundingBox();
    if (box.isEmpty())
        box = gridBoundingBox();
    if (box.isEmpty()) {
        camera->resetView();
        return;
    }
    frameBox(*camera, box, direction);
}

void Application::frameStockAndModels(const glm::vec3 &direction)
{
    // The stock with whatever lies on it or beside it: a drawing in the stock's corner, or one
    // off it, is seen where it lies on the stock.
    Box3 box = scene->modelsBoundingBox();
    // The grid is joined in here, where frameModels uses it only as a substitute: a model 10 wide
    // on a grid 300 wide is framed with the whole grid.
    box.unionWith(gridBoundingBox());
    if (box.isEmpty()) {
        camera->resetView();
        return;
    }
    frameBox(*camera, box, direction);
}

void Application::fitAll()
{
    frameStockAndModels(kHomeViewDirection);
}

// Only stores the request; nothing is drawn here. There is one set of fields, so a second request
// made before the first is served replaces it, callback included.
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

// Draws the named meshes alone into an off-screen target and reads them back, so the GL context
// must be current. The image is null when there are no names, a side is below 1 or no mesh is
// found.
QImage Application::renderCapture(const std::vector<std::string> &names, int width, int height,
                                  int viewMode, bool tight)
{
    if (names.empty() || width < 1 || height < 1)
        return QImage();
    std::vector<Mesh *> found;
    Box3 box;
    // One walk of the scene for all, and the boxes the meshes keep (measured again when they
    // moved): a board's tens of thousands of previews took a walk each, and measuring each box
    // again most of a second.
    for (Mesh *m : scene->findMeshesRecursive(names)) {
        if (m) {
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
    // Mode 0 borrows direction, up vector and projection from the live camera, but not its
    // distance. Mode 1 looks straight down z and the other modes look from a corner above, both
    // without perspective. The lengths of these vectors don't matter, as both are normalised
    // below.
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
    // Normalising a zero vector would give NaN, for instance when the live camera's eye sits on
    // its target.
    if (glm::dot(d, d) < 1e-12f)
        d = glm::vec3(-1, 1, -1);
    if (glm::dot(u, u) < 1e-12f)
        u = glm::vec3(0, 1, 0);
    d = glm::normalize(d);
    u = glm::normalize(u);
    // An up vector within about 8 degrees of the view direction leaves no usable sideways axis.
    // Looking along z takes y as up, other directions take z.
    if (std::fabs(glm::dot(d, u)) > 0.99f)
        u = std::fabs(d.z) > 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    // Half a box's diagonal is at most 0.87 of its longest side, so twice that side puts the eye
    // outside the box.
    float D = std::max(1.0f, 2.0f * extent);
    if (perspective) {
        // The distance fits the sphere around the box into a vertical field of 45 degrees and into
        // the horizontal one that follows from the aspect. A box of 60 by 80 by 0 has radius 50:
        // at aspect 0.5 the heights need 121, the widths 241, and the margin makes it about 266. A
        // box without size falls back to D.
        const float radius = glm::length(extentBox) / 2.0f;
        const float t = std::tan(3.14159265f / 8.0f);
        const float a = std::atan(t * aspect);
        D = radius > 0.0f ? 1.1f * std::max(radius / t, radius / std::tan(a)) : 1.1f * D;
    }
    Camera shot(width, height, perspective, centre + d * D, centre, u);
    if (!perspective) {
        const glm::mat4 view = shot.viewMatrix();
        glm::vec3 lo(1e30f), hi(-1e30f);
        // The three bits of i choose the corner, so i = 5 is max x, min y, max z. Measuring in
        // view space gives the extent as this camera sees it.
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
        // The shorter direction is widened to match the image, so nothing is stretched or cut:
        // half sizes of 10 by 10 at aspect 2 become 20 by 10. The floor on halfH keeps the
        // division valid for a flat subject.
        if (aspect > halfW / halfH)
            halfW = halfH * aspect;
        else
            halfH = halfW / aspect;
        // With tight set, a subject with a half side under 2.5 gets a much wider frame: a half
        // width of 2 becomes 24.2 instead of 2.2.
        const float m = (tight && (halfW < 2.5f || halfH < 2.5f)) ? 12.1f : 1.1f;
        const float cx = (lo.x + hi.x) / 2.0f, cy = (lo.y + hi.y) / 2.0f;
        shot.left = cx - m * halfW;
        shot.right = cx + m * halfW;
        shot.bottom = cy - m * halfH;
        shot.top = cy + m * halfH;
    }
    target.bind();
    glEnable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, so depth writing must be on before the clear below.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glViewport(0, 0, width, height);
    // Alpha 0 leaves the pixels that no mesh covers transparent in the image.
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Mesh *m : found)
        m->draw(&shot, false, 0);
    QImage image(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // RGBA rows are a multiple of four bytes, as QImage rows are, so the whole block fits the
    // image without gaps.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    target.unbind();
    // GL delivers the bottom row first and QImage starts at the top, hence the vertical flip.
    return image.mirrored(false, true);
}

void Application::setAxisSpriteVisible(bool visible)
{
    // find does not create the layer when it is absent, as the index operator of a map would.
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

bool Application::isAnimating() const
{
    // A service that is null counts as still. A preview that is active but not running also makes
    // the answer true.
    return (camera && camera->animating) || isSimulationPreviewActive() ||
           isSimulationPreviewRunning() || (heightMapPreview && heightMapPreview->isPlaying()) ||
           (dexelSimulator && dexelSimulator->isPlaying()) ||
           (gcodeViewer && gcodeViewer->isPlaying());
}
