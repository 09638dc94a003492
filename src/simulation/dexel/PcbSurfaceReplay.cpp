/*
 * Replays a PCB program's cutting moves into a grid whose cells hold the signed distance to the
 * nearest cut edge, negative inside a cut. advance() picks the moves, stampMove() finds the tool's
 * radius where it crosses the copper plane, and stampSegment() lowers the cells around each piece.
 * A stamp can only lower a cell, so repeating a move changes nothing, while going back needs a
 * cleared map. Cells live in 64 by 64 tiles, which snapshots share until the replay next writes to
 * them.
 */
#include "PcbSurfaceReplay.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace stocksim {

namespace {

constexpr double kMostCells = 16777216.0; // 2^24
constexpr double kFinestCell = 0.025;
constexpr char kInvalidBounds[] = "Invalid PCB surface bounds";

bool cuts(gcode::CncMotion command)
{
    return command != gcode::CncMotion::G0;
}

std::int32_t clampIndex(double value, std::int32_t hi)
{
    // The negated test also sends NaN to 0. The upper bound is tested before the cast, because
    // casting a double beyond the int32 range is undefined.
    if (!(value > 0))
        return 0;
    return value >= double(hi) ? hi : std::int32_t(value);
}

} // namespace

PcbSurfaceProgram buildPcbSurfaceProgram(const gcode::CNC &cnc, std::int32_t bottomSide,
                                         std::int32_t maxTextureSize)
{
    PcbSurfaceProgram p;
    p.moves = cnc.moves;
    p.runs = cnc.runs;
    for (const gcode::CncTool &tool : cnc.tools)
        p.tools.emplace(tool.number, tool);
    const BoundingBox &box = cnc.hasStock ? cnc.stockBox : cnc.bounds;
    p.sizeX = double(box.max[0]) - box.min[0];
    p.sizeY = double(box.max[1]) - box.min[1];
    p.sizeZ = double(box.max[2]) - box.min[2];
    if (p.sizeZ == 0)
        p.sizeZ = 10;
    p.bottomSide = bottomSide;
    p.maxTextureSize = maxTextureSize;
    return p;
}

PcbSurfaceReplay::PcbSurfaceReplay(std::shared_ptr<const PcbSurfaceProgram> program)
    : m_program(std::move(program))
{
    const double sx = m_program->sizeX, sy = m_program->sizeY;
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0))
        throw std::runtime_error(kInvalidBounds);
    const double limit = std::max(1, m_program->maxTextureSize);
    // The coarsest of four needs wins: the finest cell, the texture limit on each side and the
    // cell total. For 100 x 80 with a limit of 4096 they are 0.025, 0.0244, 0.0195 and 0.0218, so
    // the cell is 0.025 and the map 4000 x 3200.
    double cell = std::max({kFinestCell, sx / limit, sy / limit, std::sqrt(sx * sy / kMostCells)});
    double columns = 0, rows = 0;
    for (;;) {
        columns = std::max(1.0, std::ceil(sx / cell));
        rows = std::max(1.0, std::ceil(sy / cell));
        if (columns <= limit && rows <= limit && columns * rows <= kMostCells)
            break;
        // Rounding up to whole columns and rows can pass a limit that the plain division met, so
        // the cell grows by 0.1% until all three limits hold.
        cell *= 1.001;
    }
    m_columns = std::int32_t(columns);
    m_rows = std::int32_t(rows);
    m_cellSize = float(cell);
    m_band = 4.0f * m_cellSize;
    m_tilesX = (m_columns + 63) / 64;
    m_baseTile = std::make_shared<Tile>();
    m_baseTile->fill(m_band);
    // Every entry starts as the same base tile, so board that is never cut costs one pointer per
    // tile.
    m_tiles.assign(std::size_t(((m_rows + 63) / 64) * m_tilesX), m_baseTile);
}

