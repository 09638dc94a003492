// Real exported programs simulated on the tri-dexel stock and by the dexel milling simulation:
// the stock meshes are closed and enclose the same material within one cell per cut column.

#include "TriDexelTestSupport.h"

#include "../stocksim/GeneratedPrograms.h"

#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelMeshing.h>
#include <tridexel/TriDexelProgram.h>
#include <tridexel/TriDexelStock.h>

#include <stocksim/DexelMillingSession.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace {

using namespace tridexel;

double dexelVolume(const std::string &program)
{
    stocksim::DexelMillingSession session;
    session.StartCNCFinalResult(stocksimtest::readProgram(program), 0.1f, 256, 100000, false, {});
    session.Wait();
    double volume = 0;
    EXPECT_TRUE(session.VisitSharedVolumeWithVersion(
        [&](const stocksim::CompressVolume &v, const stocksim::MillingProgress &, int) {
            for (const stocksim::DexelColumn &c : v.columns)
                for (int k = 0; k < c.segmentCount; ++k)
                    volume += double(c.segments[std::size_t(k)][1]) - c.segments[std::size_t(k)][0];
            volume *= double(v.cellSize) * v.cellSize;
        }));
    return volume;
}

struct Case
{
    const char *name;
    std::function<std::string()> program;
};

class DexelComparison : public testing::TestWithParam<Case>
{
};

TEST_P(DexelComparison, ClosedMeshWithTheDexelSimulationsVolume)
{
    const std::string text = GetParam().program();
    const double h = 0.2;
    const TriDexelProgram p = parseTriDexelProgram(text, {});
    TriDexelStock stock({p.stockMin, p.stockMax}, h, p.cylinderStock, {});
    cutTriDexelMoves(stock, p, 0, p.moves.size());
    const TriDexelMesh mesh = buildTriDexelDualContourMesh(stock);
    EXPECT_EQ(tridexel::test::closedMeshProblem(mesh), "");

    // Columns of the three grids the cut reached; each places its cut ends within one cell.
    std::size_t cut = 0;
    for (const DexelGrid *g : {&stock.gridX, &stock.gridY, &stock.gridZ}) {
        const double full = g->wMax - g->wMin;
        for (const DexelIntervals &d : g->dexels) {
            double material = 0;
            for (const auto &[s, e] : d)
                material += e - s;
            if (!d.empty() && material < full - 1e-9)
                ++cut;
        }
    }
    ASSERT_GT(cut, 0u);
    const double tolerance = double(cut) * h * h * h;
    EXPECT_NEAR(tridexel::test::meshVolume(mesh), dexelVolume(text), tolerance);
}

// Every Z dexel's top lies within half a cell's diagonal of the surface the round tool
// sweeps: at or above where the tool grown by that much sweeps, at or below where the tool
// shrunk by that much does.
TEST_P(DexelComparison, ZDexelsLieWithinHalfACellDiagonalOfTheSweptTool)
{
    const std::string text = GetParam().program();
    const double h = 0.1;
    const TriDexelProgram p = parseTriDexelProgram(text, {});
    TriDexelStock stock({p.stockMin, p.stockMax}, h, p.cylinderStock, {});
    cutTriDexelMoves(stock, p, 0, p.moves.size());
    const DexelGrid &z = stock.gridZ;
    ASSERT_NEAR(z.uMin, 0.0, 1e-9);
    ASSERT_NEAR(z.vMin, 0.0, 1e-9);
    const gcode::CNC cnc = stocksimtest::readProgram(text);
    const double top = stocksimtest::kStockHeight;
    const double reach = std::sqrt(0.5) * h;
    const std::vector<double> grown = stocksimtest::offsetToolTops(cnc, z.nu, z.nv, h, top, reach);
    const std::vector<double> shrunk =
        stocksimtest::offsetToolTops(cnc, z.nu, z.nv, h, top, -reach);
    constexpr double kSlack = 0.007;
    long outside = 0;
    double worst = 0;
    for (std::size_t k = 0; k < z.dexels.size(); ++k) {
        // The program's frame has the stock's top at 0, the dexel simulation's its bottom.
        const double t = (z.dexels[k].empty() ? z.wMin : z.dexels[k].back().second) - z.wMin;
        const double off = std::max(grown[k] - kSlack - t, t - shrunk[k] - kSlack);
        if (off > 0) {
            ++outside;
            worst = std::max(worst, off);
        }
    }
    EXPECT_EQ(outside, 0) << "up to " << worst << " mm beyond the offset tools";
}

INSTANTIATE_TEST_SUITE_P(ExportedPrograms, DexelComparison,
                         testing::Values(Case{"pocket", stocksimtest::pocketProgram},
                                         Case{"contour", stocksimtest::contourProgram},
                                         Case{"drilling", stocksimtest::drillingProgram},
                                         Case{"combined", stocksimtest::combinedProgram}),
                         [](const testing::TestParamInfo<Case> &param) {
                             return std::string(param.param.name);
                         });

// The stock's mesh of each exported program is a manifold: every edge is shared by exactly
// two faces, and admesh finds nothing to repair.
class ManifoldStockMesh : public testing::TestWithParam<std::tuple<Case, double>>
{
};

TEST_P(ManifoldStockMesh, EveryEdgeHasTwoFacesAndAdmeshRepairsNothing)
{
    const auto &[program, h] = GetParam();
    const TriDexelProgram p = parseTriDexelProgram(program.program(), {});
    TriDexelStock stock({p.stockMin, p.stockMax}, h, p.cylinderStock, {});
    cutTriDexelMoves(stock, p, 0, p.moves.size());
    const TriDexelMesh mesh = buildTriDexelDualContourMesh(stock);
    ASSERT_FALSE(mesh.indices.empty());
    EXPECT_EQ(tridexel::test::closedMeshProblem(mesh), "");
    EXPECT_EQ(tridexel::test::edgesNotOfTwoFaces(mesh), 0u);
    const std::optional<std::string> repairs = tridexel::test::admeshRepairs(mesh);
    ASSERT_TRUE(repairs) << "admesh cannot be run";
    EXPECT_EQ(*repairs, "");
}

INSTANTIATE_TEST_SUITE_P(
    ExportedPrograms, ManifoldStockMesh,
    testing::Combine(testing::Values(Case{"pocket", stocksimtest::pocketProgram},
                                     Case{"contour", stocksimtest::contourProgram},
                                     Case{"drilling", stocksimtest::drillingProgram},
                                     Case{"finishing", stocksimtest::finishingProgram},
                                     Case{"combined", stocksimtest::combinedProgram}),
                     testing::Values(0.2)),
    [](const testing::TestParamInfo<std::tuple<Case, double>> &param) {
        return std::string(std::get<0>(param.param).name) + "_" +
               std::to_string(int(std::lround(std::get<1>(param.param) * 100))) + "hundredths";
    });

} // namespace
