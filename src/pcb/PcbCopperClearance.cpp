#include "PcbCopperClearance.h"

#include "PcbGapGeometry.h"
#include "internal/AnalysisTexts.h"
#include "internal/SegmentGrid.h"

#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>
#include <platform/RelayedStop.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A check that stops the work when the job is cancelled; none without a job.
std::function<void()> stopCheck(JobContext *job)
{
    return [job] {
        if (job)
            job->throwIfCancelled();
    };
}

void checkIn(JobContext *job, double fraction)
{
    if (job) {
        job->throwIfCancelled();
        job->progress(fraction);
    }
}

class GapSearch
{
public:
    // What one thread's scans use between them: the candidates of the edge scanned.
    struct Scratch
    {
        std::vector<std::uint32_t> found;
    };

    // Checks in with job between its building steps (0...0.05 of the work).
    // nesting, when given, is the merge's of exactly rings.
    GapSearch(const Clip::PathsD &rings, const pcbregions::RingNesting *nesting,
              const Clip::PathsD &outline,
              const Clip::PathsD &region, PcbGapSearch search, JobContext *job)
        : region_(region), search_(search)
    {
        // Each piece of connected copper is one net: its outer boundary and its holes. A slit
        // or notch within one net parts nothing, so only gaps to other copper or to the board's
        // outline count.
        Clip::PathsD all;
        // Listed in an order of their rings, not as a union happened to give them: the
        // first gap met, where two are met as early, is then the same whichever road
        // found them.
        const std::vector<Clip::PathsD> nets = pcbCopperNets(rings, nesting, stopCheck(job));
        for (std::size_t n = 0; n < nets.size(); ++n)
            for (const Clip::PathD &path : nets[n]) {
                all.push_back(path);
                net_.push_back(static_cast<std::int32_t>(n));
            }
        copperCount_ = static_cast<std::int32_t>(all.size());
        checkIn(job, 0.01);
        all.insert(all.end(), outline.begin(), outline.end());
        edges_ = buildContourEdges(all);
        checkIn(job, 0.02);
        // The edges' grid and the region's index side by side: neither reads the other, and
        // on a large board each takes tens of ms. The index is let go when the grid fails.
        if (search_ == PcbGapSearch::Indexed) {
            bool gridBuilt = false;
            geometry::SharedEach(geometry::ThreadPool::lasting(), 2, [&](std::size_t k) {
                if (k == 0)
                    gridBuilt = buildGrid();
                else
                    containment_ = std::make_unique<RegionContainment>(region_);
            }).finish([job](double) { checkIn(job, 0.03); }, 0.0, 0.0);
            if (!gridBuilt) {
                search_ = PcbGapSearch::Sweep;
                containment_.reset();
            }
        }
        checkIn(job, 0.03);
        checkIn(job, 0.05);
    }

    const std::vector<ContourEdge> &edges() const { return edges_; }
    bool isCopper(const ContourEdge &e) const { return e.contourIndex < copperCount_; }
    // Copper contours the edges number: the nets' boundaries, not the contours read.
    std::size_t copperContours() const { return static_cast<std::size_t>(copperCount_); }
    bool sameNet(const ContourEdge &a, const ContourEdge &b) const
    {
        return isCopper(a) && isCopper(b) &&
               net_[static_cast<std::size_t>(a.contourIndex)] ==
                   net_[static_cast<std::size_t>(b.contourIndex)];
    }
    bool indexed() const { return search_ == PcbGapSearch::Indexed; }

