// The polarity merge of a large layer runs on a grid of cells joined again; it must cover
// exactly what one merge of the whole layer covers. Both are turned into Boost.Geometry
// polygons and their symmetric difference measured: on a generated layer with clear and
// dark runs over one another, and on the Gerber layers a Debian-packaged viewer ships as
// examples (gerbv's; skipped where they are absent). The join of the cells' rings shared with
// a pool's workers is held to the plain join's rings on crafted rows of cells.

#include "PcbTestSupport.h"

#include <pcb/PcbFabricationReader.h>
#include <pcb/internal/CutJoin.h>
#include <pcb/internal/MergeSlabs.h>

#include <platform/Job.h>

#include <geometry/mesh/ThreadPool.h>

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
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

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

// The grid of tracks (D10) with square windows cut through it (D11) of the tests below.
std::string trackGridBody()
{
    std::string body = "D10*";
    for (int k = 0; k <= 20; ++k) {
        const std::string c = std::to_string(k * 1000000);
        body += "X0Y" + c + "D02*X20000000Y" + c + "D01*X" + c + "Y0D02*X" + c + "Y20000000D01*";
    }
    body += "%LPC*%D11*";
    for (int k = 0; k < 20; k += 2)
        body += "X" + std::to_string(k * 1000000 + 500000) + "Y" +
                std::to_string(k * 1000000 + 500000) + "D03*";
    return body;
}

// The grid alone, on a large merge's cells.
PcbFabricationFile trackGrid()
{
    return pcbtest::read(pcbtest::gerber("%ADD10C,0.2*%%ADD11R,0.9X0.9*%", trackGridBody()));
}

// Records progress and asks to stop once told a fraction of at least stopAt.
class StopAt : public JobContext
{
public:
    explicit StopAt(double stopAt) : stopAt_(stopAt) {}
    bool cancelled() const override
    {
        if (reports.empty() || reports.back() < stopAt_)
            return false;
        // The workers are given time to take the tasks after the one this thread has taken
        // (what they take is what is checked, not how long they take). A sleep, not a count
        // of yields: on a loaded machine each yield waits out every other process's slice,
        // and 20,000 of them took minutes.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    }
    void progress(double fraction, const QString & = QString()) override
    {
        reports.push_back(fraction);
    }
    std::vector<double> reports;

private:
    double stopAt_;
};

} // namespace tiledmerge

using namespace tiledmerge;

