#include "../stocksim/GeneratedPrograms.h"

#include <operations/SimulationControls.h>
#include <operations/SimulationView.h>
#include <operations/internal/CpuStockSession.h>
#include <project/ProjectManager.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace {

// A stock of millions of cells takes seconds to mesh and thin: the session of a run that has
// not started shows the stock the simulation published as it loaded, and asks for no second
// mesh of the same uncut stock.
TEST(CpuStockSession, AnUncutRunIsMeshedOnceFromItsLoad)
{
    QTemporaryDir folder;
    SimulationControls controls{*ProjectManager::instance()};
    // The panel's own preview stays out of it.
    controls.view()->setWorkerProgram(folder.filePath(QStringLiteral("no-such-worker")));
    const std::string program = stocksimtest::pocketProgram();
    controls.loadProgram(program);
    ASSERT_FALSE(controls.visualizer().isFinished());
    ASSERT_EQ(controls.visualizer().currentMove(), 0);
    CpuStockSession session(controls.visualizer(), tridexel::createTriDexelSimulation(), program);
    const int reader = 0;
    session.attach(&reader);
    // Settled: everything the simulation published by then is taken.
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] {
            EXPECT_TRUE(session.follow()) << session.failureText();
            return session.settled() && session.newStock(&reader) != nullptr;
        },
        60000));
    const CpuStockSession::Stock *stock = session.newStock(&reader);
    EXPECT_EQ(stock->number, 1);
    ASSERT_FALSE(stock->drawn->pieces.empty());
    EXPECT_TRUE(std::any_of(stock->drawn->pieces.begin(), stock->drawn->pieces.end(),
                            [](const auto &piece) { return piece && !piece->empty(); }));
    EXPECT_EQ(stock->status.currentMove, 0u);
    EXPECT_EQ(session.sentFraction(), 0.0f);

    // A run started still cuts and shows its stock.
    session.markDrawn(&reader, stock->number);
    controls.visualizer().play();
    controls.visualizer().waitFinished();
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] {
            EXPECT_TRUE(session.follow()) << session.failureText();
            const CpuStockSession::Stock *cut = session.newStock(&reader);
            return session.settled() && cut && cut->status.currentMove > 0;
        },
        60000));
    EXPECT_EQ(session.sentFraction(), 1.0f);
}

} // namespace
