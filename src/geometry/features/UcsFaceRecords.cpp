/*
 * Carries face records between model and user coordinates, measures their boxes and heights from
 * the mesh vertices, and joins hole walls on one axis into numbered groups. The usual path is
 * userFaceRecords: transform the records, measure them in the user frame, then group the holes,
 * each step reading what the one before wrote. Records already in hand can instead be taken back
 * to the model or moved by a matrix, with sizes scaled as well in the latter case. Faces are found
 * by their id, starting at 1, while the model and user record lists are matched by position.
 */
#include "UcsFaceRecords.h"

#include "../FinitePoint.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace features {

namespace {

constexpr double kTwoPi = 6.283185307179586;

glm::vec3 point(const glm::mat4 &m, const glm::vec3 &p)
{
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// The w of 0 leaves the translation out. The result is not normalised, so its length follows the
// scale of the matrix.
glm::vec3 direction(const glm::mat4 &m, const glm::vec3 &d)
{
    return glm::vec3(m * glm::vec4(d, 0.0f));
}

// Expects a record in the user frame after its bounds are measured, since both the height and the
// vertical test refer to the user z.
bool isHoleWall(const FaceRecord &r)
{
    const bool wallKind =
        r.surfaceKind == SurfaceKind::Cylinder ||
        (r.surfaceKind == SurfaceKind::Cone && std::fabs(r.semiAngle) < 1.0 * 0.017453292519943295);
    return wallKind && r.facesInward && r.blendMark == 0 && r.radius > 0.01 && r.height > 0.01 &&
           Face::isInclinedBy(r, 1.0) == Face::VERT;
}

bool coaxial(const FaceRecord &a, const FaceRecord &b)
{
    const double la = glm::length(glm::dvec3(a.axis));
    const double lb = glm::length(glm::dvec3(b.axis));
    if (!(la >= 1e-6) || !(lb >= 1e-6))
        return false;
    // The absolute value lets opposed axes match. The limit is about 15 degrees, which is loose,
    // but the candidates have already passed the 1 degree vertical test.
    if (std::fabs(glm::dot(glm::dvec3(a.axis), glm::dvec3(b.axis))) / (la * lb) <= 0.9659)
        return false;
    // Compares the axis points in plan only, which works because the axes are close to vertical;
    // their heights do not matter.
    const double plan =
        std::hypot(double(a.axisPoint.x) - b.axisPoint.x, double(a.axisPoint.y) - b.axisPoint.y);
    // The last term is the gap between the height ranges, negative when they overlap. Ranges 0 to
    // 10 and 10.05 to 20 leave 0.05 and still join.
    return plan <= 0.1 && std::fabs(a.radius - b.radius) <= 0.1 &&
           std::max(a.axialMin, b.axialMin) - std::min(a.axialMax, b.axialMax) <= 0.1;
}

double faceHeight(const FaceRecord &r)
{
    // Without a usable height range the centroid stands in.
    if (std::isfinite(r.zMin) && std::isfinite(r.zMax) && r.zMin <= r.zMax)
        return 0.5 * (r.zMin + r.zMax);
    return r.centroid.z;
}

bool isFloorOf(const FaceRecord &r, double lowest)
{
    if (r.surfaceKind != SurfaceKind::Plane || Face::isInclinedBy(r, 1.0) != Face::HORIZ)
        return false;
    const double len = glm::length(glm::dvec3(r.axis));
    // The plane's axis must point up, and its middle height may differ from the lowest point of
    // the hole by up to 0.15.
    return std::isfinite(len) && len > 1e-6 && r.axis.z / len > 0.0 &&
           std::fabs(faceHeight(r) - lowest) <= 0.15;
}

// Follows the parents to the root and shortens the path on the way by pointing each visited entry
// at its grandparent.
int findRoot(std::vector<int> &parent, int i)
{
    while (parent[static_cast<std::size_t>(i)] != i) {
        parent[static_cast<std::size_t>(i)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        i = parent[static_cast<std::size_t>(i)];
    }
    return i;
}

} // namespace

glm::vec3 normalizeOr(const glm::vec3 &v, const glm::vec3 &fallback)
{
    // A NaN or infinite component makes the length non-finite, so it takes the fallback just as a
    // near-zero vector does.
    const float len = glm::length(v);
    return std::isfinite(len) && len > 1e-6f ? v / len : fallback;
}

UcsTransform makeUcsTransform(const glm::mat4 &meshWorld, const glm::mat4 *axisNodeWorld)
{
    UcsTransform t;
    // Without an axis node the world frame itself serves as the user frame.
    t.modelToUcs = axisNodeWorld ? glm::inverse(*axisNodeWorld) * meshWorld : meshWorld;
    t.ucsToModel = glm::inverse(t.modelToUcs);
    // The user z direction seen from the model. It is normalised because the inverse matrix may
    // carry a scale.
    t.toolAxis = normalizeOr(direction(t.ucsToModel, {0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 1.0f});
    return t;
}

// Succeeds when the three columns are equally long within 1e-5 of the longest and square to each
// other. A mirroring matrix passes too, as no sign is checked. On failure the scale is 0.
bool uniformScale(const glm::mat4 &m, double &scale)
{
    scale = 0.0;
    const glm::dvec3 c[3] = {glm::dvec3(m[0]), glm::dvec3(m[1]), glm::dvec3(m[2])};
    const double l[3] = {glm::length(c[0]), glm::length(c[1]), glm::length(c[2])};
    const double big = std::max({l[0], l[1], l[2]});
    const double small = std::min({l[0], l[1], l[2]});
    if (!std::isfinite(big) || !std::isfinite(small) || small <= 1e-9)
        return false;
    if (big - small > std::max(big * 1e-5, 1e-9))
        return false;
    // The dot products grow with the square of the scale, so the limit does as well; this keeps
    // the squareness test the same for small and large scales.
    const double limit = big * big * 1e-5;
    if (std::fabs(glm::dot(c[0], c[1])) > limit || std::fabs(glm::dot(c[0], c[2])) > limit ||
        std::fabs(glm::dot(c[1], c[2])) > limit)
        return false;
    const double s = (l[0] + l[1] + l[2]) / 3.0;
    if (!std::isfinite(s) || s <= 1e-9)
        return false;
    scale = s;
    return true;
}

// Source and destination must be different records, because the destination's vectors are cleared
// before the source's are read. One non-finite result discards them all.
bool transformWidthVectors(const glm::mat4 &m, const FaceRecord &source, FaceRecord &destination,
                           double &longest)
{
    destination.widthVectors.clear();
    longest = 0.0;
    if (source.widthVectors.empty())
        return false;
    const glm::dmat3 turn{glm::dmat4(m)};
    double most = 0.0;
    for (const glm::dvec3 &v : source.widthVectors) {
        const glm::dvec3 u = turn * v;
        const double len = glm::length(u);
        if (!std::isfinite(len)) {
            destination.widthVectors.clear();
            return false;
        }
        destination.widthVectors.push_back(u);
        most = std::max(most, len);
    }
    longest = most;
    // A longest vector of 0.01 or less also returns false, but then the vectors stay in the
    // destination and the caller has to clear them.
    return std::isfinite(most) && most > 0.01;
}

// Moves the axis, the points and the group width only. Radius, height, area, height ranges and
// hole fields are copied as they are; the bounds and grouping steps refresh some of them later.
FaceRecord transformFaceRecord(const UcsTransform &t, const FaceRecord &record)
{
    const glm::mat4 &m = t.modelToUcs;
    FaceRecord out = record;
    out.axis = direction(m, record.axis);
    out.centroid = point(m, record.centroid);
    out.axisPoint = point(m, record.axisPoint);
    if (!record.hasGroupWidth)
        return out;
    out.widthPointA = point(m, record.widthPointA);
    out.widthPointB = point(m, record.widthPointB);
    double longest = 0.0;
    double scale = 0.0;
    // The vectors come first because they stay right under uneven scaling, where another one may
    // become the longest: (2, 0, 0) and (0, 1, 0) with y tripled give a width of 3, not 2.
    if (transformWidthVectors(m, record, out, longest)) {
        out.groupWidth = longest;
    } else if (record.widthVectors.empty() && uniformScale(m, scale)) {
        out.groupWidth = record.groupWidth * scale;
        if (!std::isfinite(out.groupWidth) || !(out.groupWidth > 0.01)) {
            out.hasGroupWidth = false;
            out.groupWidth = 0.0;
        }
    } else {
        out.hasGroupWidth = false;
        out.groupWidth = 0.0;
        out.widthVectors.clear();
    }
    return out;
}

std::vector<FaceRecord> transformFaceRecords(const UcsTransform &t,
                                             const std::vector<FaceRecord> &records)
{
    std::vector<FaceRecord> out;
    out.reserve(records.size());
    for (const FaceRecord &r : records)
        out.push_back(transformFaceRecord(t, r));
    return out;
}

// Swaps the two matrices and reuses the forward path. Heights, bounds and hole fields keep their
// user frame values, and toolAxis keeps its default, which the transform does not read.
std::vector<FaceRecord> modelFaceRecordsOf(const std::vector<FaceRecord> &ucsRecords,
                                           const glm::mat4 &modelToUcs)
{
    UcsTransform back;
    back.modelToUcs = glm::inverse(modelToUcs);
    back.ucsToModel = modelToUcs;
    return transformFaceRecords(back, ucsRecords);
}

std::vector<FaceRecord> movedFaceRecords(const glm::mat4 &m, const std::vector<FaceRecord> &records,
                                         const std::vector<glm::vec3> &movedPositions,
                                         const std::vector<float> &faceIds)
{
    UcsTransform t;
    t.modelToUcs = m;
    t.ucsToModel = glm::inverse(m);
    const glm::dmat3 linear{glm::dmat4(m)};
    // Plane normals need the inverse transpose to stay square to their plane under uneven scaling;
    // the axes of other surfaces move with the plain matrix.
    const glm::dmat3 normals = glm::transpose(glm::inverse(linear));
    double scale = 0.0;
    const bool similar = uniformScale(m, scale);
    if (!similar)
        scale = std::cbrt(std::fabs(glm::determinant(linear)));
    // A z that depends on z alone moves a height range without the vertices.
    const bool zApart = std::fabs(linear[0][2]) <= 1e-6 * scale &&
                        std::fabs(linear[1][2]) <= 1e-6 * scale && std::fabs(linear[2][2]) > 1e-9;
    const auto movedZ = [&](double z) { return linear[2][2] * z + double(m[3][2]); };
    std::vector<FaceRecord> out;
    out.reserve(records.size());
    for (const FaceRecord &r : records) {
        FaceRecord o = transformFaceRecord(t, r);
        const glm::dvec3 axis(r.axis);
        const double length = glm::length(axis);
        const bool hasAxis = std::isfinite(length) && length > 1e-6;
        double across = scale;
        double along = scale;
        if (hasAxis) {
            const glm::dvec3 turned =
                r.surfaceKind == SurfaceKind::Plane ? normals * axis : linear * axis;
            o.axis = normalizeOr(glm::vec3(turned), o.axis);
            if (!similar) {
                double diameter = 0.0;
                // A radius of 1 turns the result into a plain factor across the axis. With factors
                // 2, 3 and 5 and an axis along z, across is 2 and along is 5, so radius 4 becomes
                // 8 and height 10 becomes 50.
                if (projectedHoleDiameter(m, r, 1.0, diameter))
                    across = diameter / 2.0;
                along = glm::length(linear * (axis / length));
            }
        }
        o.radius *= across;
        o.holeRadius *= across;
        o.majorRadius *= across;
        o.blendSize *= across;
        o.height *= along;
        o.holeDepth *= along;
        o.area *= scale * scale;
        if (zApart) {
            // A negative z factor swaps the ends: 2 to 5 times -1 must become -5 to -2. The braces
            // choose the overload that returns values; with plain arguments the result would refer
            // to temporaries that are gone.
            const auto [low, high] = std::minmax({movedZ(r.zMin), movedZ(r.zMax)});
            o.zMin = low;
            o.zMax = high;
            const auto [axialLow, axialHigh] =
                std::minmax({movedZ(r.axialMin), movedZ(r.axialMax)});
            o.axialMin = axialLow;
            o.axialMax = axialHigh;
        }
        out.push_back(std::move(o));
    }
    // The positions are already moved, hence the identity. Measured heights replace the estimates
    // above, which remain for faces without vertices.
    computeUcsFaceBounds(movedPositions, faceIds, glm::mat4(1.0f), out);
    return out;
}

void computeUcsFaceBounds(const std::vector<glm::vec3> &positions,
                          const std::vector<float> &faceIds, const glm::mat4 &modelToUcs,
                          std::vector<FaceRecord> &records)
{
    // Boxes are cleared before the early return, so they never stay from an earlier mesh; the
    // height ranges are left alone when nothing is measured.
    for (FaceRecord &r : records) {
        r.boxMin = r.boxMax = glm::dvec3(0.0);
        r.boxValid = false;
    }
    if (records.empty() || positions.empty() || faceIds.empty())
        return;
    std::unordered_map<std::int32_t, std::size_t> at;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].faceId > 0)
            at[records[i].faceId] = i;
    // Collected apart from the record so that its old heights survive when no vertex of the face
    // has a finite z.
    struct Span
    {
        double low = std::numeric_limits<double>::max();
        double high = -std::numeric_limits<double>::max();
        bool hasHeight = false;
        bool invalid = false;
    };
    std::vector<Span> spans(records.size());
    const glm::dmat4 m(modelToUcs);
    const std::size_t n = std::min(positions.size(), faceIds.size());
    for (std::size_t k = 0; k < n; ++k) {
        // Ids come from files: only finite whole numbers in int range name a face.
        const float v = faceIds[k];
        // The upper bound keeps the cast below within the 32-bit range; 2.5 or NaN is skipped and
        // does not fail the call.
        if (!std::isfinite(v) || v < 1.0f || v > 2.0e9f || std::floor(v) != v)
            continue;
        const auto found = at.find(static_cast<std::int32_t>(v));
        if (found == at.end())
            continue;
        FaceRecord &r = records[found->second];
        Span &s = spans[found->second];
        const glm::dvec3 p(m * glm::dvec4(glm::dvec3(positions[k]), 1.0));
        if (!geometry::isFinitePoint(p)) {
            // Only noted here, because a later good vertex could set boxValid again; the loop at
            // the end has the last word.
            s.invalid = true;
        } else if (r.boxValid) {
            r.boxMin = glm::min(r.boxMin, p);
            r.boxMax = glm::max(r.boxMax, p);
        } else {
            r.boxMin = r.boxMax = p;
            r.boxValid = true;
        }
        if (std::isfinite(p.z)) {
            s.hasHeight = true;
            s.low = std::min(s.low, p.z);
            s.high = std::max(s.high, p.z);
        }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        FaceRecord &r = records[i];
        const Span &s = spans[i];
        if (s.invalid)
            r.boxValid = false;
        if (s.hasHeight && s.low <= s.high) {
            r.zMin = s.low;
            r.zMax = s.high;
            // Takes the z range as the range along the axis, which fits upright walls. For a
            // tilted cylinder the height is its rise in z, not its length.
            if (r.surfaceKind == SurfaceKind::Cylinder || r.surfaceKind == SurfaceKind::Cone) {
                r.axialMin = s.low;
                r.axialMax = s.high;
                r.height = std::fabs(s.high - s.low);
            }
        }
    }
}

// Hole walls that share an axis are joined pair by pair, and a group becomes a hole when it closes
// round or was a hole in the model already. The records must have user frame bounds by now, and
// modelRecords must list the same faces in the same order.
void groupCoaxialHoles(const std::vector<FaceRecord> &modelRecords,
                       const std::vector<std::vector<std::int32_t>> &neighbours,
                       std::vector<FaceRecord> &ucsRecords)
{
    for (FaceRecord &r : ucsRecords) {
        r.isHoleFace = r.hasFlatBottom = false;
        r.holeGroup = -1;
        r.holeRadius = r.holeDepth = 0.0;
    }
    std::vector<int> candidates;
    for (std::size_t i = 0; i < ucsRecords.size(); ++i)
        if (isHoleWall(ucsRecords[i]))
            candidates.push_back(static_cast<int>(i));
    const auto modelGroup = [&](int position) {
        return static_cast<std::size_t>(position) < modelRecords.size()
                   ? modelRecords[static_cast<std::size_t>(position)].holeGroup
                   : -1;
    };
    const std::size_t c = candidates.size();
    std::vector<int> parent(c);
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t i = 0; i < c; ++i)
        for (std::size_t j = i + 1; j < c; ++j) {
            const int a = candidates[i];
            const int b = candidates[j];
            // Walls grouped in the model stay together even if the user frame test would part
            // them. Only numbers above 0 name a group, so two walls at -1 do not match.
            const bool sameGroup = modelGroup(a) > 0 && modelGroup(a) == modelGroup(b);
            if (sameGroup || coaxial(ucsRecords[static_cast<std::size_t>(a)],
                                     ucsRecords[static_cast<std::size_t>(b)])) {
                const int ri = findRoot(parent, static_cast<int>(i));
                const int rj = findRoot(parent, static_cast<int>(j));
                // The smaller index becomes the root. Joining is transitive: radii 5, 5.08 and
                // 5.16 form one group through the middle wall, although the outer two differ by
                // more than 0.1.
                if (ri != rj)
                    parent[static_cast<std::size_t>(std::max(ri, rj))] = std::min(ri, rj);
            }
        }
    // Groups in the order of their first candidate; a root is always its group's first.
    std::vector<std::vector<int>> groups;
    std::vector<int> groupOfRoot(c, -1);
    for (std::size_t i = 0; i < c; ++i) {
        const int root = findRoot(parent, static_cast<int>(i));
        if (groupOfRoot[static_cast<std::size_t>(root)] < 0) {
            groupOfRoot[static_cast<std::size_t>(root)] = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<std::size_t>(groupOfRoot[static_cast<std::size_t>(root)])].push_back(
            candidates[i]);
    }
    std::int32_t number = 0;
    for (const std::vector<int> &group : groups) {
        bool known = false;
        double span = 0.0;
        for (int p : group) {
            if (static_cast<std::size_t>(p) < modelRecords.size() &&
                modelRecords[static_cast<std::size_t>(p)].isHoleFace)
                known = true;
            span += std::max(ucsRecords[static_cast<std::size_t>(p)].angularSpan, 0.0);
        }
        // Two half walls add up to a full turn and pass. A single half wall, about 3.14, is left
        // out unless the model marks it as a hole face.
        if (!known && span < kTwoPi - 0.1)
            continue;
        // Counted only for groups that are kept, so hole numbers run from 1 without gaps.
        ++number;
        double radius = 0.0;
        double lowest = std::numeric_limits<double>::infinity();
        double highest = -std::numeric_limits<double>::infinity();
        std::vector<std::int32_t> ids;
        for (int p : group) {
            const FaceRecord &r = ucsRecords[static_cast<std::size_t>(p)];
            radius += r.radius;
            lowest = std::min(lowest, r.axialMin);
            highest = std::max(highest, r.axialMax);
            ids.push_back(r.faceId);
        }
        // The hole takes the mean of its walls' radii: 5 and 5.08 give 5.04.
        radius /= static_cast<double>(group.size());
        const double depth = std::fabs(highest - lowest);
        bool flat = false;
        if (!ids.empty() && !neighbours.empty() && std::isfinite(lowest)) {
            for (std::int32_t id : ids) {
                if (flat || id <= 0 || static_cast<std::size_t>(id) > neighbours.size())
                    continue;
                for (std::int32_t d : neighbours[static_cast<std::size_t>(id) - 1]) {
                    // Walls of the same group are no floor; any other neighbour may be.
                    if (d <= 0 || std::find(ids.begin(), ids.end(), d) != ids.end())
                        continue;
                    const FaceRecord *floor = findFaceRecord(ucsRecords, d);
                    // One upward plane at the lowest point is enough for the whole group to count
                    // as flat-bottomed.
                    if (floor && isFloorOf(*floor, lowest)) {
                        flat = true;
                        break;
                    }
                }
            }
        }
        for (int p : group) {
            FaceRecord &r = ucsRecords[static_cast<std::size_t>(p)];
            r.isHoleFace = true;
            r.hasFlatBottom = flat;
            r.holeGroup = number;
            r.holeRadius = radius;
            r.holeDepth = depth;
        }
    }
}

