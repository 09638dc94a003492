/*
 * Builds one layer's toolpath from its segments by treating them according to cut length.
 * combineLayerSegments drops the short ones, connects the long ones into a base path, then lets
 * spliceMediumSegment work the medium ones into that path's direct links. A splice picks links
 * whose corridor the segment touches, plans a way in and a way out with planLink, and takes the
 * cheapest pair. The direct_link flag on poses carries the state between these steps: it marks the
 * stretches that a later splice may replace. Medium segments that fit nowhere are connected
 * separately and joined at the end.
 */
#include "internal/LayerCombination.h"

#include "internal/Figure9Circuit.h"
#include "../layer_planner/internal/MdsDecomposition.h"
#include "internal/Path4dConnector.h"
#include "internal/Path4dEndpoints.h"
#include "../layer_planner/internal/PoseInterpolation.h"
#include "../layer_planner/internal/SegmentPoses.h"
#include "internal/ShortSegmentRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace fouraxis::layerplanner {

namespace {

// The limit applies to the squared length, so a vector whose planar part is shorter than about
// 0.00001, such as a vertical one, yields the fallback instead of a division by almost zero.
Point2 planarUnitOr(const Vec3f &v, Point2 fallback)
{
    const float s = v[0] * v[0] + v[1] * v[1];
    if (s <= 1e-10f)
        return fallback;
    const float l = std::sqrt(s);
    return {v[0] / l, v[1] / l};
}

float linkTipDistance(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return std::sqrt(x * x + y * y + z * z);
}

struct MeasuredSegment
{
    MdsSegment segment;
    float cut;
};

std::vector<MdsSegment> longestFirst(std::vector<MeasuredSegment> list)
{
    // Stable sorting keeps segments of equal cut length in their input order, so the result is
    // repeatable.
    std::stable_sort(list.begin(), list.end(),
                     [](const MeasuredSegment &a, const MeasuredSegment &b) { return a.cut > b.cut; });
    std::vector<MdsSegment> out;
    out.reserve(list.size());
    for (MeasuredSegment &m : list)
        out.push_back(std::move(m.segment));
    return out;
}

float segmentCut(const AtomLayer &layer, const MdsSegment &s)
{
    // An invalid contour index counts as zero length instead of reading outside the contours.
    if (s.contour < 0 || std::size_t(s.contour) >= layer.contours.size())
        return 0.0f;
    return measureMdsSegment(s, layer.contours[std::size_t(s.contour)]).cut_length_mm;
}

struct Splice
{
    std::size_t from = 0, to = 0;
    float cost = std::numeric_limits<float>::infinity();
    TransferMotion entry, exit;
    Path4d cutting;
    ToolPose end;
};

} // namespace

// The corners run around the outline: the tip of g, the point reach further along its tool, the
// same point for r, and the tip of r. segmentTouchesCorridor depends on this order, since it
// splits the shape along the diagonal from corner 1 to corner 3 and takes successive corners as
// edges.
Corridor linkCorridor(const ToolPose &g, const ToolPose &r, float reach)
{
    const Point2 c0{g.cl[0], g.cl[1]};
    const Point2 ug = planarUnitOr(g.dir, {1, 0}), ur = planarUnitOr(r.dir, {1, 0});
    const Point2 c1{c0[0] + reach * ug[0], c0[1] + reach * ug[1]};
    const Point2 c3{r.cl[0], r.cl[1]};
    const Point2 c2{c3[0] + reach * ur[0], c3[1] + reach * ur[1]};
    return makeCorridor({c0, c1, c2, c3});
}

