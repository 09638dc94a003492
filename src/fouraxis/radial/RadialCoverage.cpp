/*
 * Plans roughing tool paths around the Z axis, one radius layer after another from the stock
 * surface inward. planRadialCoverage builds a surface field once, then either returns the
 * surface-following preview or lets CoverageSearch cut each layer's grid until one has no
 * reachable cell. The search carries its row, angle and the last component from layer to layer, so
 * layers must run in order and on one thread. Afterwards the finished components are thinned out
 * and, on request, their end turns are lengthened past the first and last slice.
 */
#include "internal/RadialCoverage.h"

#include "internal/CoverageGrid.h"
#include "internal/RadialPoses.h"
#include "internal/SliceLayers.h"

#include <platform/Job.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace fouraxis::radial {

namespace {

using Clock = std::chrono::steady_clock;

double coverageSecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Field values past this would not fit in memory next to everything else.
constexpr double kMaxFieldValues = 4e8;

// Half-open range of slice rows, lo included and hi excluded.
struct Reach
{
    std::size_t lo = 0;
    std::size_t hi = 0;
};

// Brings an angle difference into (-pi, pi], so poses on both sides of the wrap compare as close:
// 350 degrees becomes -10, and -180 becomes 180.
float reducedAngle(float d)
{
    float r = std::fmod(d, kTwoPi);
    if (r <= -kPiF)
        r += kTwoPi;
    else if (r > kPiF)
        r -= kTwoPi;
    return r;
}

} // namespace

// Drops poses in the middle of a straight axial move. A pose goes only if it shares layer and
// angle with the last kept pose and the next one, and the height does not turn back there: heights
// 0, 1, 2, 3 shrink to 0, 3, while in 0, 2, 1 the 2 stays. The first and last poses are always
// kept.
std::vector<ToolPose> cleanUpComponent(const std::vector<ToolPose> &c)
{
    if (c.size() < 3)
        return c;
    std::vector<ToolPose> out;
    out.reserve(c.size());
    out.push_back(c.front());
    for (std::size_t i = 1; i + 1 < c.size(); ++i) {
        // Compares with the last kept pose, not with c[i - 1], so small angle steps cannot add up
        // unnoticed over a long row of dropped poses.
        const ToolPose &k = out.back();
        const ToolPose &p = c[i];
        const ToolPose &n = c[i + 1];
        // Wrapped and unwrapped angles are both tested: poses one full turn apart look equal when
        // wrapped, yet the turn between them is real motion. A product of zero counts as no
        // reversal, so poses repeated at one height are dropped too.
        const bool drop = k.radial_layer == p.radial_layer && p.radial_layer == n.radial_layer &&
                          std::fabs(reducedAngle(p.angle - k.angle)) <= 0.00001f &&
                          std::fabs(reducedAngle(n.angle - p.angle)) <= 0.00001f &&
                          std::fabs(k.angle_unwrapped - p.angle_unwrapped) <= 0.001f &&
                          std::fabs(p.angle_unwrapped - n.angle_unwrapped) <= 0.001f &&
                          (p.cl[2] - k.cl[2]) * (n.cl[2] - p.cl[2]) >= 0.0f;
        if (!drop)
            out.push_back(p);
    }
    out.push_back(c.back());
    return out;
}

namespace {

// The layered search over one radius layer's grid; the state runs on across layers.
class CoverageSearch
{
public:
    // Keeps references to all three arguments, so they must outlive the search. For each row it
    // also works out once which rows lie within one tool radius in height; the small margin keeps
    // rows at exactly that distance inside in spite of rounding.
    CoverageSearch(const std::vector<SliceLayer> &slices, const PlannerParams &params,
                   RadialRoughingResult &result)
        : m_slices(slices), m_params(params), m_result(result)
    {
        const float k = toolRadiusOf(params);
        m_reach.resize(slices.size());
        for (std::size_t r = 0; r < slices.size(); ++r) {
            const float h = slices[r].height;
            m_reach[r] = {firstSliceAtOrAbove(slices, h - k - 0.000001f),
                          firstSliceAbove(slices, h + k + 0.000001f)};
        }
    }

