// The surface a V-carving leaves, as the user gets it: the drawing carved on the operation job
// and exported, the program read back by the tests' own reader, and the V-bit (a cone on a
// flat tip) swept exactly along every cutting move. At every point of a grid
// inside the drawing the carved depth must lie between two bounds from the drawing alone
// (distances by Boost.Geometry, not the program's geometry):
// - never deeper than min(max depth, d / tan(half angle)), d the distance to the outline, or
//   the bit would have cut into a wall;
// - never shallower than a position of the bit known to fit: its tip centre moved up to the
//   tip radius away from the outline, at the depth the cone allows there, so the flat at the
//   maximum depth is cleared and the flanks follow the cone.

#include "DrawingRings.h"
#include "Drawings.h"
#include "SweptCheck.h"

#include "../gcode/Rs274Reader.h"
#include "../workarea/ControllerFixture.h"
#include "../workarea/ExportOnJob.h"

#include <project/operation/VToolPath.h>
#include <render/primitives/Mesh.h>

#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/strategies.hpp>
#include <support/BoostDistance.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace camcheck {
namespace {

using controllertest::flatTool;

struct Carving
{
    const char *name;
    const char *drawing;
    double angle;    // included, degrees
    double tip;      // diameter of the flat tip, mm
    double maxDepth; // mm below the stock top
    double grid;     // spacing of the checked points, mm
    const char *openFault = nullptr; // a fault not mended yet: figures shown, case skipped
    bool byRs274 = true;             // the moves as rs274 reads them, else the tests' reader
};

void PrintTo(const Carving &c, std::ostream *os)
{
    *os << c.name;
}

const Carving kCarvings[] = {
    {"ConcaveHoleFlatTip", kConcaveHole, 90.0, 0.4, 3.0, 0.15},
    // A pointed bit's rings: the ridges between them stand just under the tolerance.
    {"ConcaveHoleSharp", kConcaveHole, 60.0, 0.0, 2.0, 0.25},
    {"ManyHolesFlatTip", kManyHoles, 90.0, 0.4, 2.0, 0.2},
    {"Block10FlatTip", kBlock10, 60.0, 0.4, 1.5, 0.1},
    // An island's vertex at a touching point can be the drawing's lowest, past the outer
    // circle's chord.
    {"TangentCirclesFlatTip", kTangentCircles, 90.0, 0.8, 2.5, 0.2},
    // Holes coming within a millimetre of each other and the outline: necks narrower than the
    // tip.
    {"TouchingHolesFlatTip", kTouchingHoles, 90.0, 0.8, 1.5, 0.15},
    // A pointed bit's rings meet along the axis at their corners, far apart where sides meet
    // at a sharp angle; over a thousand of them the corners must stay on the axis.
    {"ConcaveSharp", kConcave, 60.0, 0.0, 2.0, 0.25},
    // Flanks beside a curve drawn in fine chords, and five thousand rings round a floor that
    // ends in a line. rs274 would take half a minute over the program's two million lines: the
    // tests' own reader reads it, the other cases go through rs274.
    {"EllipseSharp", kEllipse, 60.0, 0.0, 2.0, 0.25, nullptr, false},
};

// The drawing's outline segments, indexed: the distance from a point and the nearest point.
class RingDistance
{
public:
    explicit RingDistance(const std::vector<Ring> &rings)
    {
        std::vector<Segment> segments;
        for (const Ring &ring : rings)
            for (std::size_t i = 0; i + 1 < ring.size(); ++i)
                segments.emplace_back(ring[i], ring[i + 1]);
        m_index = decltype(m_index)(segments.begin(), segments.end());
    }
    // The nearest outline point to p.
    Point nearest(const Point &p) const
    {
        auto it = m_index.qbegin(bg::index::nearest(p, 1));
        if (it == m_index.qend())
            return p;
        const Point &a = it->first, &b = it->second;
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), l2 = dx * dx + dy * dy;
        const double t =
            l2 > 0.0
                ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / l2, 0.0, 1.0)
                : 0.0;
        return Point(a.x() + t * dx, a.y() + t * dy);
    }
    double distance(const Point &p) const
    {
        auto it = m_index.qbegin(bg::index::nearest(p, 1));
        return it == m_index.qend() ? 0.0 : bg::distance(p, *it);
    }

