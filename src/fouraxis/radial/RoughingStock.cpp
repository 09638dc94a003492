#include "internal/RoughingStock.h"

#include "../dexel/internal/ToolSection.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::radial {

namespace {

constexpr double kFullTurn = 6.283185307179586;
// Past this many rays the spacings grow: a field of about 100 MB at most.
constexpr double kMostStockCells = 1.5e6;

} // namespace

RoughingStock::RoughingStock(float stockRadius, float zMin, float zMax, float toolRadius,
                             bool ball, float toolLength)
    : m_radius(stockRadius), m_toolRadius(toolRadius), m_ball(ball), m_toolLength(toolLength),
      m_zMin(zMin)
{
    if (!(std::isfinite(stockRadius) && stockRadius > 0 && std::isfinite(toolRadius) &&
          toolRadius > 0 && std::isfinite(zMin) && std::isfinite(zMax) && zMax >= zMin &&
          toolLength > 0))
        throw std::invalid_argument("Invalid roughing stock");
    // A quarter of the tool's radius apart: what stands between planes and rays is narrower
    // than the tool and lower than the clearance the ways down keep.
    double zStep = double(toolRadius) * 0.25;
    double arc = double(toolRadius) * 0.25;
    const double length = double(zMax) - zMin;
    const double wanted = (length / zStep + 1) * (kFullTurn * stockRadius / arc);
    if (wanted > kMostStockCells) {
        const double grow = std::sqrt(wanted / kMostStockCells);
        zStep *= grow;
        arc *= grow;
    }
    m_zStep = float(zStep);
    m_planes = std::int32_t(std::floor(length / zStep)) + 2;
    m_rays = std::max<std::int32_t>(64, std::int32_t(std::ceil(kFullTurn * stockRadius / arc)));
    m_angleStep = kFullTurn / m_rays;
    m_cos.resize(std::size_t(m_rays));
    m_sin.resize(std::size_t(m_rays));
    for (std::int32_t j = 0; j < m_rays; ++j) {
        m_cos[std::size_t(j)] = std::cos(j * m_angleStep);
        m_sin[std::size_t(j)] = std::sin(j * m_angleStep);
    }
    m_cells.assign(std::size_t(m_planes) * std::size_t(m_rays),
                   DexelIntervals{DexelInterval{0.0f, stockRadius}});
}

std::int64_t RoughingStock::firstPlane(double z) const
{
    return std::int64_t(std::ceil((z - m_zMin) / m_zStep));
}

void RoughingStock::cutSection(std::int64_t level, const Placement &m)
{
    const double R = m_toolRadius;
    const double h = m_zMin + double(level) * m_zStep;
    const double dz = std::max({0.0, m.z0 - h, h - m.z1});
    ToolSection section;
    section.x = m.x;
    section.y = m.y;
    section.dx = m.dx;
    section.dy = m.dy;
    section.w = std::sqrt(std::max(0.0, R * R - dz * dz));
    section.radius = R;
    section.reach =
        std::min(double(m_toolLength), double(m_radius) - (m.x * m.dx + m.y * m.dy) + R + 1);
    section.ball = m_ball;
    if (section.w <= 0 || section.reach <= 0)
        return;
    cutToolSection(m_cells.data() + std::size_t(level) * std::size_t(m_rays), m_rays, m_angleStep,
                   m_cos.data(), m_sin.data(), section);
}

