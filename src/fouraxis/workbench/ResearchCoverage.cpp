/*
 * Plans axial roughing as passes along the slice rows, one angle column at a time, working inwards
 * from the stock radius. planResearchRadialCoverage lists the radii, builds one surface field and
 * hands each radius to a ResearchSearch, which builds a grid of reachable cells and covers it pass
 * by pass. The search carries the tool's row, column and unwrapped angle from one layer to the
 * next, so layers must run in order, outermost first. The slices must be sorted by height, because
 * row windows are looked up by height. Poses collect in the result's components, which are cleaned
 * up after the last layer.
 */
#include "internal/ResearchCoverage.h"

#include "../radial/internal/RadialPoses.h"
#include "../radial/internal/SliceLayers.h"

#include "../internal/Timing.h"

#include <platform/Job.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace fouraxis::radial {

namespace {

using detail::Clock;
using detail::secondsSince;

// Field values past this would not fit in memory next to everything else.
constexpr double kMaxFieldValues = 4e8;

// Half-open range of slice rows, lo up to but not including hi, that the tool covers while
// standing at one row. With rows 1 mm apart starting at 0 and a tool radius of 3, row 5 gets lo 2
// and hi 9.
struct Reach
{
    std::size_t lo = 0;
    std::size_t hi = 0;
};

// Keeps references to the slices, the parameters and the result, so all three must outlive it.
class ResearchSearch
{
public:
    ResearchSearch(const std::vector<SliceLayer> &slices, const PlannerParams &params,
                   RadialRoughingResult &result)
        : m_slices(slices), m_params(params), m_result(result)
    {
        const float k = toolRadiusOf(params);
        m_reach.resize(slices.size());
        for (std::size_t r = 0; r < slices.size(); ++r) {
            const float h = slices[r].height;
            // The small margin keeps a row exactly one tool radius away inside the window despite
            // float rounding.
            m_reach[r] = {firstSliceAtOrAbove(slices, h - k - 0.000001f),
                          firstSliceAbove(slices, h + k + 0.000001f)};
        }
    }

    // Covers one radius and returns false if no cell of it can be reached, which makes the caller
    // stop going inwards. The grid is rebuilt with its phase at the tool's present angle, so the
    // search begins in the column where the last layer ended.
    bool runLayer(const RadialSurfaceField &field, const std::vector<SliceLayer> &collision,
                  float radius, std::int32_t layer)
    {
        const auto gridStart = Clock::now();
        m_grid = buildResearchCoverageGrid(m_slices, collision, field, radius, wrapAngle(m_angle),
                                           m_params);
        m_result.gridSeconds += secondsSince(gridStart);
        const auto searchStart = Clock::now();
        const std::int32_t columns = m_grid.columns;
        m_radius = radius;
        m_layer = layer;
        // The phase equals the wrapped tool angle, so this normally gives column 0; cyclicIndex
        // folds a value rounded up to the column count back to 0.
        m_column = cyclicIndex(
            roundHalfAway(float(columns) * wrapAngle(m_angle - m_grid.phase) / kTwoPi), columns);
        std::uint64_t reachable = 0;
        for (const std::uint8_t v : m_grid.reachable)
            reachable += v;
        // Counted before the early return, so a layer with nothing reachable still adds to the
        // obstacle cells although it does not raise layerCount.
        m_result.obstacleCells += std::uint64_t(m_grid.rows) * std::uint64_t(columns) - reachable;
        if (reachable == 0) {
            m_result.pathSearchSeconds += secondsSince(searchStart);
            return false;
        }
        m_result.layerCount += 1;
        m_result.innerAngleSamples = columns;
        m_result.layerRadii.push_back(radius);
        m_covered = 0;
        const std::int32_t first = m_column;
        for (std::int32_t step = 0; step < columns && m_covered < reachable; ++step) {
            const std::int32_t column = cyclicIndex(std::int64_t(first) + step, columns);
            // Each pass covers at least the open row it starts on, so a column cannot need more
            // passes than it has rows; the bound keeps the loop finite.
            for (std::int32_t pass = 0; pass < m_grid.rows + 2 && m_covered < reachable; ++pass) {
                const std::int32_t row = nearestOpenRow(column);
                if (row < 0)
                    break;
                cutPass(row, column);
            }
        }
        m_result.coveredCells += m_covered;
        if (m_covered < reachable)
            m_result.unreachableCells += reachable - m_covered;
        m_result.pathSearchSeconds += secondsSince(searchStart);
        return true;
    }

private:
    std::size_t cell(std::int32_t row, std::int32_t column) const
    {
        return std::size_t(row) * std::size_t(m_grid.columns) + std::size_t(column);
    }