bool PcbSurfaceReplay::advance(std::int32_t target, const std::function<bool()> &abort)
{
    const std::int32_t count = std::int32_t(m_program->moves.size());
    const std::int32_t end = std::clamp(target, 0, count);
    // Stamps cannot be taken back, so a target behind the map clears it first: going from 10 to 5
    // stamps moves 1 to 4 again. Move 0 has no predecessor to start from.
    if (end < m_appliedMoves) {
        std::fill(m_tiles.begin(), m_tiles.end(), m_baseTile);
        m_appliedMoves = 0;
    }
    gcode::CncRunWalker runs(m_program->runs);
    for (std::int32_t i = std::max(m_appliedMoves, 1); i < end; ++i) {
        // After an abort the next call starts again at the old m_appliedMoves; the repeated stamps
        // do no harm.
        if (abort && abort())
            return false;
        const gcode::CncMove &previous = m_program->moves[std::size_t(i - 1)];
        const gcode::CncMove &move = m_program->moves[std::size_t(i)];
        const gcode::CncRun previousRun = runs.of(previous);
        const gcode::CncRun &run = runs.of(move);
        // Both moves must belong to the same tool and toolpath, so the link from one toolpath to
        // the next leaves no mark.
        if (previousRun.toolNumber < 1 || previousRun.toolNumber != run.toolNumber ||
            previousRun.toolpathNumber != run.toolpathNumber || previousRun.rotaryToolpath ||
            run.rotaryToolpath || run.laserMode || !cuts(move.command))
            continue;
        const auto tool = m_program->tools.find(run.toolNumber);
        if (tool == m_program->tools.end())
            continue;
        if (!stampMove(previous, move, tool->second, abort))
            return false;
    }
    m_appliedMoves = end;
    return true;
}

bool PcbSurfaceReplay::stampMove(const gcode::CncMove &from, const gcode::CncMove &to,
                                 const gcode::CncTool &tool, const std::function<bool()> &abort)
{
    const std::vector<float> &R = tool.cuttingRadii;
    const std::vector<float> &H = tool.cuttingHeights;
    const std::size_t n = H.size();
    if (n < 2 || R.size() != n)
        return true;
    const double s = m_program->bottomSide ? -1.0 : 1.0;
    const double plane = m_program->bottomSide ? 0.0 : m_program->sizeZ;
    const double z0 = from.position[2], z1 = to.position[2];
    // The copper plane is taken 0.001 mm inside the stock.
    const double o = s * (plane - s * 0.001 - z0);
    // The plane meets the tool at profile height o + g * t, with t from 0 to 1 along the move.
    // Going from z 1.6 to 1.4 in stock 1.6 high gives o = -0.001 and g = 0.2; with heights 0 to 10
    // the tool touches the plane from t = 0.005 to 1.
    const double g = s * (z0 - z1);
    const double h0 = H.front(), h1 = H.back();
    double ta = 0, tb = 1;
    // A level move meets the plane along its whole length or not at all, and g is too small to
    // divide by.
    if (std::fabs(g) < 1e-12) {
        if (o < h0 || o > h1)
            return true;
    } else {
        const double tA = (h0 - o) / g, tB = (h1 - o) / g;
        ta = std::max(0.0, std::min(tA, tB));
        tb = std::min(1.0, std::max(tA, tB));
        if (!(ta <= tb))
            return true;
    }
    std::vector<double> breaks = {ta, tb};
    if (std::fabs(g) >= 1e-12)
        for (std::size_t k = 0; k < n; ++k) {
            // The move is split at each profile height it passes, so the radius changes linearly
            // within a piece.
            const double t = (double(H[k]) - o) / g;
            if (t > ta && t < tb)
                breaks.push_back(t);
        }
    std::sort(breaks.begin(), breaks.end());
    auto radiusAt = [&](double d) {
        double best = -1;
        for (std::size_t k = 1; k < n; ++k) {
            if (!(double(H[k - 1]) - 1e-9 <= d && d <= double(H[k]) + 1e-9))
                continue;
            double u = 1;
            // Two equal heights form a step; u stays 1 there and the largest matching radius wins.
            if (H[k] > H[k - 1])
                u = std::clamp((d - H[k - 1]) / (double(H[k]) - H[k - 1]), 0.0, 1.0);
            best = std::max(best, double(R[k - 1]) + u * (double(R[k]) - R[k - 1]));
        }
        return std::max(best, 0.0);
    };
    const double x0 = from.position[0], y0 = from.position[1];
    const double dx = double(to.position[0]) - x0, dy = double(to.position[1]) - y0;
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
        const double a = breaks[k], b = breaks[k + 1];
        if (!stampSegment(x0 + a * dx, y0 + a * dy, x0 + b * dx, y0 + b * dy, radiusAt(o + g * a),
                          radiusAt(o + g * b), abort))
            return false;
    }
    return true;
}

