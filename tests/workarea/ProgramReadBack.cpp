#include "ProgramReadBack.h"

#include "../gcode/GcodeInterpreter.h"

#include <gcode/reader/GcodeMotionParser.h>
#include <project/Paths.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QFile>
#include <QString>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace controllertest::readback {
namespace {

constexpr double kTolerance = 1e-3; // mm

glm::dvec3 atWriterResolution(const glm::dvec3 &p)
{
    const auto hundredths = [](double v) {
        return double(std::roundf(static_cast<float>(v * 100.0))) / 100.0;
    };
    return {hundredths(p.x), hundredths(p.y), hundredths(p.z)};
}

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
    void add(const glm::dvec3 &a, const glm::dvec3 &b)
    {
        const std::size_t index = m_segments.size();
        m_segments.emplace_back(a, b);
        const glm::dvec3 lo = glm::min(a, b) - kTolerance, hi = glm::max(a, b) + kTolerance;
        for (long x = cell(lo.x); x <= cell(hi.x); ++x)
            for (long y = cell(lo.y); y <= cell(hi.y); ++y)
                m_cells[key(x, y)].push_back(index);
    }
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
    static long cell(double v) { return static_cast<long>(std::floor(v)); }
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

std::vector<Pass> generatedPasses(Scene &scene, const Paths &record)
{
    std::vector<Pass> passes;
    for (const auto &entry : record.getGcodeMeshUuidMap())
        for (const std::string &uuid : entry.second) {
            Mesh *mesh = scene.findMeshRecursive(uuid);
            const auto *g = mesh ? dynamic_cast<const GCodeGeometry *>(mesh->geometry) : nullptr;
            if (!g || !g->sourceToolpath)
                continue;
            const toolpath::Toolpath &t = *g->sourceToolpath;
            for (std::size_t i = 0; i < t.size(); ++i)
                passes.push_back({atWriterResolution(glm::dvec3(t.positions[i])), t.kinds[i]});
        }
    return passes;
}

void expectMovesOnPasses(const std::vector<Pass> &passes, const std::string &program,
                         bool plungesToo)
{
    ASSERT_FALSE(passes.empty());
    const gcodetest::Program read = gcodetest::interpret(program, glm::dvec3(0.0, 0.0, 50.0));
    EXPECT_TRUE(read.faults.empty()) << read.faults.front();
    SegmentGrid interpreted;
    std::vector<const gcodetest::Move *> checked;
    for (const gcodetest::Move &m : read.moves) {
        if (!m.cuts())
            continue;
        if (m.motion == gcodetest::Motion::Feed) {
            interpreted.add(m.from, m.to);
        } else {
            // An arc as chords far finer than the tolerance (threads are written as arcs).
            const int pieces = std::max(8, int(std::ceil(m.length() / 0.05)));
            for (int k = 0; k < pieces; ++k)
                interpreted.add(m.at(double(k) / pieces), m.at(double(k + 1) / pieces));
        }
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
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].cutting > 0.0f)
            parsed.add({points[i - 1].x, points[i - 1].y, points[i - 1].z},
                       {points[i].x, points[i].y, points[i].z});

    SegmentGrid passPoints;
    std::size_t cuts = 0;
    for (const Pass &pass : passes) {
        passPoints.add(pass.p, pass.p);
        if (pass.kind != toolpath::MoveKind::Cut)
            continue;
        ++cuts;
        ASSERT_LE(interpreted.distance(pass.p), kTolerance)
            << pass.p.x << " " << pass.p.y << " " << pass.p.z;
        ASSERT_LE(parsed.distance(pass.p), kTolerance)
            << pass.p.x << " " << pass.p.y << " " << pass.p.z;
    }
    EXPECT_GT(cuts, 0u);
    for (const gcodetest::Move *m : checked)
        ASSERT_LE(passPoints.distance(m->to), kTolerance)
            << "line " << m->line << ": " << m->to.x << " " << m->to.y << " " << m->to.z;
}

ProgramStatistics statisticsOf(const std::string &program)
{
    ProgramStatistics s;
    for (const gcodetest::Move &m : gcodetest::interpret(program, glm::dvec3(0, 0, 50)).moves) {
        if (!m.cuts()) {
            ++s.rapidMoves;
            continue;
        }
        ++s.feedMoves;
        s.cutLength += m.length();
        s.low = glm::min(s.low, glm::min(m.from, m.to));
        s.high = glm::max(s.high, glm::max(m.from, m.to));
    }
    return s;
}

} // namespace controllertest::readback
