/*
 * Draws the stock from a CPU cutting session, held in m_scene and asked for, read and released
 * under this view's own pointer. startCpuPreview switches the backend and takeCpuSession fetches
 * the session, at once or when the view is visible. followOnCpu brings it up to the run and says
 * whether something new waits; paintCpu then uploads that stock, reports it as drawn and renders
 * mesh and cutter. The session must exist before followOnCpu or paintCpu runs, as both dereference
 * it unchecked.
 */
#include "SimulationView.h"

#include "internal/Log.h"
#include "internal/SimulationViewScene.h"

#include <simulation/dexel/DexelVisualizer.h>
#include <tridexel/TriDexelMeshing.h>

#include <QOpenGLContext>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

// The CPU half of the simulation view: the main program's tri-dexel simulation of the run's
// program, kept at the run's move, and its stock mesh.

using namespace simulation_view;

void SimulationView::loadCpuTexture()
{
    // The CPU preview's picture without a project image: white and grey squares.
    const std::vector<std::uint8_t> squares = {255, 255, 255, 255, 190, 190, 190, 255,
                                               190, 190, 190, 255, 255, 255, 255, 255};
    // The squares are a 2 by 2 picture with four bytes a pixel, 16 bytes in all. With cpuTexture
    // off the width handed over is 0, for the project's picture and for the squares alike.
    const Scene &s = *m_scene;
    if (!s.picture.empty())
        m_scene->stockShading.setDisplayTexture(s.cpuTexture ? s.pictureWidth : 0,
                                                s.pictureHeight, s.picture);
    else
        m_scene->stockShading.setDisplayTexture(s.cpuTexture ? 2 : 0, 2, squares);
}

void SimulationView::startCpuPreview()
{
    // Without a program this value stays, as there is nothing to cut.
    m_backend = Backend::Unavailable;
    if (m_programText.empty())
        return;
    m_backend = Backend::Cpu;
    // Makes the next stock count as the first one, so paintCpu frames the camera on it again.
    m_scene->cpuHasMesh = false;
    takeCpuSession();
    // takeCpuSession may have failed and set Unavailable, so the backend is checked again before
    // the timer starts. A hidden view passes this check too, without a session yet.
    if (m_backend == Backend::Cpu)
        m_scene->frameTimer->start();
}

void SimulationView::takeCpuSession()
{
    // A hidden view cuts nothing: nobody would see it, and shown it catches up with the run.
    if (m_backend != Backend::Cpu || m_scene->cpuSession || m_programText.empty() || !isVisible())
        return;
    try {
        // The work area's stock layer may be cutting the program already: its session serves.
        m_scene->cpuSession = m_cpuSessions.sessionFor(m_programText, this);
    } catch (const std::exception &e) {
        qCWarning(lcOperations).noquote() << "CPU simulation preview failed:" << e.what();
        // Appended rather than assigned, so the text already there, such as the reason the GPU
        // preview failed, is kept in front of this one.
        m_failure += QStringLiteral("; ") + QString::fromUtf8(e.what());
        m_reason = Failure::CpuSimulation;
        m_backend = Backend::Unavailable;
        m_scene->frameTimer->stop();
        emit backendChanged();
    }
}

void SimulationView::dropCpuSession()
{
    // Detach comes first, while the pointer is still valid; the session may serve another user of
    // the same program. Without a session the call does nothing.
    if (m_scene->cpuSession)
        m_scene->cpuSession->detach(this);
    m_scene->cpuSession.reset();
}

bool SimulationView::followOnCpu()
{
    CpuStockSession &session = *m_scene->cpuSession;
    // A failed session also returns true, so the caller treats the failure as a change to show.
    if (!session.follow()) {
        fail(Failure::CpuSimulation, QString::fromStdString(session.failureText()));
        return true;
    }
    return session.newStock(this) != nullptr;
}

