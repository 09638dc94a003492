/*
 * Holds an exported program against the passes it was made from by bringing both into one frame
 * and measuring distances between points and segments. The passes are rounded the way the writer
 * rounds them, then the program is read twice, by the tests' interpreter and by the program's own
 * parser, and the cutting moves of each reading go into a grid of segments. The comparison runs
 * both ways: cutting points must lie on moves, and moves must end on points. The remaining
 * functions reduce a program to a digest or to a few statistics, so that whole programs can be
 * compared cheaply.
 */
#include "ProgramReadBack.h"

#include "../gcode/GcodeInterpreter.h"

#include <gcode/reader/GcodeMotionParser.h>
#include <project/Paths.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QCryptographicHash>
#include <QFile>
#include <QString>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace controllertest::readback {
namespace {

// Also the margin by which SegmentGrid widens its boxes, so its lookups can be relied on up to
// this distance and no further.
constexpr double kTolerance = 1e-3; // mm
// The rotary writer leaves out the points inside a pure turn of A whose radius lies within
// 0.05 mm of the one written before them (compared before rounding to thousandths).
constexpr double kRotaryThinning = 0.05 + 0.0005; // mm

// Written to thousandths, the product narrowed to float first.
glm::dvec3 atWriterResolution(const glm::dvec3 &p)
{
    // The narrowing to float comes before the rounding, because a value near a half can round the
    // other way in double. 12.3456 becomes 12345.6, then 12346, then 12.346.
    const auto thousandths = [](double v) {
        return double(std::roundf(static_cast<float>(v * 1000.0))) / 1000.0;
    };
    return {thousandths(p.x), thousandths(p.y), thousandths(p.z)};
}

// Projects p onto the line and clamps the foot to the segment, so a point beyond an end is
// measured to that end: with a at the origin, b at (2,0,0) and p at (5,4,0), t is 10/4, clamped to
// 1, and the distance is 5. A segment of no length keeps t at 0 and acts as a point, which the
// grid of pass points depends on.
double segmentDistance(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b)
{
    const glm::dvec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

// Segments found by the 1 mm cells their boxes cover, so each point looks at its own cell.
class SegmentGrid
{
public:
    // Enters the segment in each cell its box touches, after widening the box by the tolerance.
    // Without that a point at x 0.9998 would look in cell 0 and miss a segment at x 1.0002, which
    // lies in cell 1. Height takes no part in the cells, so segments above one another share them.
    void add(const glm::dvec3 &a, const glm::dvec3 &b)
    {
        const std::size_t index = m_segments.size();
        m_segments.emplace_back(a, b);
        const glm::dvec3 lo = glm::min(a, b) - kTolerance, hi = glm::max(a, b) + kTolerance;
        for (long x = cell(lo.x); x <= cell(hi.x); ++x)
            for (long y = cell(lo.y); y <= cell(hi.y); ++y)
                m_cells[key(x, y)].push_back(index);
    }
    // Exact only up to kTolerance: a segment farther away may not be entered in p's cell, and the
    // result is then too large, or 1e30 when the cell is empty. Compare it with limits no greater
    // than kTolerance.
    double distance(const glm::dvec3 &p) const
    {
        double best = 1e30;
        const auto at = m_cells.find(key(cell(p.x), cell(p.y)));
        if (at != m_cells.end())
            for (const std::size_t i : at->second)
                best =
                    std::min(best, segmentDistance(p, m_segments[i].first, m_segments[i].second));
        return best;
    }

private:
    // Floor rather than a plain cast, which would put -0.3 and 0.3 into the same cell and make the
    // one around zero twice as wide.
    static long cell(double v) { return static_cast<long>(std::floor(v)); }
    // x fills the upper 32 bits and y the lower ones. The mask cuts off the sign bits of a
    // negative y, which would otherwise flip those of x.
    static std::int64_t key(long x, long y) { return (std::int64_t(x) << 32) ^ (y & 0xffffffff); }
    std::vector<std::pair<glm::dvec3, glm::dvec3>> m_segments;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> m_cells;
};

} // namespace

std::string readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void noteDigest(const std::string &program)
{
    // Lives as long as the process, so a second program noted by the same test gets #2. Calls made
    // outside a test count together under "none".
    static std::map<std::string, int> counts;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("none");
    // The four-axis program notes how long its stages took: comments no two runs share.
    std::string kept;
    // Only lines that both begin with a semicolon and hold " seconds: " are dropped. Each kept
    // line gets its newline back, so a missing one at the very end makes no difference to the
    // digest.
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);)
        if (!(line.rfind(";", 0) == 0 && line.find(" seconds: ") != std::string::npos))
            kept += line + '\n';
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(kept), QCryptographicHash::Sha256)
            .toHex();
    std::printf("program-digest %s#%d %s %zu\n", name.c_str(), ++counts[name],
                digest.constData(), program.size());
    std::fflush(stdout);
}