    // Cuts the reachable cells of one layer; returns false when the layer had none.
    bool runLayer(const RadialSurfaceField &field, const std::vector<SliceLayer> &collision,
                  float radius, std::int32_t layer)
    {
        const float k = toolRadiusOf(m_params);
        const std::int32_t columns = angleSampleCount(radius, k);
        // Longest detour handed to findGridDetour, as a fixed share of the circle: 100 columns
        // give floor(4.17) = 4, and fewer than 24 columns give 0.
        const auto budget = std::max<std::int32_t>(
            0, std::int32_t(std::floor(float(columns) * 0.2617994f / kTwoPi)));
        const auto gridStart = Clock::now();
        m_grid = buildCoverageGrid(m_slices, collision, field, radius, columns, wrapAngle(m_angle),
                                   m_params);
        m_result.gridSeconds += coverageSecondsSince(gridStart);
        const auto searchStart = Clock::now();
        m_radius = radius;
        m_layer = layer;
        // The column count changes with the radius, so the old column index means nothing on the
        // new grid and is found again from the carried angle. The row can stay as it is, because
        // every layer uses the same slices.
        m_column = cyclicIndex(
            roundHalfAway(float(columns) * wrapAngle(m_angle - m_grid.phase) / kTwoPi), columns);
        std::uint64_t reachable = 0;
        // Adding the flags counts cells only as long as they are strictly 0 or 1.
        for (const std::uint8_t v : m_grid.reachable)
            reachable += v;
        m_result.obstacleCells += std::uint64_t(m_grid.rows) * std::uint64_t(columns) - reachable;
        if (reachable == 0) {
            m_result.pathSearchSeconds += coverageSecondsSince(searchStart);
            return false;
        }
        m_result.layerCount += 1;
        // Ends up as the smallest column count among the layers cut; 0 means that none has been
        // recorded yet.
        m_result.innerAngleSamples = m_result.innerAngleSamples == 0
                                         ? columns
                                         : std::min(m_result.innerAngleSamples, columns);
        m_result.layerRadii.push_back(radius);
        std::vector<SweepRegion> regions = buildSweepRegions(m_grid);
        m_result.sweepRegionCount += regions.size();
        m_covered = 0;
        // Each pass removes one region, so the loop ends even when some reachable cells never get
        // covered. Those are counted as unreachable below.
        while (m_covered < reachable && !regions.empty()) {
            const std::size_t taken = chooseRegion(regions);
            SweepRegion region = std::move(regions[taken]);
            regions.erase(regions.begin() + std::ptrdiff_t(taken));
            // Tells cutRegion not to link the region's first run to an earlier path on the same
            // radius.
            m_firstRun = true;
            cutRegion(region, reachable, budget);
        }
        m_result.coveredCells += m_covered;
        if (m_covered < reachable)
            m_result.unreachableCells += reachable - m_covered;
        m_result.pathSearchSeconds += coverageSecondsSince(searchStart);
        return true;
    }

private:
    float h(std::int32_t row) const { return m_slices[std::size_t(row)].height; }

    // A run can be finished before its turn: cutting another run in its column, or a detour
    // passing by, also marks the rows within tool reach. This test keeps such runs from being cut
    // again.
    bool open(const GridRun &u) const
    {
        for (std::int32_t r = u.firstRow; r <= u.lastRow; ++r) {
            const std::size_t cell =
                std::size_t(r) * std::size_t(m_grid.columns) + std::size_t(u.column);
            if (m_grid.reachable[cell] && !m_grid.covered[cell])
                return true;
        }
        return false;
    }

    // Picks the end nearer in height to the current row. At height 5, a run from 0 to 8 is entered
    // at 8 (3 away, not 5); on a tie firstRow wins.
    std::int32_t entryRow(const GridRun &u) const
    {
        const float here = h(m_row);
        return std::fabs(h(u.lastRow) - here) >= std::fabs(h(u.firstRow) - here) ? u.firstRow
                                                                                 : u.lastRow;
    }

