/*
 * Joins the finishing passes of separate layers into one list of tool poses and decides how the
 * tool crosses each gap between them. FinishLayerLinker prepares radii and projected slice
 * contours in its constructor; buildExportList then walks the layers in order and tries a direct
 * or planned crossing first, then a small lift, then a detour around a cylinder of safe radius.
 * Radii are measured from the z axis of the planning frame, while contour tests run in the model
 * frame, so poses go through toModel before them. Poses enter the list through appendFinishPose,
 * which drops repeats.
 */
#include "internal/FinishLayerLinks.h"

#include "../collision/internal/SafeTransfer.h"
#include "../collision/internal/SweepChecks.h"
#include "../internal/Numbers.h"
#include "../internal/Log.h"

#include <platform/Job.h>

#include <algorithm>
#include <cmath>

namespace fouraxis {

using detail::kPi;

namespace {

float planarRadius(const float p[3])
{
    return std::sqrt(p[0] * p[0] + p[1] * p[1]);
}

Vec3 vec(const float p[3])
{
    return {p[0], p[1], p[2]};
}

PlanePoint project(const Vec3 &p, const PlaneFrame &f)
{
    return {p[0] * f.u[0] + p[1] * f.u[1] + p[2] * f.u[2],
            p[0] * f.v[0] + p[1] * f.v[1] + p[2] * f.v[2]};
}

// Scales v to unit length in place. A vector shorter than about 1e-6 is left unchanged and gives
// false, so callers that ignore the result go on with the raw vector.
bool normalised(Vec3 &v)
{
    const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(sq > 1e-12f))
        return false;
    const float l = std::sqrt(sq);
    v = {v[0] / l, v[1] / l, v[2] / l};
    return true;
}

PlanningToolPose planningPose(const FinishPathPoint &p)
{
    PlanningToolPose out;
    for (int i = 0; i < 3; ++i) {
        out.tip[i] = p.position[i];
        out.axis[i] = p.direction[i];
    }
    return out;
}

// The same point moved along its own tool axis until its component along the axis is r.
FinishPathPoint alongAxisTo(const FinishPathPoint &p, float r)
{
    // The component is a dot product, so it ends at r only for a unit direction. With position (5,
    // 20, 0), direction (0, 1, 0) and r = 40, along is 20 and the result is (5, 40, 0): the
    // sideways offset of 5 stays.
    FinishPathPoint out = p;
    const float along = p.position[0] * p.direction[0] + p.position[1] * p.direction[1] +
                        p.position[2] * p.direction[2];
    for (int i = 0; i < 3; ++i)
        out.position[i] = p.position[i] + (r - along) * p.direction[i];
    out.retract = 1;
    return out;
}

// Puts a pose on the ray from the z axis along axisOf's direction, at height z. Tag and markers
// come from the first argument. The distance from the axis equals r only if the direction is a
// unit vector without a z part.
FinishPathPoint onCylinder(const FinishPathPoint &bytes, const FinishPathPoint &axisOf, float r,
                           float z)
{
    FinishPathPoint out = bytes;
    out.position[0] = r * axisOf.direction[0];
    out.position[1] = r * axisOf.direction[1];
    out.position[2] = z;
    for (int i = 0; i < 3; ++i)
        out.direction[i] = axisOf.direction[i];
    out.retract = 1;
    return out;
}

// Runs once for each retract link, whether lifted or sent around the cylinder, so radiusSum
// divided by retractLinks is the mean radius. The minimum is right only if radiusMin starts above
// the radii that occur.
void noteRadius(FinishLinkStats &stats, float r)
{
    stats.radiusMin = std::min(stats.radiusMin, r);
    stats.radiusMax = std::max(stats.radiusMax, r);
    stats.radiusSum += double(r);
}

} // namespace