void SimulationView::paintCpu()
{
    Scene &s = *m_scene;
    // Programs are built on the first paint that needs them, when the GL context is current. The
    // texture is loaded only after the shading program has been built.
    if (!s.litProgram)
        s.litProgram.reset(createToolProgram());
    if (s.stockShading.program() == 0) {
        try {
            s.stockShading.buildTriDexelPreviewProgram();
        } catch (const std::exception &e) {
            fail(Failure::Display, QString::fromUtf8(e.what()));
            return;
        }
        loadCpuTexture();
    }
    if (const CpuStockSession::Stock *taken = s.cpuSession->newStock(this)) {
        const tridexel::TriDexelStatus &status = taken->status;
        s.cpuStock.update(taken->drawn->pieces);
        // Only the first stock sets the camera, so later cuts leave the user's view alone. The
        // distance is 1.6 times the box diagonal, at least 30: a 10 x 10 x 5 box has diagonal 15,
        // giving 24, so 30 is used.
        if (!s.cpuHasMesh) {
            const glm::vec3 low(status.stockMin[0], status.stockMin[1], status.stockMin[2]);
            const glm::vec3 high(status.stockMax[0], status.stockMax[1], status.stockMax[2]);
            m_centre = 0.5f * (low + high);
            m_distance = std::max(30.0f, 1.6f * glm::length(high - low));
            s.stockMin = low;
            s.stockMax = high;
        }
        s.cpuHasMesh = true;
        s.cpuStatus = status;
        // The mesh depends on the tool, while its motion is in the model matrix below, so it is
        // built anew only when the tool number changes.
        if (status.cutterVisible && status.cutterToolNumber != s.cpuCutterTool) {
            releaseToolMeshPart(s.cpuCutter);
            try {
                s.cpuCutter = uploadToolMeshPart(tridexel::flatTriDexelMeshVertices(
                                                     tridexel::buildTriDexelCutterBodyMesh(status)),
                                                 tool_mesh_colors::kCuttingBase,
                                                 tool_mesh_colors::kCuttingAmbient);
                s.cpuCutterTool = status.cutterToolNumber;
            } catch (const std::exception &) {
                // A cutter that fails its check is not drawn; the stock still is.
            }
        }
        ++m_framesShown;
        s.cpuSession->markDrawn(this, taken->number);
        emit backendChanged();
    }
    if (!s.cpuHasMesh)
        return;
    // Yaw 0 and pitch 0 put the eye on the negative Y side of the centre. The starting yaw of -35
    // and pitch of 50 give the direction (-0.37, -0.53, 0.77). Z is up, so a pitch of exactly 90
    // would leave lookAt without a usable up vector.
    const glm::mat4 view = glm::lookAt(
        m_centre + m_distance * glm::vec3(std::cos(glm::radians(m_pitch)) *
                                              std::sin(glm::radians(m_yaw)),
                                          -std::cos(glm::radians(m_pitch)) *
                                              std::cos(glm::radians(m_yaw)),
                                          std::sin(glm::radians(m_pitch))),
        m_centre, glm::vec3(0, 0, 1));
    // Both sides are at least 1, so a view without height causes no division by zero.
    const float aspect = float(std::max(1, width())) / float(std::max(1, height()));
    const glm::mat4 projection = glm::perspective(glm::radians(45.0f), aspect, 1.0f, 10000.0f);
    if (s.display.showMaterial) {
        TriDexelShadingInputs inputs;
        inputs.view = view;
        inputs.projection = projection;
        inputs.cameraPosition = glm::vec3(glm::inverse(view)[3]);
        inputs.stockMin = s.stockMin;
        inputs.stockMax = s.stockMax;
        DexelCamera camera;
        camera.eye = inputs.cameraPosition;
        camera.target = m_centre;
        camera.sceneMin = s.stockMin;
        camera.sceneMax = s.stockMax;
        inputs.shadingDepthOffset = shadingDepthOffset(camera, view);
        inputs.maxDepth = triDexelMaxDepth(s.stockMin, s.stockMax, float(kCpuCellSize));
        inputs.burnMarks = s.cnc.toolIndex.count(gcode::kLaserToolNumber) > 0;
        s.stockShading.draw(s.cpuStock, inputs, true, kCpuStockBase);
    }
    if (m_showTool && s.cpuStatus.cutterVisible) {
        // glm::quat takes w first, so cutterRotation has to be in the order w, x, y, z. The cutter
        // is turned about its own origin and then moved into place.
        const auto &r = s.cpuStatus.cutterRotation;
        const glm::mat4 model =
            glm::translate(glm::mat4(1.0f), glm::vec3(s.cpuStatus.cutterPosition[0],
                                                      s.cpuStatus.cutterPosition[1],
                                                      s.cpuStatus.cutterPosition[2])) *
            glm::mat4_cast(glm::quat(r[0], r[1], r[2], r[3]));
        drawToolMeshPart(s.cpuCutter, *s.litProgram, model, view, projection);
    }
}