    // What a run looks like from the current cell. Visibility costs a walk over the grid, so
    // it is asked for only where it can decide the choice.
    struct Seen
    {
        float cost = 3.4028235e38f;
        std::int32_t distance = 0;
        std::int32_t entry = 0;
        std::int32_t column = 0;
        // The cached answer holds only while m_row and m_column stand still, so a Seen must not
        // outlive the choice it was made for. It is mutable so that the const comparison can fill
        // it in.
        mutable int visible = -1; // -1 not yet known
    };

    // The cost is the height change plus the arc length at the layer radius. With radius 10, 100
    // columns, 5 columns between and a height change of 2 it is 2 + 3.14 = 5.14.
    Seen look(const GridRun &u) const
    {
        Seen s;
        s.entry = entryRow(u);
        s.column = u.column;
        s.distance = std::abs(shortColumnDifference(m_grid, m_column, u.column));
        s.cost = std::fabs(h(s.entry) - h(m_row)) +
                 m_radius * kTwoPi * float(s.distance) / float(m_grid.columns);
        return s;
    }

    bool visible(const Seen &s) const
    {
        if (s.visible < 0)
            s.visible = gridSegmentClear(m_grid, m_row, m_column, s.entry, s.column) ? 1 : 0;
        return s.visible == 1;
    }

    // (visible and the best is not) or (equally visible and cheaper); the initial best is
    // invisible at the largest cost.
    bool better(const Seen &s, const Seen *best) const
    {
        if (!best)
            return visible(s) || s.cost < 3.4028235e38f;
        const bool bestVisible = visible(*best);
        // Against a visible best, a candidate that is no cheaper loses either way, so its grid
        // walk is saved.
        if (bestVisible && !(s.cost < best->cost))
            return false;
        const bool v = visible(s);
        // Visibility outranks cost: a visible run at cost 50 beats a hidden one at cost 3.
        return (v && !bestVisible) || (v == bestVisible && s.cost < best->cost);
    }

    // Finds the region holding the best open run as seen from the current cell. When no run is
    // open it returns 0, so the caller discards region 0 without cutting and goes on to the next.
    // The list must not be empty.
    std::size_t chooseRegion(const std::vector<SweepRegion> &regions) const
    {
        std::optional<Seen> best;
        std::size_t taken = 0;
        for (std::size_t i = 0; i < regions.size(); ++i)
            for (const GridRun &u : regions[i]) {
                if (!open(u))
                    continue;
                const Seen s = look(u);
                if (better(s, best ? &*best : nullptr)) {
                    best = s;
                    taken = i;
                }
            }
        return best ? taken : 0;
    }

    void mill(std::int32_t column, std::size_t lo, std::size_t hi)
    {
        for (std::size_t r = lo; r < hi; ++r) {
            const std::size_t cell = r * std::size_t(m_grid.columns) + std::size_t(column);
            // Counts a cell only the first time it is covered, and only if it is reachable.
            // m_covered can therefore never pass the layer's reachable total, which the loops
            // compare it with.
            if (m_grid.reachable[cell] && !m_grid.covered[cell]) {
                m_grid.covered[cell] = 1;
                ++m_covered;
            }
        }
    }

    // Marks what the tool reaches while moving between rows a and b, given in either order.
    // Overlapping reaches are joined first: [0,3), [2,5) and [7,9) are milled as [0,5) and [7,9).
    // This relies on lo not falling as the row number rises.
    void millRows(std::int32_t column, std::int32_t a, std::int32_t b)
    {
        const std::int32_t first = std::min(a, b), last = std::max(a, b);
        std::size_t lo = m_reach[std::size_t(first)].lo, hi = m_reach[std::size_t(first)].hi;
        for (std::int32_t r = first + 1; r <= last; ++r) {
            const Reach &next = m_reach[std::size_t(r)];
            if (next.lo > hi) {
                mill(column, lo, hi);
                lo = next.lo;
            }
            hi = std::max(hi, next.hi);
        }
        mill(column, lo, hi);
    }

