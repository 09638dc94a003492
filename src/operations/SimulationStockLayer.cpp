#include "SimulationStockLayer.h"

#include "internal/CpuStockSession.h"
#include "internal/SimulationViewScene.h"

#include <render/core/Camera.h>
#include <render/core/ShaderProgram.h>
#include <render/dexel/DexelDisplay.h>
#include <render/dexel/DrawnStockBuffer.h>
#include <render/dexel/ToolMeshes.h>
#include <render/dexel/TriDexelStockShading.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <tridexel/TriDexelSimulation.h>
#include <tridexel/TriDexelStatus.h>

#include <QOpenGLContext>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <exception>

using namespace simulation_view;

namespace {

// A light wood tone: the stock stands out from the view's grey background and the design's
// white models.
const glm::vec3 kStockTint(1.0f, 0.82f, 0.58f);

} // namespace

struct SimulationStockLayer::Private
{
    Private(stocksim::DexelVisualizer &v, CpuStockSessions &s) : visualizer(v), sessions(s) {}

    stocksim::DexelVisualizer &visualizer;
    CpuStockSessions &sessions;
    std::shared_ptr<CpuStockSession> simulation;
    // Of the stock drawn.
    tridexel::TriDexelStatus status;
    // The GL objects belong to the context that made them.
    QOpenGLContext *context = nullptr;
    TriDexelStockShading shading;
    std::unique_ptr<ShaderProgram> litProgram;
    DrawnStockBuffer stock;
    ToolMeshPart cutter;
    std::uint32_t cutterTool = 0;
    bool hasMesh = false;
    bool laser = false;
    int meshes = 0;
    bool showMaterial = true;
    bool showTool = true;
    std::string failure;
    Camera *camera = nullptr;

    void releaseGl()
    {
        if (!context || QOpenGLContext::currentContext() != context)
            return;
        stock.release();
        releaseToolMeshPart(cutter);
        litProgram.reset();
        shading.release();
    }
    void dropSimulation()
    {
        if (simulation)
            simulation->detach(this);
        simulation.reset();
    }
    glm::mat4 displayTransform() const { return glm::make_mat4(status.displayTransform.data()); }
};

SimulationStockLayer::SimulationStockLayer(stocksim::DexelVisualizer &visualizer,
                                           CpuStockSessions &sessions)
    : d(std::make_unique<Private>(visualizer, sessions))
{
    previewMode = 1;
}

SimulationStockLayer::~SimulationStockLayer()
{
    d->dropSimulation();
    d->releaseGl();
}

void SimulationStockLayer::setProgram(const std::string &program)
{
    // The laser (M321) or its tool record: the burns are drawn charred.
    d->laser = program.find("M321") != std::string::npos ||
               program.find("|number=321|") != std::string::npos;
    d->failure.clear();
    d->hasMesh = false;
    d->cutterTool = 0;
    d->status = tridexel::TriDexelStatus();
    d->dropSimulation();
    if (program.empty())
        return;
    try {
        d->simulation = d->sessions.sessionFor(program, d.get());
    } catch (const std::exception &e) {
        d->failure = e.what();
    }
}

bool SimulationStockLayer::hasProgram() const
{
    return d->simulation != nullptr;
}

void SimulationStockLayer::setShowMaterial(bool show)
{
    d->showMaterial = show;
}

void SimulationStockLayer::setShowTool(bool show)
{
    d->showTool = show;
}

void SimulationStockLayer::renderSimulationFrame(Camera *camera)
{
    d->camera = camera;
    if (!d->simulation)
        return;
    CpuStockSession &simulation = *d->simulation;
    if (!simulation.follow()) {
        d->failure = simulation.failureText();
        d->dropSimulation();
        return;
    }
    const CpuStockSession::Stock *taken = simulation.newStock(d.get());
    if (!taken)
        return;
    const tridexel::TriDexelStatus &status = taken->status;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return;
    if (d->context != context) {
        // A new context: what the old one held went with it (the stock buffer sees it itself).
        d->cutter = ToolMeshPart();
        d->litProgram.reset();
        d->cutterTool = 0;
        d->context = context;
    }
    try {
        if (d->shading.program() == 0)
            d->shading.buildTriDexelPreviewProgram();
        if (!d->litProgram)
            d->litProgram.reset(createToolProgram());
    } catch (const std::exception &e) {
        d->failure = e.what();
        d->dropSimulation();
        return;
    }
    // Only the blocks that changed since the stock drawn last are sent.
    d->stock.update(taken->drawn->pieces);
    if (status.cutterVisible && status.cutterToolNumber != d->cutterTool) {
        releaseToolMeshPart(d->cutter);
        try {
            d->cutter = uploadToolMeshPart(
                tridexel::flatTriDexelMeshVertices(tridexel::buildTriDexelCutterBodyMesh(status)),
                tool_mesh_colors::kCuttingBase, tool_mesh_colors::kCuttingAmbient);
            d->cutterTool = status.cutterToolNumber;
        } catch (const std::exception &) {
            // A cutter that fails its check is not drawn; the stock still is.
        }
    }
    d->status = status;
    d->hasMesh = true;
    ++d->meshes;
    simulation.markDrawn(d.get(), taken->number);
}

