#pragma once

// The narrowest gap of flat drawings: per region, the smallest distance between two different
// straight stretches of its contours; over regions, the largest of those. Pairwise distances
// come from the kernel calcNarrowDist on an OpenCL device, or from its C++ twin. Plain values
// in drawing units (mm), any thread; every call builds and drops its own device objects.

#include <geometry/ClipTypes.h>

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class JobContext;

namespace simulation {

// One sample of a contour, as the kernel reads it: its group is the straight stretch (or the
// run of short edges) it was taken from.
struct Point_LineIndex_CL
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::int32_t line_index = 0;
};

// One long edge with the group of its samples.
struct LineData_CL
{
    Point_LineIndex_CL a;
    Point_LineIndex_CL b;
    std::int32_t line_index = 0;
};

static_assert(sizeof(Point_LineIndex_CL) == 16, "Point_LineIndex_CL crosses as 16 bytes");
static_assert(sizeof(LineData_CL) == 36 && offsetof(LineData_CL, line_index) == 32,
              "LineData_CL crosses as 36 bytes");

// Samples per kernel run and the half size of the search box around a sample.
constexpr int kNarrowDistBatch = 200;
constexpr float kNarrowDistExtent = 100.0f;

struct NarrowGapSamples
{
    std::vector<Point_LineIndex_CL> samples;
    std::vector<LineData_CL> segments;
};

// Which evaluator runs the pairwise distances. Automatic takes the device when one is usable
// and falls back to the twin (one log line) when the device fails; Device throws OpenClError
// instead, so tests can tell the two apart.
enum class NarrowDistBackend
{
    Automatic,
    Host,
    Device,
};

// Points from start towards end every step (the distance summed in float), end excluded.
std::vector<glm::vec3> sampleSegmentPoints(const glm::vec3 &start, const glm::vec3 &end,
                                           float step);

// Simplifies each closed contour by 0.05, then turns every edge of 2 or more into a segment
// of its own with samples every 0.05, and every run of shorter edges into one group of end
// point samples. Each contour starts a fresh group.
NarrowGapSamples sampleContoursForGap(const Clip::PathsD &contours);

// The C++ twin of calcNarrowDist for one run: out[p * nLines + t] is the squared distance of
// sample p to segment t, or -1 when both share a group or the sample's box of +-extent misses
// the segment's box. out holds nPoints * nLines floats.
void calcNarrowDistHost(const Point_LineIndex_CL *samples, int nPoints, const LineData_CL *segments,
                        int nLines, float extent, float *out);

// The smallest squared distance of every (segment group, sample group) pair, folded as the
// rows arrive; a pair with any unmeasured (-1) entry never counts, nor does one whose smallest
// value is touchingSquared or less (stretches that touch). Groups of samples must arrive in
// contiguous runs, which both samplers guarantee; memory is one entry per segment.
class GapTable
{
public:
    explicit GapTable(const std::vector<LineData_CL> &segments, double touchingSquared = 0.5);
    // The kernel's row for one sample: a value per segment, in segment order.
    void addRow(std::int32_t sampleGroup, const float *row);
    // The narrowest counted gap (not squared), 0 when no pair counts.
    float narrowestGap();

private:
    void closeRun();

    std::size_t m_segmentCount;
    std::int32_t m_group = 0;
    bool m_open = false;
    std::vector<float> m_runMin;
    std::vector<char> m_runUnmeasured;
    double m_touchingSquared;
    double m_best;
};

// Evaluates every sample against every segment and folds the rows into table; the device
// takes runs of kNarrowDistBatch samples. Device throws OpenClError when no device is usable
// or a call fails. The work is samples x segments; with a context it reports progress and
// throws JobCancelled once cancelled (so do the two analyses below).
void runNarrowDistBatches(const NarrowGapSamples &input, float extent, NarrowDistBackend backend,
                          GapTable &table, JobContext *context = nullptr);

// The narrowest gap between the straight stretches of one region's contours; 0 when none is
// found (no edge of 2 or more, or only touching stretches).
float narrowGapOfContours(const Clip::PathsD &contours,
                          NarrowDistBackend backend = NarrowDistBackend::Automatic,
                          JobContext *context = nullptr);

// The narrowest gap between explicit stretches in space: each segment is a group of its own,
// sampled every 0.05 along all three axes and searched within +-5; pairs nearer than about
// 0.22 touch and never count. 0 when no pair counts (fewer than two segments among them).
using GapSegment = std::pair<glm::vec3, glm::vec3>;
float narrowGapOfSegments(const std::vector<GapSegment> &segments,
                          NarrowDistBackend backend = NarrowDistBackend::Automatic,
                          JobContext *context = nullptr);

// The largest region gap of closed contours (more than two points each): regions are outer
// boundaries with their holes, or with holesMode the holes with their islands (and all roots
// measured together first). -1 when no region has a gap above 0.001.
float narrowestRegionGap(const Clip::PathsD &contours, bool holesMode,
                         NarrowDistBackend backend = NarrowDistBackend::Automatic,
                         JobContext *context = nullptr);

} // namespace simulation