    std::int32_t nearestOpenRow(std::int32_t column) const
    {
        return researchNearestOpenRow(m_grid, column, m_row);
    }

    // Marks the open cells of this column that lie within the tool's height window. Neighbouring
    // columns get no credit, and a cell is counted once, which keeps m_covered comparable with the
    // reachable total.
    void mill(std::int32_t column, std::int32_t row)
    {
        const Reach &reach = m_reach[std::size_t(row)];
        for (std::size_t r = reach.lo; r < reach.hi; ++r) {
            const std::size_t c = r * std::size_t(m_grid.columns) + std::size_t(column);
            if (m_grid.reachable[c] && !m_grid.covered[c]) {
                m_grid.covered[c] = 1;
                ++m_covered;
            }
        }
    }

    ToolPose poseAt(std::int32_t row, std::int32_t column, float reference) const
    {
        ToolPose p = radialGridPose(m_slices, m_grid, row, column, m_radius, reference, m_layer);
        // A grid angle recomputed for the column the tool stands in differs from where it
        // stands by rounding; less than half a column back is that same column, not a turn.
        p.angle_unwrapped = forwardAngleNear(p.angle, reference, kPiF / float(m_grid.columns));
        return p;
    }

    // Cuts one pass from row start along the column. It first decides whether the last component
    // can be continued, then links or enters, and finally steps row by row until an edge or an
    // obstacle. Rows beyond an obstacle stay open for a later pass picked by runLayer.
    void cutPass(std::int32_t start, std::int32_t column)
    {
        auto &components = m_result.components;
        bool startNew = true;
        if (!components.empty() && !components.back().empty()) {
            const ToolPose &last = components.back().back();
            const float rho = std::hypot(last.cl[0], last.cl[1]);
            // A quarter stepover tells the layers apart by the last tool centre's distance from
            // the axis. With a stepover of 2 and a radius of 10, 10.2 counts as this layer and
            // 12.1 as the one outside it.
            const float q = m_params.roughing_stepover_mm / 4.0f;
            if (q >= std::fabs(rho - m_radius)) {
                // The grid proves the short way round; A turning forwards must take that way.
                startNew = !(shortColumnDifference(m_grid, m_column, column) >= 0 &&
                             gridSegmentClear(m_grid, m_row, m_column, start, column));
            } else if (q >= std::fabs(rho - (m_radius + m_params.roughing_stepover_mm))) {
                // Coming from the layer outside, the component goes on only straight inwards at
                // the same row and column; any sideways shift starts a new one.
                startNew = !(start == m_row && column == m_column);
            }
        }
        if (startNew)
            components.emplace_back();
        std::vector<ToolPose> &component = components.back();
        const ToolPose entry = poseAt(start, column, m_angle);
        if (component.empty()) {
            component.push_back(entry);
        } else {
            const ToolPose from = component.back();
            const float dx = entry.cl[0] - from.cl[0], dy = entry.cl[1] - from.cl[1],
                        dz = entry.cl[2] - from.cl[2];
            // Skips the link when the tool already stands at the entry, within about a millionth
            // of a millimetre, so no duplicate pose is added.
            if (dx * dx + dy * dy + dz * dz > 1e-12f)
                appendSampledMotion(component, from, entry, m_params);
        }
        const std::int32_t direction = researchPassDirection(start, m_grid.rows);
        std::int32_t row = start;
        mill(column, row);
        for (std::int32_t next = row + direction;
             next >= 0 && next < m_grid.rows && m_grid.isReachable(next, column) &&
             gridSegmentClear(m_grid, row, column, next, column);
             next += direction) {
            // Copied, not referenced: appendSampledMotion adds to the same vector, and growth
            // would invalidate a reference into it.
            const ToolPose from = component.back();
            appendSampledMotion(component, from, poseAt(next, column, from.angle_unwrapped),
                                m_params);
            row = next;
            mill(column, row);
        }
        m_row = row;
        m_column = column;
        // Taken from the last pose unwrapped, so the next entry turns on from here and accumulated
        // turns are kept.
        m_angle = component.back().angle_unwrapped;
    }