void RoughingStock::cutMoves(const std::vector<ToolPose> &poses, std::size_t from)
{
    const double R = m_toolRadius;
    std::vector<Placement> placements;
    const auto place = [&placements](double x, double y, double z0, double z1, double a) {
        placements.push_back({x, y, z0, z1, std::cos(a), std::sin(a)});
    };
    for (std::size_t k = from; k < poses.size(); ++k) {
        const ToolPose &q = poses[k];
        if (q.motion != MotionKind::Cut)
            continue;
        const double tq = std::atan2(double(q.dir[1]), double(q.dir[0]));
        if (k == 0) {
            place(q.cl[0], q.cl[1], q.cl[2], q.cl[2], tq);
            continue;
        }
        // As the writer runs the move: the tip straight, the tool's angle the short way.
        const ToolPose &p = poses[k - 1];
        const double tp = std::atan2(double(p.dir[1]), double(p.dir[0]));
        const double turn = std::remainder(tq - tp, kFullTurn);
        const double mx = double(q.cl[0]) - p.cl[0], my = double(q.cl[1]) - p.cl[1];
        const double mz = double(q.cl[2]) - p.cl[2];
        // The stock's rim moves less than a micrometre: the poses' float directions differ.
        if (std::fabs(turn) * (double(m_radius) + R) < 1e-3) {
            // At one angle: along the axis, or along the tool, the move sweeps in each plane
            // what one placement does (at the widest, or at the deepest tip).
            const double dx = std::cos(tq), dy = std::sin(tq);
            if (std::hypot(mx, my) < 1e-3) {
                place(q.cl[0], q.cl[1], std::min(p.cl[2], q.cl[2]), std::max(p.cl[2], q.cl[2]),
                      tq);
                continue;
            }
            if (std::fabs(mz) < 1e-3 && std::fabs(mx * dy - my * dx) < 1e-3) {
                const ToolPose &deeper = mx * dx + my * dy < 0 ? q : p;
                place(deeper.cl[0], deeper.cl[1], deeper.cl[2], deeper.cl[2], tq);
                continue;
            }
        }
        // The tip and the stock's rim move a quarter of the tool's radius at most between
        // placements. Coarser would only leave slivers standing that the ways down then
        // stop above.
        const double step = R * 0.25;
        const double chord = std::sqrt(mx * mx + my * my + mz * mz);
        const double wanted =
            std::max({1.0, std::ceil(chord / step),
                      std::ceil(std::fabs(turn) * (double(m_radius) + R) / step)});
        // A move that asks for more is broken input, not a program.
        if (!(wanted <= 1e7) || placements.size() + std::size_t(wanted) > 0xFFFFFFFFu)
            throw std::runtime_error("Roughing move too long to follow in the stock");
        const int n = int(wanted);
        for (int i = 1; i <= n; ++i) {
            const double s = double(i) / n;
            const double z = p.cl[2] + s * mz;
            place(p.cl[0] + s * mx, p.cl[1] + s * my, z, z, tp + turn * s);
        }
    }
    if (placements.empty())
        return;
    double zLow = INFINITY, zHigh = -INFINITY;
    for (const Placement &m : placements) {
        zLow = std::min(zLow, m.z0);
        zHigh = std::max(zHigh, m.z1);
    }
    const std::int64_t lo = std::max<std::int64_t>(0, firstPlane(zLow - R));
    const std::int64_t hi = std::min<std::int64_t>(m_planes - 1, firstPlane(zHigh + R));
    if (hi < lo)
        return;
    // The placements each plane meets, in order.
    std::vector<std::vector<std::uint32_t>> perPlane(std::size_t(hi - lo + 1));
    std::size_t sections = 0;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const std::int64_t first = std::max(lo, firstPlane(placements[i].z0 - R));
        const std::int64_t last = std::min(hi, firstPlane(placements[i].z1 + R));
        for (std::int64_t level = first; level <= last; ++level)
            perPlane[std::size_t(level - lo)].push_back(std::uint32_t(i));
        sections += std::size_t(std::max<std::int64_t>(0, last - first + 1));
    }
    // Each plane on its own: the same field on any team. A small piece of work is not worth
    // waking the team for.
#pragma omp parallel for schedule(dynamic, 4) if (sections > 100000)
    for (std::int64_t level = lo; level <= hi; ++level)
        for (const std::uint32_t i : perPlane[std::size_t(level - lo)])
            cutSection(level, placements[i]);
}

float RoughingStock::materialTopAlong(const ToolPose &pose) const
{
    const double a = std::atan2(double(pose.dir[1]), double(pose.dir[0]));
    const double dx = std::cos(a), dy = std::sin(a), ex = -dy, ey = dx;
    const double z = pose.cl[2];
    const double R = m_toolRadius;
    // A plane and a ray either side of the tool's reach, for what lies between them.
    const std::int64_t lo = std::max<std::int64_t>(0, firstPlane(z - R) - 1);
    const std::int64_t hi = std::min<std::int64_t>(m_planes - 1, firstPlane(z + R));
    double top = 0;
    for (std::int64_t level = lo; level <= hi; ++level) {
        const double dz = std::fabs(m_zMin + double(level) * m_zStep - z);
        const double w = std::sqrt(std::max(0.0, R * R - std::max(0.0, dz - m_zStep) *
                                                          std::max(0.0, dz - m_zStep)));
        if (w <= 0)
            continue;
        const DexelIntervals *row = m_cells.data() + std::size_t(level) * std::size_t(m_rays);
        for (std::int32_t j = 0; j < m_rays; ++j) {
            const double ua = m_cos[std::size_t(j)] * dx + m_sin[std::size_t(j)] * dy;
            if (ua <= 0)
                continue;
            const double us = std::fabs(m_cos[std::size_t(j)] * ex + m_sin[std::size_t(j)] * ey);
            // The ray leaves the tool's band at this distance from the axis; a ray's
            // neighbours share its material up to the spacing.
            const double band = w + double(m_radius) * m_angleStep;
            const double inside = us > 1e-12 ? band / us : INFINITY;
            for (const DexelInterval &i : row[std::size_t(j)]) {
                const double s = std::min(double(i.end), inside);
                if (s > i.start)
                    top = std::max(top, s * ua);
            }
        }
    }
    return float(top);
}

} // namespace fouraxis::radial
