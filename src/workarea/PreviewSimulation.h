#pragma once

#include <QString>

#include <memory>
#include <string>

class SimulationControls;

// The milling simulation a toolpath preview plays on the work area, as its playback bar
// drives it. GUI thread only; the simulation prepares and mills on its own threads.
class PreviewSimulation
{
public:
    // Where loading stands: 0 idle, 1 loading stock, 2 stock ready, 3 preparing tool and
    // collision data, 4 ready, 5 error, 6 stopped (the program is kept, its run was ended:
    // play runs it again from a fresh stock).
    enum LoadState { Idle = 0, LoadingStock = 1, StockReady = 2, PreparingTools = 3, Ready = 4,
                     Error = 5, Stopped = 6 };

    virtual ~PreviewSimulation() = default;
    // Ends a run; the next program starts from a fresh stock.
    virtual void reset() = 0;
    // Starts preparing a paused run of the program.
    virtual void load(const std::string &program) = 0;
    // The stock of the next load looks like a circuit board; a simulation without that look
    // keeps its own.
    virtual void setPcbMaterial(bool pcb) { (void)pcb; }
    virtual int loadState() const = 0;
    // The program has been taken and is shown.
    virtual bool hasProgram() const = 0;
    // Why loading failed, in the user's language where it is known; empty when unknown.
    virtual QString loadError() const = 0;
    bool isReady() const { return loadState() == Ready; }
    // Ready, or stopped and so ready to run again.
    bool canPlay() const
    {
        const int state = loadState();
        return state == Ready || state == Stopped;
    }
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // 0 at the start of the program, 1 at its end.
    virtual double progressFraction() const = 0;
    // Playing: goes on from there; paused: cuts up to there and stays paused.
    virtual void seekFraction(double fraction) = 0;
    virtual void seekToMove(double fraction) = 0;
    // 0 slowest to 4 fastest.
    virtual void setSpeedPreset(int preset) = 0;
};

// The preview panel's own milling simulation.
std::unique_ptr<PreviewSimulation> makePanelSimulation(SimulationControls &controls);