    // Scans the candidates of edge a with best width w; calls accepted(d, location) on each
    // narrower accepted gap (w follows) and stops when it returns false. False when stopped.
    template <typename Accept>
    bool scan(std::size_t a, double &w, Accept accepted) const
    {
        return scan(a, w, accepted, scratch_);
    }
    // The same with scratch of the caller's own, so that threads may scan side by side.
    template <typename Accept>
    bool scan(std::size_t a, double &w, Accept accepted, Scratch &scratch) const
    {
        const ContourEdge &edgeA = edges_[a];
        const auto visit = [&](std::size_t b) {
            const ContourEdge &edgeB = edges_[b];
            if (b == a || boundsGapSquared(edgeA.bounds, edgeB.bounds) >= w * w ||
                sameNet(edgeA, edgeB))
                return true;
            Clip::PointD pa, pb;
            const double d = segmentDistance(edgeA, edgeB, pa, pb);
            if (!(d > 0.001 && d < w) || areContourNeighbours(edgeA, edgeB, d) ||
                !chordInside(pa, pb))
                return true;
            w = d;
            return static_cast<bool>(
                accepted(d, Clip::PointD{(pa.x + pb.x) / 2.0, (pa.y + pb.y) / 2.0}));
        };
        if (search_ == PcbGapSearch::Indexed) {
            // The edges passing through a cell within w of a, in list order: any other edge
            // lies w or more away, so the sweep would accept none of them either.
            candidates(edgeA, w, scratch);
            for (std::size_t b : scratch.found) {
                if (edges_[b].bounds.minX - edgeA.bounds.maxX >= w)
                    return true;
                if (!visit(b))
                    return false;
            }
            return true;
        }
        for (std::size_t b = 0; b < edges_.size(); ++b) {
            if (edges_[b].bounds.minX - edgeA.bounds.maxX >= w)
                return true;
            if (!visit(b))
                return false;
        }
        return true;
    }

private:
    bool buildGrid()
    {
        PcbBounds all;
        for (const ContourEdge &e : edges_) {
            if (!std::isfinite(e.bounds.minX) || !std::isfinite(e.bounds.maxX) ||
                !std::isfinite(e.bounds.minY) || !std::isfinite(e.bounds.maxY))
                return false;
            all.add({e.bounds.minX, e.bounds.minY});
            all.add({e.bounds.maxX, e.bounds.maxY});
        }
        if (edges_.empty() || edges_.size() >= std::size_t(UINT32_MAX))
            return false;
        grid_ = pcbgrid::SegmentGrid(all.minX, all.minY, all.maxX, all.maxY, edges_.size() / 4 + 1,
                                     kMinimumCell);
        std::vector<Clip::PointD> ends;
        ends.reserve(2 * edges_.size());
        for (const ContourEdge &e : edges_) {
            ends.push_back(e.start);
            ends.push_back(e.end);
        }
        grid_.fill(ends);
        return true;
    }

    // Each edge once, in list order. An edge lies in the few cells it crosses: its repeats
    // are dropped after the sort rather than marked in a list as long as the edges, which
    // each thread scanning would need its own of.
    void candidates(const ContourEdge &a, double w, Scratch &scratch) const
    {
        std::vector<std::uint32_t> &found = scratch.found;
        found.clear();
        grid_.forCells(a.start, a.end, w, [&](std::size_t cell) {
            found.insert(found.end(), grid_.begin(cell), grid_.end(cell));
        });
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }

    bool chordInside(const Clip::PointD &p, const Clip::PointD &q) const
    {
        if (containment_)
            return chordInsideRegion(p, q, *containment_);
        return chordInsideRegion(p, q, region_);
    }

    // Cells much finer than a copper gap only multiply the cells a query walks.
    static constexpr double kMinimumCell = 0.05;

    const Clip::PathsD &region_;
    PcbGapSearch search_;
    std::vector<ContourEdge> edges_;
    std::int32_t copperCount_ = 0;
    std::vector<std::int32_t> net_;
    pcbgrid::SegmentGrid grid_;
    std::unique_ptr<RegionContainment> containment_;
    mutable Scratch scratch_;
};

} // namespace

bool validateClearanceRequest(int side, double maximumRelevantWidth, double triggerWidth,
                              QString &message)
{
    if (side != 1 && side != 2) {
        message = pcbClearanceNoSideText();
        return false;
    }
    if (!std::isfinite(maximumRelevantWidth) || !(maximumRelevantWidth > 0.001)) {
        message = pcbanalysis::text(pcbanalysis::kNoMaximum);
        return false;
    }
    if (!std::isfinite(triggerWidth) || triggerWidth < 0.0 ||
        !(triggerWidth < maximumRelevantWidth)) {
        message = pcbanalysis::text(pcbanalysis::kNoTrigger);
        return false;
    }
    return true;
}