std::vector<Pass> generatedPasses(Scene &scene, const Paths &record, Frame frame)
{
    // The passes of all meshes follow one another in the order of the record's map, with no mark
    // between them, so two neighbours in the list need not be joined by a move.
    std::vector<Pass> passes;
    for (const auto &entry : record.getGcodeMeshUuidMap())
        for (const std::string &uuid : entry.second) {
            Mesh *mesh = scene.findMeshRecursive(uuid);
            const auto *g = mesh ? dynamic_cast<const GCodeGeometry *>(mesh->geometry) : nullptr;
            // Ids the scene does not know, and meshes without a toolpath behind them, are passed
            // over without a failure. Callers notice only when nothing at all is left.
            if (!g || !g->sourceToolpath)
                continue;
            const toolpath::Toolpath &t = *g->sourceToolpath;
            const bool knife = t.knifeAngles.size() == t.size();
            // One angle per point is needed before aAngles is indexed below. The failure is a
            // non-fatal one because gtest's fatal assertions cannot be used in a function that
            // returns a value.
            if (frame == Frame::Rotary && t.aAngles.size() != t.size()) {
                ADD_FAILURE() << "a preview without A angles in the rotary frame";
                continue;
            }
            for (std::size_t i = 0; i < t.size(); ++i) {
                const glm::vec3 q = t.positions[i];
                Pass pass{{}, t.kinds[i]};
                if (frame == Frame::Rotary) {
                    // As the rotary writer reckons it: the radius in single precision, the
                    // angle from its thousandths.
                    float r = std::sqrt(q.y * q.y + q.z * q.z);
                    // The root loses the side of the axis, and the flag gives it back: y 3 and z 4
                    // make 5, or -5 when flagged. Points beyond the end of the flag list count as
                    // positive.
                    if (i < t.negativeRadius.size() && t.negativeRadius[i] != 0)
                        r = -r;
                    pass.p = atWriterResolution({q.x, double(t.aAngles[i]) / 1000.0, r});
                } else {
                    pass.p = atWriterResolution(glm::dvec3(q));
                }
                if (knife) {
                    // Blade angles are rounded to hundredths, coarser than the positions: 45.678
                    // becomes 45.68.
                    pass.c = std::round(t.knifeAngles[i] * 100.0) / 100.0;
                    pass.hasKnife = true;
                }
                passes.push_back(pass);
            }
        }
    return passes;
}