private:
    using Segment = bg::model::segment<Point>;
    bg::index::rtree<Segment, bg::index::quadratic<16>> m_index;
};

// The cutting moves below the stock top, indexed: the carved depth at a point is the deepest
// the bit cut there anywhere along them, found exactly per move. Sampled tip positions a few
// hundredths apart put their own ridges, as high as the spacing is over the cone's slope,
// into the checked surface.
class SweptCuts
{
public:
    SweptCuts(const Program &program, double tipRadius, double tanHalf)
        : m_tipRadius(tipRadius), m_tanHalf(tanHalf)
    {
        double deepest = 0.0;
        std::vector<std::pair<Box, std::size_t>> boxes;
        for (const Program::Cut &m : program.moves) {
            if (m.rapid || (m.z0 >= 0.0 && m.z1 >= 0.0))
                continue;
            // Long moves in pieces: a long diagonal's box would hold most of the drawing.
            const double length = std::hypot(m.to.x() - m.from.x(), m.to.y() - m.from.y());
            const int pieces = std::max(1, int(std::ceil(length / kPiece)));
            // x, y and depth a fraction k / pieces along the move.
            const auto at = [&](int k) {
                const double t = double(k) / pieces;
                return std::array<double, 3>{m.from.x() + t * (m.to.x() - m.from.x()),
                                             m.from.y() + t * (m.to.y() - m.from.y()),
                                             -(m.z0 + t * (m.z1 - m.z0))};
            };
            for (int k = 0; k < pieces; ++k) {
                const auto [x0, y0, d0] = at(k);
                const auto [x1, y1, d1] = at(k + 1);
                boxes.emplace_back(Box(Point(std::min(x0, x1), std::min(y0, y1)),
                                       Point(std::max(x0, x1), std::max(y0, y1))),
                                   m_cuts.size());
                m_cuts.push_back({x0, y0, d0, x1, y1, d1});
            }
            deepest = std::max({deepest, -m.z0, -m.z1});
        }
        m_index = decltype(m_index)(boxes.begin(), boxes.end());
        m_deepest = deepest;
    }

    // The deepest any cut reached at (x, y): the tip's depth less the cone's height over the
    // flat tip at that distance; 0 where none reached.
    double depthAt(double x, double y) const
    {
        // The nearest few cuts first: what the deepest cut could add beyond the depth they
        // give bounds how far away a cut may still beat it.
        double deepest = 0.0;
        const Point p(x, y);
        for (auto it = m_index.qbegin(bg::index::nearest(p, 4)); it != m_index.qend(); ++it)
            deepest = std::max(deepest, depthOf(m_cuts[it->second], x, y, deepest));
        const double reach = m_tipRadius + (m_deepest - deepest) * m_tanHalf;
        const Box around(Point(x - reach, y - reach), Point(x + reach, y + reach));
        for (auto it = m_index.qbegin(bg::index::intersects(around)); it != m_index.qend(); ++it)
            deepest = std::max(deepest, depthOf(m_cuts[it->second], x, y, deepest));
        return deepest;
    }

private:
    using Box = bg::model::box<Point>;
    static constexpr double kPiece = 1.0; // mm
    struct Cut
    {
        double x0, y0, d0, x1, y1, d1;
    };

