/*
 * Builds the data a milling run works on: a checked stock grid and, per tool and angle, maps of
 * the cutter, shank, collar and spindle. buildStockData validates the sizes, allocates the stock,
 * hands it to the callback and then runs MapPreparation, whose first pass over the moves decides
 * which maps the later steps make. Cutter maps are made only for angles that cut, the other parts
 * only where a box test says they may touch the stock. A set cancel flag ends the map work early
 * and leaves a stock without maps.
 */
#include "internal/StockBuild.h"

#include "ToolMapSource.h"
#include "internal/Messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace stocksim {

namespace {

// Most 164-byte columns a vector can hold (2^64 / 164).
constexpr double kMaxColumns = 1.124801467909119e17;

// A null flag means the work cannot be cancelled.
bool cancelled(const std::atomic<bool> *flag)
{
    return flag && flag->load();
}

// A grid larger than the machine's memory would only be zeroed into the out-of-memory
// killer: refuse it before allocating.
double physicalMemoryBytes()
{
    // When the system does not tell, the answer is infinity, so comparisons against it refuse no
    // finite size.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0)
        return std::numeric_limits<double>::infinity();
    return double(pages) * double(size);
}

Vec3 scaled(Vec3 v, float s)
{
    return {v[0] * s, v[1] * s, v[2] * s};
}
Vec3 plus(Vec3 a, Vec3 b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

// Axis-aligned box that starts inside out, so the first point added sets both corners and a box
// without points overlaps nothing. Touching faces count as overlap.
struct Box
{
    Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::max()};
    Vec3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
            -std::numeric_limits<float>::max()};
    void add(Vec3 p)
    {
        for (std::size_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    void grow(float r)
    {
        for (std::size_t a = 0; a < 3; ++a) {
            lo[a] -= r;
            hi[a] += r;
        }
    }
    bool overlaps(const CompressVolume &v) const
    {
        return lo[0] <= v.maxX && hi[0] >= v.minX && lo[1] <= v.maxY && hi[1] >= v.minY &&
               lo[2] <= v.maxZ && hi[2] >= v.minZ;
    }
};

// Tool number -> angle key -> angle.
using AngleSet = std::map<std::int32_t, std::map<std::int32_t, float>>;

// reach stays 0 until a need is recorded, which is how needsPass tells a fresh entry.
struct ShankNeed
{
    float angle = 0;
    float reach = 0;
};

// The Y range the tip of a map's placements keeps to.
struct TipRange
{
    // Starts inverted, so the first tip sets both ends and an unused range can be told by low
    // lying above high.
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
};

// Cutting maps asked of the source at once.
constexpr std::size_t kAnglesPerRequest = 8;

// Works in a fixed order: needsPass fills the private tables, which the memory check, the map
// builders and the row limits then read. Program, profiles, stock and source are held by reference
// and must outlive the object.
class MapPreparation
{
public:
    MapPreparation(const gcode::CNC &cnc, bool bottomSide, float cellSize,
                   const std::map<int, ToolAssemblyProfile> &profiles, const CompressVolume &stock,
                   const std::atomic<bool> *cancel, ToolMapSource &source)
        : m_cnc(cnc), m_bottom(bottomSide), m_cell(cellSize), m_profiles(profiles), m_stock(stock),
          m_cancel(cancel), m_source(source)
    {
    }

    // False when the cancel flag ended it; the map sets are then left empty by the caller.
    bool run()
    {
        if (!needsPass())
            return false;
        // Runs after needsPass, whose angles and tip ranges it adds up, and before the first map
        // is allocated.
        checkCuttingMapMemory();
        if (!cuttingMaps())
            return false;
        // Needs the cropped maps, since it counts in the rows they keep.
        limitStampRows();
        return shankMaps() && holderMaps(StopCollar) && holderMaps(Spindle);
    }

    ToolMapSet cutting;
    std::array<ToolMapSet, kCollisionKinds> parts;

private:
    // Null for a tool without a profile; such a tool gets no collar or spindle maps, and its shank
    // reach is not shortened by a collar.
    const ToolAssemblyProfile *profileOf(std::int32_t tool) const
    {
        const auto it = m_profiles.find(tool);
        return it == m_profiles.end() ? nullptr : &it->second;
    }

    // Walks the moves once and notes what each needs: angle and tip range for cutter maps, and the
    // angles at which shank, collar or spindle may touch the stock. Rapids are left out of the
    // first but not of the second, because those parts can collide during a rapid too. Returns
    // false only when cancelled.
    bool needsPass()
    {
        const std::vector<gcode::CncMove> &moves = m_cnc.moves;
        gcode::CncRunWalker runs(m_cnc);
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (i % 1024 == 0 && cancelled(m_cancel))
                return false;
            const gcode::CncMove &move = moves[i];
            // The first move has no start point: a move runs from the position of the one before
            // it.
            if (i == 0)
                continue;
            const gcode::CncMove &previous = moves[i - 1];
            // Held by value, so asking the walker for the next run cannot alter it before the
            // comparisons.
            const gcode::CncRun previousRun = runs.of(previous);
            const gcode::CncRun &run = runs.of(move);
            if (run.toolNumber <= 0)
                continue;
            const float a = normalizeAngle(m_cnc.aAt(i));
            const std::int32_t key = angleKey(a);
            const bool feeds = move.command != gcode::CncMotion::G0;
            if (feeds && (!run.laserMode || move.laserOn) &&
                previousRun.toolNumber == run.toolNumber &&
                previousRun.toolpathNumber == run.toolpathNumber &&
                previousRun.rotaryToolpath == run.rotaryToolpath) {
                // emplace keeps the first angle met for a key, while the tip range below widens
                // with both ends of each cutting move at that key.
                m_usedAngles[run.toolNumber].emplace(key, a);
                TipRange &tips = m_tips[run.toolNumber][key];
                for (const float y : {previous.position[1], move.position[1]}) {
                    tips.low = std::min(tips.low, y);
                    tips.high = std::max(tips.high, y);
                }
            }
            if (run.laserMode || previousRun.toolNumber != run.toolNumber)
                continue;
            const gcode::CncTool &tool = findCncTool(m_cnc, run.toolNumber);
            const Vec3 axis = toolAxisDirection(a, m_bottom);
            // When the move turns the stock, the earlier position was held at another angle, so
            // only the end position is tested against this one.
            const Vec3 start =
                turnsTheStock(m_cnc.aAt(i - 1), m_cnc.aAt(i), run.rotaryToolpath) ? move.position
                                                                                 : previous.position;
            const Vec3 end = move.position;
            float reach = 0;
            const ToolAssemblyProfile *profile = profileOf(run.toolNumber);
            if (shankMayReachStock(tool, axis, start, end, m_stock, m_cell, reach)) {
                // The shank matters up to the far side of the stock, but no further than the
                // collar's first point. With flutes of 12, a reach of 40 and a collar at 30, 30 is
                // recorded; a collar at 10 leaves nothing to record.
                float f = reach;
                if (profile && isValidProfilePart(profile->stopCollar))
                    f = std::min(f, profile->stopCollar.front().axial);
                if (f > tool.fluteLength) {
                    ShankNeed &need = m_shankNeeds[run.toolNumber][key];
                    if (need.reach <= 0)
                        need.angle = a;
                    need.reach = std::max(f, need.reach);
                }
            }
            // The two holder parts are tested separately, so a spindle that stays clear costs no
            // map even if the collar needs one.
            if (profile)
                for (const unsigned kind : {unsigned(StopCollar), unsigned(Spindle)})
                    if (partMayReachStock(profilePart(*profile, kind), axis, start, end, m_stock,
                                          m_cell))
                        m_partNeeds[kind][run.toolNumber][key] = a;
        }
        return true;
    }

    // Top side through the source; false after a cancellation.
    bool request(ToolMapRequest &request, std::vector<ToolDexelMap> &maps)
    {
        request.radialSegments = kRadialSegments;
        request.cellSize = m_cell;
        try {
            if (!m_source.buildMaps(request, maps, m_cancel))
                return false;
        } catch (const std::bad_alloc &) {
            // Passed on unchanged, so that callers can still tell a lack of memory from a failed
            // source.
            throw;
        } catch (const std::exception &e) {
            // A source that throws after the flag was set counts as cancelled, not as failed.
            if (cancelled(m_cancel))
                return false;
            throw std::runtime_error(std::string(messages::kToolMapsFailed) + e.what());
        }
        // Callers pair maps with angles by index, so a wrong count would file maps under the wrong
        // angle or read past the end.
        if (maps.size() != request.angles.size())
            throw std::runtime_error(std::string(messages::kToolMapsFailed) +
                                     "one map per angle expected");
        for (ToolDexelMap &map : maps)
            map.heightRange();
        return true;
    }

    bool cuttingMaps()
    {
        for (const gcode::CncTool &tool : m_cnc.tools) {
            if (cancelled(m_cancel))
                return false;
            const auto used = m_usedAngles.find(tool.number);
            if (used == m_usedAngles.end() || used->second.empty())
                continue;
            std::vector<float> angles;
            // A rotary program takes the key itself as the angle; otherwise the first angle met
            // for the key is used. checkCuttingMapMemory makes the same choice, so its estimate
            // fits the maps made here.
            for (const auto &[key, angle] : used->second)
                angles.push_back(m_cnc.rotary ? float(key) : angle);
            // Bottom-side maps are built here one at a time, since requests to the source are for
            // the top side.
            if (m_bottom) {
                for (const float angle : angles) {
                    if (cancelled(m_cancel))
                        return false;
                    ToolDexelMap &map = cutting[tool.number][angleKey(angle)];
                    map =
                        buildToolMap(tool, m_cell, kRadialSegments, toolAxisDirection(angle, true));
                    keepStockRows(tool.number, angle, map);
                }
                continue;
            }
            // A few angles a request, each batch cropped before the next is made: a long tool's
            // whole maps for every angle at once would be the peak this avoids.
            for (std::size_t from = 0; from < angles.size(); from += kAnglesPerRequest) {
                // Twenty angles go out as requests of 8, 8 and 4.
                ToolMapRequest r;
                r.toolNumber = tool.number;
                r.part = "cutting_tool";
                r.xs = tool.cuttingRadii;
                r.ys = tool.cuttingHeights;
                r.angles.assign(angles.begin() + std::ptrdiff_t(from),
                                angles.begin() + std::ptrdiff_t(std::min(
                                                     angles.size(), from + kAnglesPerRequest)));
                std::vector<ToolDexelMap> maps;
                if (!request(r, maps))
                    return false;
                for (std::size_t i = 0; i < maps.size(); ++i) {
                    const float angle = r.angles[i];
                    // Has to come before keepStockRows, which looks at the map's end to decide
                    // whether it may crop.
                    setCutterEnd(maps[i], tool, toolAxisDirection(angle, false));
                    keepStockRows(tool.number, angle, maps[i]);
                    cutting[tool.number][angleKey(angle)] = std::move(maps[i]);
                }
            }
        }
        return true;
    }

    // The cutting maps' columns as keepStockRows leaves them, and the whole maps of one request,
    // beside the stock's: refused before any is made when they would not fit in memory.
    void checkCuttingMapMemory() const
    {
        const double cell = m_cell;
        const double margin = stockMargin(cell);
        // The rows a map can keep for a single tip position: the stock's extent with a margin on
        // both sides, and a few spare rows.
        const double stockRows =
            (double(m_stock.maxY) - double(m_stock.minY) + 2 * margin) / cell + 3;
        double bytes = double(m_stock.columns.size()) * double(sizeof(DexelColumn));
        double widest = 0;
        for (const gcode::CncTool &tool : m_cnc.tools) {
            const auto used = m_usedAngles.find(tool.number);
            if (used == m_usedAngles.end())
                continue;
            double radius = 0, length = 0;
            for (const float r : tool.cuttingRadii)
                radius = std::max(radius, double(r));
            for (const float h : tool.cuttingHeights)
                length = std::max(length, double(h));
            // A tool of radius 3 on a 0.5 cell is 12 + 2 = 14 columns wide. Lying along Y with a
            // length of 40 it has 92 + 2 = 94 rows, so the whole map counts 1316 columns.
            const double columns = std::ceil(2 * radius / cell) + 2;
            for (const auto &[key, angle] : used->second) {
                const Vec3 axis = toolAxisDirection(m_cnc.rotary ? float(key) : angle, m_bottom);
                const double whole =
                    columns * (std::ceil((length * std::fabs(axis[1]) + 2 * radius) / cell) + 2);
                double rows = whole / columns;
                // Each tip position needs other rows of the map, so the tips' travel is added to
                // the stock's rows. Without a tip range the whole map is counted.
                if (const TipRange *tips = tipsOf(tool.number, key))
                    rows =
                        std::min(rows, stockRows + (double(tips->high) - double(tips->low)) / cell);
                bytes += columns * rows * double(sizeof(DexelColumn));
                widest = std::max(widest, whole);
            }
        }
        // The maps of one request exist whole before they are cropped, so room for eight of the
        // widest is added on top.
        bytes += kAnglesPerRequest * widest * double(sizeof(DexelColumn));
        // The first test refuses an infinite or NaN sum even when the memory size is unknown.
        if (!std::isfinite(bytes) || bytes > physicalMemoryBytes())
            throw std::length_error(messages::kToolMapsTooLarge);
    }

    // Drops the rows of a cutting map that no placement of it can bring over the stock. A
    // tool standing upright spans no more than its width and keeps its rows, so the top-side
    // cut's height field sees its whole map.
    void keepStockRows(std::int32_t tool, float angle, ToolDexelMap &map) const
    {
        if (map.end != CutterEnd::None || std::fabs(toolAxisDirection(angle, m_bottom)[1]) < 1e-6f)
            return;
        const TipRange *tips = tipsOf(tool, angleKey(angle));
        if (!tips)
            return;
        const double margin = stockMargin(map.cellSize);
        // A map row at y from the tip lands at tip + y, so the lowest useful y comes from the
        // highest tip. With stock Y from 0 to 100, tips from 20 to 80 and a margin of 0.3, the
        // rows from -80.3 to 80.3 stay.
        cropToolMapRows(map, double(m_stock.minY) - tips->high - margin,
                        double(m_stock.maxY) - tips->low + margin);
    }

    // The rows of each cutting map's stamp that its placements read on the stock, as
    // forEachSolidStampColumn places it, and two more each side; a placement outside them is
    // cut with a whole stamp of its own.
    void limitStampRows()
    {
        const double s = m_stock.cellSize;
        const double rows = double(m_stock.countY);
        // Written as a negation so that a NaN cell size also leaves before anything is divided by
        // it.
        if (!(s > 0))
            return;
        for (auto &[number, maps] : cutting) {
            for (auto &entry : maps) {
                ToolDexelMap &map = entry.second;
                const TipRange *tips = tipsOf(number, entry.first);
                if (!tips)
                    continue;
                // In the rows the map keeps.
                const auto firstRow = [&](float py) {
                    return std::floor((0.5 * map.cellSize + double(map.minY) + py - m_stock.minY) /
                                      s) +
                           double(map.rowOffset);
                };
                // The highest tip sets the first row, the lowest tip the last. With all cells 1,
                // map minY -50, no row offset, a stock of 100 rows from 0 and tips from 10 to 20,
                // firstRow gives -30 and -40; begin is then 29 and end 143, which the clamp cuts
                // to countY + 2 on a shorter map.
                const double begin = 1 - firstRow(tips->high) - 2;
                const double end = rows - firstRow(tips->low) + 1 + 2;
                // Converting a non-finite or far too large double to an integer is undefined, so
                // such a map keeps the limits it had and the others are clamped before the cast.
                if (!std::isfinite(begin) || !std::isfinite(end))
                    continue;
                const double most = double(map.countY) + 2;
                map.stampRowBegin = std::int64_t(std::clamp(begin, 0.0, most));
                map.stampRowEnd = std::int64_t(std::clamp(end, 0.0, most));
            }
        }
    }

    // How far past the stock's Y extent a cutting map keeps its rows.
    double stockMargin(double cell) const { return 3.0 * std::max(double(m_stock.cellSize), cell); }

    // The tip's Y range for a tool at an angle key, null when no placement gave one.
    const TipRange *tipsOf(std::int32_t tool, std::int32_t key) const
    {
        const auto t = m_tips.find(tool);
        if (t == m_tips.end())
            return nullptr;
        const auto found = t->second.find(key);
        // low above high means that no tip was recorded; callers then leave the map whole.
        if (found == t->second.end() || !(found->second.low <= found->second.high))
            return nullptr;
        return &found->second;
    }

    bool shankMaps()
    {
        for (const gcode::CncTool &tool : m_cnc.tools) {
            if (cancelled(m_cancel))
                return false;
            const auto needs = m_shankNeeds.find(tool.number);
            if (!hasCuttingProfile(tool) || needs == m_shankNeeds.end())
                continue;
            // Angles whose reach rounds to the same height share one request.
            std::map<int, std::vector<ShankNeed>> groups;
            // Rounding up to whole cells keeps the full reach, and the minimum of one avoids a
            // zero height. On a 0.5 cell, reaches of 30.1 and 30.4 both become 61 cells and share
            // a height of 30.5.
            for (const auto &[key, need] : needs->second)
                groups[std::max(1, int(std::ceil(need.reach / m_cell)))].push_back(need);
            for (const auto &[cells, entries] : groups) {
                const float h = float(cells) * m_cell;
                std::vector<float> xs, ys;
                buildShankProfile(tool, h, 0, xs, ys);
                // Fewer than two points make no surface, so the group is passed over without an
                // error.
                if (xs.size() < 2 || ys.size() != xs.size())
                    continue;
                if (m_bottom) {
                    for (const ShankNeed &need : entries) {
                        if (cancelled(m_cancel))
                            return false;
                        parts[Shank][tool.number][angleKey(need.angle)] =
                            buildShankMap(tool, h, 0, m_cell, kRadialSegments,
                                          toolAxisDirection(need.angle, true));
                    }
                    continue;
                }
                ToolMapRequest r;
                r.toolNumber = tool.number;
                r.part = "shank";
                r.height = h;
                r.xs = xs;
                r.ys = ys;
                for (const ShankNeed &need : entries)
                    r.angles.push_back(need.angle);
                std::vector<ToolDexelMap> maps;
                if (!request(r, maps))
                    return false;
                // The angles were pushed in the order of entries and request checks for one map
                // per angle, so index i names the same need in both.
                for (std::size_t i = 0; i < maps.size(); ++i)
                    parts[Shank][tool.number][angleKey(entries[i].angle)] = std::move(maps[i]);
            }
        }
        return true;
    }

    // Serves collar and spindle alike. The whole part is built from its profile, not cut to a
    // height as the shank is, so there is no grouping by reach and one request takes all angles of
    // a tool.
    bool holderMaps(unsigned kind)
    {
        for (const auto &[number, angles] : m_partNeeds[kind]) {
            if (cancelled(m_cancel))
                return false;
            const ToolAssemblyProfile *profile = profileOf(number);
            if (!profile)
                continue;
            std::vector<float> xs, ys;
            splitProfilePart(profilePart(*profile, kind), xs, ys);
            if (xs.size() < 2 || ys.size() != xs.size())
                continue;
            if (m_bottom) {
                for (const auto &[key, angle] : angles) {
                    if (cancelled(m_cancel))
                        return false;
                    ToolDexelMap map =
                        meshToDexelMap(buildRevolutionMesh(xs, ys, kRadialSegments,
                                                           toolAxisDirection(angle, true)),
                                       m_cell);
                    map.heightRange();
                    parts[kind][number][key] = std::move(map);
                }
                continue;
            }
            ToolMapRequest r;
            r.toolNumber = number;
            r.part = kind == StopCollar ? "stop_collar" : "spindle";
            r.xs = xs;
            r.ys = ys;
            // Gathered beside the angles, so that each returned map goes back under the key
            // needsPass chose.
            std::vector<std::int32_t> keys;
            for (const auto &[key, angle] : angles) {
                keys.push_back(key);
                r.angles.push_back(angle);
            }
            std::vector<ToolDexelMap> maps;
            if (!request(r, maps))
                return false;
            for (std::size_t i = 0; i < maps.size(); ++i)
                parts[kind][number][keys[i]] = std::move(maps[i]);
        }
        return true;
    }

    const gcode::CNC &m_cnc;
    const bool m_bottom;
    const float m_cell;
    const std::map<int, ToolAssemblyProfile> &m_profiles;
    const CompressVolume &m_stock;
    const std::atomic<bool> *m_cancel;
    ToolMapSource &m_source;

    AngleSet m_usedAngles;
    std::map<std::int32_t, std::map<std::int32_t, TipRange>> m_tips;
    std::map<std::int32_t, std::map<std::int32_t, ShankNeed>> m_shankNeeds;
    std::array<AngleSet, kCollisionKinds> m_partNeeds;
};

} // namespace

