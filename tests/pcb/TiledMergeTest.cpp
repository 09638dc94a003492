// The polarity merge of a large layer runs on a grid of cells joined again; it must cover
// exactly what one merge of the whole layer covers. Both are turned into Boost.Geometry
// polygons and their symmetric difference measured: on a generated layer with clear and
// dark runs over one another, and on the Gerber layers a Debian-packaged viewer ships as
// examples (gerbv's; skipped where they are absent).

#include "PcbTestSupport.h"

#include <pcb/PcbFabricationReader.h>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/algorithms/is_valid.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

namespace tiledmerge {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
namespace bgref = fenrik::test::bgref;
using Point = bgref::Point;
using Polygon = bgref::PolygonCcw;
using Region = bgref::RegionCcw;
using Ring = Polygon::ring_type;
using Box = bg::model::box<Point>;

const QString kExamples = QStringLiteral("/usr/share/doc/gerbv/examples");

// The region the shapes fill: counter-clockwise rings bound area, clockwise ones holes.
// A ring that visits a vertex twice is split there into simple loops first, and each hole
// goes to the smallest outer ring around it.
Region regionOf(const std::vector<FabricationShape> &shapes)
{
    std::vector<Ring> loops;
    for (const FabricationShape &shape : shapes) {
        std::vector<Point> open;
        std::map<std::pair<double, double>, std::size_t> seen;
        for (std::size_t k = 0; k < shape.points.size(); ++k) {
            const Point p(shape.points[k].x, shape.points[k].y);
            if (k + 1 == shape.points.size() && !open.empty() && bg::equals(p, open.front()))
                break;
            const auto at = seen.find({p.x(), p.y()});
            if (at != seen.end()) {
                Ring loop(open.begin() + static_cast<long>(at->second), open.end());
                for (std::size_t j = at->second; j < open.size(); ++j)
                    seen.erase({open[j].x(), open[j].y()});
                open.resize(at->second);
                loop.push_back(loop.front());
                if (loop.size() >= 4)
                    loops.push_back(std::move(loop));
            }
            seen[{p.x(), p.y()}] = open.size();
            open.push_back(p);
        }
        Ring loop(open.begin(), open.end());
        if (!loop.empty())
            loop.push_back(loop.front());
        if (loop.size() >= 4)
            loops.push_back(std::move(loop));
    }
    Region region;
    bgi::rtree<std::pair<Box, std::size_t>, bgi::quadratic<16>> outers;
    for (const Ring &loop : loops)
        if (bg::area(loop) > 0.0) {
            outers.insert({bg::return_envelope<Box>(loop), region.size()});
            region.emplace_back();
            region.back().outer() = loop;
        }
    for (const Ring &loop : loops) {
        if (bg::area(loop) >= 0.0)
            continue;
        std::vector<std::pair<Box, std::size_t>> around;
        outers.query(bgi::covers(bg::return_envelope<Box>(loop)), std::back_inserter(around));
        double smallest = 0.0;
        Polygon *owner = nullptr;
        for (const auto &hit : around) {
            Polygon &candidate = region[hit.second];
            const double a = bg::area(candidate.outer());
            if ((!owner || a < smallest) && bg::covered_by(loop[0], candidate.outer())) {
                owner = &candidate;
                smallest = a;
            }
        }
        EXPECT_NE(owner, nullptr) << "a hole outside every outer ring";
        if (owner)
            owner->inners().push_back(loop);
    }
    return region;
}

// Area of the symmetric difference as a share of the reference's area.
double differenceShare(const std::vector<FabricationShape> &reference,
                       const std::vector<FabricationShape> &other)
{
    const Region a = regionOf(reference);
    const Region b = regionOf(other);
    Region difference;
    bgref::sym_difference(a, b, difference);
    return bg::area(difference) / std::max(bg::area(a), 1e-12);
}

constexpr double kSameRegion = 1e-6;

// The cells cut edges where they cross a cell's side, and each cut lands on the boolean grid
// (2^14 steps per mm): next to the edges it cuts, the cells' region may stray from one run's
// by up to half a step. Spread over the reference's whole boundary that is far less than a
// band of 1/64 step (the example layers come to a third of it at most); the
// symmetric difference over that band above 1 is more than rounding (a lost window, a
// missing pad).
double differenceOverBand(const std::vector<FabricationShape> &reference,
                          const std::vector<FabricationShape> &other)
{
    const Region a = regionOf(reference);
    const Region b = regionOf(other);
    Region difference;
    bgref::sym_difference(a, b, difference);
    const double band = 1.0 / 64.0 / 16384.0;
    return bg::area(difference) / std::max(double(bg::perimeter(a)) * band, 1e-12);
}

std::vector<FabricationShape> buildWith(const PcbFabricationFile &file, std::size_t cellPoints)
{
    GerberGeometryBuilder builder;
    builder.setMergeSlabPoints(cellPoints);
    builder.setMergeTileCrossing(0.0);
    builder.setMergeClusters(false);
    return buildLayerShapes(file, builder);
}

constexpr std::size_t kWhole = std::size_t(1) << 30;

// Example files above this many bytes are compared by area alone.
constexpr qint64 kLargeExample = 16 * 1024;

// The layer merged as one set (no clusters) or by clusters, at the default cells.
std::vector<FabricationShape> build(const PcbFabricationFile &file, bool clusters)
{
    GerberGeometryBuilder builder;
    builder.setMergeClusters(clusters);
    return buildLayerShapes(file, builder);
}

} // namespace tiledmerge