    // Cuts the region's runs one by one, always going to the nearest open column, and links each
    // run to the current component where it can. Each run is entered at its nearer end and left at
    // the other, which gives a zigzag. It stops when the layer is covered or no run is open; runs
    // still left are then dropped with the region.
    void cutRegion(SweepRegion &region, std::uint64_t reachable, std::int32_t budget)
    {
        auto &components = m_result.components;
        while (!region.empty() && m_covered < reachable) {
            std::size_t pick = region.size();
            std::optional<Seen> best;
            for (std::size_t i = 0; i < region.size(); ++i) {
                if (!open(region[i]))
                    continue;
                const Seen s = look(region[i]);
                // Column distance comes first, and visibility and cost decide only between runs
                // equally far around. That keeps the tool working through neighbouring columns.
                if (!best || s.distance < best->distance ||
                    (s.distance == best->distance && better(s, &*best))) {
                    pick = i;
                    best = s;
                }
            }
            if (pick == region.size())
                return;
            const GridRun run = region[pick];
            region.erase(region.begin() + std::ptrdiff_t(pick));
            const std::int32_t e = entryRow(run);
            // For a run of a single row this equals e, and no cutting pose is added below.
            const std::int32_t x = e == run.firstRow ? run.lastRow : run.firstRow;
            const std::int32_t y = run.column;

            bool startNew = true;
            std::vector<GridCell> detour;
            if (!components.empty() && !components.back().empty()) {
                const ToolPose &last = components.back().back();
                const float rho = std::hypot(last.cl[0], last.cl[1]);
                const float q = m_params.roughing_stepover_mm / 4.0f;
                // The last pose's radius shows which layer it was on. With stepover 2, q is 0.5:
                // at layer radius 8, a last radius of 7.5 to 8.5 means this layer, and 9.5 to 10.5
                // the next one out.
                if (q >= std::fabs(rho - m_radius) && !m_firstRun) {
                    if (gridSegmentClear(m_grid, m_row, m_column, e, y)) {
                        startNew = false;
                    } else {
                        detour = findGridDetour(m_grid, m_row, m_column, e, y, budget);
                        // The detour counts only if it arrives exactly at the entry cell.
                        if (!detour.empty() && detour.back() == GridCell{e, y}) {
                            startNew = false;
                            m_result.neighbourConnectionCount += 1;
                        } else {
                            // Without this the loop below would still walk the failed detour,
                            // starting from the back of an empty new component.
                            detour.clear();
                        }
                    }
                } else if (q >= std::fabs(rho - (m_radius + m_params.roughing_stepover_mm))) {
                    // Coming from the layer outside, the path goes on only when the entry is the
                    // very cell the tool stands at, so that the link is a plain move inward.
                    startNew = !(e == m_row && y == m_column);
                }
            }
            if (startNew)
                components.emplace_back();
            // Taken only after emplace_back, which may move the vector's elements and leave an
            // earlier reference dangling.
            std::vector<ToolPose> &component = components.back();
            // Starts at 1, so the detour's first cell adds no motion. The cells passed are milled
            // as well, which may finish later runs.
            for (std::size_t i = 1; i < detour.size(); ++i) {
                const auto [r, c] = detour[i];
                // A copy, because appending to the component can reallocate the storage behind
                // back().
                const ToolPose from = component.back();
                const ToolPose to =
                    radialGridPose(m_slices, m_grid, r, c, m_radius, from.angle_unwrapped, m_layer);
                appendSampledMotion(component, from, to, m_params);
                mill(c, m_reach[std::size_t(r)].lo, m_reach[std::size_t(r)].hi);
            }
            const ToolPose entry =
                radialGridPose(m_slices, m_grid, e, y, m_radius, m_angle, m_layer);
            if (component.empty()) {
                component.push_back(entry);
            } else {
                const ToolPose from = component.back();
                const float dx = entry.cl[0] - from.cl[0], dy = entry.cl[1] - from.cl[1],
                            dz = entry.cl[2] - from.cl[2];
                // After a detour the tool already stands at the entry. Moves shorter than about
                // 1e-6 are left out so that no pose is repeated.
                if (dx * dx + dy * dy + dz * dz > 1e-12f)
                    appendSampledMotion(component, from, entry, m_params);
            }
            // The cut along the run is one straight axial move, so only its far end is added. It
            // takes the unwrapped angle of the pose before it.
            if (x != e)
                component.push_back(radialGridPose(m_slices, m_grid, x, y, m_radius,
                                                   component.back().angle_unwrapped, m_layer));
            millRows(y, e, x);
            // Only now may the position change: look, visible and the detour search above all
            // measure from the old cell.
            m_row = x;
            m_column = y;
            m_angle = component.back().angle_unwrapped;
            m_firstRun = false;
        }
    }

