/*
 * Measures the narrowest gap in flat contours or between explicit segments by sampling stretches
 * densely and comparing each sample with each segment. Input is first turned into samples and
 * segments that carry group numbers, then evaluated row by row on the host or a device, and the
 * rows are folded into a GapTable that yields the answer. Group numbers tie the steps together:
 * they keep a stretch from being measured against itself, and they tell the table where one
 * stretch's samples end. The table relies on samples of a group arriving together, so their order
 * must survive any change to the evaluators.
 */
#include "meshkernels/NarrowGap.h"

#include "meshkernels/internal/NarrowDistKernel.h"

#include <compute/opencl/ClRuntime.h>
#include <geometry/Clipper.h>
#include <geometry/ContourTree.h>
#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace simulation {

namespace {

constexpr double kGapSimplifyTolerance = 0.05;
// Edges shorter than this add neither samples nor a segment, so repeated points in a contour have
// no effect.
constexpr float kDegenerateEdge = 1e-6f;
// Edges from this length up become segments that others are measured against. Shorter ones serve
// only as samples, so two runs of short edges are never compared with each other.
constexpr float kLongEdge = 2.0f;
constexpr float kGapSampleStep = 0.05f;
// Squared: stretches nearer than about 0.7 touch (shared corners, samples on the segment).
constexpr double kTouchingSquared = 0.5;
// Explicit segments are drawn apart on purpose, so only much nearer pairs touch, and only
// near neighbours are searched.
constexpr double kSegmentTouchingSquared = 0.05;
// Half size of the search box for explicit segments. A pair counts only if the box of each sample
// in the run reaches the segment's box, so this also limits how far a stretch may extend past its
// neighbour.
constexpr float kSegmentExtent = 5.0f;
// A best squared distance of this size or more is reported as no gap, which caps reported gaps
// below 1000.
constexpr float kNoGapSquared = 1e6f;
// narrowGapOfContours returns 0 when it finds nothing. This threshold keeps such regions from
// replacing the -1 that stands for no result.
constexpr float kRegionThreshold = 0.001f;

Point_LineIndex_CL sampleAt(float x, float y, float z, std::int32_t group)
{
    Point_LineIndex_CL p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.line_index = group;
    return p;
}

// Throws when the job is cancelled, before any progress is reported. total must not be zero;
// runNarrowDistBatches ensures that by returning early on empty input.
void checkCancel(JobContext *context, std::size_t done, std::size_t total)
{
    if (context == nullptr)
        return;
    context->throwIfCancelled();
    context->progress(static_cast<double>(done) / static_cast<double>(total));
}

// One row per sample: the twin needs no batch buffer, so a long segment list costs one row.
void evaluateOnHost(const NarrowGapSamples &input, float extent, GapTable &table,
                    JobContext *context)
{
    const int nLines = static_cast<int>(input.segments.size());
    std::vector<float> row(input.segments.size());
    for (std::size_t k = 0; k < input.samples.size(); ++k) {
        // Polling once per 200 samples matches the device path, so both report progress at the
        // same points.
        if (k % kNarrowDistBatch == 0)
            checkCancel(context, k, input.samples.size());
        calcNarrowDistHost(&input.samples[k], 1, input.segments.data(), nLines, extent, row.data());
        table.addRow(input.samples[k].line_index, row.data());
    }
}

void evaluateOnDevice(const NarrowGapSamples &input, float extent, GapTable &table,
                      JobContext *context)
{
    // Setup happens once for the whole call, and the batches below reuse it. Construction throws
    // on an empty segment list, which runNarrowDistBatches has already ruled out.
    NarrowDistDevice device(input.segments, extent);
    const std::size_t nLines = input.segments.size();
    std::vector<Point_LineIndex_CL> staging(kNarrowDistBatch);
    std::vector<float> results(static_cast<std::size_t>(kNarrowDistBatch) * nLines);
    for (std::size_t first = 0; first < input.samples.size(); first += kNarrowDistBatch) {
        checkCancel(context, first, input.samples.size());
        // The last batch may be short. With 450 samples the counts are 200, 200 and 50, and the
        // final run's 150 padded rows are computed but never reach the table.
        const std::size_t count =
            std::min<std::size_t>(kNarrowDistBatch, input.samples.size() - first);
        // Clears what the previous batch left behind, so the tail of a short batch holds default
        // points instead of old samples.
        std::fill(staging.begin(), staging.end(), Point_LineIndex_CL{});
        std::copy_n(input.samples.begin() + static_cast<std::ptrdiff_t>(first), count,
                    staging.begin());
        // The kernel writes every entry; the fill keeps a failed read from passing old rows.
        std::fill(results.begin(), results.end(), -1.0f);
        device.run(staging.data(), results.data());
        for (std::size_t k = 0; k < count; ++k)
            table.addRow(staging[k].line_index, results.data() + k * nLines);
    }
}

} // namespace