// Tests atom midpoints and also the lines between successive atoms, because two atoms can both lie
// outside while the line between them cuts through the corridor. An atom with an invalid index is
// passed over, together with the lines that would use it.
bool segmentTouchesCorridor(const MdsSegment &segment, const AtomLayer &layer,
                            const Corridor &corridor)
{
    if (segment.contour < 0 || std::size_t(segment.contour) >= layer.contours.size())
        return false;
    const auto &contour = layer.contours[std::size_t(segment.contour)];
    const auto &c = corridor.corners;
    const auto inside = [&](const Point2 &p) {
        return pointInTriangle(p, c[0], c[1], c[3]) || pointInTriangle(p, c[1], c[2], c[3]);
    };
    for (std::size_t i = 0; i < segment.atoms.size(); ++i) {
        const std::int32_t k = segment.atoms[i];
        if (k < 0 || std::size_t(k) >= contour.size())
            continue;
        const Point2 p{contour[std::size_t(k)].offset_mid[0], contour[std::size_t(k)].offset_mid[1]};
        if (inside(p))
            return true;
        if (i + 1 >= segment.atoms.size())
            continue;
        const std::int32_t k2 = segment.atoms[i + 1];
        if (k2 < 0 || std::size_t(k2) >= contour.size())
            continue;
        const Point2 q{contour[std::size_t(k2)].offset_mid[0], contour[std::size_t(k2)].offset_mid[1]};
        // A line whose bounding box misses the corridor's box cannot cross it, so the edge tests
        // are skipped.
        if (std::fmax(p[0], q[0]) < corridor.box_min[0] || std::fmin(p[0], q[0]) > corridor.box_max[0] ||
            std::fmax(p[1], q[1]) < corridor.box_min[1] || std::fmin(p[1], q[1]) > corridor.box_max[1])
            continue;
        if (inside(q))
            return true;
        for (std::size_t e = 0; e < 4; ++e)
            if (segmentsIntersect2d(p, q, c[e], c[(e + 1) % 4]))
                return true;
    }
    return false;
}

void appendLinkPoses(Path4d &poses, const TransferMotion &motion)
{
    for (ToolPose p : motion.poses) {
        // Direct links are cut at feed. Their flag is what spliceMediumSegment looks for when it
        // seeks a link to replace.
        if (motion.kind == TransferKind::Direct) {
            p.motion = PoseMotion::Cut;
            p.direct_link = true;
        } else {
            p.direct_link = false;
        }
        poses.push_back(p);
    }
}

// Plans the move from a to b and reports failure through ok, not by throwing from the
// interpolation. With PcPath4dClosedContours only a direct link will do, and any leg that is not
// clear rejects it. Otherwise a transfer is planned, and a direct one is replaced by a safe
// transfer if its line crosses the layer's contours.
TransferMotion planLink(const ToolPose &a, const ToolPose &b, const AtomLayer &layer,
                        const SlicePlannerParams &params,
                        const std::vector<const ContourAtom *> &atoms)
{
    if (params.connection_strategy == LayerConnectionStrategy::PcPath4dClosedContours) {
        ToolPose target = b;
        target.angle_unwrapped = unwrapAngleNear(b.angle, a.angle_unwrapped);
        TransferMotion m;
        m.kind = TransferKind::Direct;
        try {
            appendInterpolatedPoses(m.poses, a, target, PoseMotion::Cut, params, false);
        } catch (const std::exception &) {
            return TransferMotion{};
        }
        // Cut at feed without a lift: every leg that is written must be clear.
        const ToolPose *previous = &a;
        for (const ToolPose &p : m.poses) {
            if (!isStraightMoveClearAtToolStep(*previous, p, atoms, params))
                return TransferMotion{};
            previous = &p;
        }
        // The leg into the target is checked separately, because the caller appends the target
        // pose itself.
        if (!isStraightMoveClearAtToolStep(*previous, target, atoms, params))
            return TransferMotion{};
        m.length_mm = linkTipDistance(a, b);
        m.ok = true;
        return m;
    }
    const auto m = planEndpointTransfer(a, b, atoms, params);
    if (!m)
        return TransferMotion{};
    if (m->kind != TransferKind::Direct)
        return *m;
    // The test line is shifted from the contact points along each tool direction by half the tip
    // radius, for example 1.5 for a radius of 3, to keep it off the contour those points lie on. A
    // direction without a planar part gives no shift.
    const Point2 ua = planarUnitOr(a.dir, {0, 0}), ub = planarUnitOr(b.dir, {0, 0});
    const float h = 0.5f * params.tool_tip_radius_mm;
    const std::array<float, 2> pa{a.cc[0] + h * ua[0], a.cc[1] + h * ua[1]};
    const std::array<float, 2> pb{b.cc[0] + h * ub[0], b.cc[1] + h * ub[1]};
    if (lineCrossesLayerContours(pa, pb, layer))
        return planSafeTransfer(a, b, collectObstacleAtoms(layer, a, params),
                                collectObstacleAtoms(layer, b, params), atoms, params);
    return *m;
}