    const std::vector<SliceLayer> &m_slices;
    const PlannerParams &m_params;
    RadialRoughingResult &m_result;
    std::vector<Reach> m_reach;
    CoverageGrid m_grid;
    float m_radius = 0.0f;
    std::int32_t m_layer = 0;
    // Row, column and angle are not reset between layers; they tell the next layer where the tool
    // stands.
    std::int32_t m_row = 0;
    std::int32_t m_column = 0;
    float m_angle = 0.0f;
    std::uint64_t m_covered = 0;
};

} // namespace

// Searches outwards from currentRow for a cell that is reachable and not yet covered, and returns
// -1 if the column has none. At equal distance the lower row wins: from row 4 with rows 2 and 6
// open, it returns 2.
std::int32_t researchNearestOpenRow(const CoverageGrid &grid, std::int32_t column,
                                    std::int32_t currentRow)
{
    for (std::int32_t d = 0; d < grid.rows; ++d)
        for (const std::int32_t row : {currentRow - d, currentRow + d}) {
            if (row < 0 || row >= grid.rows)
                continue;
            const std::size_t c = std::size_t(row) * std::size_t(grid.columns) +
                                  std::size_t(cyclicIndex(column, grid.columns));
            if (grid.reachable[c] && !grid.covered[c])
                return row;
        }
    return -1;
}

// Heads for the far end of the rows, so that one pass covers the longer part. With 10 rows, start
// 6 runs downwards, while start 5 runs upwards because the comparison is strict.
std::int32_t researchPassDirection(std::int32_t startRow, std::int32_t rows)
{
    return startRow > rows / 2 ? -1 : 1;
}

// Returns the unwrapped angle equal to angle that lies at or ahead of reference, or behind it by
// no more than tolerance. In degrees, with reference 370 and tolerance 1, angle 20 gives 380,
// while angle 5 gives 725 because it would be 5 back.
float forwardAngleNear(float angle, float reference, float tolerance)
{
    // Decided on the offset, not on the sum: at large unwrapped angles one ulp of the sum is
    // more than the tolerance, and the same angle would gain a turn.
    float b = std::fmod(reference, kTwoPi);
    if (b < 0.0f)
        b += kTwoPi;
    float c = std::fmod(angle - b, kTwoPi);
    if (c < 0.0f)
        c += kTwoPi;
    // The test against half a turn keeps a wide tolerance, as with very few columns, from turning
    // a short forward move into a backward one.
    if (c > kPiF && c >= kTwoPi - tolerance)
        c -= kTwoPi;
    return reference + c;
}