// Prefers the program's own stock box and falls back to its bounds, which are taken as a plain box
// even if the program is marked as a cylinder. Only the extents are passed on, not the box's
// position. Throws when there is neither.
CompressVolume createStockVolume(const gcode::CNC &cnc, float cellSize)
{
    if (cnc.hasStock) {
        const BoundingBox &b = cnc.stockBox;
        return CompressVolume(b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2],
                              cellSize, cnc.isCylinder);
    }
    if (cnc.bounds.valid) {
        const BoundingBox &b = cnc.bounds;
        return CompressVolume(b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2],
                              cellSize, false);
    }
    throw std::runtime_error(messages::kNoBounds);
}

// Sizes are checked before result is touched, so a rejected input leaves the caller's pointer as
// it was, while a failed allocation leaves it null. After a cancellation result still holds the
// stock, without tool maps.
void buildStockData(std::shared_ptr<CompressData> &result, const gcode::CNC &cnc, bool bottomSide,
                    float cellSize, const std::map<int, ToolAssemblyProfile> &profiles,
                    const StockReadyCallback &stockReady, const std::atomic<bool> *cancelFlag,
                    ToolMapSource *source)
{
    const BoundingBox &box = cnc.hasStock ? cnc.stockBox : cnc.bounds;
    if (!box.valid || !std::isfinite(cellSize) || !(cellSize > 0))
        throw std::invalid_argument(messages::kBoundsInvalid);
    const float ex = box.max[0] - box.min[0];
    const float ey = box.max[1] - box.min[1];
    const float ez = box.max[2] - box.min[2];
    // A stock of zero height is accepted; zero width or depth is not, as it would give no columns.
    if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(ez) || ex <= 0 || ey <= 0 ||
        ez < 0)
        throw std::invalid_argument(messages::kDimensionsInvalid);
    // Counted in doubles, where a huge grid cannot wrap round. A stock of 200 x 100 at cell 0.1
    // gives 2000 x 1000 columns, which is 328 million bytes at 164 each.
    const double nx = std::ceil(double(ex) / double(cellSize));
    const double ny = std::ceil(double(ey) / double(cellSize));
    if (nx < 1 || ny < 1 || nx >= kMaxColumns || ny >= kMaxColumns || nx * ny >= kMaxColumns ||
        nx * ny * double(sizeof(DexelColumn)) > physicalMemoryBytes())
        throw std::length_error(messages::kGridTooLarge);
    // totalMoves and the progress counters are signed 32-bit numbers.
    if (cnc.moves.size() > std::size_t(INT32_MAX))
        throw std::length_error(messages::kTooManyMoves);

    result.reset();
    try {
        auto data = std::make_shared<CompressData>(createStockVolume(cnc, cellSize));
        data->moves = cnc.moves;
        data->runs = cnc.runs;
        data->angles = cnc.angles;
        data->rotaryProgram = cnc.rotary;
        data->nextMove = 0;
        data->totalMoves = std::int32_t(cnc.moves.size());
        result = std::move(data);
    } catch (const std::bad_alloc &) {
        throw std::runtime_error(messages::kStockNoMemory);
    } catch (const std::length_error &) {
        throw std::length_error(messages::kStockTooLarge);
    }
    // The callback gets a stock whose tool maps are still missing. MapPreparation refers to
    // *result afterwards, so result has to keep its object until the maps are done.
    if (stockReady)
        stockReady(result);
    if (cancelled(cancelFlag))
        return;

    // Declared ahead of preparation, which holds a reference to it when the caller gave no source.
    CpuToolMapSource cpu;
    MapPreparation preparation(cnc, bottomSide, cellSize, profiles, *result, cancelFlag,
                               source ? *source : cpu);
    if (!preparation.run())
        return;
    // Has to run before the sets are moved away below, since it asks which of them are empty.
    for (std::size_t k = 0; k < kCollisionKinds; ++k) {
        if (preparation.parts[k].empty())
            continue;
        result->partPresent[k] = true;
        // With a callback the stock is already in other hands, so the channels are left to
        // simulationRun, which creates them under its state lock.
        if (!stockReady)
            result->ensureCollisionChannel(k);
    }
    result->cuttingToolMaps = std::move(preparation.cutting);
    result->partMaps = std::move(preparation.parts);
}