// The fatal assertions leave this function at the first point that fails, so a wrong program
// reports one place instead of thousands, while the calling test runs on.
void expectMovesOnPasses(const std::vector<Pass> &passes, const std::string &program,
                         bool plungesToo, Frame frame, bool startsToo)
{
    // With no passes the loops below would have nothing to compare and would succeed.
    ASSERT_FALSE(passes.empty());
    const bool rotary = frame == Frame::Rotary;
    const gcodetest::Program read = gcodetest::interpret(program, glm::dvec3(0.0, 0.0, 50.0));
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(read.faults.empty()) << read.faults.front();
    SegmentGrid interpreted;
    // The moves in the frame of the passes: the rotary writer's X, A and Z.
    std::vector<gcodetest::Move> inFrame;
    inFrame.reserve(read.moves.size());
    // A move carries only the angle it ends at, so its start is the end of the move before, rapids
    // included, and 0 before the first.
    double lastA = 0.0;
    for (gcodetest::Move m : read.moves) {
        if (rotary) {
            EXPECT_NE(m.motion, gcodetest::Motion::ArcCw) << "line " << m.line;
            EXPECT_NE(m.motion, gcodetest::Motion::ArcCcw) << "line " << m.line;
            // Checked before Y is overwritten by the angle, since a cut off the axis could not be
            // seen afterwards. Rapids may leave the axis.
            if (m.cuts()) {
                EXPECT_LE(std::abs(m.to.y), kTolerance) << "line " << m.line << " off the axis";
            }
            m.from = {m.from.x, lastA, m.from.z};
            m.to = {m.to.x, m.a, m.to.z};
            lastA = m.a;
        }
        inFrame.push_back(m);
    }
    // Points into inFrame, which must not grow from here on.
    std::vector<const gcodetest::Move *> checked;
    std::vector<std::pair<glm::dvec3, double>> knifeEnds;
    for (const gcodetest::Move &m : inFrame) {
        // The blade may turn before a rapid too: it arrives with its angle.
        knifeEnds.emplace_back(m.to, m.c);
        if (!m.cuts())
            continue;
        if (m.motion == gcodetest::Motion::Feed) {
            interpreted.add(m.from, m.to);
        } else {
            // An arc as chords far finer than the tolerance (threads are written as arcs).
            const int pieces = std::max(8, int(std::ceil(m.length() / 0.05)));
            // A 3 mm arc gives 60 pieces, a 0.2 mm one would give 4 and is raised to 8. At a
            // radius of 1 mm a chord of 0.05 mm strays about 0.0003 mm from the arc.
            for (int k = 0; k < pieces; ++k)
                interpreted.add(m.at(double(k) / pieces), m.at(double(k + 1) / pieces));
        }
        // In the rotary frame y is the turn of A.
        const bool across =
            std::abs(m.to.x - m.from.x) > 1e-9 || std::abs(m.to.y - m.from.y) > 1e-9;
        if (across || plungesToo)
            checked.push_back(&m);
    }
    ASSERT_FALSE(checked.empty());

    GcodeMotionParser parser;
    std::istringstream in(program);
    ASSERT_TRUE(parser.parseProgram(in));
    EXPECT_TRUE(parser.notes.empty()) << parser.notes.front();
    SegmentGrid parsed;
    const std::vector<GcodePathPoint> &points = parser.points;
    const auto parsedPoint = [rotary](const GcodePathPoint &q) {
        return rotary ? glm::dvec3(q.x, q.a, q.z) : glm::dvec3(q.x, q.y, q.z);
    };
    // A point's cutting value speaks of the move that arrives at it, so the first point has no
    // segment of its own.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].cutting > 0.0f)
            parsed.add(parsedPoint(points[i - 1]), parsedPoint(points[i]));

    // Each pass goes in as a segment of no length, and before its kind is looked at, because a
    // checked move may also end on a point that is not a cut.
    SegmentGrid passPoints;
    std::size_t cuts = 0;
    for (const Pass &pass : passes) {
        passPoints.add(pass.p, pass.p);
        if (pass.kind != toolpath::MoveKind::Cut)
            continue;
        ++cuts;
        if (rotary && interpreted.distance(pass.p) > kTolerance) {
            // Left out inside a pure turn: a move at its x turns A over it, starting from a
            // radius close to its own.
            const bool turnedOver =
                std::any_of(inFrame.begin(), inFrame.end(), [&](const gcodetest::Move &m) {
                    // The radius is compared with the start of the turn only, to within 0.0515 mm:
                    // a turn from A5 to A20 starting at radius 12.00 covers a point at A10 and
                    // radius 12.04, but not one at 12.06.
                    return m.cuts() && std::abs(m.from.x - pass.p.x) <= kTolerance &&
                           std::abs(m.to.x - pass.p.x) <= kTolerance &&
                           std::min(m.from.y, m.to.y) - kTolerance <= pass.p.y &&
                           pass.p.y <= std::max(m.from.y, m.to.y) + kTolerance &&
                           std::abs(m.from.z - pass.p.z) <= kRotaryThinning + kTolerance;
                });
            ASSERT_TRUE(turnedOver) << pass.p.x << " " << pass.p.y << " " << pass.p.z;
            continue;
        }
        ASSERT_LE(interpreted.distance(pass.p), kTolerance)
            << pass.p.x << " " << pass.p.y << " " << pass.p.z;
        ASSERT_LE(parsed.distance(pass.p), kTolerance)
            << pass.p.x << " " << pass.p.y << " " << pass.p.z;
    }
    EXPECT_GT(cuts, 0u);

    // The blade is turned before the move: the move that reaches a point has its angle in force.
    std::sort(knifeEnds.begin(), knifeEnds.end(),
              [](const auto &a, const auto &b) { return a.first.x < b.first.x; });
    for (const Pass &pass : passes) {
        if (!pass.hasKnife || pass.kind != toolpath::MoveKind::Cut)
            continue;
        // The ends are sorted by x, so only those within the tolerance of the pass's x are looked
        // at. Several may share the place with different angles, and one that matches in both is
        // enough.
        auto at = std::lower_bound(
            knifeEnds.begin(), knifeEnds.end(), pass.p.x - kTolerance,
            [](const std::pair<glm::dvec3, double> &e, double x) { return e.first.x < x; });
        bool found = false;
        for (; at != knifeEnds.end() && at->first.x <= pass.p.x + kTolerance && !found; ++at)
            found = glm::length(at->first - pass.p) <= kTolerance &&
                    std::abs(at->second - pass.c) <= kTolerance;
        ASSERT_TRUE(found) << "no move reaches " << pass.p.x << " " << pass.p.y << " " << pass.p.z
                           << " with the blade at C" << pass.c;
    }

    // The other direction: a move that ends where no pass has a point is an error even when all
    // the passes were covered.
    for (const gcodetest::Move *m : checked) {
        ASSERT_LE(passPoints.distance(m->to), kTolerance)
            << "line " << m->line << ": " << m->to.x << " " << m->to.y << " " << m->to.z;
        // A cut across starts where the passes are too, not above them.
        if (startsToo && m->motion == gcodetest::Motion::Feed &&
            (std::abs(m->to.x - m->from.x) > 1e-9 || std::abs(m->to.y - m->from.y) > 1e-9)) {
            ASSERT_LE(passPoints.distance(m->from), kTolerance)
                << "line " << m->line << " from " << m->from.x << " " << m->from.y << " "
                << m->from.z;
        }
    }
}