    // The cut's depth at (x, y) where it beats floor, floor otherwise. The depth along the move
    // less the cone over the distance is concave in the move's parameter: the closest point
    // for a level move, a golden-section search for a sloped one.
    double depthOf(const Cut &c, double x, double y, double floor) const
    {
        const double vx = c.x1 - c.x0, vy = c.y1 - c.y0, l2 = vx * vx + vy * vy;
        const auto at = [&](double t) {
            const double ex = c.x0 + t * vx - x, ey = c.y0 + t * vy - y;
            return c.d0 + t * (c.d1 - c.d0) -
                   std::max(0.0, std::sqrt(ex * ex + ey * ey) - m_tipRadius) / m_tanHalf;
        };
        const double nearest =
            l2 > 0.0 ? std::clamp(((x - c.x0) * vx + (y - c.y0) * vy) / l2, 0.0, 1.0) : 0.0;
        const double ex = c.x0 + nearest * vx - x, ey = c.y0 + nearest * vy - y;
        const double bound = std::max(c.d0, c.d1) -
                             std::max(0.0, std::sqrt(ex * ex + ey * ey) - m_tipRadius) / m_tanHalf;
        if (bound <= floor)
            return floor;
        if (c.d0 == c.d1 || l2 == 0.0)
            return std::max(floor, at(nearest));
        const double g = (std::sqrt(5.0) - 1.0) / 2.0;
        double lo = 0.0, hi = 1.0, a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        double fa = at(a), fb = at(b);
        while (hi - lo > 1e-9) {
            if (fa < fb) {
                lo = a;
                a = b;
                fa = fb;
                b = lo + g * (hi - lo);
                fb = at(b);
            } else {
                hi = b;
                b = a;
                fb = fa;
                a = hi - g * (hi - lo);
                fa = at(a);
            }
        }
        return std::max({floor, fa, fb, at(0.0), at(1.0)});
    }

    double m_tipRadius, m_tanHalf, m_deepest = 0.0;
    std::vector<Cut> m_cuts;
    bg::index::rtree<std::pair<Box, std::size_t>, bg::index::quadratic<16>> m_index;
};

class VCarveSurface : public controllertest::ControllerTest,
                      public ::testing::WithParamInterface<Carving>
{
};

