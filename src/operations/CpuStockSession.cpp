#include "internal/CpuStockSession.h"
#include "internal/SimulationViewScene.h"

#include <simulation/dexel/DexelVisualizer.h>

#include <algorithm>

using namespace simulation_view;

CpuStockSession::CpuStockSession(stocksim::DexelVisualizer &visualizer,
                                 tridexel::TriDexelSimulationHandle simulation,
                                 const std::string &program)
    : m_visualizer(visualizer), m_simulation(std::move(simulation)), m_program(program)
{
    std::string text = program;
    tridexel::TriDexelLoadOptions options = tridexel::triDexelPreviewOptions();
    options.drawnTriangles = kDrawnStockTriangles;
    tridexel::loadTriDexelGcodeWithOptions(*m_simulation, text, kCpuCellSize, options);
}

CpuStockSession::~CpuStockSession() = default;

float CpuStockSession::runFraction() const
{
    if (m_visualizer.isFinished())
        return 1.0f;
    const int total = m_visualizer.totalMoves();
    return total > 0 ? std::clamp(float(m_visualizer.currentMove()) / float(total), 0.0f, 1.0f)
                     : 0.0f;
}

bool CpuStockSession::follow()
{
    if (m_failed)
        return false;
    tridexel::TriDexelSimulation &simulation = *m_simulation;
    tridexel::TriDexelStatus status = tridexel::getTriDexelStatus(simulation);
    const float fraction = runFraction();
    if (!status.failed && status.loaded && !status.loading && fraction != m_sent) {
        // Forward it cuts on; behind the stock on hand it is rebuilt from the first move, and
        // the stock on hand is no picture of the run any more.
        if (fraction >= m_sent) {
            // A run not started wants the uncut stock the simulation published as it loaded:
            // a seek there would mesh the whole stock again.
            const bool atItsLoad = m_sent < 0.0f && fraction == 0.0f && status.currentMove == 0;
            if (!atItsLoad)
                tridexel::seekTriDexelPosition(simulation, fraction);
        } else {
            tridexel::scrubTriDexelSimulation(simulation, fraction);
            m_stock.drawn.reset();
        }
        m_sent = fraction;
        status = tridexel::getTriDexelStatus(simulation);
    }
    if (status.failed) {
        m_failed = true;
        m_failure = status.text;
        m_stock.drawn.reset();
        m_settled = true;
        return false;
    }
    // Read before the take: whatever was published by then is taken below.
    m_settled =
        status.loaded && !status.loading && !status.running && !status.busy && m_sent == fraction;
    std::shared_ptr<const tridexel::TriDexelDrawnStock> drawn;
    tridexel::TriDexelStatus published;
    if (tridexel::takeTriDexelDrawnStock(simulation, drawn, published)) {
        m_stock.drawn = std::move(drawn);
        m_stock.status = published;
        ++m_stock.number;
    }
    return true;
}

void CpuStockSession::attach(const void *reader)
{
    m_readers[reader] = 0;
    if (m_settled && m_stock.number > 0 && !m_stock.drawn && !m_failed) {
        // The earlier readers drew the stock and let it go, and nothing more is coming: the
        // simulation meshes it again (a seek to where it stands only publishes).
        tridexel::seekTriDexelPosition(*m_simulation, m_sent);
        m_settled = false;
    }
}

void CpuStockSession::detach(const void *reader)
{
    m_readers.erase(reader);
}

const CpuStockSession::Stock *CpuStockSession::newStock(const void *reader) const
{
    const auto found = m_readers.find(reader);
    if (!m_stock.drawn || (found != m_readers.end() && found->second >= m_stock.number))
        return nullptr;
    return &m_stock;
}

void CpuStockSession::markDrawn(const void *reader, int number)
{
    m_readers[reader] = std::max(m_readers[reader], number);
    // The stock may be the size of the screen's pixels, and the simulation makes its pieces
    // again as it cuts: it is kept only while a reader lacks it.
    if (std::all_of(m_readers.begin(), m_readers.end(),
                    [this](const auto &r) { return r.second >= m_stock.number; }))
        m_stock.drawn.reset();
}

CpuStockSessions::CpuStockSessions(stocksim::DexelVisualizer &visualizer) : m_visualizer(visualizer)
{
}

std::shared_ptr<CpuStockSession> CpuStockSessions::sessionFor(const std::string &program,
                                                              const void *reader)
{
    std::shared_ptr<CpuStockSession> session = m_current.lock();
    if (!session || session->failed() || session->program() != program) {
        session = std::make_shared<CpuStockSession>(m_visualizer,
                                                    tridexel::createTriDexelSimulation(), program);
        ++m_made;
        m_current = session;
    }
    session->attach(reader);
    return session;
}