// Appends a pose unless it repeats the last one. Tag and markers are not compared, so a dropped
// pose loses its own values and the earlier ones stand.
void appendFinishPose(std::vector<FinishPathPoint> &list, const FinishPathPoint &pose)
{
    if (!list.empty()) {
        const FinishPathPoint &last = list.back();
        double dp = 0, dd = 0;
        for (int i = 0; i < 3; ++i) {
            const double a = double(pose.position[i]) - last.position[i];
            const double b = double(pose.direction[i]) - last.direction[i];
            dp += a * a;
            dd += b * b;
        }
        // The limits are squared distances, so poses closer than 1e-6 count as equal. A change of
        // retract alone keeps the pose; this lets a rapid arrival and the first cutting pose share
        // one position.
        if (dp <= 1e-12 && dd <= 1e-12 && pose.retract == last.retract)
            return;
    }
    list.push_back(pose);
}

// Moves the pose outward along the xy part of its tool axis until it is radius away from the z
// axis; z stays as it is. It solves |p + s*d| = radius for s. For p = (10, 0), d = (1, 0) and
// radius 30: a = 1, b = 20, c = -800, disc = 3600, s = 20, giving x = 30.
FinishPathPoint retractPointAtRadius(const FinishPathPoint &pose, float radius)
{
    const float px = pose.position[0], py = pose.position[1];
    const float pSq = px * px + py * py;
    float dx = pose.direction[0], dy = pose.direction[1];
    // A tool parallel to z has no outward direction of its own, so the direction from the axis
    // through the point is used, or +x when the point lies on the axis.
    if (dx * dx + dy * dy <= 1e-12f) {
        if (pSq > 1e-12f) {
            const float l = std::sqrt(pSq);
            dx = px / l;
            dy = py / l;
        } else {
            dx = 1;
            dy = 0;
        }
    }
    const float a = dx * dx + dy * dy;
    const float b = 2 * (px * dx + py * dy);
    const float c = pSq - radius * radius;
    const float disc = b * b - 4 * a * c;
    FinishPathPoint out = pose;
    bool done = false;
    if (disc >= 0 && a > 1e-12f) {
        const float s = (std::sqrt(disc) - b) / (2 * a);
        // A negative s would move against the tool axis, as happens when the point is already
        // beyond the radius and faces outward. The fallback below then sets the point on the
        // circle at its present angle, which can bring it inward.
        if (s >= 0) {
            out.position[0] = px + s * dx;
            out.position[1] = py + s * dy;
            done = true;
        }
    }
    if (!done) {
        if (pSq > 1e-12f) {
            const float l = std::sqrt(pSq);
            out.position[0] = radius * px / l;
            out.position[1] = radius * py / l;
        } else {
            const float l = std::sqrt(a);
            out.position[0] = radius * dx / l;
            out.position[1] = radius * dy / l;
        }
    }
    out.retract = 1;
    return out;
}

// A loop counts as closed when its last pose repeats the first exactly, with no tolerance. Retract
// flags are ignored, and at least four entries are needed, that is three poses and the repeat.
bool isClosedLayerLoop(const std::vector<FinishPathPoint> &list)
{
    if (list.size() <= 3)
        return false;
    const FinishPathPoint &a = list.front();
    const FinishPathPoint &b = list.back();
    for (int i = 0; i < 3; ++i)
        if (a.position[i] != b.position[i] || a.direction[i] != b.direction[i])
            return false;
    return true;
}

// Ranks the poses of a closed layer as entry points when coming from w. Returns up to four pairs
// of index and score, lowest score first; an open layer gives none, since its start cannot be
// moved.
std::vector<std::pair<std::size_t, float>>
closedEntryCandidates(const FinishPathPoint &w, const std::vector<FinishPathPoint> &list,
                      float maxDistance, float maxAngle)
{
    std::vector<std::pair<std::size_t, float>> out;
    if (!isClosedLayerLoop(list))
        return out;
    // The small addition keeps an angle that equals the limit from failing through rounding.
    const float limit = maxAngle * float(kPi) / 180.0f + 1e-6f;
    // The last pose is left out because it repeats index 0.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const FinishPathPoint &p = list[i];
        if (p.retract)
            continue;
        double g = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = double(p.position[k]) - w.position[k];
            g += d * d;
        }
        g = std::sqrt(g);
        if (g > double(maxDistance))
            continue;
        // Angle between the two tool directions seen along z, from 0 to pi. Their z parts play no
        // role.
        const float phi =
            std::atan2(std::fabs(w.direction[0] * p.direction[1] - w.direction[1] * p.direction[0]),
                       w.direction[0] * p.direction[0] + w.direction[1] * p.direction[1]);
        if (phi > limit)
            continue;
        // Adds the arc swept at the larger radius to the straight distance. With radii 20 and 18,
        // phi = 0.1 and g = 1.5 the score is 2 + 1.5 = 3.5.
        const float score =
            std::max(planarRadius(p.position), planarRadius(w.position)) * phi + float(g);
        auto at = std::find_if(out.begin(), out.end(), [&](const auto &c) {
            return c.second > score || (c.second == score && c.first > i);
        });
        out.insert(at, {i, score});
        // The list is sorted, so dropping the fifth entry removes the worst one.
        if (out.size() == 5)
            out.pop_back();
    }
    return out;
}