bool PcbSurfaceReplay::stampSegment(double x0, double y0, double x1, double y1, double r0,
                                    double r1, const std::function<bool()> &abort)
{
    if (std::max(r0, r1) <= 0)
        return true;
    const double cell = m_cellSize;
    const double band = m_band;
    const double reach = band + std::max(r0, r1);
    // Row r has its centre at (r + 0.5) * cell; the range takes the rows whose centres lie within
    // reach, rowEnd excluded.
    const std::int32_t rowBegin =
        clampIndex(std::ceil((std::min(y0, y1) - reach) / cell - 0.5), m_rows);
    const std::int32_t rowEnd =
        clampIndex(std::floor((std::max(y0, y1) + reach) / cell - 0.5) + 1, m_rows);
    const double Dx = x1 - x0, Dy = y1 - y0;
    const double m = Dx * Dx + Dy * Dy;
    const double h = r1 - r0;
    // When the radii differ by at least the length, one end disc covers the other and only the
    // larger counts. A plunge with equal radii is also a single disc.
    const bool cone = m > h * h + 1e-20;
    for (std::int32_t r = rowBegin; r < rowEnd; ++r) {
        if (r % 32 == 0 && abort && abort())
            return false;
        const double yc = (double(r) + 0.5) * cell - y0;
        double xmin = std::min(x0, x1), xmax = std::max(x0, x1);
        if (std::fabs(Dy) > 1e-12) {
            double p = std::clamp((yc - reach) / Dy, 0.0, 1.0);
            double q = std::clamp((yc + reach) / Dy, 0.0, 1.0);
            if (p > q)
                std::swap(p, q);
            xmin = std::min(x0 + p * Dx, x0 + q * Dx);
            xmax = std::max(x0 + p * Dx, x0 + q * Dx);
        }
        const std::int32_t c0 = clampIndex(std::ceil((xmin - reach) / cell - 0.5), m_columns);
        const std::int32_t c1 = clampIndex(std::floor((xmax + reach) / cell - 0.5) + 1, m_columns);
        const double v = yc;
        const std::size_t tileRow = std::size_t((r / 64) * m_tilesX);
        const std::size_t rowInTile = std::size_t((r % 64) * 64);
        // One tile at a time: its pointer is looked up (and made private) once per run.
        for (std::int32_t runStart = c0; runStart < c1;) {
            const std::int32_t runEnd = std::min(c1, (runStart / 64 + 1) * 64);
            std::shared_ptr<Tile> &tile = m_tiles[tileRow + std::size_t(runStart / 64)];
            float *cells = nullptr;
            for (std::int32_t c = runStart; c < runEnd; ++c) {
                const double u = (double(c) + 0.5) * cell - x0;
                double t = h > 0 ? 1.0 : 0.0;
                if (cone) {
                    const double along = u * Dx + v * Dy;
                    // A disc of one radius: the nearest is the foot of the perpendicular.
                    if (h == 0) {
                        t = std::clamp(along / m, 0.0, 1.0);
                    } else {
                        // The disc whose rim is nearest: the cone's side seen from the cell.
                        const double across2 = std::max(u * u + v * v - along * along / m, 0.0);
                        // For an axis from (0, 0) to (5, 0) with radii 0 to 3, the cell at (1, 4)
                        // gets t = (5 * 3 + 5) / 25 = 0.8: distance 5 less radius 2.4 is 2.6,
                        // before the clamp. The foot of the perpendicular, t = 0.2, would give
                        // 3.4.
                        t = std::clamp((std::sqrt(across2 * m / (m - h * h)) * h + along) / m, 0.0,
                                       1.0);
                    }
                }
                const double ex = u - t * Dx, ey = v - t * Dy;
                const float value =
                    float(std::clamp(std::sqrt(ex * ex + ey * ey) - (r0 + t * h), -band, band));
                const std::size_t index = rowInTile + std::size_t(c % 64);
                // Keeping the smaller value joins overlapping cuts, and a tile in which no cell
                // gets lower is not copied.
                if (!(value < (cells ? cells[index] : (*tile)[index])))
                    continue;
                if (!cells) {
                    // A higher count means that m_baseTile or a snapshot holds this tile too, and
                    // a write would show there.
                    if (tile.use_count() != 1)
                        tile = std::make_shared<Tile>(*tile);
                    cells = tile->data();
                }
                cells[index] = value;
            }
            runStart = runEnd;
        }
    }
    return true;
}

std::shared_ptr<PcbSurfaceSnapshot> PcbSurfaceReplay::takeSnapshot() const
{
    auto snapshot = std::make_shared<PcbSurfaceSnapshot>();
    snapshot->columns = m_columns;
    snapshot->rows = m_rows;
    snapshot->tilesX = m_tilesX;
    snapshot->appliedMoves = m_appliedMoves;
    snapshot->cellSize = m_cellSize;
    // Copies pointers, not cells; the raised counts make later stamps copy a tile before changing
    // it.
    snapshot->tiles.assign(m_tiles.begin(), m_tiles.end());
    return snapshot;
}

} // namespace stocksim
