#include "PcbCopperClearance.h"

#include "PcbGapGeometry.h"
#include "internal/AnalysisTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

class GapSearch
{
public:
    GapSearch(const Clip::PathsD &copper, const Clip::PathsD &outline,
              const Clip::PathsD &region, PcbGapSearch search, double maximumWidth)
        : region_(region), regionIndex_(region), search_(search)
    {
        Clip::PathsD all = copper;
        all.insert(all.end(), outline.begin(), outline.end());
        copperCount_ = static_cast<std::int32_t>(copper.size());
        edges_ = buildContourEdges(all);
        if (search_ == PcbGapSearch::Indexed)
            buildGrid(maximumWidth);
    }

    const std::vector<ContourEdge> &edges() const { return edges_; }
    bool isCopper(const ContourEdge &e) const { return e.contourIndex < copperCount_; }

    // Scans the candidates of edge a with best width w; calls accepted(d, location) on each
    // narrower accepted gap (w follows) and stops when it returns false. False when stopped.
    template <typename Accept>
    bool scan(std::size_t a, double &w, Accept accepted) const
    {
        const ContourEdge &edgeA = edges_[a];
        const auto visit = [&](std::size_t b) {
            const ContourEdge &edgeB = edges_[b];
            if (b == a || boundsGapSquared(edgeA.bounds, edgeB.bounds) >= w * w)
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
        std::size_t first = 0;
        if (search_ == PcbGapSearch::Indexed) {
            // The edges sharing a grid cell with a's box grown by w, in list order: every
            // other edge lies w or more away by its box, which the sweep would pass over.
            candidates(edgeA.bounds, w);
            for (std::size_t b : found_) {
                if (edges_[b].bounds.minX - edgeA.bounds.maxX >= w)
                    return true;
                if (!visit(b))
                    return false;
            }
            return true;
        }
        for (std::size_t b = first; b < edges_.size(); ++b) {
            if (edges_[b].bounds.minX - edgeA.bounds.maxX >= w)
                return true;
            if (!visit(b))
                return false;
        }
        return true;
    }

private:
    void buildGrid(double maximumWidth)
    {
        constexpr int kMaxCells = 1024;
        for (const ContourEdge &e : edges_) {
            all_.add({e.bounds.minX, e.bounds.minY});
            all_.add({e.bounds.maxX, e.bounds.maxY});
        }
        if (edges_.empty())
            return;
        const double extent = std::max(all_.maxX - all_.minX, all_.maxY - all_.minY);
        cell_ = std::max({maximumWidth, extent / kMaxCells, 1e-3});
        columns_ = int((all_.maxX - all_.minX) / cell_) + 1;
        rows_ = int((all_.maxY - all_.minY) / cell_) + 1;
        grid_.assign(std::size_t(columns_) * std::size_t(rows_), {});
        stamp_.assign(edges_.size(), 0);
        for (std::size_t i = 0; i < edges_.size(); ++i)
            forCells(edges_[i].bounds, 0.0, [&](std::vector<std::size_t> &cell) { cell.push_back(i); });
    }

    template <typename Visit>
    void forCells(const PcbBounds &b, double grow, Visit visit) const
    {
        const auto column = [&](double x) {
            return std::clamp(int(std::floor((x - all_.minX) / cell_)), 0, columns_ - 1);
        };
        const auto row = [&](double y) {
            return std::clamp(int(std::floor((y - all_.minY) / cell_)), 0, rows_ - 1);
        };
        const int x0 = column(b.minX - grow), x1 = column(b.maxX + grow);
        const int y0 = row(b.minY - grow), y1 = row(b.maxY + grow);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                visit(grid_[std::size_t(y) * std::size_t(columns_) + std::size_t(x)]);
    }

    void candidates(const PcbBounds &box, double w) const
    {
        found_.clear();
        ++round_;
        forCells(box, w, [&](const std::vector<std::size_t> &cell) {
            for (std::size_t i : cell)
                if (stamp_[i] != round_) {
                    stamp_[i] = round_;
                    found_.push_back(i);
                }
        });
        std::sort(found_.begin(), found_.end());
    }

    mutable std::vector<std::vector<std::size_t>> grid_;
    mutable std::vector<std::size_t> found_;
    mutable std::vector<std::uint64_t> stamp_;
    mutable std::uint64_t round_ = 0;
    PcbBounds all_;
    double cell_ = 1.0;
    int columns_ = 0, rows_ = 0;

    // Only contours whose box holds a sample can hold it or have it on their boundary.
    bool chordInside(const Clip::PointD &p, const Clip::PointD &q) const
    {
        if (search_ == PcbGapSearch::Sweep)
            return chordInsideRegion(p, q, region_);
        return chordInsideIndexedRegion(p, q, regionIndex_);
    }

    const Clip::PathsD &region_;
    PathBoundsIndex regionIndex_;
    PcbGapSearch search_;
    std::vector<ContourEdge> edges_;
    std::int32_t copperCount_ = 0;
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

bool measureContourClearances(const Clip::PathsD &copper, const Clip::PathsD &outline,
                              const Clip::PathsD &region, double maximumRelevantWidth,
                              double &minimumWidth, Clip::PointD &minimumLocation,
                              double &widestContourMinimum, Clip::PointD &widestContourLocation,
                              bool &noGapBelowMaximum, bool &someContourClear,
                              PcbGapSearch search)
{
    if (copper.empty() || outline.empty() || region.empty() ||
        !std::isfinite(maximumRelevantWidth) || !(maximumRelevantWidth > 0.001))
        return false;
    const GapSearch gaps(copper, outline, region, search, maximumRelevantWidth);
    const std::vector<ContourEdge> &edges = gaps.edges();
    struct ContourGap
    {
        double minimum;
        Clip::PointD location;
        bool seen = false;
    };
    std::vector<ContourGap> perContour(copper.size(), {maximumRelevantWidth, {0.0, 0.0}});
    if (edges.size() >= 2)
        for (std::size_t a = 0; a < edges.size(); ++a) {
            if (!gaps.isCopper(edges[a]))
                continue;
            ContourGap &gap = perContour[static_cast<std::size_t>(edges[a].contourIndex)];
            gap.seen = true;
            double w = maximumRelevantWidth;
            Clip::PointD last;
            gaps.scan(a, w, [&](double, const Clip::PointD &location) {
                last = location;
                return true;
            });
            if (w < gap.minimum) {
                gap.minimum = w;
                gap.location = last;
            }
        }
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

PcbClearanceResult measureCopperClearance(const Clip::PathsD &copper, const Clip::PathsD &outline,
                                          int side, double maximumRelevantWidth,
                                          double triggerWidth, PcbGapSearch search)
{
    PcbClearanceResult result;
    result.maximumRelevantWidth = maximumRelevantWidth;
    result.triggerWidth = triggerWidth;
    if (!validateClearanceRequest(side, maximumRelevantWidth, triggerWidth, result.message))
        return result;
    const Clip::PathsD region = pcbDifference(outline, copper);
    if (!hasPositiveArea(region)) {
        result.message = pcbNoClearanceRegionText(side);
        return result;
    }
    bool measured = false;
    if (triggerWidth > 0.0) {
        if (!copper.empty() && !outline.empty() && triggerWidth > 0.001 &&
            maximumRelevantWidth > triggerWidth) {
            const GapSearch gaps(copper, outline, region, search, maximumRelevantWidth);
            const std::vector<ContourEdge> &edges = gaps.edges();
            result.minimumWidth = maximumRelevantWidth;
            result.noGapBelowMaximum = true;
            for (std::size_t a = 0; edges.size() >= 2 && a < edges.size(); ++a) {
                if (!gaps.isCopper(edges[a]))
                    continue;
                measured = true;
                double w = result.minimumWidth;
                const bool carryOn =
                    gaps.scan(a, w, [&](double d, const Clip::PointD &location) {
                        result.minimumWidth = d;
                        result.minimumLocation = location;
                        result.noGapBelowMaximum = false;
                        if (d < triggerWidth) {
                            result.triggerHit = true;
                            return false;
                        }
                        return true;
                    });
                if (!carryOn)
                    break;
            }
        }
    } else {
        measured = measureContourClearances(
            copper, outline, region, maximumRelevantWidth, result.minimumWidth,
            result.minimumLocation, result.widestContourMinimum, result.widestContourLocation,
            result.noGapBelowMaximum, result.someContourClear, search);
    }
    if (!measured) {
        result.message = pcbanalysis::text(pcbanalysis::kNotMeasured).arg(pcbanalysis::sideLabel(side));
        return result;
    }
    result.ok = true;
    result.message.clear();
    return result;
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