// Appends a turn about the z axis at constant height. The start pose is not appended, so the
// caller must have added it. The end pose is appended with its z replaced by that of start, which
// leaves any change of height to a later move.
void appendSafetyArc(std::vector<FinishPathPoint> &list, const FinishPathPoint &start,
                     const FinishPathPoint &end, std::int32_t layer, float radius)
{
    const double t0 = std::atan2(double(start.direction[1]), double(start.direction[0]));
    // The remainder brings the turn into -pi to pi, so the arc takes the shorter way round: from
    // 170 to -170 degrees it turns +20, not -340.
    const double turn = std::remainder(
        std::atan2(double(end.direction[1]), double(end.direction[0])) - t0, 2 * kPi);
    // Each step covers at most 2 units of arc. A quarter turn at radius 30 is about 47.1 long,
    // which gives 24 steps: 23 poses from the loop and the end pose.
    const int count = std::max(1, int(std::ceil(std::fabs(turn) * radius / 2)));
    for (int i = 1; i < count; ++i) {
        const double t = t0 + (double(i) / count) * turn;
        FinishPathPoint p;
        p.position[0] = float(radius * std::cos(t));
        p.position[1] = float(radius * std::sin(t));
        p.position[2] = start.position[2];
        p.direction[0] = float(std::cos(t));
        p.direction[1] = float(std::sin(t));
        p.direction[2] = 0;
        p.retract = 1;
        p.tag = layer;
        p.marker[0] = 1;
        p.marker[1] = 0;
        appendFinishPose(list, p);
    }
    FinishPathPoint last = end;
    last.position[2] = start.position[2];
    appendFinishPose(list, last);
}

// Treats the tool as a line from offset to length along its axis, projects it onto the slice plane
// and tests it against each polygon. Position, direction and contours must share the model frame.
// The shank's thickness is not considered, and a zero direction reports no hit.
bool shankHitsContours(const Vec3 &position, const Vec3 &direction,
                       const ProjectedContours &contours, const PlaneFrame &frame, float length,
                       float offset)
{
    Vec3 d = direction;
    if (contours.empty() || length <= 1e-4f || !normalised(d))
        return false;
    // An offset beyond the length shrinks the line to one point instead of turning it round.
    const float s0 = std::min(length, std::max(0.0f, offset));
    const Vec3 a{position[0] + s0 * d[0], position[1] + s0 * d[1], position[2] + s0 * d[2]};
    const Vec3 b{position[0] + length * d[0], position[1] + length * d[1],
                 position[2] + length * d[2]};
    const PlanePoint pa = project(a, frame), pb = project(b, frame);
    for (const PlanePolygon &c : contours) {
        if (c.size() <= 2)
            continue;
        // The end points are tested because a line wholly inside a polygon crosses none of its
        // edges.
        if (pointInPolygon(pa, c) || pointInPolygon(pb, c))
            return true;
        for (std::size_t i = 0; i < c.size(); ++i)
            if (classifySegmentPair(pa, pb, c[i], c[(i + 1) % c.size()]) != 0)
                return true;
    }
    return false;
}