TEST(TiledMerge, PolarityRunsOverCellsCoverTheSameRegion)
{
    // A grid of tracks (dark), square windows cut through it (clear), a pad back in every
    // other window (dark), a long track across it all, and a region larger than a cell.
    std::string body = trackGridBody();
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

namespace cutjoin {

// Rows of a grid of unit cells as a row's merge leaves them: each run of filled cells one
// counter-clockwise rectangle, a hole across the line above some filled cells (the cell above
// filled too) as two clockwise halves, and an island inside some empty cells. Corners of
// filled cells meet diagonally, so the walk looks points up where several edges start.
struct Crafted
{
    int width = 0;
    int height = 0;
    std::vector<bool> filled;
    std::vector<Box> holes;
    // The two loops of the figures of eight in empty cells.
    std::vector<Box> loops;
    std::vector<Clip::PathsD> pieces;
    std::vector<double> lines;

    bool at(int row, int column) const
    {
        return row >= 0 && row < height && column >= 0 && column < width &&
               filled[static_cast<std::size_t>(row * width + column)];
    }

    // What the joined rings should fill at a point on no edge: 1 or 0.
    int fill(double x, double y) const
    {
        for (const Box &loop : loops)
            if (bg::covered_by(Point(x, y), loop))
                return 1;
        if (!at(static_cast<int>(std::floor(y)), static_cast<int>(std::floor(x))))
            return 0;
        for (const Box &hole : holes)
            if (bg::covered_by(Point(x, y), hole))
                return 0;
        return 1;
    }
};

// Some start halfway along their last side, as a merge's rings start anywhere: the walk then
// closes them through their first edge, not through a line.
Clip::PathD rectangle(double x0, double y0, double x1, double y1, bool clockwise, bool midway)
{
    Clip::PathD ring = clockwise ? Clip::PathD{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}
                                 : Clip::PathD{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (midway)
        ring.insert(ring.begin(), {(ring.back().x + x0) / 2.0, (ring.back().y + y0) / 2.0});
    return ring;
}

Crafted crafted(unsigned seed, int width, int height)
{
    std::mt19937 random(seed);
    Crafted c;
    c.width = width;
    c.height = height;
    for (int k = 0; k < width * height; ++k)
        c.filled.push_back(random() % 2 == 0);
    c.pieces.resize(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
        Clip::PathsD &row = c.pieces[static_cast<std::size_t>(r)];
        for (int x = 0; x < width;) {
            if (!c.at(r, x)) {
                ++x;
                continue;
            }
            const int from = x;
            while (c.at(r, x))
                ++x;
            row.push_back(rectangle(from, r, x, r + 1, false, random() % 2 == 0));
        }
        if (r > 0)
            c.lines.push_back(r);
    }
    for (int r = 0; r + 1 < height; ++r) {
        for (int x = 0; x < width; ++x) {
            if (!c.at(r, x) || !c.at(r + 1, x) || random() % 3 != 0)
                continue;
            c.holes.push_back(Box(Point(x + 0.25, r + 0.6), Point(x + 0.75, r + 1.4)));
            c.pieces[static_cast<std::size_t>(r)].push_back(
                rectangle(x + 0.25, r + 0.6, x + 0.75, r + 1, true, random() % 2 == 0));
            c.pieces[static_cast<std::size_t>(r + 1)].push_back(
                rectangle(x + 0.25, r + 1, x + 0.75, r + 1.4, true, random() % 2 == 0));
        }
    }
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < width; ++x) {
            if (c.at(r, x))
                continue;
            Clip::PathsD &row = c.pieces[static_cast<std::size_t>(r)];
            const double x0 = x;
            const double y0 = r;
            const unsigned kind = random() % 3;
            if (kind == 0) {
                row.push_back({{x0 + 0.6, y0 + 0.1}, {x0 + 0.9, y0 + 0.1}, {x0 + 0.75, y0 + 0.2}});
            } else if (kind == 1) {
                // Two loops on the cell's bottom and top lines meeting at one point off them.
                // Begun there, the walk comes back to its start halfway along the ring and
                // closes the first loop.
                c.loops.push_back(Box(Point(x0, y0), Point(x0 + 0.6, y0 + 0.5)));
                c.loops.push_back(Box(Point(x0 + 0.6, y0 + 0.5), Point(x0 + 1, y0 + 1)));
                Clip::PathD figure{{x0 + 0.6, y0 + 0.5}, {x0, y0 + 0.5},       {x0, y0},
                                   {x0 + 0.6, y0},       {x0 + 0.6, y0 + 0.5}, {x0 + 1, y0 + 0.5},
                                   {x0 + 1, y0 + 1},     {x0 + 0.6, y0 + 1}};
                std::rotate(figure.begin(), figure.begin() + random() % 2, figure.end());
                row.push_back(figure);
            }
        }
    }
    return c;
}

// Signed turns of the rings around a point on none of their edges.
int windingAt(const Clip::PathsD &rings, double x, double y)
{
    int winding = 0;
    for (const Clip::PathD &ring : rings) {
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const Clip::PointD &a = ring[k];
            const Clip::PointD &b = ring[(k + 1) % ring.size()];
            const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y && b.y > y && side > 0)
                ++winding;
            else if (a.y > y && b.y <= y && side < 0)
                --winding;
        }
    }
    return winding;
}

Clip::PathsD swapped(Clip::PathsD rings)
{
    for (Clip::PathD &ring : rings)
        for (Clip::PointD &p : ring)
            p = {p.y, p.x};
    return rings;
}

} // namespace cutjoin

