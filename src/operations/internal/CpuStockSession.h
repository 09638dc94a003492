#pragma once

#include <tridexel/TriDexelSimulation.h>
#include <tridexel/TriDexelStatus.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stocksim {
class DexelVisualizer;
}

// The main program's tri-dexel simulation of one program, kept at the move the panel's run
// has cut to. The panel's CPU preview and the work area's stock layer both read it, so the
// program is cut once however many of them show it. GUI thread only; the simulation cuts on
// its own thread.
class CpuStockSession
{
public:
    // A stock the session published, as it is drawn.
    struct Stock
    {
        // Thinned to kDrawnStockTriangles and flattened by the simulation's worker, block by
        // block; null once every reader has it.
        std::shared_ptr<const tridexel::TriDexelDrawnStock> drawn;
        tridexel::TriDexelStatus status;
        // 0 before the first; each stock taken from the simulation counts one more.
        int number = 0;
    };

    // Loads the program; throws what loading throws. The visualizer must outlive the session.
    CpuStockSession(stocksim::DexelVisualizer &visualizer,
                    tridexel::TriDexelSimulationHandle simulation, const std::string &program);
    ~CpuStockSession();
    CpuStockSession(const CpuStockSession &) = delete;
    CpuStockSession &operator=(const CpuStockSession &) = delete;

    const std::string &program() const { return m_program; }
    // Sends the simulation to the run's move and takes a stock it published since. False once
    // it failed (failureText says why).
    bool follow();
    bool failed() const { return m_failed; }
    const std::string &failureText() const { return m_failure; }
    // The share of the run the panel's stock has been cut to.
    float runFraction() const;
    // The share the simulation was last sent to; below 0 before the first.
    float sentFraction() const { return m_sent; }
    // The last follow left nothing to come: the stock taken is the one of the run's move.
    bool settled() const { return m_settled; }

    // Readers say who they are, so that a stock's vertices go once each of them has drawn it.
    // A reader attached anew has drawn nothing; one that comes after the stock was let go
    // has it published again.
    void attach(const void *reader);
    void detach(const void *reader);
    // The latest stock when the reader has not drawn it yet, else null.
    const Stock *newStock(const void *reader) const;
    void markDrawn(const void *reader, int number);

private:
    stocksim::DexelVisualizer &m_visualizer;
    tridexel::TriDexelSimulationHandle m_simulation;
    std::string m_program;
    Stock m_stock;
    // Reader -> number of the last stock it drew.
    std::map<const void *, int> m_readers;
    float m_sent = -1.0f;
    bool m_settled = false;
    bool m_failed = false;
    std::string m_failure;
};

// Hands every reader of a program the same session: a second reader of the program shown
// joins the first one's. Owned beside the panel's visualizer, which it must not outlive.
class CpuStockSessions
{
public:
    explicit CpuStockSessions(stocksim::DexelVisualizer &visualizer);

    // The live session of this program, or a new one when there is none or it failed; the
    // reader is attached to it. Throws what making or loading one throws.
    std::shared_ptr<CpuStockSession> sessionFor(const std::string &program, const void *reader);
    // For checks: sessions made so far.
    int sessionsMade() const { return m_made; }

private:
    stocksim::DexelVisualizer &m_visualizer;
    std::weak_ptr<CpuStockSession> m_current;
    int m_made = 0;
};