TEST_P(VCarveSurface, FollowsTheConeAndClearsTheFlatAtMaximumDepth)
{
    const Carving &c = GetParam();
    if (!QFileInfo::exists(QString::fromUtf8(c.drawing)))
        GTEST_SKIP() << c.drawing << " is not installed";
    const Drawing drawing = readDrawing(c.drawing);
    ASSERT_FALSE(drawing.rings.empty()) << c.drawing;

    std::vector<std::string> uuids;
    for (Mesh *shape : importShapes(QString::fromUtf8(c.drawing)))
        uuids.push_back(shape->id);
    ASSERT_FALSE(uuids.empty());
    VToolPath record;
    record.setPathName(QString::fromUtf8(c.name));
    PathDepth depth;
    depth.setStartDepth(0.0);
    depth.setEndDepth(c.maxDepth);
    // The flat depth: the carving's floor.
    depth.setEnablelastlayer(true);
    depth.setFinishStepDown(c.maxDepth);
    record.setDepth(depth);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record.setSafePosition(safe);
    std::unique_ptr<Tool> bit = flatTool(12.0, 4, QStringLiteral("V-bit"));
    bit->setToolType(2);
    bit->setAngle(c.angle);
    bit->setHalfAngle(c.angle / 2.0);
    bit->setTipDiameter(c.tip);
    bit->setStepDown(c.maxDepth);
    record.addTool(bit.release());
    record.setSelectedMeshes(uuids);
    const std::int32_t answer = calculateOnJob(record);
    ASSERT_EQ(answer, 0);
    record.setPathState(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("program.nc");
    QString error;
    ASSERT_TRUE(controllertest::exportFileOnJob({&record}, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    if (const char *keep = std::getenv("CAMCHECK_KEEP")) {
        QFile copy(QString::fromUtf8(keep) + QLatin1Char('/') + QString::fromUtf8(c.name) +
                   QStringLiteral(".nc"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(text.data(), qint64(text.size()));
    }
    // The surface is swept along the moves as rs274 reads them where it is installed, unless
    // the case says otherwise.
    const Program program = c.byRs274 ? readProgramByRs274(text) : readProgram(text);
    ASSERT_TRUE(program.readerFaults.empty()) << program.readerFaults.front();
    const char *reader =
        !c.byRs274 || gcodetest::rs274::program().isEmpty() ? "the tests' reader" : "rs274";

    const double tanHalf = std::tan(c.angle / 2.0 * M_PI / 180.0);
    const double tipRadius = c.tip / 2.0;
    // The writer's rounding of Z, and of X and Y through the cone's flank, lies within the
    // cut's tolerance: at thousandths it costs about a tenth of it.
    const double tolerance = kTolerance;
    const SweptCuts cuts(program, tipRadius, tanHalf);
    const RingDistance outline(drawing.rings);
    const Region fill = evenOddFill(drawing.rings);
    bg::model::box<Point> box;
    bg::envelope(fill, box);

    std::size_t points = 0, tooDeep = 0, tooShallow = 0, flatPoints = 0, flatShallow = 0;
    double deepest = 0.0, shallowest = 0.0, flatShallowest = 0.0;
    std::string firstDeep, firstShallow, worstShallow, worstFlat;
    const auto where = [](double x, double y, double got, double bound) {
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") carved " +
               std::to_string(got) + ", bound " + std::to_string(bound);
    };
    for (double y = box.min_corner().y() + c.grid / 2; y < box.max_corner().y(); y += c.grid) {
        // A point further than a step from the outline lies on the same side of it as the next
        // one along the row: the step between them meets no outline. Boost.Geometry is asked
        // only near the outline, where the side can change.
        bool inside = false;
        double clear = 0.0;
        for (double x = box.min_corner().x() + c.grid / 2; x < box.max_corner().x();
             x += c.grid) {
            const Point p(x, y);
            const double d = outline.distance(p);
            if (!(clear > c.grid))
                inside = bg::within(p, fill);
            clear = d;
            if (!inside)
                continue;
            const double upper = std::min(c.maxDepth, d / tanHalf);
            // Tip centres moved away from the nearest outline point, up to the tip radius.
            double lower = std::min(c.maxDepth, std::max(0.0, d - tipRadius) / tanHalf);
            const Point foot = outline.nearest(p);
            if (d > 1e-9 && tipRadius > 0.0)
                for (int k = 1; k <= 4; ++k) {
                    const double s = tipRadius * k / 4.0;
                    const Point centre(x + (x - foot.x()) / d * s, y + (y - foot.y()) / d * s);
                    // Nearer p than the outline is, the centre is inside with it.
                    if (s >= d && !bg::within(centre, fill))
                        continue;
                    const double dc = outline.distance(centre);
                    lower = std::max(
                        lower, std::min(c.maxDepth, std::max(0.0, dc - tipRadius) / tanHalf));
                }
            const double carved = cuts.depthAt(x, y);
            ++points;
            if (carved - upper > tolerance && tooDeep++ == 0)
                firstDeep = where(x, y, carved, upper);
            if (lower - carved > tolerance && tooShallow++ == 0)
                firstShallow = where(x, y, carved, lower);
            deepest = std::max(deepest, carved - upper);
            if (lower - carved > shallowest) {
                shallowest = lower - carved;
                worstShallow = where(x, y, carved, lower) + " at " + std::to_string(d) +
                               " from the outline";
            }
            if (lower >= c.maxDepth - 1e-9) {
                ++flatPoints;
                if (lower - carved > flatShallowest) {
                    flatShallowest = lower - carved;
                    worstFlat = where(x, y, carved, lower) + " at " + std::to_string(d) +
                                " from the outline";
                }
                flatShallow += lower - carved > tolerance ? 1 : 0;
            }
        }
    }
    std::printf("[vcarve-surface] %s (moves read by %s): %zu points (%zu on the flat), %zu too "
                "deep (up to %.4f mm), %zu too shallow (up to %.4f mm; on the flat %zu, up to "
                "%.4f mm), tolerance %.4f\n",
                c.name, reader, points, flatPoints, tooDeep, deepest, tooShallow, shallowest,
                flatShallow, flatShallowest, tolerance);
    EXPECT_GT(points, 1000u);
    if (c.openFault && tooShallow && !tooDeep)
        GTEST_SKIP() << "open fault: " << c.openFault;
    EXPECT_EQ(tooDeep, 0u) << "up to " << deepest << " mm, first " << firstDeep;
    EXPECT_EQ(tooShallow, 0u) << "up to " << shallowest << " mm (on the flat " << flatShallow
                              << " points, up to " << flatShallowest << " mm), first "
                              << firstShallow << ", worst " << worstShallow << ", worst on the flat "
                              << worstFlat;
}

INSTANTIATE_TEST_SUITE_P(Drawings, VCarveSurface, ::testing::ValuesIn(kCarvings),
                         [](const ::testing::TestParamInfo<Carving> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace camcheck