std::vector<glm::vec3> sampleSegmentPoints(const glm::vec3 &start, const glm::vec3 &end, float step)
{
    std::vector<glm::vec3> points;
    const glm::vec3 delta = end - start;
    const float length = glm::length(delta);
    // The negated comparisons also catch NaN. A zero length would divide by zero below, and a step
    // of zero or less would never reach the end of the loop.
    if (!(length > 0.0f) || !(step > 0.0f) || !std::isfinite(length))
        return points;
    const glm::vec3 direction = delta / length;
    points.reserve(static_cast<std::size_t>(length / step) + 1);
    // A length of 1 with a step of 0.25 gives points at 0, 0.25, 0.5 and 0.75. On a closed contour
    // the missing end point is the start of the next edge.
    for (float s = 0.0f; s < length; s += step)
        points.push_back(start + direction * s);
    return points;
}

// Group numbers only ever grow, which keeps the samples of each group contiguous. For a contour
// with edges long, short, short, long starting at group 0, the first edge takes group 0, both
// short edges share group 1 and the last edge takes group 2.
NarrowGapSamples sampleContoursForGap(const Clip::PathsD &contours)
{
    NarrowGapSamples out;
    std::int32_t group = 0;
    // True while the current number is held by short-edge samples and no long edge has moved past
    // it yet.
    bool groupUsed = false;
    for (const Clip::PathD &contour : contours) {
        // A fresh group per contour: a trailing run of short edges must not share its group
        // with the next contour's first segment, or the kernel never measures that pair.
        if (groupUsed) {
            ++group;
            groupUsed = false;
        }
        const Clip::PathD simple = Clip::SimplifyPath(contour, kGapSimplifyTolerance, true);
        const std::size_t n = simple.size();
        bool previousShort = false;
        // The modulo joins the last point back to the first, so the closing edge is measured too.
        for (std::size_t i = 0; i < n; ++i) {
            const Clip::PointD &p = simple[i];
            const Clip::PointD &q = simple[(i + 1) % n];
            const glm::vec3 a(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
            const glm::vec3 b(static_cast<float>(q.x), static_cast<float>(q.y), 0.0f);
            const float length = glm::length(b - a);
            // Written as a negation so that a NaN length is skipped as well.
            if (!(length >= kDegenerateEdge))
                continue;
            if (length < kLongEdge) {
                // Both ends are stored, so a corner between two short edges appears twice. That
                // does no harm, because the table keeps only minimum values.
                out.samples.push_back(sampleAt(a.x, a.y, 0.0f, group));
                out.samples.push_back(sampleAt(b.x, b.y, 0.0f, group));
                previousShort = true;
                groupUsed = true;
                continue;
            }
            // Moves off the number used by the preceding short edges. Sharing it would mark their
            // distance to this segment as unmeasured.
            if (previousShort)
                ++group;
            // The samples carry the same group as the segment below, which is what stops an edge
            // from being measured against itself.
            for (const glm::vec3 &s : sampleSegmentPoints(a, b, kGapSampleStep))
                out.samples.push_back(sampleAt(s.x, s.y, s.z, group));
            LineData_CL segment;
            segment.a = sampleAt(a.x, a.y, 0.0f, group);
            segment.b = sampleAt(b.x, b.y, 0.0f, group);
            segment.line_index = group;
            out.segments.push_back(segment);
            ++group;
            previousShort = false;
            groupUsed = false;
        }
    }
    return out;
}

// Projects each sample onto the segment and clamps to its ends. For a segment from (0,0) to
// (10,0), sample (4,3) gives tau 0.4 and a result of 9, while sample (12,0) gives tau 1.2, clamped
// to 1, and a result of 4.
void calcNarrowDistHost(const Point_LineIndex_CL *samples, int nPoints, const LineData_CL *segments,
                        int nLines, float extent, float *out)
{
    // Same order of operations as the kernel text, in float, so the two agree bit for bit
    // where the device rounds division correctly and does not contract into fma.
    for (int p = 0; p < nPoints; ++p) {
        const Point_LineIndex_CL s = samples[p];
        for (int t = 0; t < nLines; ++t) {
            const LineData_CL l = segments[t];
            float result = -1.0f;
            if (s.line_index != l.line_index) {
                // std::min and std::max pick the same operand as the kernel's ternaries when
                // values compare equal or are NaN. Swapping the arguments could break the match.
                const float minX = std::min(l.a.x, l.b.x), maxX = std::max(l.a.x, l.b.x);
                const float minY = std::min(l.a.y, l.b.y), maxY = std::max(l.a.y, l.b.y);
                const float minZ = std::min(l.a.z, l.b.z), maxZ = std::max(l.a.z, l.b.z);
                // This compares boxes, not true distances. A slanted segment can pass the test
                // while lying farther away than extent, so results above extent squared are
                // possible.
                const bool overlaps = s.x - extent <= maxX && s.x + extent >= minX &&
                                      s.y - extent <= maxY && s.y + extent >= minY &&
                                      s.z - extent <= maxZ && s.z + extent >= minZ;
                if (overlaps) {
                    const float abx = l.b.x - l.a.x, aby = l.b.y - l.a.y, abz = l.b.z - l.a.z;
                    const float apx = s.x - l.a.x, apy = s.y - l.a.y, apz = s.z - l.a.z;
                    const float lengthSquared = abx * abx + aby * aby + abz * abz;
                    float tau = 0.0f;
                    // A segment of zero length keeps tau at 0 and is measured as the point a,
                    // which avoids dividing zero by zero.
                    if (lengthSquared > 0.0f)
                        tau = (apx * abx + apy * aby + apz * abz) / lengthSquared;
                    tau = std::min(std::max(tau, 0.0f), 1.0f);
                    const float dx = s.x - (l.a.x + tau * abx);
                    const float dy = s.y - (l.a.y + tau * aby);
                    const float dz = s.z - (l.a.z + tau * abz);
                    result = dx * dx + dy * dy + dz * dz;
                }
            }
            out[static_cast<std::size_t>(p) * static_cast<std::size_t>(nLines) +
                static_cast<std::size_t>(t)] = result;
        }
    }
}

// Only the number of segments is taken from the list; entries are matched by position, so rows
// must follow the same segment order. The best value starts at infinity, meaning nothing has been
// counted.
GapTable::GapTable(const std::vector<LineData_CL> &segments, double touchingSquared)
    : m_segmentCount(segments.size()), m_runMin(segments.size()), m_runUnmeasured(segments.size()),
      m_touchingSquared(touchingSquared), m_best(std::numeric_limits<double>::infinity())
{
}

void GapTable::addRow(std::int32_t sampleGroup, const float *row)
{
    // A change of group ends the previous run, so its result is settled before the arrays are
    // reset for the new one.
    if (m_open && sampleGroup != m_group)
        closeRun();
    if (!m_open) {
        m_open = true;
        m_group = sampleGroup;
        std::fill(m_runMin.begin(), m_runMin.end(), std::numeric_limits<float>::infinity());
        std::fill(m_runUnmeasured.begin(), m_runUnmeasured.end(), 0);
    }
    for (std::size_t t = 0; t < m_segmentCount; ++t) {
        const float value = row[t];
        // The mark lasts for the whole run. Values 9, -1 and 4 for one segment discard the pair,
        // although two samples were measured.
        if (value < 0.0f)
            m_runUnmeasured[t] = 1;
        else if (value < m_runMin[t])
            m_runMin[t] = value;
    }
}

// Settles the open run against each segment. A pair whose minimum is at or below the touching
// limit is dropped whole, not replaced by its next larger distance: with a limit of 0.5, a minimum
// of 0.36 is ignored and a minimum of 4 can become the best.
void GapTable::closeRun()
{
    m_open = false;
    for (std::size_t t = 0; t < m_segmentCount; ++t) {
        if (m_runUnmeasured[t])
            continue;
        const float value = m_runMin[t];
        if (static_cast<double>(value) > m_touchingSquared && value < m_best)
            m_best = value;
    }
}

float GapTable::narrowestGap()
{
    // No later sample arrives to end the last run, so it is closed here. Without this the final
    // group would be lost; a repeated call finds no open run and returns the same value.
    if (m_open)
        closeRun();
    if (!(m_best < static_cast<double>(kNoGapSquared)))
        return 0.0f;
    return std::sqrt(static_cast<float>(m_best));
}

void runNarrowDistBatches(const NarrowGapSamples &input, float extent, NarrowDistBackend backend,
                          GapTable &table, JobContext *context)
{
    // Leaves the table as it was, so an untouched table goes on to report 0.
    if (input.segments.empty() || input.samples.empty())
        return;
    switch (backend) {
    case NarrowDistBackend::Host:
        evaluateOnHost(input, extent, table, context);
        return;
    case NarrowDistBackend::Device:
        evaluateOnDevice(input, extent, table, context);
        return;
    case NarrowDistBackend::Automatic:
        break;
    }
    // Each path fills a table of its own: a device failing half way leaves no rows behind.
    const GapTable start = table;
    // The table is assigned only after one path has finished, so an exception leaving this call
    // keeps its earlier contents.
    table = runOnDeviceOrHost(
        "calcNarrowDist",
        [&] {
            GapTable filled = start;
            evaluateOnDevice(input, extent, filled, context);
            return filled;
        },
        [&] {
            GapTable filled = start;
            evaluateOnHost(input, extent, filled, context);
            return filled;
        });
}

// In a 10 by 10 square, neighbouring edges touch and drop out, while opposite edges give a squared
// distance of 100 and a gap of 10. At side 150 the opposite edge lies outside the search extent of
// 100, and the result is 0.
float narrowGapOfContours(const Clip::PathsD &contours, NarrowDistBackend backend,
                          JobContext *context)
{
    if (contours.empty())
        return 0.0f;
    const NarrowGapSamples input = sampleContoursForGap(contours);
    GapTable table(input.segments, kTouchingSquared);
    runNarrowDistBatches(input, kNarrowDistExtent, backend, table, context);
    return table.narrowestGap();
}

// Each pair is tried in both directions, and one is enough. Take a segment from x 0 to 20 and
// another from x 0 to 2, lying 3 apart: the long one's far samples miss the short one's box, which
// drops that direction, but the short one's samples all reach the long one and give 3.
float narrowGapOfSegments(const std::vector<GapSegment> &segments, NarrowDistBackend backend,
                          JobContext *context)
{
    NarrowGapSamples input;
    input.segments.reserve(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto group = static_cast<std::int32_t>(i);
        const glm::vec3 &a = segments[i].first;
        const glm::vec3 &b = segments[i].second;
        for (const glm::vec3 &s : sampleSegmentPoints(a, b, kGapSampleStep))
            input.samples.push_back(sampleAt(s.x, s.y, s.z, group));
        // The segment is added even if it has no length and so gave no samples; others can still
        // be measured against it.
        LineData_CL segment;
        segment.a = sampleAt(a.x, a.y, a.z, group);
        segment.b = sampleAt(b.x, b.y, b.z, group);
        segment.line_index = group;
        input.segments.push_back(segment);
    }
    GapTable table(input.segments, kSegmentTouchingSquared);
    runNarrowDistBatches(input, kSegmentExtent, backend, table, context);
    return table.narrowestGap();
}

// Takes the narrowest gap within each region, then the largest of those. Regions with gaps 2, 0
// and 5 give 5, since the 0 fails the threshold.
float narrowestRegionGap(const Clip::PathsD &contours, bool holesMode, NarrowDistBackend backend,
                         JobContext *context)
{
    // The forest leaves out paths of fewer than three points; without any, nothing is measured.
    const geometry::ContourTree forest = geometry::ContourTree::build(contours);
    // Outer boundaries and islands carry flag 1, holes 0.
    const std::vector<Clip::PathsD> regions = forest.regions(holesMode ? 0 : 1);
    float result = -1.0f;
    if (holesMode) {
        // Only the outlines of the roots are gathered, without their holes, so this pass sees gaps
        // between separate roots as well as across a single one.
        Clip::PathsD roots;
        for (const auto &root : forest.roots())
            roots.push_back(root->polygon);
        const float gap = narrowGapOfContours(roots, backend, context);
        if (gap > kRegionThreshold)
            result = gap;
    }
    for (const Clip::PathsD &region : regions) {
        const float gap = narrowGapOfContours(region, backend, context);
        if (gap > kRegionThreshold && result < gap)
            result = gap;
    }
    return result;
}

} // namespace simulation
