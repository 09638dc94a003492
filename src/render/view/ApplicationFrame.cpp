// The render application's frame: the hover pick, the scene passes, the
// overlays and the ambient-occlusion composite, one frame per repaint.

#include "Application.h"

#include "MouseTrackRect.h"
#include "internal/SelectionOutlinePass.h"
#include "ViewCube.h"

#include "../core/Camera.h"
#include "../core/internal/FrameBuffer.h"
#include "../core/PostPassAO.h"
#include "../internal/Digest.h"
#include "../internal/Gl.h"
#include "../primitives/internal/GbufferMaterial.h"
#include "../primitives/Mesh.h"
#include "../primitives/internal/MeshOutlineMaterial.h"
#include "../scene/AxisNodeMesh.h"
#include "../scene/internal/PredefinedModels.h"
#include "../scene/Scene.h"
#include "../scene/gizmo/GizmoController.h"
#include "../scene/gizmo/TransformGizmo.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <exception>

using fenrik::render::internal::digestMix;

// Draws one repaint in a fixed order: resolve the pointer, fill the G-buffer, draw the scene and
// its overlays, put the colour target on screen with or without occlusion, then draw gizmo, view
// cube and workbench on top. Picking comes first, so the hover state and any pending click are
// settled before the models are drawn. The passes share GL state and framebuffer bindings, so each
// one that changes them must leave what the next expects. Each pass logs its name in framePasses,
// and a reused result renames its entry. mousePoint turns the depths of the hover pick into the 3D
// point under the pointer.
void Application::renderFrame(float dt)
{
    framePasses.clear();
    if (!camera || renderingSuspended)
        return;
    camera->advanceAnimation(dt);
    const float r = camera->pixelRatio;
    // Scaled sizes are in device pixels and truncate: 801 at ratio 1.25 gives 1001. Picking stays
    // in unscaled viewport pixels, the units of the mouse position.
    const int scaledW = static_cast<int>(static_cast<float>(viewportWidth) * r);
    const int scaledH = static_cast<int>(static_cast<float>(viewportHeight) * r);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glViewport(0, 0, viewportWidth, viewportHeight);

    // Hover pick: asynchronous, the result of an earlier frame.
    framePasses.push_back("hover-pick");
    PickReadback probe;
    // Depth 1 is the far plane, which mousePoint rejects, so samples the probe leaves unfilled
    // cannot yield a point.
    probe.depths.fill(1.0f);
    const int px = static_cast<int>(mousePosition.x - 3.0f);
    // Mouse rows count from the top and GL rows from the bottom. In a viewport 600 high, a mouse
    // at (100, 50) starts the 6 by 6 region at (97, 546), around its own bottom-up row 549.
    const int py = static_cast<int>(static_cast<float>(viewportHeight - 4) - mousePosition.y);
    std::vector<Mesh *> picked = scene->pick(camera.get(), px, py, 6, 6, false, true, &probe);
    if (probe.kept)
        framePasses.back() = "hover-pick-kept";
    const bool ready = probe.fresh && probe.valid;
    const glm::ivec2 pickPixel(probe.depthCentre[0], probe.depthCentre[1]);
    bool useMousePoint = ready;
    hoverSettled = false;
    // A click frame skips hoverUpdate, so resolvePick still sees the hover list and hoverValid
    // left by an earlier frame.
    if (pendingClick) {
        framePasses.push_back("pending-click");
        pendingClick = false;
        resolvePick(pendingClickNdc);
    } else {
        useMousePoint = ready && [&] {
            hoverUpdate(picked, ready, pickPixel, probe.view, probe.projection);
            return hoverValid;
        }();
        hoverSettled = useMousePoint;
    }
    picked.clear();
    // Reset only after resolvePick, because pickPathPoint reads the point and its flag as the
    // previous frame left them.
    mouseWorldPointValid = false;
    mouseWorldPoint.w = 0.0f;
    if (useMousePoint) {
        framePasses.push_back("mouse-point");
        mousePoint(probe.depths, pickPixel);
    }

    const bool ssao = ssaoEnabled && colorTarget;
    // Lines and pictures leave the G-buffer empty: nothing to occlude.
    bool occluders = false;
    if (ssao) {
        if (!gbufferTarget)
            return;
        framePasses.push_back("gbuffer");
        // When nothing it draws from changed since the last frame (the view above all), the
        // G-buffer still holds what drawing it gives: a second draw of every model saved.
        gbufferTarget->bind(false);
        glViewport(0, 0, scaledW, scaledH);
        std::uint64_t key = 0;
        // The call given &key yields the digest to compare; the later call without it does the
        // drawing.
        scene->drawGbuffer(camera.get(), scene->gbufferMaterial.get(), &key);
        // Ties the key to this very target, so contents kept for a replaced one do not match.
        key = digestMix(key, gbufferTarget->creation);
        // A computed key is never 0, so a keptGbuffer of 0 matches no frame and forces a draw.
        key = key == 0 ? 1 : key;
        if (key == keptGbuffer) {
            framePasses.back() = "gbuffer-kept";
            // The skipped draw is what would have returned this, so it is kept together with the
            // key.
            occluders = keptOccluders;
        } else {
            occluders = scene->drawGbuffer(camera.get(), scene->gbufferMaterial.get());
            keptGbuffer = key;
            keptOccluders = occluders;
        }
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
    // glClear leaves the depth buffer alone while depth writes are masked, so this must precede
    // it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->draw(camera.get(), true);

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
        // Centres the map on the grid in x and y: a 200 by 100 by 50 grid gives the offset (-100,
        // -50, 25).
        heightMapPreview->setOffset(glm::vec3(-s.x / 2.0f, -s.y / 2.0f, s.z / 2.0f));
        heightMapPreview->draw(camera.get());
        heightMapPreview->playbackStep(dt);
    }
    if (dexelSimulator) {
        framePasses.push_back("dexel-simulator");
        dexelSimulator->tick(camera.get(), gridBoundingBox().size());
    }
    if (captureRequested) {
        framePasses.push_back("capture");
        const QImage image =
            renderCapture(captureNames, captureWidth, captureHeight, captureViewMode, true);
        // The callback is moved out and the request cleared before the call, so a callback that
        // asks for another capture is not wiped out here.
        auto callback = std::move(captureCallback);
        captureRequested = false;
        captureCallback = nullptr;
        if (callback)
            callback(image);
        if (ssao)
            colorTarget->bind();
        // The capture has its own size, so the frame's target and viewport are set again for the
        // passes that follow.
        glViewport(0, 0, scaledW, scaledH);
    }
    if (rubberBand && !camera->dragStartedInRegion && rubberBand->active) {
        framePasses.push_back("rubber-band");
        // Without the depth test the band shows over all models, whatever their depth.
        glDisable(GL_DEPTH_TEST);
        rubberBand->draw(camera.get());
        glEnable(GL_DEPTH_TEST);
    }
    if (ssao && !occluders && aoPass->debugView == 0) {
        // Over an empty G-buffer the occlusion is 1 everywhere and the composite a copy: four
        // full-view passes a software GL spends most of a line drawing's frame on.
        framePasses.push_back("copy");
        colorTarget->unbind();
        // Unbinding has put the previous framebuffer back for drawing, so only the read side is
        // switched to the colour target for the blit. Binding GL_FRAMEBUFFER afterwards resets
        // both sides.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, colorTarget->framebuffer);
        glBlitFramebuffer(0, 0, colorTarget->width, colorTarget->height, 0, 0, colorTarget->width,
                          colorTarget->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, colorTarget->previousFramebuffer);
        glViewport(0, 0, scaledW, scaledH);
    } else if (ssao) {
        framePasses.push_back("composite");
        colorTarget->unbind();
        aoPass->inputTextures["rt_map"] = {colorTarget->attachments.at(0).first, GL_TEXTURE_2D};
        // The indices rely on the G-buffer's attachment order: 0 is read as gDepth, 1 as gNormal.
        aoPass->inputTextures["gDepth"] = {gbufferTarget->attachments.at(0).first, GL_TEXTURE_2D};
        aoPass->inputTextures["gNormal"] = {gbufferTarget->attachments.at(1).first, GL_TEXTURE_2D};
        glViewport(0, 0, scaledW, scaledH);
        aoPass->draw(camera.get(), scaledW, scaledH, keptGbuffer);
    }
    framePasses.push_back("gizmo");
    glEnable(GL_BLEND);
    // Flushed after the composite, so occlusion does not darken the gizmo.
    TransformGizmo::Flush(*camera);

    // Puts GL back into a known state, so the cube and the workbench do not depend on what earlier
    // passes left set.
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
    if (workbenchShown && workbenchFrame) {
        framePasses.push_back("workbench");
        // A standard exception from the workbench is logged and ends only its own drawing; the
        // frame before it is already done.
        try {
            workbenchFrame();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "workbench: %s\n", error.what());
        }
    }
}

