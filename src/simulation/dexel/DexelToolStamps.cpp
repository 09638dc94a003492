// A tool's stamp: the pose's quarter-turn class and mirrors, the class's solid stamped in cells
// with its bottoms, and the inspection footprint.

#include "DexelTools.h"

#include "internal/DexelFiles.h"

#include <stocksim/ToolSolids.h>
#include <stocksim/ToolSweep.h>

#include <cstdio>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace DexelNS {
namespace {

constexpr double kStep = double(kDexelCell);
constexpr float kDegrees = 0.017453292f;
constexpr const char kFootprintTooLarge[] = "Dexel tool footprint is too large";
// A million cells, a body 100 mm across: the stamp holds sixteen grids of it.
constexpr std::size_t kMaxFootprintCells = std::size_t(1) << 20;

static_assert(BottomStamp::kGrids == stocksim::SolidStamp::kPhases * stocksim::SolidStamp::kPhases,
              "a grid of bottoms per grid of the solid stamp");

// The bottoms of a stamp whose columns hold one interval each; null for one with more, or
// with rows it did not make.
std::shared_ptr<const BottomStamp> bottomStampOf(const stocksim::SolidStamp &solid)
{
    if (solid.rowBegin != 0 || solid.rowEnd != solid.height || solid.width <= 0)
        return nullptr;
    auto out = std::make_shared<BottomStamp>();
    out->width = solid.width;
    out->height = solid.height;
    out->stride = solid.width + BottomStamp::kBlock - 1;
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t v = 0; v < std::size_t(BottomStamp::kGrids); ++v) {
        const std::vector<std::uint32_t> &first = solid.first[v];
        // A grid not made has no bottoms either: lowerFloor leaves its placements to the cut.
        out->lowestTop[v] = -inf;
        if (!(solid.gridsMade & (std::uint32_t(1) << v)))
            continue;
        if (first.size() != std::size_t(solid.width * solid.height) + 1)
            return nullptr;
        std::vector<float> &bottoms = out->bottoms[v];
        bottoms.assign(std::size_t(out->stride * solid.height), inf);
        out->rows[v].assign(std::size_t(solid.height), {0, 0});
        float lowest = inf;
        bool level = true, any = false;
        float levelBottom = 0.0f;
        for (std::int64_t j = 0; j < solid.height; ++j) {
            std::int32_t lo = std::int32_t(solid.width), hi = 0;
            for (std::int64_t k = 0; k < solid.width; ++k) {
                const std::size_t c = std::size_t(j * solid.width + k);
                const std::uint32_t b = first[c], e = first[c + 1];
                if (b == e)
                    continue;
                if (e - b != 1)
                    return nullptr;
                float &bottom = bottoms[std::size_t(j * out->stride + k)];
                bottom = solid.spans[b][0];
                // Bits, not values: 0 and -0 would leave floors of different bits.
                if (!any)
                    levelBottom = bottom;
                else if (std::memcmp(&levelBottom, &bottom, sizeof(float)) != 0)
                    level = false;
                any = true;
                lowest = std::min(lowest, solid.spans[b][1]);
                lo = std::min(lo, std::int32_t(k));
                hi = std::max(hi, std::int32_t(k + 1));
            }
            out->rows[v][std::size_t(j)] = {lo, std::max(lo, hi)};
            if (lo < hi) {
                std::array<std::int32_t, 4> &box = out->extent[v];
                box = box[0] < box[1] ? std::array<std::int32_t, 4>{box[0], std::int32_t(j + 1),
                                                                    std::min(box[2], lo),
                                                                    std::max(box[3], hi)}
                                      : std::array<std::int32_t, 4>{std::int32_t(j),
                                                                    std::int32_t(j + 1), lo, hi};
            }
        }
        out->lowestTop[v] = lowest;
        out->level[v] = level && any;
        out->levelBottom[v] = levelBottom;
        out->lowest = std::min(out->lowest, lowest);
    }
    return out;
}