// Samples the move from a to b and tests the shank at each sample. The two end poses are not
// sampled, so a caller that needs them checked must do so itself.
bool shankSweepHitsContours(const FinishPathPoint &a, const FinishPathPoint &b,
                            const std::vector<const ProjectedContours *> &lists,
                            const PlaneFrame &frame, float length, float offset)
{
    if (lists.empty() || length <= 1e-4f)
        return false;
    Vec3 da = vec(a.direction);
    if (!normalised(da)) {
        // With no usable direction at a, the normal of the slice plane (u cross v) stands in; b
        // then falls back to whatever a uses.
        da = {frame.u[1] * frame.v[2] - frame.u[2] * frame.v[1],
              frame.u[2] * frame.v[0] - frame.u[0] * frame.v[2],
              frame.u[0] * frame.v[1] - frame.u[1] * frame.v[0]};
        normalised(da);
    }
    Vec3 db = vec(b.direction);
    if (!normalised(db))
        db = da;
    float dist = 0;
    for (int i = 0; i < 3; ++i)
        dist += (b.position[i] - a.position[i]) * (b.position[i] - a.position[i]);
    dist = std::sqrt(dist);
    const float dot = std::clamp(da[0] * db[0] + da[1] * db[1] + da[2] * db[2], -1.0f, 1.0f);
    const float angle = std::acos(dot);
    // Steps are at most 0.1 in distance and 1 degree in angle, and at least 2 so that even a tiny
    // move has its middle tested. A move of 0.75 with a 4.5 degree turn needs 8 and 5, so 8 steps
    // are used and 7 poses tested.
    const int steps =
        std::max({2, int(std::ceil(dist / 0.1f)), int(std::ceil(angle / (float(kPi) / 180.0f)))});
    for (int i = 1; i < steps; ++i) {
        const float t = float(i) / float(steps);
        const Vec3 p{a.position[0] + t * (b.position[0] - a.position[0]),
                     a.position[1] + t * (b.position[1] - a.position[1]),
                     a.position[2] + t * (b.position[2] - a.position[2])};
        const Vec3 d = slerpDirection(da, db, t);
        for (const ProjectedContours *list : lists)
            if (shankHitsContours(p, d, *list, frame, length, offset))
                return true;
    }
    return false;
}

// Prepares what the link tests share. Contour radii are taken in the planning frame so they
// compare with pose radii, but the polygons are projected from the untransformed points, which is
// why poses have to be brought to the model frame later.
FinishLayerLinker::FinishLayerLinker(const CombinedMds &mds, const ToolBody &tool,
                                     float manualSafetyRadius, const FinishExportOptions &options,
                                     const std::vector<std::vector<FinishPathPoint>> &layers)
    : m_mds(mds), m_tool(tool), m_options(options), m_frame(planeFrameFromAxis(mds.sliceAxis))
{
    m_length = float(tool.shape.overallLength);
    m_tipDiameter = float(tool.shape.tipDiameter);
    m_diameter = float(tool.shape.shankDiameter);
    m_toolRadius = std::max(m_diameter, m_tipDiameter) / 2;
    if (options.sliceContours) {
        for (const auto &[index, contours] : *options.sliceContours) {
            float largest = 0;
            ProjectedContours projected;
            for (const SectionLoop &loop : contours) {
                PlanePolygon polygon;
                polygon.reserve(loop.size());
                for (const SectionPoint &q : loop) {
                    const auto p = toPlanningFrame(mds, q);
                    largest = std::max(largest, std::sqrt(p[0] * p[0] + p[1] * p[1]));
                    polygon.push_back(project(q, m_frame));
                }
                if (polygon.size() > 2)
                    projected.push_back(std::move(polygon));
            }
            if (largest > 0) {
                m_radiusTable[index] = largest;
                m_tableMax = std::max(m_tableMax, largest);
            }
            // A slice whose loops are all too short still gets an entry with no polygons. The link
            // tests read a present entry as a known slice, and an absent one as a reason to refuse
            // the link.
            if (!contours.empty())
                m_contours[index] = std::move(projected);
        }
    }
    float poseMax = 0;
    for (const auto &list : layers)
        for (const FinishPathPoint &p : list)
            poseMax = std::max(poseMax, planarRadius(p.position));
    const float clearance = options.clearance;
    const float envelope = options.fast && options.geometry
                               ? float(options.geometry->maxRadius) + m_toolRadius + clearance
                               : 0.0f;
    // With poses reaching 20, contours reaching 18, a tool radius of 3 and a clearance of 2, the
    // dynamic radius is max(20, 21) + 2 = 23. The manual radius is not allowed below 1.
    const float base = options.dynamicSafetyRadius
                           ? std::max(poseMax, m_tableMax + m_toolRadius) + clearance
                           : std::max(1.0f, manualSafetyRadius);
    m_safe = std::max(base, envelope);
}