using namespace tiledmerge;

TEST(TiledMerge, PolarityRunsOverCellsCoverTheSameRegion)
{
    // A grid of tracks (dark), square windows cut through it (clear), a pad back in every
    // other window (dark), a long track across it all, and a region larger than a cell.
    std::string body = "D10*";
    for (int k = 0; k <= 20; ++k) {
        const std::string c = std::to_string(k * 1000000);
        body += "X0Y" + c + "D02*X20000000Y" + c + "D01*X" + c + "Y0D02*X" + c + "Y20000000D01*";
    }
    body += "%LPC*%D11*";
    for (int k = 0; k < 20; k += 2)
        body += "X" + std::to_string(k * 1000000 + 500000) + "Y" +
                std::to_string(k * 1000000 + 500000) + "D03*";
    body += "%LPD*%D12*";
    for (int k = 0; k < 20; k += 4)
        body += "X" + std::to_string(k * 1000000 + 500000) + "Y" +
                std::to_string(k * 1000000 + 500000) + "D03*";
    body += "D10*X-2000000Y-1000000D02*X22000000Y19000000D01*G36*X3000000Y15000000D02*";
    for (int k = 0; k <= 400; ++k) {
        const double a = 2.0 * pcbtest::kPi * k / 400.0;
        body += "X" + std::to_string(std::llround(3000000 + 2500000 * std::cos(a))) + "Y" +
                std::to_string(std::llround(15000000 + 2500000 * std::sin(a))) + "D01*";
    }
    body += "G37*";
    const PcbFabricationFile file =
        pcbtest::read(pcbtest::gerber("%ADD10C,0.2*%%ADD11R,0.9X0.9*%%ADD12C,0.5*%", body));
    const std::vector<FabricationShape> reference = buildWith(file, kWhole);
    for (std::size_t cell :
         {std::size_t(60), std::size_t(300), GerberGeometryBuilder::kDefaultMergeSlabPoints}) {
        SCOPED_TRACE(cell);
        const std::vector<FabricationShape> tiled = buildWith(file, cell);
        EXPECT_LT(differenceOverBand(reference, tiled), 1.0);
        // The cells' rings joined again bound the region simply: none left apart from its
        // neighbour across a cut, which would share an edge with it.
        std::string why;
        EXPECT_TRUE(bg::is_valid(regionOf(tiled), why)) << why;
    }

    // The check sees a union that lost one window.
    std::vector<FabricationShape> wrong = buildWith(file, 60);
    const auto hole = std::find_if(wrong.begin(), wrong.end(), [](const FabricationShape &s) {
        return shapesArea({s}) < -0.5;
    });
    ASSERT_NE(hole, wrong.end());
    wrong.erase(hole);
    EXPECT_GT(differenceOverBand(reference, wrong), 10.0);
}