// Bitwise: 0 and -0 stand for the same body but may leave stamps of different bits.
template <typename T>
bool sameBits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameBits(const std::vector<float> &a, const std::vector<float> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// What a stamp is made of: the map buildFootprint fills in, nothing else of it set.
bool sameBody(const stocksim::ToolDexelMap &a, const stocksim::ToolDexelMap &b)
{
    return a.countX == b.countX && a.countY == b.countY && sameBits(a.cellSize, b.cellSize) &&
           sameBits(a.minX, b.minX) && sameBits(a.minY, b.minY) && sameBits(a.maxX, b.maxX) &&
           sameBits(a.maxY, b.maxY) && sameBits(a.solidAxis, b.solidAxis) &&
           sameBits(a.solidRadii, b.solidRadii) && sameBits(a.solidHeights, b.solidHeights);
}

// Stamps of upright bodies, kept past the simulator that made them: a replay started again
// or sought back loads its program anew and meets the same tools. Turned solids are left out:
// a four-axis program's thousands of angles would only churn it.
class StampShelf
{
public:
    struct Kept
    {
        std::shared_ptr<const stocksim::SolidStamp> stamp;
        std::shared_ptr<const BottomStamp> bottoms;
    };

    // The stamp of `source` with at least the grids in `grids`, made from `base` (one of the
    // same source, or null) where none is kept.
    Kept stampOf(const stocksim::ToolDexelMap &source, const stocksim::SolidStamp *base,
                 std::uint32_t grids)
    {
        std::shared_ptr<const stocksim::SolidStamp> kept;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            for (Entry &e : m_entries)
                if (sameBody(e.source, source)) {
                    e.used = ++m_clock;
                    if ((e.kept.stamp->gridsMade & grids) == grids)
                        return e.kept;
                    kept = e.kept.stamp;
                    break;
                }
        }
        // Made without the lock: threads build the stamps of other solids side by side.
        const stocksim::SolidStamp *from = kept ? kept.get() : base;
        if (from)
            grids |= from->gridsMade;
        Kept made;
        made.stamp = std::make_shared<stocksim::SolidStamp>(
            from ? stocksim::withSolidStampGrids(source, *from, grids, 1)
                 : stocksim::solidStampOf(source, 1, false, grids));
        made.bottoms = bottomStampOf(*made.stamp);
        keep(source, made);
        return made;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_entries.clear();
    }

private:
    struct Entry
    {
        stocksim::ToolDexelMap source;
        Kept kept;
        std::size_t bytes = 0;
        std::uint64_t used = 0;
    };
    // A program's few tools, their stamps small beside the stock's columns.
    static constexpr std::size_t kEntries = 16;
    static constexpr std::size_t kBytes = std::size_t(64) << 20;

    static std::size_t bytesOf(const Kept &k)
    {
        std::size_t bytes = k.stamp->spans.capacity() * sizeof(k.stamp->spans[0]);
        for (const auto &first : k.stamp->first)
            bytes += first.capacity() * sizeof(first[0]);
        if (k.bottoms)
            for (std::size_t v = 0; v < k.bottoms->bottoms.size(); ++v)
                bytes += k.bottoms->bottoms[v].capacity() * sizeof(float) +
                         k.bottoms->rows[v].capacity() * sizeof(k.bottoms->rows[v][0]);
        return bytes;
    }

    void keep(const stocksim::ToolDexelMap &source, const Kept &made)
    {
        const std::size_t bytes = bytesOf(made);
        if (bytes > kBytes)
            return;
        const std::lock_guard<std::mutex> lock(m_lock);
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [&](const Entry &e) { return sameBody(e.source, source); }),
                        m_entries.end());
        std::size_t held = bytes;
        for (const Entry &e : m_entries)
            held += e.bytes;
        // The longest unused go first.
        while (!m_entries.empty() && (m_entries.size() >= kEntries || held > kBytes)) {
            const auto oldest =
                std::min_element(m_entries.begin(), m_entries.end(),
                                 [](const Entry &a, const Entry &b) { return a.used < b.used; });
            held -= oldest->bytes;
            m_entries.erase(oldest);
        }
        m_entries.push_back({source, made, bytes, ++m_clock});
    }

    std::mutex m_lock;
    std::vector<Entry> m_entries;
    std::uint64_t m_clock = 0;
};

StampShelf &stampShelf()
{
    static StampShelf shelf;
    return shelf;
}

std::vector<float> footprintBottoms(const std::vector<DexelColumn> &footprint)
{
    std::vector<float> out;
    out.reserve(footprint.size());
    for (const DexelColumn &c : footprint)
        out.push_back(c.count > 0 ? c.intervals[0][0] : 0.0f);
    return out;
}

} // namespace