// The matrix turns a circle round the face's axis into an ellipse; this returns the ellipse's
// short diameter. On an early failure the diameter is 0, and a result of 0.01 or less also returns
// false.
bool projectedHoleDiameter(const glm::mat4 &m, const FaceRecord &face, double radius,
                           double &diameter)
{
    diameter = 0.0;
    if (!std::isfinite(radius) || radius <= 0.01)
        return false;
    glm::dvec3 a(face.axis);
    const double la = glm::length(a);
    if (!std::isfinite(la) || la <= 1e-9)
        return false;
    a /= la;
    // The helper direction must not run along the axis, or the cross product would vanish; x takes
    // over once the axis is close to z.
    const glm::dvec3 h = std::fabs(a.z) < 0.9 ? glm::dvec3(0, 0, 1) : glm::dvec3(1, 0, 0);
    glm::dvec3 u = glm::cross(a, h);
    const double lu = glm::length(u);
    if (!std::isfinite(lu) || lu <= 1e-9)
        return false;
    u /= lu;
    glm::dvec3 v = glm::cross(a, u);
    const double lv = glm::length(v);
    if (!std::isfinite(lv) || lv <= 1e-9)
        return false;
    v /= lv;
    const glm::dmat4 md(m);
    const glm::dvec3 u2(md * glm::dvec4(u, 0.0));
    const glm::dvec3 v2(md * glm::dvec4(v, 0.0));
    const double p = glm::dot(u2, u2);
    const double q = glm::dot(u2, v2);
    const double r = glm::dot(v2, v2);
    if (!std::isfinite(p) || !std::isfinite(q) || !std::isfinite(r))
        return false;
    // The smaller eigenvalue of the matrix p, q, q, r is the squared short half-axis of a unit
    // circle's image. With u2 and v2 square and 3 and 2 long, it is (13 - 5) / 2 = 4, so s is 2.
    // The inner and outer max keep rounding from putting a negative number under a root.
    const double s = std::sqrt(
        std::max(0.0, ((p + r) - std::sqrt(std::max(0.0, 4 * q * q + (p - r) * (p - r)))) * 0.5));
    if (!std::isfinite(s) || s <= 1e-9)
        return false;
    diameter = 2.0 * radius * s;
    return std::isfinite(diameter) && diameter > 0.01;
}

std::vector<FaceRecord> userFaceRecords(const UcsTransform &t,
                                        const std::vector<FaceRecord> &modelRecords,
                                        const std::vector<std::vector<std::int32_t>> &neighbours,
                                        const std::vector<glm::vec3> &positions,
                                        const std::vector<float> &faceIds)
{
    std::vector<FaceRecord> ucs = transformFaceRecords(t, modelRecords);
    // Must run before the grouping, which picks walls by height and joins them by axialMin and
    // axialMax, all written here in the user frame.
    computeUcsFaceBounds(positions, faceIds, t.modelToUcs, ucs);
    groupCoaxialHoles(modelRecords, neighbours, ucs);
    return ucs;
}

} // namespace features
