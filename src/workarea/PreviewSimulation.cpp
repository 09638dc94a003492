/*
 * Lets the playback bar drive the preview panel's own simulation through the PreviewSimulation
 * interface. The adapter keeps no state, only a reference to the controls, which must outlive it.
 * Starting, stopping, loading and seeking go through the controls, while pause, speed and the
 * progress queries go straight to their visualizer. Load states are translated on each call, so
 * two calls in a row may give different answers.
 */
#include "PreviewSimulation.h"

#include <operations/SimulationControls.h>
#include <operations/SimulationView.h>
#include <simulation/dexel/DexelVisualizer.h>

#include <algorithm>
#include <cmath>

namespace {

class PanelSimulation final : public PreviewSimulation
{
public:
    explicit PanelSimulation(SimulationControls &controls) : m_controls(controls) {}

    void reset() override { m_controls.stopSimulation(); }
    void load(const std::string &program) override { m_controls.loadProgram(program); }
    void setPcbMaterial(bool pcb) override
    {
        // Without a view the choice is dropped and not kept for later.
        if (SimulationView *view = m_controls.view())
            view->setSurfaceKind(pcb ? 1 : 0);
    }
    int loadState() const override
    {
        using LS = stocksim::DexelMillingSession::LoadState;
        switch (visualizer().loadState()) {
        case LS::LoadingStock:
            return LoadingStock;
        case LS::StockReady:
            return StockReady;
        case LS::PreparingToolCollisionData:
            return PreparingTools;
        case LS::Ready:
            return Ready;
        case LS::Error:
            return Error;
        default:
            // Loading starts a run at once: a loaded program without one was stopped.
            return visualizer().isLoaded() ? Stopped : Idle;
        }
    }
    bool hasProgram() const override { return visualizer().isLoaded(); }
    QString loadError() const override
    {
        return visualizer().hasError() ? m_controls.statusText() : QString();
    }
    bool isPlaying() const override
    {
        const stocksim::DexelVisualizer &v = visualizer();
        return isReady() && !v.isPaused() && !v.isFinished();
    }
    // Through the panel, whose timer polls the run: a stopped or finished one has let it go.
    void play() override { m_controls.play(); }
    void pause() override { visualizer().pause(); }
    double progressFraction() const override
    {
        const stocksim::DexelVisualizer &v = visualizer();
        // Asked before the Stopped test, so a finished run reads 1 whatever its load state.
        if (v.isFinished())
            return 1.0;
        // A stopped run starts again from the program's beginning.
        if (loadState() == Stopped)
            return 0.0;
        // Move 50 of 200 gives 0.25; a program without moves gives 0 instead of a division by
        // zero.
        return v.totalMoves() > 0 ? std::clamp(double(v.currentMove()) / v.totalMoves(), 0.0, 1.0)
                                  : 0.0;
    }
    // Both seeks take the same path here; whether the run goes on afterwards is left to the
    // controls.
    void seekFraction(double fraction) override { seek(fraction); }
    void seekToMove(double fraction) override { seek(fraction); }
    void setSpeedPreset(int preset) override
    {
        // Clamped before the cast, so 7 becomes 4 and the enum gets no value outside 0 to 4.
        visualizer().setSpeedPreset(
            stocksim::DexelMillingSession::SpeedPreset(std::clamp(preset, 0, 4)));
    }

private:
    stocksim::DexelVisualizer &visualizer() const { return m_controls.visualizer(); }
    void seek(double fraction)
    {
        // Rounds to the nearest move: 0.5 of 201 moves seeks to 101.
        m_controls.seekToMove(static_cast<std::int32_t>(
            std::lround(std::clamp(fraction, 0.0, 1.0) * visualizer().totalMoves())));
    }

    SimulationControls &m_controls;
};

} // namespace

std::unique_ptr<PreviewSimulation> makePanelSimulation(SimulationControls &controls)
{
    return std::make_unique<PanelSimulation>(controls);
}