namespace {

// Stop is seen and progress told every this many measured edges.
constexpr std::size_t kCheckEvery = 256;

// The loop over the measured edges: calls measure(a) for each copper edge in list order,
// checking in with the job on the way (edge searching is 0.05...1 of the work).
template <typename Measure>
void forCopperEdges(const GapSearch &gaps, JobContext *job, Measure measure)
{
    const std::vector<ContourEdge> &edges = gaps.edges();
    if (edges.size() < 2)
        return;
    for (std::size_t a = 0; a < edges.size(); ++a) {
        if (a % kCheckEvery == 0)
            checkIn(job, 0.05 + 0.95 * double(a) / double(edges.size()));
        if (gaps.isCopper(edges[a]) && !measure(a))
            return;
    }
}

// The narrowest gap below maximum, or the first one met below trigger, as one scan of the
// copper edges in list order finds them, each edge from the narrowest met before it. Done in
// runs of edges side by side, each from maximum: a gap is accepted by the same tests whatever
// the width it is asked below, so the first gap below trigger is the first run's that has one,
// and else the narrowest is the least of the runs', met first in the earliest run. The runs
// past one that met a gap below trigger stop. False when no copper edge was measured.
bool narrowestGapOrFirstBelow(const GapSearch &gaps, double maximum, double trigger,
                              JobContext *job, const std::atomic<bool> *sideBySide,
                              PcbClearanceResult &result)
{
    result.minimumWidth = maximum;
    result.noGapBelowMaximum = true;
    const std::vector<ContourEdge> &edges = gaps.edges();
    if (edges.size() < 2 || std::none_of(edges.begin(), edges.end(),
                                         [&](const ContourEdge &e) { return gaps.isCopper(e); }))
        return false;
    struct RunGap
    {
        double width = 0.0;
        Clip::PointD location;
        bool found = false;
    };
    // Runs long enough that starting each from maximum costs little beside its edges.
    constexpr std::size_t kRunEdges = 4096;
    const std::size_t runs = geometry::piecesOf(edges.size(), kRunEdges);
    std::vector<RunGap> found(runs);
    std::atomic<std::size_t> firstBelow{runs};
    // Every run checks in every kCheckEvery edges as the one scan did, through one relay:
    // the job is asked by one thread at a time, and its progress only grows.
    RelayedStop relay(job);
    std::size_t checked = 0;
    const auto scanRun =
        [&](std::size_t run) {
            const std::size_t first = run * kRunEdges;
            const std::size_t last = std::min(edges.size(), first + kRunEdges);
            if (firstBelow.load() < run)
                return;
            GapSearch::Scratch scratch;
            RunGap &gap = found[run];
            double w = maximum;
            for (std::size_t a = first; a < last; ++a) {
                if ((a - first) % kCheckEvery == 0) {
                    if (firstBelow.load() < run)
                        break;
                    relay.report([&] {
                        checkIn(job, 0.05 + 0.95 * double(checked) / double(edges.size()));
                        checked += kCheckEvery;
                    });
                }
                if (!gaps.isCopper(edges[a]))
                    continue;
                const bool below = !gaps.scan(
                    a, w,
                    [&](double d, const Clip::PointD &location) {
                        gap.width = d;
                        gap.location = location;
                        gap.found = true;
                        return !(d < trigger);
                    },
                    scratch);
                if (below) {
                    std::size_t known = firstBelow.load();
                    while (run < known && !firstBelow.compare_exchange_weak(known, run)) {
                    }
                    break;
                }
            }
        };
    // Beside other work, the runs are taken one after another here until someone waits for
    // the answer: on the workers they would hold up the work beside.
    std::size_t here = 0;
    if (sideBySide)
        for (; here < runs && !sideBySide->load(); ++here)
            scanRun(here);
    if (here < runs)
        geometry::SharedEach(geometry::ThreadPool::lasting(), runs - here,
                             [&](std::size_t k) { scanRun(here + k); })
            .finish(
                [&relay](double) {
                    if (relay.stopped())
                        throw JobCancelled();
                },
                0.0, 0.0);
    const std::size_t below = firstBelow.load();
    for (std::size_t run = 0; run < runs; ++run) {
        const RunGap &gap = found[run];
        if (run == below || (below == runs && gap.found && gap.width < result.minimumWidth)) {
            result.minimumWidth = gap.width;
            result.minimumLocation = gap.location;
            result.noGapBelowMaximum = false;
        }
        if (run == below) {
            result.triggerHit = true;
            break;
        }
    }
    return true;
}

bool contourClearances(const Clip::PathsD &rings, const pcbregions::RingNesting *nesting,
                       const Clip::PathsD &outline,
                       const Clip::PathsD &region, double maximumRelevantWidth,
                       double &minimumWidth, Clip::PointD &minimumLocation,
                       double &widestContourMinimum, Clip::PointD &widestContourLocation,
                       bool &noGapBelowMaximum, bool &someContourClear, PcbGapSearch search,
                       JobContext *job)
{
    if (rings.empty() || outline.empty() || region.empty() ||
        !std::isfinite(maximumRelevantWidth) || !(maximumRelevantWidth > 0.001))
        return false;
    checkIn(job, 0.01);
    const GapSearch gaps(rings, nesting, outline, region, search, job);
    const std::vector<ContourEdge> &edges = gaps.edges();
    struct ContourGap
    {
        double minimum;
        Clip::PointD location;
        bool seen = false;
    };
    std::vector<ContourGap> perContour(gaps.copperContours(), {maximumRelevantWidth, {0.0, 0.0}});
    forCopperEdges(gaps, job, [&](std::size_t a) {
        ContourGap &gap = perContour[static_cast<std::size_t>(edges[a].contourIndex)];
        gap.seen = true;
        // Only a gap below the contour's narrowest so far changes it, and the narrowest one
        // an edge has is found from any start above it, so the indexed search starts there;
        // the sweep restarts from the limit for every edge.
        double w = gaps.indexed() ? gap.minimum : maximumRelevantWidth;
        Clip::PointD last;
        gaps.scan(a, w, [&](double, const Clip::PointD &location) {
            last = location;
            return true;
        });
        if (w < gap.minimum) {
            gap.minimum = w;
            gap.location = last;
        }
        return true;
    });
    minimumWidth = maximumRelevantWidth;
    widestContourMinimum = 0.0;
    bool anySeen = false;
    for (const ContourGap &gap : perContour) {
        if (!gap.seen)
            continue;
        anySeen = true;
        if (gap.minimum < minimumWidth) {
            minimumWidth = gap.minimum;
            minimumLocation = gap.location;
        }
        if (gap.minimum > widestContourMinimum) {
            widestContourMinimum = gap.minimum;
            widestContourLocation = gap.location;
        }
    }
    noGapBelowMaximum = anySeen && minimumWidth >= maximumRelevantWidth;
    someContourClear = anySeen && widestContourMinimum >= maximumRelevantWidth;
    return anySeen;
}

PcbClearanceResult copperClearance(const Clip::PathsD &rings,
                                   const pcbregions::RingNesting *nesting,
                                   const Clip::PathsD &outline, int side,
                                   double maximumRelevantWidth, double triggerWidth,
                                   PcbGapSearch search, JobContext *job,
                                   const std::atomic<bool> *sideBySide = nullptr)
{
    PcbClearanceResult result;
    result.maximumRelevantWidth = maximumRelevantWidth;
    result.triggerWidth = triggerWidth;
    if (!validateClearanceRequest(side, maximumRelevantWidth, triggerWidth, result.message))
        return result;
    checkIn(job, 0.0);
    const Clip::PathsD region = pcbClearanceRegion(outline, rings, stopCheck(job));
    checkIn(job, 0.01);
    if (!hasPositiveArea(region)) {
        result.message = pcbNoClearanceRegionText(side);
        return result;
    }
    bool measured = false;
    if (triggerWidth > 0.0) {
        if (!rings.empty() && !outline.empty() && triggerWidth > 0.001 &&
            maximumRelevantWidth > triggerWidth) {
            const GapSearch gaps(rings, nesting, outline, region, search, job);
            measured = narrowestGapOrFirstBelow(gaps, maximumRelevantWidth, triggerWidth, job,
                                                sideBySide, result);
        }
    } else {
        measured = contourClearances(
            rings, nesting, outline, region, maximumRelevantWidth, result.minimumWidth,
            result.minimumLocation, result.widestContourMinimum, result.widestContourLocation,
            result.noGapBelowMaximum, result.someContourClear, search, job);
    }
    if (!measured) {
        result.message = pcbanalysis::text(pcbanalysis::kNotMeasured).arg(pcbanalysis::sideLabel(side));
        return result;
    }
    checkIn(job, 1.0);
    result.ok = true;
    result.message.clear();
    return result;
}

} // namespace