// Marks a cell reachable when the tool footprint at that height and angle clears the part by more
// than the finish allowance plus tolerance. Rows follow the slices and columns follow the field's
// samples; covered starts at zero throughout.
CoverageGrid buildResearchCoverageGrid(const std::vector<SliceLayer> &slices,
                                       const std::vector<SliceLayer> &collisionSlices,
                                       const RadialSurfaceField &field, float radius, float phase,
                                       const PlannerParams &params)
{
    CoverageGrid grid;
    grid.rows = std::int32_t(slices.size());
    grid.columns = field.sampleCount;
    grid.radius = radius;
    grid.phase = wrapAngle(phase);
    const std::int32_t ns = field.sampleCount;
    if (ns < 1)
        throw std::invalid_argument("Radial surface field needs at least one sample");
    if (double(grid.rows) * double(ns) > 4e8)
        throw std::runtime_error("The roughing grid of this radius layer is too large");
    const std::size_t cells = std::size_t(grid.rows) * std::size_t(ns);
    grid.reachable.assign(cells, 0);
    grid.covered.assign(cells, 0);
    const float k = footprintRadiusOf(params);
    // Arc length between two samples at this radius; the lower bound avoids dividing by zero
    // further down.
    const float g = std::max(0.00001f, (kTwoPi / float(ns)) * radius);
    const float limit = params.roughing_finish_allowance_mm + params.geometry_tolerance_mm;
    // Shift in whole samples from a grid column to the field sample at the same angle, needed
    // because the grid starts at the tool's angle and the field at its own phase.
    const std::int64_t o =
        roundHalfAway(wrapAngle(grid.phase - field.phase) / (kTwoPi / float(ns)));
#pragma omp parallel for schedule(static)
    // Each iteration writes only its own row of cells and keeps its own widths, so the rows can
    // run in parallel.
    for (std::int32_t a = 0; a < grid.rows; ++a) {
        const float z = slices[std::size_t(a)].height;
        const std::size_t lo = firstSliceAtOrAbove(collisionSlices, z - k - 0.000001f);
        const std::size_t hi = firstSliceAbove(collisionSlices, z + k + 0.000001f);
        std::vector<std::int64_t> widths;
        widths.reserve(hi > lo ? hi - lo : 0);
        for (std::size_t s = lo; s < hi; ++s) {
            const float dz = std::fabs(collisionSlices[s].height - z);
            // Half the footprint's chord at this height difference. With k 5 and dz 3 it is 4; at
            // a sample spacing of 0.5 that makes 8 samples plus the guard, so 9. The clamp at zero
            // covers slices let in by the height margin.
            const float c = std::sqrt(std::max(0.0f, k * k - dz * dz));
            // The field sees the part only at its samples: one guard sample on each side, and
            // a window past the whole turn reads the whole row.
            widths.push_back(std::int64_t(std::min(double(std::ceil(c / g)), double(ns))) + 1);
        }
        for (std::int32_t i = 0; i < ns; ++i) {
            float t = 0.0f;
            bool reachable = true;
            for (std::size_t s = lo; s < hi && reachable; ++s) {
                // The maximum carries over from slice to slice, so the loop can stop at the first
                // one that brings it too high.
                t = std::max(t, cyclicWindowMax(field.values.data() + s * std::size_t(ns), ns,
                                                std::int64_t(i) + o, widths[s - lo]));
                reachable = radius > t + limit;
            }
            grid.reachable[std::size_t(a) * std::size_t(ns) + std::size_t(i)] = reachable ? 1 : 0;
        }
    }
    return grid;
}

// Entry point of the search. No slices give an untouched result, and a stock radius within the
// geometry tolerance gives no layers.
RadialRoughingResult planResearchRadialCoverage(const std::vector<SliceLayer> &slices,
                                                const std::vector<SliceLayer> &collision,
                                                const PlannerMesh &mesh,
                                                const PlannerParams &params, float stockRadius,
                                                JobContext *job)
{
    RadialRoughingResult result;
    if (slices.empty())
        return result;
    const float k = toolRadiusOf(params);
    const float r = stockRadius;
    result.millingSpacing = k / 2.0f;
    result.outerAngleSamples = angleSampleCount(r, k / 2.0f);
    const std::int32_t ns = result.outerAngleSamples;
    if (double(ns) * double(collision.size()) > kMaxFieldValues)
        throw std::runtime_error("The radial surface field of this part is too large");

    // Layer radii from the stock inwards. Stock 10 with stepover 4 gives 10, 6 and 2. The count
    // limit ends the loop when the stepover is zero or too small to change the float.
    std::vector<float> radii;
    if (r > params.geometry_tolerance_mm)
        for (float p = r; p > params.geometry_tolerance_mm; p -= params.roughing_stepover_mm) {
            radii.push_back(p);
            if (radii.size() > 1000000)
                throw std::runtime_error("Too many roughing radius layers");
        }

    const auto surfaceStart = Clock::now();
    // With the contour points and mesh vertices splatted in: the rays alone miss the part
    // between them, and the poses would cut into it.
    const RadialSurfaceField field = buildRadialSurfaceField(collision, ns, 0.0f, mesh);
    result.surfaceSeconds = secondsSince(surfaceStart);

    ResearchSearch search(slices, params, result);
    for (std::size_t j = 0; j < radii.size(); ++j) {
        if (job) {
            // Cancelling takes effect between layers; a layer already begun runs to its end.
            job->throwIfCancelled();
            job->progress(double(j) / double(radii.size()));
        }
        if (!search.runLayer(field, collision, radii[j], std::int32_t(j)))
            break;
    }
    // Must wait until all layers are done, because cutPass reads the last pose of the last
    // component to decide how to go on.
    for (auto &component : result.components)
        component = cleanUpComponent(component);
    if (job)
        job->progress(1.0);
    return result;
}

} // namespace fouraxis::radial