// The join of the rows shared with a pool's workers gives the rings of the plain join, in the
// same order from the same points; and those fill the grid, its holes and loops (against the
// cells themselves), with no edge left along a line where both sides are alike and no ring
// through its start twice. Along columns the same pieces mirrored.
TEST(TiledMerge, JoinAlongCutsWithAPoolGivesThePlainRings)
{
    using namespace cutjoin;
    geometry::ThreadPool pool(4);
    // The last is large enough for its rings to be copied by several tasks; its fill is not
    // sampled (every ring at every sample).
    for (unsigned seed = 1; seed <= 13; ++seed) {
        SCOPED_TRACE(seed);
        const bool large = seed == 13;
        const Crafted c = large ? crafted(seed, 200, 40) : crafted(seed, 14, 9);
        for (const bool alongColumns : {false, true}) {
            SCOPED_TRACE(alongColumns ? "columns" : "rows");
            std::vector<Clip::PathsD> pieces = c.pieces;
            if (alongColumns)
                for (Clip::PathsD &row : pieces)
                    row = swapped(std::move(row));
            const std::vector<double> none;
            const std::vector<double> &rows = alongColumns ? none : c.lines;
            const std::vector<double> &columns = alongColumns ? c.lines : none;
            const Clip::PathsD plain = pcbmerge::joinAlongCuts(pieces, rows, columns);
            const Clip::PathsD pooled = pcbmerge::joinAlongCuts(pieces, rows, columns, &pool);
            ASSERT_EQ(pooled.size(), plain.size());
            for (std::size_t k = 0; k < plain.size(); ++k) {
                ASSERT_EQ(pooled[k].size(), plain[k].size()) << "ring " << k;
                for (std::size_t n = 0; n < plain[k].size(); ++n) {
                    EXPECT_EQ(pooled[k][n].x, plain[k][n].x) << "ring " << k << " point " << n;
                    EXPECT_EQ(pooled[k][n].y, plain[k][n].y) << "ring " << k << " point " << n;
                }
            }
            const Clip::PathsD rings = alongColumns ? swapped(plain) : plain;
            for (int r = 0; r < c.height && !large; ++r)
                for (int x = 0; x < c.width; ++x)
                    for (const double dy : {0.3, 0.8})
                        EXPECT_EQ(windingAt(rings, x + 0.5, r + dy), c.fill(x + 0.5, r + dy))
                            << "cell " << x << "," << r << " +" << dy;
            for (const Clip::PathD &ring : rings) {
                // A walk back at its start closes the ring there.
                for (std::size_t k = 1; k < ring.size(); ++k)
                    EXPECT_FALSE(ring[k].x == ring[0].x && ring[k].y == ring[0].y)
                        << "ring from " << ring[0].x << "," << ring[0].y << " back at " << k;
                for (std::size_t k = 0; k < ring.size(); ++k) {
                    const Clip::PointD &a = ring[k];
                    const Clip::PointD &b = ring[(k + 1) % ring.size()];
                    if (a.y != b.y || a.y != std::floor(a.y) || a.y <= 0 || a.y >= c.height)
                        continue;
                    const double x = (a.x + b.x) / 2.0;
                    EXPECT_NE(c.fill(x, a.y - 0.05), c.fill(x, a.y + 0.05))
                        << "edge along " << a.y << " at " << x;
                }
            }
        }
    }
}

// A row whose shapes all stand on one x (slivers without width) samples one value: its
// columns are one slab a grid step wide that holds the shapes, where there were none and the
// cut wrote before its first slab.
TEST(TiledMerge, ColumnsOverValuesOnOneGridLineAreOneSlab)
{
    constexpr double kGrid = 16384.0;
    for (const double x : {2.0, 0.0, -3.5}) {
        SCOPED_TRACE(x);
        pcbmerge::SlabSamples xs(8);
        for (int i = 0; i < 100; ++i)
            xs.add(x);
        const pcbmerge::MergeSlabs columns(std::move(xs), 8, kGrid);
        ASSERT_EQ(columns.count(), 1);
        ASSERT_EQ(columns.lines().size(), 2u);
        EXPECT_EQ(columns.lines()[0], x);
        EXPECT_EQ(columns.lines()[1], x + 1.0 / kGrid);
        const Clip::PathsD sliver = {{{x, 0.0}, {x, 1.0}, {x, 2.0}}};
        const std::vector<Clip::PathsD> parts = columns.split<true>(sliver);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].size(), 1u);
    }
}

// A cancel anywhere in the stage of row cuts, cells and row joins stops the merge: also one
// asked for between this thread taking a row's cut and running it, while the workers have
// taken that row's cells, which wait for the cut.
TEST(TiledMerge, ACancelInTheCellsStageStops)
{
    const PcbFabricationFile file = trackGrid();
    for (const bool clusters : {false, true}) {
        SCOPED_TRACE(clusters);
        GerberGeometryBuilder builder;
        builder.setMergeSlabPoints(60);
        builder.setMergeTileCrossing(0.0);
        builder.setMergeClusters(clusters);
        StopAt watching(2.0);
        const double area = shapesArea(buildLayerShapes(file, builder, &watching));
        std::vector<double> fractions = watching.reports;
        fractions.erase(std::unique(fractions.begin(), fractions.end()), fractions.end());
        // Each point the stage reports at, a few times over: the cancel lands on whatever
        // this thread takes next.
        for (int round = 0; round < 4; ++round) {
            for (double at : fractions) {
                if (at < 0.5 || at >= 0.9)
                    continue;
                StopAt stopping(at);
                bool stopped = false;
                try {
                    buildLayerShapes(file, builder, &stopping);
                } catch (const JobCancelled &) {
                    stopped = true;
                }
                // Unless this run first reached `at` at its last check.
                const auto reached = std::find_if(stopping.reports.begin(), stopping.reports.end(),
                                                  [at](double f) { return f >= at; });
                EXPECT_TRUE(stopped || reached + 1 == stopping.reports.end()) << at;
            }
        }
        EXPECT_EQ(shapesArea(buildLayerShapes(file, builder)), area);
    }
}
