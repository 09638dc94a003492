#pragma once

#include <render/view/ViewServices.h>

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <string>

class CpuStockSessions;

namespace stocksim {
class DexelVisualizer;
}

// The milling simulation in the work area's 3D view: the main program's tri-dexel simulation
// of the previewed program, kept at the move the panel's run has cut to (the session the
// panel's CPU preview shares), drawn as the stock
// where the program's records place it in the scene, with the cutter over it. The view's
// application owns it and calls it after its scene pass. GUI thread, the view's context
// current in the frame calls.
class SimulationStockLayer : public SimulationLayer
{
public:
    // The visualizer and the sessions (the panel's) are not owned and must outlive the layer.
    SimulationStockLayer(stocksim::DexelVisualizer &visualizer, CpuStockSessions &sessions);
    ~SimulationStockLayer() override;
    SimulationStockLayer(const SimulationStockLayer &) = delete;
    SimulationStockLayer &operator=(const SimulationStockLayer &) = delete;

    // A program to show from its uncut stock; empty shows nothing.
    void setProgram(const std::string &program);
    bool hasProgram() const;
    void setShowMaterial(bool show);
    void setShowTool(bool show);

    void renderSimulationFrame(Camera *camera) override;
    void updateSimulationPreview() override;
    // While a shown run still cuts or the stock on screen is behind it: the view keeps drawing.
    bool isActive() const override;

    // For checks: stock meshes taken so far, and the move share the shown stock was cut to.
    int meshesShown() const;
    float shownFraction() const;
    // Why the stock cannot be shown (English, from the simulation); empty while it can.
    std::string failureText() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