// Radius for the opening and closing retracts and, outside fast mode, for links. Fast mode looks
// only at the mesh near the tool's height; otherwise the largest contour of all slices counts, and
// m_safe is used when the layer has no known contour.
float FinishLayerLinker::retractRadiusAt(std::int32_t layer, const FinishPathPoint &p) const
{
    if (m_options.fast && m_options.geometry) {
        // Half the shank diameter plus a small margin, so the band covers the shank's full width
        // along z.
        const float h = m_diameter / 2 + 0.001f;
        const float band =
            float(maxRadiusInAxialRange(*m_options.geometry, p.position[2] - h, p.position[2] + h));
        return std::max(planarRadius(p.position), band + m_toolRadius) + m_options.clearance;
    }
    if (!m_options.dynamicSafetyRadius || !m_options.sliceContours)
        return m_safe;
    const auto it = m_radiusTable.find(layer);
    if (it == m_radiusTable.end())
        return m_safe;
    return std::max(planarRadius(p.position), std::max(it->second, m_tableMax) + m_toolRadius) +
           m_options.clearance;
}

float FinishLayerLinker::linkRetractRadius(const FinishPathPoint &w, const FinishPathPoint &n) const
{
    if (m_options.fast && m_options.geometry) {
        const float h = m_diameter / 2 + 0.001f;
        // The band spans both heights, since the tool passes over everything between w and n.
        const float band = float(maxRadiusInAxialRange(*m_options.geometry,
                                                       std::min(w.position[2], n.position[2]) - h,
                                                       std::max(w.position[2], n.position[2]) + h));
        return std::max({band + m_toolRadius, planarRadius(w.position), planarRadius(n.position)}) +
               m_options.clearance;
    }
    return std::max(retractRadiusAt(n.tag, n), retractRadiusAt(w.tag, w));
}

// Brings a pose into the frame of the contours. The direction gets only the matrix part, without
// any shift: (1, 0, 0) becomes (m[0], m[1], m[2]) before it is normalised.
FinishPathPoint FinishLayerLinker::toModel(const FinishPathPoint &p) const
{
    FinishPathPoint out = p;
    const auto q = toModelFrame(m_mds, vec(p.position));
    Vec3 d{};
    for (std::size_t c = 0; c < 3; ++c)
        d[c] = m_mds.m[c] * p.direction[0] + m_mds.m[3 + c] * p.direction[1] +
               m_mds.m[6 + c] * p.direction[2];
    normalised(d);
    for (int i = 0; i < 3; ++i) {
        out.position[i] = q[std::size_t(i)];
        out.direction[i] = d[std::size_t(i)];
    }
    return out;
}

// The move as the program writes it, proven clear of the mesh: the writer's re-check would
// otherwise fail the job on a link that only the contour tests passed.
bool FinishLayerLinker::meshClear(const FinishPathPoint &from, const FinishPathPoint &to) const
{
    if (!m_options.geometry)
        return true;
    const double tolerance = m_options.fast || m_options.simplify ? 0.005 : 0.009;
    double length = 0;
    return checkPathPointTransfer(*m_options.geometry, m_tool, from, to, tolerance, length, false);
}

// Collects the contours from one slice below the lower index to one above the higher: for 4 and 5
// the slices 3 to 6, skipping absent ones. The pointers lead into m_contours and must not outlive
// the linker.
std::vector<const ProjectedContours *> FinishLayerLinker::neighbourContours(std::int32_t a,
                                                                            std::int32_t b) const
{
    std::vector<const ProjectedContours *> lists;
    // 64-bit arithmetic keeps the step of one from overflowing at the ends of the index range.
    const std::int64_t lo = std::int64_t(std::min(a, b)) - 1;
    const std::int64_t hi = std::int64_t(std::max(a, b)) + 1;
    for (auto it = m_contours.lower_bound(std::int32_t(std::max<std::int64_t>(lo, INT32_MIN)));
         it != m_contours.end() && it->first <= hi; ++it)
        lists.push_back(&it->second);
    return lists;
}