    const std::vector<SliceLayer> &m_slices;
    const PlannerParams &m_params;
    RadialRoughingResult &m_result;
    std::vector<Reach> m_reach;
    CoverageGrid m_grid;
    float m_radius = 0.0f;
    std::int32_t m_layer = 0;
    std::int32_t m_row = 0;
    std::int32_t m_column = 0;
    float m_angle = 0.0f;
    bool m_firstRun = true;
    std::uint64_t m_covered = 0;
};

} // namespace

// Entry point of the planning. No slices give an empty result; an oversized field or too many
// layers throw std::runtime_error before the costly surface work starts. Cancellation is checked
// after the field is built and before each layer.
RadialRoughingResult planRadialCoverage(const std::vector<SliceLayer> &slices,
                                        const std::vector<SliceLayer> &collision,
                                        const PlannerMesh &mesh, const PlannerParams &params,
                                        float stockRadius, JobContext *job)
{
    RadialRoughingResult result;
    if (slices.empty())
        return result;
    const float k = toolRadiusOf(params);
    const float r = stockRadius;
    result.outerAngleSamples = angleSampleCount(r, k);
    result.millingSpacing = k;
    // A quarter of the tool radius, a quarter of the segment spacing or half the layer height,
    // whichever is smallest, but at least 0.02. Values of 3, 1 and 0.5 give min(0.75, 0.25, 0.25)
    // = 0.25.
    const float fine =
        std::max(0.02f, std::min({k / 4.0f, params.roughing_segment_spacing_mm / 4.0f,
                                  params.layer_height_mm / 2.0f}));
    const std::int32_t ns = std::max(result.outerAngleSamples, angleSampleCount(r, fine));
    // Multiplied as doubles, because the product could overflow 32-bit integers.
    if (double(ns) * double(collision.size()) > kMaxFieldValues)
        throw std::runtime_error("The radial surface field of this part is too large");

    std::vector<float> radii;
    // Stock radius 10 with stepover 3 and a small tolerance gives layers at 10, 7, 4 and 1. The
    // count limit also ends the loop when the stepover is zero and p never shrinks.
    if (r > params.geometry_tolerance_mm)
        for (float p = r; p > params.geometry_tolerance_mm; p -= params.roughing_stepover_mm) {
            radii.push_back(p);
            if (radii.size() > 1000000)
                throw std::runtime_error("Too many roughing radius layers");
        }

    const auto surfaceStart = Clock::now();
    const RadialSurfaceField field = buildRadialSurfaceField(collision, ns, 0.0f, mesh);
    result.surfaceSeconds = coverageSecondsSince(surfaceStart);
    if (job)
        job->throwIfCancelled();

    if (params.axial_roughing_single_layer) {
        // The preview fills a result of its own, so the time spent on the field has to be copied
        // over.
        RadialRoughingResult preview = planSurfacePreview(slices, collision, field, params, r);
        preview.surfaceSeconds = result.surfaceSeconds;
        return preview;
    }

    CoverageSearch search(slices, params, result);
    for (std::size_t j = 0; j < radii.size(); ++j) {
        if (job) {
            job->throwIfCancelled();
            job->progress(double(j) / double(radii.size()));
        }
        // The first layer without a reachable cell ends the search, and smaller radii are not
        // tried.
        if (!search.runLayer(field, collision, radii[j], std::int32_t(j)))
            break;
    }
    // Waits for the end of the search, since a component can continue into the next layer.
    for (auto &component : result.components)
        component = cleanUpComponent(component);
    if (params.RoughingEndTurnExtension > 0.0f && !result.components.empty())
        for (auto &component : result.components)
            component = extendEndTurns(component, slices.front().height, slices.back().height,
                                       params.RoughingEndTurnExtension, field, collision, params);
    if (job)
        job->progress(1.0);
    return result;
}