// Replaces one direct link of the path with a link in, the segment's cutting poses and a link out.
// Returns false with the path untouched when no link suits, so the caller can try again once other
// splices have changed the path.
bool spliceMediumSegment(LayerToolpath &toolpath, const MdsSegment &segment,
                         const AtomLayer &layer, const SlicePlannerParams &params,
                         const std::vector<const ContourAtom *> &atoms)
{
    Path4d &poses = toolpath.poses;
    if (poses.size() < 2 || segment.atoms.size() < 2)
        return false;
    const Path4d cutting = buildSegmentPoses(layer, segment, false, params, false);
    if (cutting.size() < 2)
        return false;
    struct Candidate
    {
        std::size_t from, to;
        float distance;
    };
    std::vector<Candidate> candidates;
    const ToolPose &middle = cutting[cutting.size() / 2];
    for (std::size_t i = 0; i < poses.size(); ++i) {
        if (!poses[i].direct_link)
            continue;
        // A link is an unbroken run of flagged poses. The pose before the run is its start and the
        // last flagged pose its end, so a run at index 0 has no start and cannot be used.
        std::size_t j = i;
        while (j + 1 < poses.size() && poses[j + 1].direct_link)
            ++j;
        if (i > 0) {
            const ToolPose &g = poses[i - 1], &r = poses[j];
            if (g.layer == r.layer && g.motion != PoseMotion::Retract &&
                r.motion != PoseMotion::Retract &&
                segmentTouchesCorridor(segment, layer, linkCorridor(g, r, params.tool_length_mm))) {
                const float mx = (g.cl[0] + r.cl[0]) / 2 - middle.cl[0];
                const float my = (g.cl[1] + r.cl[1]) / 2 - middle.cl[1];
                candidates.push_back({i - 1, j, std::hypot(mx, my)});
            }
        }
        i = j;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.distance < b.distance; });
    // Each candidate costs two planned links, so only the eight nearest are tried.
    if (candidates.size() > 8)
        candidates.resize(8);

    Splice best;
    for (const Candidate &c : candidates) {
        const ToolPose &g = poses[c.from], &r = poses[c.to];
        Path4d run = cutting;
        // The cutting poses are turned to follow on from g's unwrapped angle, on a copy, since
        // every candidate starts from a different angle.
        rebasePath4d(run, g.angle_unwrapped);
        const TransferMotion entry = planLink(g, run.front(), layer, params, atoms);
        if (!entry.ok)
            continue;
        const TransferMotion exit = planLink(run.back(), r, layer, params, atoms);
        if (!exit.ok)
            continue;
        const float cost = entry.length_mm + c.distance + exit.length_mm;
        // Written as a negation so that a NaN cost is refused too. On equal cost the earlier,
        // nearer candidate stays.
        if (!(cost < best.cost))
            continue;
        best.from = c.from;
        best.to = c.to;
        best.cost = cost;
        best.entry = entry;
        best.exit = exit;
        best.cutting = std::move(run);
        best.end = r;
        // The end pose continues from the last pose before it, which is the last cutting pose when
        // the way out has no poses of its own.
        const float reference = exit.poses.empty() ? best.cutting.back().angle_unwrapped
                                                   : exit.poses.back().angle_unwrapped;
        best.end.angle_unwrapped = unwrapAngleNear(r.angle, reference);
        best.end.direct_link = exit.kind == TransferKind::Direct;
    }
    if (!std::isfinite(best.cost))
        return false;

    // Poses up to and including the link's start are kept. Those after it, through the old end,
    // are left out because best.end takes the old end's place.
    Path4d rebuilt(poses.begin(), poses.begin() + std::ptrdiff_t(best.from) + 1);
    appendLinkPoses(rebuilt, best.entry);
    for (ToolPose p : best.cutting) {
        // Cutting poses lose the flag, so a later splice cannot mistake them for a link and remove
        // them.
        p.motion = PoseMotion::Cut;
        p.direct_link = false;
        rebuilt.push_back(p);
    }
    for (ToolPose p : best.exit.poses) {
        if (best.exit.kind == TransferKind::Direct) {
            p.motion = PoseMotion::Cut;
            p.direct_link = true;
        } else {
            p.direct_link = false;
        }
        rebuilt.push_back(p);
    }
    rebuilt.push_back(best.end);
    // What follows continues from the new end's turn.
    Path4d rest(poses.begin() + std::ptrdiff_t(best.to) + 1, poses.end());
    if (!rest.empty()) {
        // If the end's unwrapped angle went from 10 to 370 degrees, every later pose gets 360
        // added; without this the rotary axis would unwind a full turn after the splice. The old
        // end must be read before poses is replaced.
        const float shift = best.end.angle_unwrapped - poses[best.to].angle_unwrapped;
        for (ToolPose &p : rest)
            p.angle_unwrapped += shift;
    }
    rebuilt.insert(rebuilt.end(), rest.begin(), rest.end());
    poses = std::move(rebuilt);
    return true;
}

