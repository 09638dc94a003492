/*
 * Plays a G-code program through the dexel simulator and lays its picture over the 3D view. start
 * loads the program and only raises flags; tick then frames the stock once, hands over the camera,
 * cuts moves and draws the overlay. A newly rendered frame is turned into RGB and depth pixels by
 * dexelOverlayPixels, which lights the device's colours from the depth slope. A failed device
 * render switches to the CPU caster, and an exception while stepping ends the replay.
 */
#include "DexelSimulatorView.h"

#include <render/core/Camera.h>
#include <render/scene/CameraFit.h>
#include <render/dexel/DexelFrameOverlay.h>
#include <simulation/dexel/DexelSimulator.h>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

// The matrices are copied as glm stores them, column by column, so projection[0] is the horizontal
// scale that pixelCellsOf reads.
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

// A light stock tone, lit from the upper left of the screen.
constexpr float kDexelStockTint[3] = {0.93f, 0.80f, 0.62f};
const glm::vec3 kDexelLight = glm::normalize(glm::vec3(-0.4f, 0.5f, 1.0f));
constexpr float kDexelAmbient = 0.3f;

// Lambert shading of the surface the depths describe (bottom row first), from the depth
// change to the neighbours; a neighbour that sees nothing is left out.
float slopeShade(const DexelNS::SimFrame &frame, std::size_t x, std::size_t y, float pixelCells)
{
    const std::size_t w = std::size_t(frame.width);
    const std::size_t h = std::size_t(frame.height);
    const auto at = [&](std::size_t i, std::size_t j) { return frame.depth[j * w + i]; };
    const float d = at(x, y);
    // Zero depth means nothing was hit. With both neighbours the change spans two pixels: depths
    // 10 and 14 at 2 cells per pixel give 4 / 4 = 1. With one neighbour it is taken against the
    // pixel itself, and with none the slope is 0, as on a surface facing the viewer.
    const auto slope = [&](bool hasLow, float low, bool hasHigh, float high) {
        hasLow = hasLow && low > 0.0f;
        hasHigh = hasHigh && high > 0.0f;
        if (hasLow && hasHigh)
            return (high - low) / (2.0f * pixelCells);
        if (hasHigh)
            return (high - d) / pixelCells;
        if (hasLow)
            return (d - low) / pixelCells;
        return 0.0f;
    };
    // The indices are unsigned, so x - 1 would wrap at the first column; the bounds are tested
    // before at is called.
    const float sx =
        slope(x > 0, x > 0 ? at(x - 1, y) : 0.0f, x + 1 < w, x + 1 < w ? at(x + 1, y) : 0.0f);
    const float sy =
        slope(y > 0, y > 0 ? at(x, y - 1) : 0.0f, y + 1 < h, y + 1 < h ? at(x, y + 1) : 0.0f);
    // Depth grows away from the viewer, so a surface falling away to the right has a positive sx
    // and its normal leans right.
    const glm::vec3 n = glm::normalize(glm::vec3(sx, sy, 1.0f));
    return kDexelAmbient + (1.0f - kDexelAmbient) * std::max(glm::dot(n, kDexelLight), 0.0f);
}

// A pixel of the frame in cells (0.1 mm): the view's width over the frame's, measured where
// the projection puts it (orthographic: everywhere alike; perspective: at the target).
float pixelCellsOf(const DexelNS::SimCamera &camera, int frameWidth, float targetDistanceMm)
{
    // The orthographic view is 2 / p00 mm wide: a scale of 0.02 gives 100 mm, which over 1000
    // pixels is 0.1 mm, or one cell. A scale of zero or NaN returns 0, which dexelOverlayPixels
    // takes as no shading.
    const float p00 = std::abs(camera.projection[0]);
    if (!(p00 > 0.0f) || frameWidth <= 0)
        return 0.0f;
    const float viewWidthMm = 2.0f / p00 * (camera.perspective ? targetDistanceMm : 1.0f);
    return viewWidthMm / float(frameWidth) / DexelNS::kDexelCell;
}

} // namespace