ProgramStatistics statisticsOf(const std::string &program, Frame frame)
{
    ProgramStatistics s;
    double lastA = 0.0;
    for (gcodetest::Move m : gcodetest::interpret(program, glm::dvec3(0, 0, 50)).moves) {
        // Taken before lastA moves on, and for rapids too: after a rapid to A90, a cut to A180
        // starts at 90 and not at 0.
        const double fromA = lastA;
        lastA = m.a;
        if (!m.cuts()) {
            ++s.rapidMoves;
            continue;
        }
        ++s.feedMoves;
        if (frame == Frame::Rotary) {
            // The chord the tool's tip runs in the part's own frame, the turn of A included.
            const auto onPart = [](double x, double r, double degrees) {
                // Turns the signed radius by A about the X axis. At radius 10 a turn from 0 to 90
                // degrees counts as the chord, 14.14 mm, not as the arc of 15.71.
                const double t = degrees * M_PI / 180.0;
                return glm::dvec3(x, r * std::cos(t), r * std::sin(t));
            };
            s.cutLength +=
                glm::length(onPart(m.to.x, m.to.z, m.a) - onPart(m.from.x, m.from.z, fromA));
            m.from = {m.from.x, fromA, m.from.z};
            m.to = {m.to.x, m.a, m.to.z};
        } else {
            s.cutLength += m.length();
        }
        // Reached by cutting moves only. A program without any keeps low at 1e30 and high at
        // -1e30, a box turned inside out.
        s.low = glm::min(s.low, glm::min(m.from, m.to));
        s.high = glm::max(s.high, glm::max(m.from, m.to));
    }
    return s;
}

} // namespace controllertest::readback