// Decides whether the tool may go from w to n without lifting. Cheap tests on tag, distance and
// angle come before the mesh and contour sweeps. Only neighbouring layers qualify, and both need
// known contours.
bool FinishLayerLinker::tryDirectLayerLink(const FinishPathPoint &w, const FinishPathPoint &n) const
{
    if (m_options.fast || !m_options.adaptiveLinks || !m_options.sliceContours)
        return false;
    if (std::llabs(std::int64_t(n.tag) - std::int64_t(w.tag)) != 1)
        return false;
    float dist = 0;
    for (int i = 0; i < 3; ++i)
        dist += (n.position[i] - w.position[i]) * (n.position[i] - w.position[i]);
    if (std::sqrt(dist) > m_options.linkMaxDistance)
        return false;
    Vec3 dw = vec(w.direction), dn = vec(n.direction);
    normalised(dw);
    normalised(dn);
    const float dot = std::clamp(dw[0] * dn[0] + dw[1] * dn[1] + dw[2] * dn[2], -1.0f, 1.0f);
    if (std::acos(dot) > m_options.linkMaxAngle * 0.017453292f)
        return false;
    if (m_options.geometry) {
        if (!checkPlanningPoseSweep(*m_options.geometry, m_tool, planningPose(w), planningPose(n),
                                    true, 1024))
            return false;
        // The entry is tested as a cutting move because buildExportList writes it that way.
        FinishPathPoint cut = n;
        cut.retract = 0;
        if (!meshClear(w, cut))
            return false;
    }
    if (!m_contours.count(w.tag) || !m_contours.count(n.tag))
        return false;
    // The shank test starts one tip diameter up the axis, as the tip itself works at the surface.
    return !shankSweepHitsContours(toModel(w), toModel(n), neighbourContours(w.tag, n.tag), m_frame,
                                   m_length, m_tipDiameter);
}

// An empty result means no link. The caller skips the first pose and the layer's own first pose,
// so the plan has to start at w and end at n.
std::vector<PlanningToolPose> FinishLayerLinker::planFastLayerLink(const FinishPathPoint &w,
                                                                   const FinishPathPoint &n) const
{
    if (!m_options.geometry)
        return {};
    double a[3] = {w.direction[0], w.direction[1], w.direction[2]};
    double b[3] = {n.direction[0], n.direction[1], n.direction[2]};
    return planSafeTransfer(*m_options.geometry, m_tool, planningPose(w), planningPose(n), a, b,
                            0.1, m_options.linkMaxDistance, true)
        .poses;
}

// Tries a link that lifts both ends by the fraction f of the way to their retract points, then
// crosses. With w at x = 20, wr at x = 36 and f = 1/8, the lifted point is at x = 22. The outputs
// wl and nl are written only on success.
bool FinishLayerLinker::tryLiftedLink(float f, const FinishPathPoint &w, const FinishPathPoint &wr,
                                      const FinishPathPoint &n, const FinishPathPoint &nr,
                                      const std::vector<const ProjectedContours *> &lists,
                                      FinishPathPoint &wl, FinishPathPoint &nl) const
{
    FinishPathPoint a = w, b = n;
    for (int i = 0; i < 3; ++i) {
        a.position[i] = (1 - f) * w.position[i] + f * wr.position[i];
        b.position[i] = (1 - f) * n.position[i] + f * nr.position[i];
    }
    a.retract = b.retract = 1;
    a.tag = b.tag = n.tag;
    const FinishPathPoint mw = toModel(w), ma = toModel(a), mb = toModel(b), mn = toModel(n);
    // The lifted poses are checked on their own because the sweeps below leave out their end
    // poses.
    for (const ProjectedContours *list : lists)
        if (shankHitsContours(vec(ma.position), vec(ma.direction), *list, m_frame, m_length, 0) ||
            shankHitsContours(vec(mb.position), vec(mb.direction), *list, m_frame, m_length, 0))
            return false;
    if (shankSweepHitsContours(mw, ma, lists, m_frame, m_length, 0) ||
        shankSweepHitsContours(ma, mb, lists, m_frame, m_length, 0) ||
        shankSweepHitsContours(mb, mn, lists, m_frame, m_length, 0))
        return false;
    if (m_options.geometry) {
        // Proven by the continuous sweep, so the writer checks them the same way.
        a.marker[1] = b.marker[1] = 1;
        FinishPathPoint arrival = n;
        arrival.retract = 1;
        arrival.marker[1] = 1;
        if (!meshClear(w, a) || !meshClear(a, b) || !meshClear(b, arrival))
            return false;
    }
    wl = a;
    nl = b;
    return true;
}

