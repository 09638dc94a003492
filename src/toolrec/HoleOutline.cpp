/*
 * Compares the outlines of a projected contour with recognised holes, using plane geometry on
 * closed point lists whose last point joins the first. recognisedOutline reduces a hole's boundary
 * to a box, and describeOutline matches an outline to those boxes and copies over the feature's
 * identity. selectsWithoutFilter then relies on the diameter and candidate flag that
 * describeOutline has set, together with its claimed result. Point containment and outline
 * distance work on the points themselves and need no earlier step.
 */
#include "HoleOutline.h"

#include "HoleFeatureAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace HoleOutlines {

bool outlineContains(const OutlinePoints &outline, double x, double y)
{
    if (outline.size() < 3 || !std::isfinite(x) || !std::isfinite(y))
        return false;
    bool inside = false;
    // Starting from the last point makes the first pass test the closing edge.
    QPointF p = outline.back();
    for (const QPointF &q : outline) {
        const double dx = q.x() - p.x(), dy = q.y() - p.y();
        const double l2 = dx * dx + dy * dy;
        if (l2 > 0) {
            const double cross = (y - p.y()) * dx - dy * (x - p.x());
            const double along = (y - p.y()) * dy + dx * (x - p.x());
            // Cross divided by the edge length is the distance from the edge's line, and along
            // runs from 0 to l2 between its ends. Points on the boundary are accepted here because
            // the crossing count below could put them on either side.
            if (std::abs(cross) <= 1e-6 * std::sqrt(l2) && along >= -1e-6 && along <= l2 + 1e-6)
                return true;
        }
        // Counts edges crossed to the right of the point; an odd number means inside. In a square
        // from 0 to 10, the point (5, 5) crosses only the edge at x = 10. The strict comparisons
        // count a shared vertex once and skip horizontal edges, so dy is not zero in the division.
        if ((y < q.y()) != (y < p.y()) && x < p.x() + (y - p.y()) * dx / dy)
            inside = !inside;
        p = q;
    }
    return inside;
}

namespace {

double pointToSegment(const QPointF &v, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double l2 = dx * dx + dy * dy;
    double t = 0.0;
    // Clamping keeps the nearest point on the segment, not on its extension. A segment of zero
    // length leaves t at 0 and yields the distance to its one point.
    if (l2 > 0)
        t = std::clamp(((v.x() - a.x()) * dx + (v.y() - a.y()) * dy) / l2, 0.0, 1.0);
    return std::hypot(v.x() - (a.x() + t * dx), v.y() - (a.y() + t * dy));
}

double directed(const OutlinePoints &from, const OutlinePoints &to)
{
    double worst = 0.0;
    // Vertices are measured against whole edges, so extra points along a straight side add no
    // distance.
    for (const QPointF &v : from) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < to.size(); ++k)
            best = std::min(best, pointToSegment(v, to[k], to[(k + 1) % to.size()]));
        worst = std::max(worst, best);
    }
    return worst;
}

} // namespace

double outlineDistance(const OutlinePoints &a, const OutlinePoints &b)
{
    if (a.empty() || b.empty() || a.size() < 2 || b.size() < 2)
        return std::numeric_limits<double>::infinity();
    // Both directions are needed: from (0,0)-(1,0) to (0,0)-(10,0) the distance is 0, but the
    // other way it is 9.
    return std::max(directed(a, b), directed(b, a));
}

bool outlineBox(const OutlinePoints &outline, std::array<double, 4> &box)
{
    bool valid = false;
    for (const QPointF &p : outline) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        if (!valid) {
            // The first finite point sets all four sides, so earlier contents of the box never mix
            // in. If there is none, the box is left untouched.
            box = {p.x(), p.x(), p.y(), p.y()};
            valid = true;
            continue;
        }
        box[0] = std::min(box[0], p.x());
        box[1] = std::max(box[1], p.x());
        box[2] = std::min(box[2], p.y());
        box[3] = std::max(box[3], p.y());
    }
    return valid;
}

RecognisedOutline recognisedOutline(const QString &meshName, int featureId, bool claimed,
                                    const OutlinePoints &boundary)
{
    RecognisedOutline r;
    r.meshName = meshName;
    r.featureId = featureId;
    r.claimed = claimed;
    // Fewer than three points bound no hole.
    r.boxValid = boundary.size() >= 3 && outlineBox(boundary, r.box);
    return r;
}

void describeOutline(HoleOutline &outline, const std::vector<RecognisedOutline> &recognised,
                     bool &claimed, double tolerance)
{
    claimed = false;
    outline.throughCandidate = outlineBox(outline.outline, outline.box);
    const auto &b = outline.box;
    // The smaller side is what limits a round tool: a 6 by 4 box gives 4.
    if (outline.throughCandidate)
        outline.diameter = std::min(b[1] - b[0], b[3] - b[2]);
    if (!outline.throughCandidate)
        return;
    const RecognisedOutline *match = nullptr;
    for (const RecognisedOutline &r : recognised) {
        if (!r.boxValid)
            continue;
        const auto &c = r.box;
        // Only boxes are compared, not shapes. With a tolerance of 0.02, boxes spanning 0 to 4 and
        // 0.01 to 4.01 agree, while 0 to 4.03 fails on its width although the centres are just
        // 0.015 apart.
        const bool near = std::abs((b[0] + b[1]) / 2 - (c[0] + c[1]) / 2) <= tolerance &&
                          std::abs((b[2] + b[3]) / 2 - (c[2] + c[3]) / 2) <= tolerance &&
                          std::abs((b[1] - b[0]) - (c[1] - c[0])) <= tolerance &&
                          std::abs((b[3] - b[2]) - (c[3] - c[2])) <= tolerance;
        if (!near)
            continue;
        // The search continues past the first match to find a second one. Claimed is still false
        // at this point, as it is set only after the loop.
        if (match) {
            outline.ambiguous = true;
            outline.featureName.clear();
            outline.featureId = -1;
            return;
        }
        match = &r;
    }
    if (!match)
        return;
    outline.featureName = match->meshName;
    outline.featureId = match->featureId;
    claimed = match->claimed;
    if (match->levelValid) {
        outline.levelKnown = true;
        outline.level = match->level;
    }
}

bool selectsWithoutFilter(const HoleOutline &outline, bool claimed)
{
    if (claimed || !outline.throughCandidate)
        return false;
    const double d = outline.diameter;
    return std::isfinite(d) && d >= 0 && HoleFeatureAnalysis::isLargeHoleDiameter(d);
}

} // namespace HoleOutlines