bool measureContourClearances(const Clip::PathsD &copper, const Clip::PathsD &outline,
                              const Clip::PathsD &region, double maximumRelevantWidth,
                              double &minimumWidth, Clip::PointD &minimumLocation,
                              double &widestContourMinimum, Clip::PointD &widestContourLocation,
                              bool &noGapBelowMaximum, bool &someContourClear, PcbGapSearch search)
{
    return contourClearances(copper, nullptr, outline, region, maximumRelevantWidth,
                             minimumWidth, minimumLocation, widestContourMinimum, widestContourLocation,
                             noGapBelowMaximum, someContourClear, search, nullptr);
}

bool measureContourClearances(const Clip::PathsD &copper, const Clip::PathsD &outline,
                              const Clip::PathsD &region, double maximumRelevantWidth,
                              double &minimumWidth, Clip::PointD &minimumLocation,
                              double &widestContourMinimum, Clip::PointD &widestContourLocation,
                              bool &noGapBelowMaximum, bool &someContourClear, JobContext &job,
                              PcbGapSearch search)
{
    return contourClearances(copper, nullptr, outline, region, maximumRelevantWidth,
                             minimumWidth, minimumLocation, widestContourMinimum, widestContourLocation,
                             noGapBelowMaximum, someContourClear, search, &job);
}

