#include "DexelSimulatorView.h"

#include <render/core/Camera.h>
#include <render/dexel/DexelFrameOverlay.h>
#include <simulation/dexel/DexelSimulator.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

DexelNS::SimCamera simCamera(const Camera &camera)
{
    DexelNS::SimCamera c;
    const glm::mat4 view = camera.viewMatrix();
    const glm::mat4 projection = camera.projectionMatrix();
    std::memcpy(c.view.data(), glm::value_ptr(view), sizeof(float) * 16);
    std::memcpy(c.projection.data(), glm::value_ptr(projection), sizeof(float) * 16);
    c.viewportWidth = int(camera.width);
    c.viewportHeight = int(camera.height);
    c.perspective = camera.perspective;
    return c;
}

} // namespace

std::vector<float> dexelOverlayPixels(const DexelNS::SimFrame &frame, bool cpuFrame)
{
    const std::size_t w = std::size_t(std::max(frame.width, 0));
    const std::size_t h = std::size_t(std::max(frame.height, 0));
    const std::size_t pixels = w * h;
    if (pixels == 0 || frame.depth.size() < pixels ||
        (!cpuFrame && frame.color.size() < pixels * 4))
        return {};
    float far = 1.0f;
    if (cpuFrame)
        for (float d : frame.depth)
            far = std::max(far, d);
    std::vector<float> out(pixels * 4, 0.0f);
    for (std::size_t p = 0; p < pixels; ++p) {
        float *o = &out[4 * p];
        // The OpenCL caster writes bottom row first, as GL textures are; the CPU caster top
        // row first.
        const std::size_t from = cpuFrame ? (h - 1 - p / w) * w + p % w : p;
        const float depth = frame.depth[from];
        if (!(depth > 0.0f)) {
            o[3] = DexelFrameOverlay::kNoHit;
        } else if (cpuFrame) {
            // Nearer is lighter, in front of the scene.
            o[0] = o[1] = o[2] = 0.9f - 0.6f * depth / far;
            o[3] = 0.0f;
        } else {
            std::copy_n(&frame.color[4 * p], 4, o);
        }
    }
    return out;
}

DexelSimulatorView::DexelSimulatorView()
    : m_simulator(std::make_unique<DexelNS::DexelSimulator>()),
      m_overlay(std::make_unique<DexelFrameOverlay>())
{
}

DexelSimulatorView::~DexelSimulatorView() = default;

DexelSimulatorView::Start DexelSimulatorView::start(const std::string &path, std::string *error)
{
    m_overlay->clear();
    try {
        m_simulator->load(path, false);
    } catch (const std::exception &e) {
        if (error)
            *error = e.what();
        m_simulator->reset();
        return Start::Refused;
    }
    if (m_simulator->moves().empty()) {
        m_simulator->reset();
        return Start::NoMoves;
    }
    m_simulator->playing = true;
    return Start::Playing;
}

void DexelSimulatorView::stop()
{
    m_simulator->playing = false;
}

bool DexelSimulatorView::isPlaying() const
{
    return m_simulator->playing;
}

void DexelSimulatorView::tick(Camera *camera, const glm::vec3 &gridSize)
{
    if (!camera)
        return;
    DexelNS::DexelSimulator &sim = *m_simulator;
    sim.gridSize = {gridSize.x, gridSize.y, gridSize.z};
    sim.setCamera(simCamera(*camera));
    try {
        sim.step(sim.playing ? movesPerTick : 0);
        // No OpenCL device, or one that failed: the CPU caster from here on.
        if (!sim.cpuRender && sim.renderFailed()) {
            sim.cpuRender = true;
            sim.renderFrame();
        }
    } catch (const std::exception &e) {
        sim.playing = false;
        if (failed)
            failed(e.what());
    }
    if (sim.framesRendered() != m_shownFrames && sim.frame()) {
        m_shownFrames = sim.framesRendered();
        m_overlay->setFrame(sim.frame()->width, sim.frame()->height,
                            dexelOverlayPixels(*sim.frame(), sim.cpuRender));
    }
    m_overlay->draw();
}