TEST(TiledMerge, ExampleLayersCoverTheSameRegion)
{
    if (!QDir(tiledmerge::kExamples).exists())
        GTEST_SKIP() << "gerbv's examples are not installed";
    int compared = 0;
    QDirIterator it(tiledmerge::kExamples, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The small layers: the large ones are timed by the benchmark.
        if (QFileInfo(path).size() > 8000)
            continue;
        PcbFabricationFile file;
        try {
            if (!readPcbFabricationFile(file, path) || file.isExcellon || file.isPlatedDrill ||
                file.isOutlineFile)
                continue;
        } catch (const std::exception &) {
            continue;
        }
        SCOPED_TRACE(path.toStdString());
        const std::vector<FabricationShape> reference = buildWith(file, kWhole);
        if (reference.empty())
            continue;
        // Small cells, so that even these layers are cut into many.
        EXPECT_LT(differenceOverBand(reference, buildWith(file, 200)), 1.0);
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

// Dark squares meeting edge to edge, a clear window over the edge between two of them, a
// pad touching the third's corner and a lone pad: merged by clusters as one merge of the
// layer merges them. Merging a touching piece apart, as a wrong grouping would, is caught:
// the window then misses the piece's half of it, or two rings share an edge.
TEST(TiledMerge, ClustersOfTouchingPiecesMergeAsOneLayer)
{
    const std::string firstSquare =
        "G36*X0Y0D02*X2000000Y0D01*X2000000Y2000000D01*X0Y2000000D01*X0Y0D01*G37*";
    const std::string secondSquare = "G36*X2000000Y0D02*X4000000Y0D01*X4000000Y2000000D01*"
                                     "X2000000Y2000000D01*X2000000Y0D01*G37*";
    const std::string dark = firstSquare + secondSquare;
    const std::string third = "G36*X4000000Y0D02*X6000000Y0D01*X6000000Y2000000D01*"
                              "X4000000Y2000000D01*X4000000Y0D01*G37*"
                              "D11*X6250000Y2250000D03*X9000000Y9000000D03*";
    const std::string window = "%LPC*%D10*X2000000Y1000000D03*%LPD*%";
    const std::string apertures = "%ADD10R,0.5X0.5*%%ADD11R,0.5X0.5*%";
    const PcbFabricationFile file =
        pcbtest::read(pcbtest::gerber(apertures, dark + third + window));
    const std::vector<FabricationShape> whole = build(file, false);
    const std::vector<FabricationShape> clustered = build(file, true);
    EXPECT_NEAR(shapesArea(clustered), 12.0 + 0.25 + 0.25 - 0.25, 1e-6);
    EXPECT_LT(differenceShare(whole, clustered), kSameRegion);
    EXPECT_TRUE(bg::is_valid(regionOf(clustered)));

    // The second square merged apart from the window over its edge.
    std::vector<FabricationShape> split =
        build(pcbtest::read(pcbtest::gerber(apertures, firstSquare + third + window)), true);
    for (const FabricationShape &s :
         build(pcbtest::read(pcbtest::gerber(apertures, secondSquare)), true))
        split.push_back(s);
    EXPECT_GT(differenceShare(whole, split), 100 * kSameRegion);

    // The third square merged apart from the second it touches: same area, shared edge.
    std::vector<FabricationShape> apart =
        build(pcbtest::read(pcbtest::gerber(apertures, dark + window)), true);
    for (const FabricationShape &s : build(pcbtest::read(pcbtest::gerber(apertures, third)), true))
        apart.push_back(s);
    Region shared;
    for (const FabricationShape &s : apart) {
        Polygon p;
        for (const ShapePoint &point : s.points)
            p.outer().push_back(Point(point.x, point.y));
        bg::correct(p);
        if (shapesArea({s}) > 0.0)
            shared.push_back(std::move(p));
    }
    EXPECT_FALSE(bg::is_valid(shared));
}

// A closed track's hole is a ring of its own, run clockwise: a cluster of stacked pads
// united in batches must not hand it to a batch apart from the track's outer ring.
TEST(TiledMerge, StackedPadsBesideAClosedTrackKeepItsHole)
{
    // A full circle: one stroke, whose outline is a ring with a hole.
    const std::string loop = "D10*G75*X2000000Y0D02*G02X2000000Y0I0J2000000D01*G01*";
    const std::string pad = "D11*X6000000Y2000000D03*";
    const std::string apertures = "%ADD10C,0.5*%%ADD11R,4X4*%";
    // The batches are of eight pieces: the loop lands at each place within one.
    for (int before = 0; before <= 8; ++before) {
        SCOPED_TRACE(before);
        std::string body;
        for (int k = 0; k < before; ++k)
            body += pad;
        body += loop;
        for (int k = before; k < 40; ++k)
            body += pad;
        const PcbFabricationFile file = pcbtest::read(pcbtest::gerber(apertures, body));
        const std::vector<FabricationShape> whole = build(file, false);
        EXPECT_LT(differenceShare(whole, build(file, true)), kSameRegion);
    }
}

TEST(TiledMerge, ClustersOfExampleLayersMergeAsOneLayer)
{
    const QString examples = QStringLiteral("/usr/share/doc/gerbv/examples");
    if (!QDir(examples).exists())
        GTEST_SKIP() << "gerbv's examples are not installed";
    int compared = 0;
    QDirIterator it(examples, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        PcbFabricationFile file;
        try {
            if (!readPcbFabricationFile(file, path) || file.isExcellon || file.isPlatedDrill ||
                file.isOutlineFile)
                continue;
        } catch (const std::exception &) {
            continue;
        }
        SCOPED_TRACE(path.toStdString());
        const std::vector<FabricationShape> reference = build(file, false);
        if (reference.empty())
            continue;
        const std::vector<FabricationShape> clustered = build(file, true);
        // Boost's symmetric difference of a whole large board takes minutes: those are held
        // to the same copper area, and to gerbv's picture by GerbvRaster.
        if (QFileInfo(path).size() <= kLargeExample)
            EXPECT_LT(differenceShare(reference, clustered), kSameRegion);
        EXPECT_NEAR(shapesArea(clustered), shapesArea(reference),
                    kSameRegion * std::fabs(shapesArea(reference)));
        ++compared;
    }
    EXPECT_GT(compared, 40);
}