// Moves turns made on the first or last slice outward by extension, down at zFirst and up at
// zLast. With extension 2, cut poses A and B at height 20 become A at 20, A at 22, B at 22 and B
// at 20. Each turn is replaced as a whole or, if any part of the new path is blocked, kept as it
// was.
std::vector<ToolPose> extendEndTurns(const std::vector<ToolPose> &c, float zFirst, float zLast,
                                     float extension, const RadialSurfaceField &field,
                                     const std::vector<SliceLayer> &collision,
                                     const PlannerParams &params)
{
    if (!(extension > 0.0f))
        return c;
    std::vector<ToolPose> out;
    out.reserve(c.size());
    const float w = kTwoPi / float(field.sampleCount);
    // Checks the move between two poses at the smaller of their radii, over their whole height
    // span. It steps through the angle about one field sample at a time and also tests both
    // neighbouring samples, so an obstacle between two steps is not missed. Just touching the
    // envelope plus tolerance counts as blocked.
    auto pairClear = [&](const ToolPose &p, const ToolPose &q) {
        const float rho = std::min(std::hypot(p.cl[0], p.cl[1]), std::hypot(q.cl[0], q.cl[1]));
        const int n =
            std::max(1, boundedStepCount(std::fabs(q.angle_unwrapped - p.angle_unwrapped) / w));
        for (int m = 0; m <= n; ++m) {
            const float f = float(m) / float(n);
            const float a = wrapAngle((1.0f - f) * p.angle_unwrapped + f * q.angle_unwrapped);
            const std::int64_t b = roundHalfAway(a / w);
            // s can run past either end of the samples, so it is wrapped before use.
            for (std::int64_t s = b - 1; s <= b + 1; ++s)
                if (rho <= surfaceEnvelopeRadius(field, collision,
                                                 cyclicIndex(s, field.sampleCount), rho, p.cl[2],
                                                 q.cl[2], params) +
                               params.geometry_tolerance_mm)
                    return false;
        }
        return true;
    };
    std::size_t i = 0;
    while (i < c.size()) {
        const float z = c[i].cl[2];
        float side = 0.0f;
        // With a single slice both heights are equal, and this first test sends the turn downward.
        if (std::fabs(z - zFirst) < 0.00001f)
            side = -1.0f;
        else if (std::fabs(z - zLast) < 0.00001f)
            side = 1.0f;
        if (side == 0.0f || c[i].motion != MotionKind::Cut) {
            out.push_back(c[i]);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Gathers the neighbouring cut poses at this height, so that the whole turn is shifted
        // together.
        while (j < c.size() && c[j].motion == MotionKind::Cut &&
               std::fabs(c[j].cl[2] - z) < 0.00001f)
            ++j;
        std::vector<ToolPose> candidate;
        candidate.push_back(c[i]);
        for (std::size_t k = i; k < j; ++k) {
            ToolPose p = c[k];
            p.cc[2] += side * extension;
            p.cl[2] += side * extension;
            candidate.push_back(p);
        }
        candidate.push_back(c[j - 1]);
        bool clear = true;
        for (std::size_t k = 0; k + 1 < candidate.size() && clear; ++k)
            clear = pairClear(candidate[k], candidate[k + 1]);
        if (clear)
            out.insert(out.end(), candidate.begin(), candidate.end());
        else
            out.insert(out.end(), c.begin() + std::ptrdiff_t(i), c.begin() + std::ptrdiff_t(j));
        i = j;
    }
    return out;
}

// Builds one layer that follows the surface: each angle sample gets its own component running
// along all slices at the smallest clear radius found. Grid columns match field samples one to
// one, so k serves as the index for both.
RadialRoughingResult planSurfacePreview(const std::vector<SliceLayer> &slices,
                                        const std::vector<SliceLayer> &collision,
                                        const RadialSurfaceField &field,
                                        const PlannerParams &params, float stockRadius)
{
    const auto start = Clock::now();
    const std::int32_t ns = field.sampleCount;
    RadialRoughingResult result;
    // Sized before the parallel loop, so each thread fills its own element and the vector never
    // reallocates under another thread.
    result.components.resize(std::size_t(ns));
    result.layerCount = 1;
    result.outerAngleSamples = result.innerAngleSamples = ns;
    result.millingSpacing = 0.5f * params.roughing_tool_radius_mm;
    float largest = 0.0f;
    for (const float v : field.values)
        largest = std::max(largest, v);
    // Lies beyond the largest field value and the stock, with allowance and tolerance added, and
    // serves as the clear upper end of the search below.
    const float s = std::max(largest, stockRadius) + params.roughing_finish_allowance_mm +
                    2.0f * params.geometry_tolerance_mm + 0.0001f;
    CoverageGrid grid;
    grid.columns = ns;
    grid.phase = 0.0f;
    std::vector<std::uint64_t> counters(std::size_t(ns), 0);
    std::exception_ptr failure;
    std::mutex failureMutex;
    std::atomic<bool> stop{false};
#pragma omp parallel for schedule(dynamic, 1)
    for (std::int32_t k = 0; k < ns; ++k) {
        // An OpenMP loop cannot be left with break, so after a failure the remaining iterations
        // just skip. Relaxed order is enough because the flag only saves work; the exception
        // itself is guarded by the mutex.
        if (stop.load(std::memory_order_relaxed) || slices.empty())
            continue;
        try {
            // Halves the interval to find the smallest radius that clears the envelope from za to
            // zb. The envelope depends on the radius, so it is computed again at each midpoint.
            // upper has always been tested as clear, which is why it is the value returned.
            // Starting from s = 50 it takes 19 halvings to get within 0.0001.
            auto clear = [&](float za, float zb) {
                auto envelope = [&](float radius) {
                    return surfaceEnvelopeRadius(field, collision, k, radius, za, zb, params) +
                           params.geometry_tolerance_mm;
                };
                if (!(s > envelope(s)))
                    throw std::runtime_error(
                        "Surface preview requires stock clearance for the cutter envelope");
                float lower = 0.0f, upper = s;
                for (int halvings = 0; upper - lower > 0.0001f && halvings < 24; ++halvings) {
                    const float mid = (upper + lower) / 2.0f;
                    if (mid > envelope(mid))
                        upper = mid;
                    else
                        lower = mid;
                }
                return upper;
            };
            const float ak = wrapAngle(float(k) * kTwoPi / float(ns));
            auto &component = result.components[std::size_t(k)];
            const bool up = k % 2 == 0;
            const auto n = std::int32_t(slices.size());
            // Even columns run from the first slice to the last and odd ones back, so neighbouring
            // columns alternate: with 3 slices the rows go 0, 1, 2 and then 2, 1, 0.
            auto rowAt = [&](std::int32_t step) { return up ? step : n - 1 - step; };
            const float z0 = slices[std::size_t(rowAt(0))].height;
            component.push_back(radialGridPose(slices, grid, rowAt(0), k, clear(z0, z0), ak, 0));
            counters[std::size_t(k)] += 1;
            for (std::int32_t step = 1; step < n; ++step) {
                const std::int32_t p = rowAt(step - 1), q = rowAt(step);
                const float zp = slices[std::size_t(p)].height, zq = slices[std::size_t(q)].height;
                // d clears the whole span between the two slices, f only the new height. The tool
                // goes to d at the old height, changes height there, and then moves to f; changing
                // height at f could hit a bulge between the slices.
                const float d = clear(zp, zq);
                const float f = clear(zq, zq);
                appendPoseIfMoved(component, radialGridPose(slices, grid, p, k, d, ak, 0), params);
                appendPoseIfMoved(component, radialGridPose(slices, grid, q, k, d, ak, 0), params);
                appendPoseIfMoved(component, radialGridPose(slices, grid, q, k, f, ak, 0), params);
                counters[std::size_t(k)] += 1;
            }
        } catch (...) {
            // An exception must not leave an OpenMP region, so the first one is stored here and
            // rethrown after the loop, when all threads have finished.
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    for (const std::uint64_t c : counters)
        result.coveredCells += c;
    result.pathSearchSeconds = coverageSecondsSince(start);
    return result;
}

} // namespace fouraxis::radial