// Takes the first usable depth of the nine, unprojects it at the picked pixel and stores the point
// in the current axis node's space. With no usable depth it hides the marker and leaves
// mouseWorldPointValid false, as renderFrame set it.
void Application::mousePoint(const std::array<float, 9> &depths, const glm::ivec2 &pickPixel)
{
    const float n = camera->zNear;
    const float f = camera->zFar;
    int chosen = -1;
    for (int i = 0; i < 9; ++i) {
        const float z = depths[static_cast<std::size_t>(i)];
        // Turns window depth into distance from the eye. With n = 1 and f = 101, z = 0 gives 1, z
        // = 0.5 gives about 1.98 and z = 1 gives 101; only values between 1 and 91 pass, so the
        // cleared background is dropped.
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
    // Uses the current matrices; on a hover frame hoverUpdate has already checked that they match
    // the probe's within 0.001.
    glm::vec4 world = glm::inverse(camera->projectionMatrix() * camera->viewMatrix()) * clip;
    world /= world.w;
    if (Mesh *marker = scene->findMesh("mousepoint")) {
        if (showMousePoint)
            marker->setPivot(glm::vec3(world));
        marker->setVisible(showMousePoint);
    }
    if (AxisNodeMesh *node = scene->currentAxisNode()) {
        // Stored relative to the node, so pickPathPoint must multiply by worldMatrix to get back
        // to world space.
        mouseWorldPoint = glm::inverse(node->worldMatrix) * glm::vec4(glm::vec3(world), 1.0f);
        mouseWorldPointValid = true;
    }
}