void SimulationStockLayer::updateSimulationPreview()
{
    if (!d->simulation || !d->hasMesh || !d->camera ||
        QOpenGLContext::currentContext() != d->context)
        return;
    const Camera &camera = *d->camera;
    const glm::mat4 view = camera.viewMatrix();
    const glm::mat4 projection = camera.projectionMatrix();
    const glm::mat4 toScene = d->displayTransform();
    const tridexel::TriDexelStatus &s = d->status;
    if (d->showMaterial) {
        const glm::vec3 a =
            glm::vec3(toScene * glm::vec4(s.stockMin[0], s.stockMin[1], s.stockMin[2], 1.0f));
        const glm::vec3 b =
            glm::vec3(toScene * glm::vec4(s.stockMax[0], s.stockMax[1], s.stockMax[2], 1.0f));
        TriDexelShadingInputs inputs;
        inputs.model = toScene;
        inputs.view = view;
        inputs.projection = projection;
        inputs.cameraPosition = glm::vec3(glm::inverse(view)[3]);
        inputs.stockMin = glm::min(a, b);
        inputs.stockMax = glm::max(a, b);
        // Shaded by the depth into the stock as the view looks at it: its near top is the
        // lightest, a cut darker the deeper it goes, so even straight from above the cut shows.
        DexelCamera depth;
        depth.eye = camera.eye;
        depth.target = camera.target;
        depth.perspective = camera.perspective;
        depth.sceneMin = inputs.stockMin;
        depth.sceneMax = inputs.stockMax;
        const glm::vec3 towardEye = glm::normalize(camera.eye - camera.target);
        const float bias = (camera.perspective ? 0.16f : 1.0f) *
                           glm::length(inputs.stockMax - inputs.stockMin);
        inputs.shadingDepthOffset = shadingDepthOffset(depth, view) - bias;
        // Six times the stock's depth along the view, measured from its nearest corner: its far
        // side stays in the light tones, whichever side the view looks from.
        const glm::vec3 extent = inputs.stockMax - inputs.stockMin;
        inputs.maxDepth =
            std::max(6.0f * glm::dot(glm::abs(towardEye), extent), 10.0f * float(kCpuCellSize));
        inputs.tint = kStockTint;
        inputs.burnMarks = d->laser;
        d->shading.draw(d->stock, inputs, true, kCpuStockBase);
    }
    if (d->showTool && s.cutterVisible && d->litProgram) {
        const auto &r = s.cutterRotation;
        const glm::mat4 model =
            toScene *
            glm::translate(glm::mat4(1.0f), glm::vec3(s.cutterPosition[0], s.cutterPosition[1],
                                                      s.cutterPosition[2])) *
            glm::mat4_cast(glm::quat(r[0], r[1], r[2], r[3]));
        drawToolMeshPart(d->cutter, *d->litProgram, model, view, projection);
    }
}

bool SimulationStockLayer::isActive() const
{
    if (!d->simulation)
        return false;
    const stocksim::DexelVisualizer &v = d->visualizer;
    const bool running = v.isLoaded() && !v.isPaused() && !v.isFinished() && !v.hasError();
    const CpuStockSession &s = *d->simulation;
    // Settled, with no stock left that this layer has not drawn. Not the shown share against
    // the sent one: the simulation counts moves of its own, and a pause between two of them
    // would keep the view drawing for ever.
    return running || !d->hasMesh || s.sentFraction() != s.runFraction() || !s.settled() ||
           s.newStock(d.get()) != nullptr;
}

int SimulationStockLayer::meshesShown() const
{
    return d->meshes;
}

float SimulationStockLayer::shownFraction() const
{
    const tridexel::TriDexelStatus &s = d->status;
    if (!d->hasMesh || s.moveCount == 0)
        return 0.0f;
    return float(double(s.currentMove) / double(s.moveCount));
}

std::string SimulationStockLayer::failureText() const
{
    return d->failure;
}
