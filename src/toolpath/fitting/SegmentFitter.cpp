#include "SegmentFitter.h"

#include "ArcFitter.h"
#include "ArcGeometry.h"

namespace toolpath {

namespace {

// Runs of fewer points are not worth an arc.
constexpr std::size_t kMinArcRun = 5;

void appendLine(SegmentFitter::Result &out, const std::vector<glm::dvec2> &points,
                std::size_t first, std::size_t last)
{
    auto line = std::make_unique<FitSegLine>();
    line->points.assign(points.begin() + std::ptrdiff_t(first),
                        points.begin() + std::ptrdiff_t(last) + 1);
    out.push_back(std::move(line));
}

} // namespace

SegmentFitter::Result SegmentFitter::fit(const std::vector<glm::dvec2> &points)
{
    Result out;
    if (points.empty())
        return out;
    if (points.size() < kMinArcRun) {
        appendLine(out, points, 0, points.size() - 1);
        return out;
    }
    ArcFitter::Points flat;
    flat.reserve(points.size());
    for (const glm::dvec2 &p : points)
        flat.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
    const std::vector<ArcFitterSegment> fitted =
        ArcFitter::mergeArcs(ArcFitter::fitArcs(flat, kPlanarZLimit));

    // Only the arcs are taken from the fit; the lines between them are cut from the input so
    // that they keep full precision and no stretch the fitter dropped goes missing.
    std::size_t covered = 0;
    for (const ArcFitterSegment &s : fitted) {
        if (!isArc(s) || s.arc_start_index < covered || s.arc_end_index >= points.size()
            || s.arc_end_index <= s.arc_start_index)
            continue;
        const auto first = static_cast<std::size_t>(s.arc_start_index);
        const auto last = static_cast<std::size_t>(s.arc_end_index);
        if (covered < first)
            appendLine(out, points, covered, first);
        auto arc = std::make_unique<FitSegArc>();
        arc->center = glm::dvec2(s.arc_center.x, s.arc_center.y);
        arc->clockwise = s.path_type == Arc_move_cw;
        arc->start = points[first];
        arc->end = points[last];
        out.push_back(std::move(arc));
        covered = last;
    }
    if (covered + 1 < points.size())
        appendLine(out, points, covered, points.size() - 1);
    return out;
}

} // namespace toolpath