PcbClearanceResult measureCopperClearance(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                          int side, double maximumRelevantWidth,
                                          double triggerWidth, PcbGapSearch search)
{
    return copperClearance(copper, nullptr, outline, side, maximumRelevantWidth,
                           triggerWidth, search, nullptr);
}

PcbClearanceResult measureCopperRegionClearance(const PcbCopperRegion &copper,
                                                const Clip::PathsD &outline, int side,
                                                double maximumRelevantWidth,
                                                double triggerWidth, PcbGapSearch search)
{
    return copperClearance(copper.rings, copper.nesting.get(), outline, side,
                           maximumRelevantWidth, triggerWidth, search, nullptr);
}

PcbClearanceResult measureCopperClearance(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                          int side, double maximumRelevantWidth,
                                          double triggerWidth, JobContext &job, PcbGapSearch search)
{
    return copperClearance(copper, nullptr, outline, side, maximumRelevantWidth,
                           triggerWidth, search, &job);
}

PcbClearanceResult measureCopperRegionClearance(const PcbCopperRegion &copper,
                                                const Clip::PathsD &outline, int side,
                                                double maximumRelevantWidth, double triggerWidth,
                                                JobContext &job, PcbGapSearch search,
                                                const std::atomic<bool> *sideBySide)
{
    return copperClearance(copper.rings, copper.nesting.get(), outline, side, maximumRelevantWidth,
                           triggerWidth, search, &job, sideBySide);
}

QString pcbClearanceNoSideText()
{
    return pcbanalysis::text(pcbanalysis::kNoSide);
}

QString pcbClearanceNoCopperText(int side)
{
    return pcbanalysis::text(pcbanalysis::kNoCopper).arg(pcbanalysis::sideLabel(side));
}

QString pcbClearanceNoOutlineText(int side)
{
    return pcbanalysis::text(pcbanalysis::kNoOutline).arg(pcbanalysis::sideLabel(side));
}

QString pcbNoClearanceRegionText(int side)
{
    return pcbanalysis::text(pcbanalysis::kNoRegion).arg(pcbanalysis::sideLabel(side));
}