float Tool::setPose(float x, float y, float z, float angleDegrees)
{
    m_position = {x, y, z};
    // (0, -sin a, cos a) is (0, -sin c, -cos c) at c = 180 - a, (0, sin c, -cos c) at
    // a - 180 and (0, sin c, cos c) at 360 - a.
    double turn = std::fmod(double(angleDegrees), 360.0);
    if (turn < 0.0)
        turn += 360.0;
    m_flipY = turn > 180.0;
    m_flipZ = turn > 90.0 && turn <= 270.0;
    const double c = turn <= 90.0    ? turn
                     : turn <= 180.0 ? 180.0 - turn
                     : turn <= 270.0 ? turn - 180.0
                                     : 360.0 - turn;
    // Tenths of a degree, as programs and the solid cache hold them, stay one class however
    // the float of 236.6 lands from 180.
    const double tenth = std::round(c * 10.0) / 10.0;
    m_classAngle = float(std::abs(c - tenth) < 1e-4 ? tenth : c);
    const float a = m_classAngle * kDegrees;
    m_axis = {0.0, double(-std::sin(a)) * (m_flipY ? -1.0 : 1.0),
              double(std::cos(a)) * (m_flipZ ? -1.0 : 1.0)};
    if (angleDegrees != m_lastAngle)
        m_dirty = true;
    m_lastAngle = angleDegrees;
    return angleDegrees;
}

void Tool::checkFootprint() const
{
    const double ex = m_length * m_axis[0];
    const double ey = m_length * m_axis[1];
    const double r = reach();
    // Radius and length come from the program: a body wider than any G-code tool would
    // spend memory on cells nobody cuts with.
    if (!((std::abs(ex) + 2 * r) / kStep * (std::abs(ey) + 2 * r) / kStep <=
          double(kMaxFootprintCells)))
        throw std::length_error(kFootprintTooLarge);
}

std::array<int, 4> Tool::reachedCells() const
{
    const double ex = m_length * m_axis[0];
    const double ey = m_length * m_axis[1];
    const double r = reach();
    return {int(std::floor((std::min(ex, 0.0) - r) / kStep)),
            int(std::ceil((std::max(ex, 0.0) + r) / kStep)),
            int(std::floor((std::min(ey, 0.0) - r) / kStep)),
            int(std::ceil((std::max(ey, 0.0) + r) / kStep))};
}

Tool::GridLocator Tool::gridLocator() const
{
    // Where cut's stamp would land, worked out as it does, on the map buildFootprint makes.
    const std::array<int, 4> cells = reachedCells();
    return {0.5 + double(float(cells[0]) - 0.5f), 0.5 + double(float(cells[2]) - 0.5f), m_flipY};
}

std::uint32_t Tool::GridLocator::gridAt(float x, float y) const
{
    const double gx0 = cornerX + double(x);
    const double gy0 = cornerY + double(y);
    if (!std::isfinite(gx0) || !std::isfinite(gy0))
        return 0;
    constexpr int n = stocksim::SolidStamp::kPhases;
    const int phaseY = stocksim::solidStampPhase(gy0);
    const int gridY = flipY ? n - 1 - phaseY : phaseY;
    return std::uint32_t(1) << (gridY * n + stocksim::solidStampPhase(gx0));
}

stocksim::ToolDexelMap Tool::stampSource() const
{
    stocksim::ToolDexelMap unturned = m_map;
    unturned.solidCache.reset();
    if (m_flipY) {
        unturned.minY = -m_map.maxY;
        unturned.maxY = -m_map.minY;
        unturned.solidAxis[1] = -m_map.solidAxis[1];
    }
    if (m_flipZ)
        unturned.solidAxis[2] = -m_map.solidAxis[2];
    return unturned;
}