// Besides returning the path, this marks the atoms of dropped short segments in the layer, which
// is why the layer is not const.
LayerToolpath combineLayerSegments(AtomLayer &layer, const std::vector<MdsSegment> &segments,
                                   const SlicePlannerParams &params, bool reorderComponents)
{
    LayerToolpath out;
    // Above the limit no splicing is done: short runs are filtered out and everything kept is
    // connected in one go, longest first.
    if (segments.size() > kLengthClassSegmentLimit) {
        const ShortSegmentFilterResult filtered = filterShortSegmentRuns(layer, segments, params);
        std::vector<MeasuredSegment> kept;
        for (const MdsSegment &s : filtered.kept)
            kept.push_back({s, segmentCut(layer, s)});
        out.poses = connectLayer(layer, longestFirst(std::move(kept)), params, reorderComponents,
                                 &out.unjoined);
        out.filtered_short_segments = filtered.removed_count;
        out.filtered_short_cut_length_mm = filtered.removed_cut_length_mm;
        out.path_segments = filtered.kept.size();
        return out;
    }

    const float shortLength = std::max(params.short_segment_length_mm, 0.0f);
    const float mediumLength = params.medium_segment_length_mm;
    std::vector<MeasuredSegment> longs, mediums;
    for (const MdsSegment &s : segments) {
        const float c = segmentCut(layer, s);
        // With limits of 2 and 10, a cut of 1 is dropped, 5 is medium and 12 is long. A short
        // limit of zero or less turns the filter off. A medium limit below the short one has no
        // effect, since the larger of the two decides.
        if (shortLength > 0.0f && c < shortLength) {
            ++out.filtered_short_segments;
            out.filtered_short_cut_length_mm += c;
            if (s.contour >= 0 && std::size_t(s.contour) < layer.contours.size()) {
                auto &contour = layer.contours[std::size_t(s.contour)];
                for (std::int32_t a : s.atoms)
                    if (a >= 0 && std::size_t(a) < contour.size())
                        contour[std::size_t(a)].short_filtered = 1;
            }
        } else if (c >= std::max(mediumLength, shortLength)) {
            longs.push_back({s, c});
        } else {
            mediums.push_back({s, c});
        }
    }
    out.path_segments = longs.size() + mediums.size();
    out.poses =
        connectLayer(layer, longestFirst(std::move(longs)), params, reorderComponents, &out.unjoined);

    // These pointers refer to atoms inside the layer, so its contours must not be resized while
    // the passes below use them.
    const std::vector<const ContourAtom *> atoms = collectLayerAtoms(layer);
    std::vector<MdsSegment> remaining = longestFirst(std::move(mediums));
    // A successful splice can add new direct links, so segments that failed are tried again. The
    // loop ends after a pass that places nothing, and since any other pass shortens the list, it
    // terminates.
    for (;;) {
        std::vector<MdsSegment> failed;
        for (const MdsSegment &s : remaining)
            if (!spliceMediumSegment(out, s, layer, params, atoms))
                failed.push_back(s);
        const bool progress = failed.size() < remaining.size();
        remaining = std::move(failed);
        if (!progress || remaining.empty())
            break;
    }
    if (remaining.empty())
        return out;
    Path4d fallback = connectLayer(layer, remaining, params, reorderComponents, &out.unjoined);
    if (fallback.empty())
        return out;
    if (out.poses.empty()) {
        out.poses = std::move(fallback);
        return out;
    }
    // The leftover path is turned to follow the main path's last angle before the join is planned
    // between the two.
    rebasePath4d(fallback, out.poses.back().angle_unwrapped);
    const TransferMotion join = planSafeTransfer(
        out.poses.back(), fallback.front(), collectObstacleAtoms(layer, out.poses.back(), params),
        collectObstacleAtoms(layer, fallback.front(), params), collectLayerAtoms(layer), params);
    // Without a join the leftover path is not output; it is recorded as one more unjoined
    // component with its cut length.
    if (!join.ok) {
        ++out.unjoined.components;
        out.unjoined.cut_length_mm += pathCutLength(fallback);
        return out;
    }
    out.poses.insert(out.poses.end(), join.poses.begin(), join.poses.end());
    // The first leftover pose is reached from the join, so it must not count as a cut or as a
    // replaceable link.
    fallback.front().motion = PoseMotion::Transfer;
    fallback.front().direct_link = false;
    out.poses.insert(out.poses.end(), fallback.begin(), fallback.end());
    return out;
}

} // namespace fouraxis::layerplanner