std::shared_ptr<CompressData> loadStockFromFile(const std::string &path, float cellSize,
                                                ToolMapSource *source,
                                                const std::atomic<bool> *cancelFlag)
{
    // A missing program is an error: it is never looked for in other folders.
    if (!std::filesystem::exists(std::filesystem::u8path(path)))
        throw std::runtime_error(messages::kFileNotFound + path);
    gcode::CNC cnc;
    cnc.openCncFile(path);
    std::shared_ptr<CompressData> result;
    // Top side, no tool profiles and no callback: collar and spindle are not considered, and the
    // collision channels are ready on return.
    buildStockData(result, cnc, false, cellSize, {}, {}, cancelFlag, source);
    return result;
}

std::shared_ptr<CompressData> loadStockFromText(const std::string &text, float cellSize,
                                                const std::string &name, ToolMapSource *source,
                                                const std::atomic<bool> *cancelFlag)
{
    gcode::CNC cnc;
    cnc.readCncText(text, name);
    std::shared_ptr<CompressData> result;
    buildStockData(result, cnc, false, cellSize, {}, {}, cancelFlag, source);
    return result;
}

// Tells whether the tool above its flutes may touch the stock during a move, and gives in reach
// how far along the axis that part matters. The test compares boxes, so it can say yes to a near
// miss. reach is 0 whenever the answer is false.
bool shankMayReachStock(const gcode::CncTool &tool, Vec3 axis, Vec3 start, Vec3 end,
                        const CompressVolume &stock, float cellSize, float &reach)
{
    reach = 0;
    const float flutes = tool.fluteLength;
    if (tool.type == "laser" || !std::isfinite(flutes) || !(flutes > 0) ||
        tool.cuttingRadii.empty())
        return false;
    // Finds the greatest distance along the axis from either tip position to a stock corner. With
    // axis (0, 0, 1), both tips at z -20 and the stock's top at z 0 it is 20, and on a 0.1 cell r0
    // becomes 20.1. Flutes of 12 then leave the part from 12 to 20.1 to test, while flutes of 25
    // cover everything.
    float best = -std::numeric_limits<float>::max();
    for (const Vec3 &p : {start, end})
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner{(c & 1) ? stock.maxX : stock.minX, (c & 2) ? stock.maxY : stock.minY,
                              (c & 4) ? stock.maxZ : stock.minZ};
            best = std::max(best, (corner[0] - p[0]) * axis[0] + (corner[1] - p[1]) * axis[1] +
                                      (corner[2] - p[2]) * axis[2]);
        }
    const float r0 = best + std::max(cellSize, 0.0001f);
    if (!std::isfinite(r0) || flutes >= r0)
        return false;
    // Without a usable handle diameter the shank is taken to be as wide as the tool.
    const float shankRadius = (std::isfinite(tool.handleDiameter) && tool.handleDiameter > 0)
                                  ? tool.handleDiameter / 2.0f
                                  : std::max(tool.diameter, 0.0f) / 2.0f;
    const float cuttingRadius = std::max(tool.cuttingRadii.back(), 0.0f);
    const float r = std::max(shankRadius, cuttingRadius) + std::max(cellSize / 2.0f, 0.0f);
    // Boxing the part at both end points covers the straight move between them as well, since a
    // box holds everything that lies between its points.
    Box swept;
    for (const Vec3 &p : {start, end}) {
        swept.add(plus(p, scaled(axis, flutes)));
        swept.add(plus(p, scaled(axis, r0)));
    }
    swept.grow(r);
    if (!swept.overlaps(stock))
        return false;
    reach = r0;
    return true;
}

// The same box test for a collar or spindle, taken from its lowest to its highest axial point at
// its widest radius. An invalid profile counts as out of reach.
bool partMayReachStock(const std::vector<ProfilePoint> &polyline, Vec3 axis, Vec3 start, Vec3 end,
                       const CompressVolume &stock, float cellSize)
{
    if (!isValidProfilePart(polyline))
        return false;
    float amin = std::numeric_limits<float>::max();
    float amax = -std::numeric_limits<float>::max();
    float rmax = 0;
    for (const ProfilePoint &p : polyline) {
        amin = std::min(amin, p.axial);
        amax = std::max(amax, p.axial);
        rmax = std::max(rmax, p.radius);
    }
    Box swept;
    for (const Vec3 &p : {start, end}) {
        swept.add(plus(p, scaled(axis, amin)));
        swept.add(plus(p, scaled(axis, amax)));
    }
    swept.grow(std::max(cellSize / 2.0f, 0.0f) + rmax);
    return swept.overlaps(stock);
}

} // namespace stocksim