std::vector<float> dexelOverlayPixels(const DexelNS::SimFrame &frame, bool cpuFrame,
                                      float pixelCells)
{
    const std::size_t w = std::size_t(std::max(frame.width, 0));
    const std::size_t h = std::size_t(std::max(frame.height, 0));
    const std::size_t pixels = w * h;
    // Buffers shorter than the picture give an empty result instead of a read past their end.
    // Colours are required only of a device frame.
    if (pixels == 0 || frame.depth.size() < pixels ||
        (!cpuFrame && frame.color.size() < pixels * 4))
        return {};
    // Starting at 1 keeps the division below away from zero. The farthest hit comes out at grey
    // 0.3 or lighter, and the nearest approach 0.9.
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
        // In a CPU frame of 4 by 3 pixels, output pixel 1 in the bottom row reads entry (3 - 1 -
        // 0) * 4 + 1 = 9.
        const float depth = frame.depth[from];
        if (!(depth > 0.0f)) {
            o[3] = DexelFrameOverlay::kNoHit;
        } else if (cpuFrame) {
            // Nearer is lighter, in front of the scene.
            o[0] = o[1] = o[2] = 0.9f - 0.6f * depth / far;
            o[3] = 0.0f;
        } else {
            std::copy_n(&frame.color[4 * p], 4, o);
            // Only the three colour channels are scaled; the fourth holds the window depth and
            // must stay as the caster gave it.
            if (pixelCells > 0.0f) {
                const float shade = slopeShade(frame, p % w, p / w, pixelCells);
                for (int k = 0; k < 3; ++k)
                    o[k] *= kDexelStockTint[k] * shade;
            }
        }
    }
    return out;
}

DexelSimulatorView::DexelSimulatorView(Camera *camera, std::vector<std::uint8_t> stockPicture)
    : movesPerTick(DexelNS::RenderPacing::kMovesPerTick),
      m_simulator(std::make_unique<DexelNS::DexelSimulator>()),
      m_overlay(std::make_unique<DexelFrameOverlay>()), m_camera(camera)
{
    // The callback reads m_camera when it is called, so it reaches the camera of the latest tick
    // and not just the one given here.
    m_simulator->orthographicCamera = [this] {
        if (m_camera)
            m_camera->perspective = false;
    };
    m_simulator->setStockTextureImage(std::move(stockPicture));
}

DexelSimulatorView::~DexelSimulatorView() = default;

DexelSimulatorView::Start DexelSimulatorView::start(const std::string &path, std::string *error)
{
    // The previous replay's picture goes first, so a refused or empty program does not leave it on
    // screen.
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
    // Framing waits for tick, which is handed the camera and can see whether the stock's columns
    // exist yet.
    m_frameStock = true;
    return Start::Playing;
}

void DexelSimulatorView::stop()
{
    // Only the flag changes: tick goes on drawing the overlay, so the last picture stays up.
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
    m_camera = camera;
    DexelNS::DexelSimulator &sim = *m_simulator;
    sim.gridSize = {gridSize.x, gridSize.y, gridSize.z};
    // Its size alone: no floor needs cutting into the columns for it.
    const DexelNS::CompressedVolume *columns = sim.frameStock().columns;
    // While there are no columns the flag stays set and the next tick tries again. Once it is
    // cleared, the user can move the view freely.
    if (m_frameStock && columns) {
        // The replay's stock is where the program puts it, not where the view looked.
        m_frameStock = false;
        const std::array<float, 3> c = sim.volumeCentre();
        const std::array<float, 3> size = columns->dimensions();
        // The dimensions are in cells and the scene is in mm: 1000 cells of 0.1 mm are 100 mm, a
        // half extent of 50.
        const glm::vec3 half = 0.5f * DexelNS::kDexelCell * glm::vec3(size[0], size[1], size[2]);
        const glm::vec3 centre(c[0], c[1], c[2]);
        frameBox(*camera, Box3::fromPoints(centre - half, centre + half),
                 frameDirectionFromAbove(*camera));
    }
    // This must follow the framing above, or the simulator would render this tick from the old
    // viewpoint while the scene uses the new one.
    sim.setCamera(simCamera(*camera));
    try {
        // A paused replay still steps, with zero moves to cut.
        sim.step(sim.playing ? movesPerTick : 0);
        // No OpenCL device, or one that failed: the CPU caster from here on.
        if (!sim.cpuRender && sim.renderFailed()) {
            sim.cpuRender = true;
            // Rendering again at once gives this tick a CPU picture in place of the failed one.
            sim.renderFrame();
        }
    } catch (const std::exception &e) {
        // Playing ends before the callback runs, so a listener asking isPlaying gets false, and
        // later ticks cut no more moves.
        sim.playing = false;
        if (failed)
            failed(e.what());
    }
    // Comparing the counter limits the costly pixel conversion to new pictures; the draw below
    // repeats the last one on the ticks between.
    if (sim.framesRendered() != m_shownFrames && sim.frame()) {
        m_shownFrames = sim.framesRendered();
        const float cells = pixelCellsOf(sim.camera(), sim.frame()->width,
                                         glm::length(camera->eye - camera->target));
        m_overlay->setFrame(sim.frame()->width, sim.frame()->height,
                            dexelOverlayPixels(*sim.frame(), sim.cpuRender, cells));
    }
    m_overlay->draw();
}