void Tool::buildFootprint(const Tool *shareWith, std::uint32_t grids)
{
    if (!needsBuild(grids))
        return;
    checkFootprint();
    // A stamp of this pose lacking grids is kept and added to.
    const std::shared_ptr<const stocksim::SolidStamp> held = m_dirty ? nullptr : m_map.solidCache;
    const std::array<int, 4> cells = reachedCells();
    minX = cells[0];
    maxX = cells[1];
    minY = cells[2];
    maxY = cells[3];

    // The map in cells: column (ix, iy) stands at (minX + ix, minY + iy) from the tip.
    m_map = stocksim::ToolDexelMap{};
    m_map.cellSize = 1.0f;
    m_map.countX = std::uint64_t(footprintWidth());
    m_map.countY = std::uint64_t(footprintHeight());
    m_map.minX = float(minX) - 0.5f;
    m_map.minY = float(minY) - 0.5f;
    m_map.maxX = float(maxX) + 0.5f;
    m_map.maxY = float(maxY) + 0.5f;
    m_map.solidAxis = {float(m_axis[0]), float(m_axis[1]), float(m_axis[2])};
    profile(m_map.solidRadii, m_map.solidHeights);
    for (float &v : m_map.solidRadii)
        v /= kDexelCell;
    for (float &v : m_map.solidHeights)
        v /= kDexelCell;

    m_footprint.clear();
    m_bottoms.reset();
    // Every solid of a class holds its class's own solid in [0, 90] and cuts with it mirrored:
    // one stamp for the four, the same whichever made it.
    const bool shares = shareWith && shareWith != this && !shareWith->needsBuild() &&
                        shareWith->m_classAngle == m_classAngle && shareWith->m_type == m_type &&
                        shareWith->m_map.solidRadii == m_map.solidRadii &&
                        shareWith->m_map.solidHeights == m_map.solidHeights;
    // Made from another's stamp, this one keeps the grids it had.
    if (shares && held)
        grids |= held->gridsMade;
    const std::shared_ptr<const stocksim::SolidStamp> base =
        shares ? shareWith->m_map.solidCache : held;
    std::shared_ptr<const BottomStamp> keptBottoms;
    if (shares && !shareWith->needsBuild(grids)) {
        m_map.solidCache = base;
    } else if (m_classAngle == 0.0f) {
        const StampShelf::Kept kept = stampShelf().stampOf(stampSource(), base.get(), grids);
        m_map.solidCache = kept.stamp;
        keptBottoms = kept.bottoms;
    } else if (base) {
        // One thread: the simulator builds the solids a slice of moves meets side by side.
        m_map.solidCache = std::make_shared<stocksim::SolidStamp>(
            stocksim::withSolidStampGrids(stampSource(), *base, grids, 1));
    } else {
        m_map.solidCache = std::make_shared<stocksim::SolidStamp>(
            stocksim::solidStampOf(stampSource(), 1, false, grids));
    }
    // A tool standing upright, as every one of a three-axis program does, may cut from above
    // through its bottoms. The class's solid at 180 degrees shares the stamp but not them.
    if (m_classAngle == 0.0f && !m_flipY && !m_flipZ)
        // Another's bottoms only with its very stamp: one gaining grids has more of them.
        m_bottoms =
            shares && shareWith->m_bottoms && shareWith->m_map.solidCache == m_map.solidCache
                ? shareWith->m_bottoms
            : keptBottoms ? keptBottoms
                          : bottomStampOf(*m_map.solidCache);
    m_dirty = false;
}

std::size_t Tool::stampBytes() const
{
    const stocksim::SolidStamp *stamp = m_map.solidCache.get();
    if (!stamp)
        return 0;
    std::size_t bytes = stamp->spans.capacity() * sizeof(stamp->spans[0]);
    for (const auto &first : stamp->first)
        bytes += first.capacity() * sizeof(first[0]);
    return bytes;
}

void Tool::dropKeptStamps()
{
    stampShelf().clear();
}

void Tool::releaseStamp()
{
    m_map.solidCache.reset();
    m_bottoms.reset();
    m_footprint = {};
}

const std::vector<DexelColumn> &Tool::footprint() const
{
    if (!m_footprint.empty() || !m_map.solidCache)
        return m_footprint;
    m_footprint.reserve(std::size_t(footprintWidth()) * std::size_t(footprintHeight()));
    const stocksim::SolidColumns solid(m_map.solidRadii, m_map.solidHeights, m_map.solidAxis);
    std::vector<std::array<float, 2>> spans;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            spans.clear();
            solid.append(x, y, spans);
            DexelColumn cell;
            for (const auto &s : spans)
                cell.append(s[0], s[1]);
            m_footprint.push_back(cell);
        }
    return m_footprint;
}

const DexelColumn *Tool::footprintCell(int x, int y) const
{
    if (x < minX || x > maxX || y < minY || y > maxY || footprint().empty())
        return nullptr;
    return &m_footprint[std::size_t(y - minY) * std::size_t(footprintWidth()) +
                        std::size_t(x - minX)];
}

bool Tool::writeFootprintRaw(const QString &path, QString *error) const
{
    const QString file = path + QStringLiteral(".raw");
    std::printf("%s\nwidth:%d,height:%d\n", file.toLocal8Bit().constData(), footprintWidth(),
                footprintHeight());
    const std::vector<float> bottoms = footprintBottoms(footprint());
    return internal::writeOwnerFile(file,
                                    QByteArray(reinterpret_cast<const char *>(bottoms.data()),
                                               int(bottoms.size() * sizeof(float))),
                                    error);
}

bool Tool::writeFootprintTga(const QString &path, QString *error) const
{
    const std::vector<float> bottoms = footprintBottoms(footprint());
    float lo = 10000.0f;
    float hi = -10000.0f;
    for (std::size_t i = 0; i < m_footprint.size(); ++i)
        if (m_footprint[i].count > 0) {
            lo = std::min(lo, bottoms[i]);
            hi = std::max(hi, bottoms[i]);
        }
    return internal::writeOwnerFile(
        path + QStringLiteral(".tga"),
        internal::greyTga(footprintWidth(), footprintHeight(), bottoms, lo, hi), error);
}

} // namespace DexelNS