// Builds the whole path: an approach, the first layer, a link before each later layer, and a final
// retract. The layers are taken by value because closed loops may be rotated to a better entry.
// Empty ones are removed first, so front() is valid throughout; with none left the result is
// empty.
std::vector<FinishPathPoint>
FinishLayerLinker::buildExportList(std::vector<std::vector<FinishPathPoint>> layers,
                                   FinishLinkStats &stats, JobContext *job) const
{
    std::vector<FinishPathPoint> e;
    layers.erase(
        std::remove_if(layers.begin(), layers.end(), [](const auto &l) { return l.empty(); }),
        layers.end());
    if (layers.empty())
        return e;
    const MeshCollisionGeometry *mesh = m_options.geometry;
    {
        const FinishPathPoint &p0 = layers[0][0];
        appendFinishPose(e, retractPointAtRadius(p0, retractRadiusAt(p0.tag, p0)));
        FinishPathPoint rapid = p0;
        rapid.retract = 1;
        appendFinishPose(e, rapid);
        for (const FinishPathPoint &p : layers[0])
            appendFinishPose(e, p);
    }
    for (std::size_t k = 1; k < layers.size(); ++k) {
        if (job) {
            job->throwIfCancelled();
            job->progress(double(k) / double(layers.size()));
        }
        std::vector<FinishPathPoint> &lk = layers[k];
        // A copy, since appending to the list may move its storage.
        const FinishPathPoint w = e.back();
        std::vector<PlanningToolPose> link;
        bool found = false;
        bool examinedFirst = false;
        if (m_options.adaptiveLinks && mesh) {
            for (const auto &[i, score] :
                 closedEntryCandidates(w, lk, m_options.linkMaxDistance, m_options.linkMaxAngle)) {
                (void)score;
                ++stats.candidateChecks;
                if (i == 0)
                    examinedFirst = true;
                if (m_options.fast) {
                    link = planFastLayerLink(w, lk[i]);
                    found = !link.empty();
                } else {
                    found = tryDirectLayerLink(w, lk[i]);
                }
                if (!found)
                    continue;
                if (i != 0) {
                    ++stats.reselectedEntries;
                    if (isClosedLayerLoop(lk) && i + 1 < lk.size()) {
                        // Makes entry i the new start of the loop. A B C D A with i = 2 becomes C
                        // D A B C. The closing copy of the old start is kept, because the first
                        // one may carry a different retract flag.
                        lk.front() = lk.back();
                        std::rotate(lk.begin(), lk.begin() + std::ptrdiff_t(i), lk.end() - 1);
                        lk.back() = lk.front();
                        lk.front().retract = 0;
                    }
                }
                break;
            }
        }
        const FinishPathPoint n = lk.front();
        if (m_options.fast && mesh && m_options.adaptiveLinks) {
            // If index 0 was among the candidates, its plan has already failed and is not
            // repeated.
            if (!found && !examinedFirst)
                link = planFastLayerLink(w, n);
            if (!link.empty()) {
                for (std::size_t j = 1; j < link.size(); ++j) {
                    FinishPathPoint p;
                    for (int c = 0; c < 3; ++c) {
                        p.position[c] = float(link[j].tip[c]);
                        p.direction[c] = float(link[j].axis[c]);
                    }
                    p.retract = 0;
                    p.tag = n.tag;
                    p.marker[0] = 1;
                    p.marker[1] = 0;
                    appendFinishPose(e, p);
                }
                for (std::size_t j = 1; j < lk.size(); ++j)
                    appendFinishPose(e, lk[j]);
                ++stats.directLinks;
                continue;
            }
        }
        // A candidate at index 0 already gave the direct answer for this entry.
        const bool direct =
            !m_options.fast && (found || (!examinedFirst && tryDirectLayerLink(w, n)));
        if (direct) {
            FinishPathPoint cut = n;
            cut.retract = 0;
            appendFinishPose(e, cut);
            for (std::size_t j = 1; j < lk.size(); ++j)
                appendFinishPose(e, lk[j]);
            ++stats.directLinks;
            continue;
        }
        ++stats.retractLinks;
        const float rLink = linkRetractRadius(w, n);
        const FinishPathPoint wr = retractPointAtRadius(w, rLink);
        const FinishPathPoint nr = retractPointAtRadius(n, rLink);
        // The small lift needs contours for both layers; without them the link goes round the
        // safety cylinder.
        if (m_options.sliceContours && m_contours.count(w.tag) && m_contours.count(n.tag)) {
            const auto lists = neighbourContours(w.tag, n.tag);
            FinishPathPoint wl, nl;
            float lo = 0, hi = -1;
            // Finds the first fraction that passes and keeps the last that failed as the lower
            // bound. Failing at 1/16 and 1/8 and passing at 1/4 leaves 0.125 to 0.25, which five
            // halvings narrow to about 0.004.
            for (float f : {1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2, 3.0f / 4, 1.0f}) {
                if (tryLiftedLink(f, w, wr, n, nr, lists, wl, nl)) {
                    hi = f;
                    break;
                }
                lo = f;
            }
            if (hi > 0) {
                for (int step = 0; step < 5; ++step) {
                    const float mid = (lo + hi) / 2;
                    FinishPathPoint a, b;
                    if (tryLiftedLink(mid, w, wr, n, nr, lists, a, b)) {
                        // wl and nl change together with hi, so the link written below is one that
                        // passed the tests, even if lower fractions pass and fail irregularly.
                        hi = mid;
                        wl = a;
                        nl = b;
                    } else {
                        lo = mid;
                    }
                }
                noteRadius(stats, std::max(planarRadius(wl.position), planarRadius(nl.position)));
                appendFinishPose(e, wl);
                appendFinishPose(e, nl);
                FinishPathPoint arrival = n;
                arrival.retract = 1;
                // Carries over the marker under which the arrival move was checked.
                arrival.marker[1] = nl.marker[1];
                appendFinishPose(e, arrival);
                for (const FinishPathPoint &p : lk)
                    appendFinishPose(e, p);
                continue;
            }
        }
        // The detour must clear the whole mesh, not just the layers involved, because it turns the
        // tool about the part.
        const float r =
            mesh ? std::max(m_safe, float(mesh->maxRadius) + m_toolRadius + m_options.clearance)
                 : m_safe;
        noteRadius(stats, r);
        // Order matters here: lift along the tool's own axis, shift sideways onto the ray through
        // the z axis, turn at w's height, change height at full radius, then undo the shift and
        // descend. Height changes only out on the cylinder. The link poses take the tag of the
        // layer being entered.
        FinishPathPoint wUp = alongAxisTo(w, r);
        wUp.tag = n.tag;
        FinishPathPoint wAcross = onCylinder(w, w, r, w.position[2]);
        wAcross.tag = n.tag;
        FinishPathPoint arcEnd = onCylinder(n, n, r, w.position[2]);
        FinishPathPoint nAcross = onCylinder(n, n, r, n.position[2]);
        FinishPathPoint nUp = alongAxisTo(n, r);
        FinishPathPoint arrival = n;
        arrival.retract = 1;
        appendFinishPose(e, wUp);
        appendFinishPose(e, wAcross);
        appendSafetyArc(e, wAcross, arcEnd, n.tag, r);
        appendFinishPose(e, nAcross);
        appendFinishPose(e, nUp);
        appendFinishPose(e, arrival);
        for (const FinishPathPoint &p : lk)
            appendFinishPose(e, p);
    }
    qCInfo(lcFourAxisFinish, "Finish layer entries: reselected=%llu; candidate checks=%llu",
           static_cast<unsigned long long>(stats.reselectedEntries),
           static_cast<unsigned long long>(stats.candidateChecks));
    // The first layer is not empty, so a last pose exists.
    const FinishPathPoint last = e.back();
    appendFinishPose(e, retractPointAtRadius(last, retractRadiusAt(last.tag, last)));
    return e;
}

} // namespace fouraxis
