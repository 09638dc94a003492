/*
 * Measures how wide a group of strip-like faces is between its two long sides and stores the
 * result on the group's records. classifyGroupWidth turns the faces into boundaries, drops shapes
 * that have no clear width, chooses between a straight chord and a setback along the supports, and
 * calls Boundary::measureWidthTo. That method seeds a WidthSampling with the closest distance and
 * samples both sides into it, so extremes and vectors build up over two passes.
 * mergeSphericalCorners reads the stored widths and group ids, so it finds widths to share only
 * after classification. Face ids start at 1; a record sits at id minus one.
 */
#include "internal/GroupWidths.h"

#include "internal/EdgeSmoothness.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtAlgo.hxx>
#include <Extrema_ExtFlag.hxx>
#include <Message_ProgressRange.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace {

// Lengths at or below this count as contact, and a setback part this small yields no vector.
constexpr double kWidthFloor = 0.01;

glm::dvec3 toGlm(const gp_Vec &v)
{
    return glm::dvec3(v.X(), v.Y(), v.Z());
}

bool unitOf(const gp_Vec &v, gp_Vec &unit)
{
    // The negated comparison also refuses a NaN. Squares are compared, so the shortest accepted
    // length is just above 1e-10; on refusal unit keeps its old value.
    if (!(v.SquareMagnitude() > 1e-20))
        return false;
    unit = v.Normalized();
    return true;
}

// A strip that starts and ends on the same supports: a ring around an edge.
bool sidesRing(const std::vector<Boundary> &b)
{
    return b.size() == 4 && !boundariesTouch(b[0], b[1]) && boundariesTouch(b[2], b[0]) &&
           boundariesTouch(b[2], b[1]) && boundariesTouch(b[3], b[0]) &&
           boundariesTouch(b[3], b[1]);
}

// Zero, negative and too large ids give null, including the -1 that stands for no support face in
// classifyGroupWidth.
const FaceRecord *recordOfId(const std::vector<FaceRecord> &records, std::int32_t id)
{
    return id >= 1 && static_cast<std::size_t>(id) <= records.size()
               ? &records[static_cast<std::size_t>(id) - 1]
               : nullptr;
}

} // namespace

// Finds the smallest distance and one pair of closest points. Where several pairs are equally
// close, as between parallel edges, the first solution is taken. Kernel exceptions end here and
// reach the caller as false.
bool exactShapeDistance(const TopoDS_Shape &a, const TopoDS_Shape &b, double &distance, gp_Pnt &onA,
                        gp_Pnt &onB)
{
    try {
        BRepExtrema_DistShapeShape dist(a, b, Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad,
                                        Message_ProgressRange());
        if (!dist.IsDone() || dist.NbSolution() < 1)
            return false;
        const double d = dist.Value();
        if (!std::isfinite(d))
            return false;
        distance = d;
        onA = dist.PointOnShape1(1);
        onB = dist.PointOnShape2(1);
        return true;
    } catch (const Standard_Failure &) {
        return false;
    }
}

// Turns one A-to-B vector into a width. Without setback that is its length; with setback it is
// split into a part in each support plane and the larger part counts. For normals (0,0,1) and
// (1,0,0) and s = (3,0,-4), p is (-1,0,0) and q is (0,0,1), so u = -3 and v = -4. The vectors are
// (3,0,0) and (0,0,-4) and the width is 4, where the chord gives 5. A false result adds no
// vectors.
bool widthMetric(const gp_Vec &s, bool setback, const gp_Vec &nA, const gp_Vec &nB,
                 std::vector<glm::dvec3> &vectors, double &width)
{
    width = 0.0;
    if (!setback) {
        const double w = s.Magnitude();
        if (!std::isfinite(w) || w <= kWidthFloor)
            return false;
        vectors.push_back(toGlm(s));
        width = w;
        return true;
    }
    gp_Vec a, b, k, p, q;
    if (!unitOf(nA, a) || !unitOf(nB, b) || !unitOf(a.Crossed(b), k))
        return false;
    // p lies in support A across the corner line, q in support B.
    if (!unitOf(a.Crossed(k), p) || !unitOf(b.Crossed(k), q))
        return false;
    // c is the cosine between p and q, d the squared sine. Nearly parallel directions are refused
    // because u and v are divided by d.
    const double c = p.Dot(q);
    const double d = 1.0 - c * c;
    if (!std::isfinite(d) || d <= 1e-8)
        return false;
    // Closest points may be shifted along the strip without making it wider, so the part of s
    // along the corner line is removed.
    const gp_Vec across = s - k * s.Dot(k);
    const double sp = across.Dot(p), sq = across.Dot(q);
    // Solves across = p*u + q*v. Unless p and q are perpendicular, sp and sq each contain a share
    // of the other direction, which the c terms take out.
    const double u = (sp - sq * c) / d;
    const double v = (sq - sp * c) / d;
    if (!std::isfinite(u) || !std::isfinite(v))
        return false;
    // Rebuilding the vector from its two parts catches a split spoiled by rounding.
    const double residual = (across - p * u - q * v).Magnitude();
    if (!std::isfinite(residual) || residual > std::max(1e-5 * across.Magnitude(), 1e-7))
        return false;
    if (std::fabs(u) > kWidthFloor)
        vectors.push_back(toGlm(p * u));
    if (std::fabs(v) > kWidthFloor)
        vectors.push_back(toGlm(q * v));
    width = std::max(std::fabs(u), std::fabs(v));
    return width > kWidthFloor;
}

// Measures points of one boundary against the whole opposite shape and folds the widths into
// sampling without resetting it, so the other side's results survive. The first failing sample
// stops the run and sets the status; the extremes gathered so far remain.
bool sampleBoundaryDistances(WidthSampling &sampling, const Boundary &boundary,
                             const TopoDS_Shape &other, bool samplesOnA)
{
    static const std::vector<double> plain{0.2, 0.35, 0.5, 0.65, 0.8};
    std::vector<double> shared;
    // Boundaries with shared ends close up there, so they get 41 points from 1/42, about 0.024, to
    // 41/42, about 0.976. The exact ends are left out.
    for (int i = 1; i <= 41; ++i)
        shared.push_back(i / 42.0);
    const std::vector<double> &at = sampling.sharedEnds ? shared : plain;
    const auto fail = [&sampling](const char *status) {
        if (sampling.diagnostics)
            sampling.diagnostics->status = status;
        return false;
    };
    for (const BoundaryEdge &e : boundary.edges)
        for (const double t : at) {
            gp_Pnt p;
            if (!edgePointAt(e.edge, t, p))
                return fail(WidthStatus::SamplePointFailed);
            TopoDS_Shape vertex;
            try {
                BRepBuilderAPI_MakeVertex make(p);
                if (!make.IsDone())
                    return fail(WidthStatus::SampleVertexFailed);
                vertex = make.Vertex();
            } catch (const Standard_Failure &) {
                return fail(WidthStatus::SampleVertexFailed);
            }
            double d = 0.0;
            gp_Pnt onSample, onOther;
            if (!exactShapeDistance(vertex, other, d, onSample, onOther))
                return fail(WidthStatus::SampleDistanceFailed);
            // A vanishing gap is expected near a shared end, so that sample is skipped. Elsewhere
            // contact means there is no strip to measure.
            if (d <= kWidthFloor) {
                if (sampling.sharedEnds)
                    continue;
                return fail(WidthStatus::SampleDistanceTooSmall);
            }
            // The vector runs from A to B whichever side is sampled; otherwise the second pass
            // would add vectors of opposite sign.
            const gp_Vec s = samplesOnA ? gp_Vec(onSample, onOther) : gp_Vec(onOther, onSample);
            double w = 0.0;
            if (!widthMetric(s, sampling.setback, sampling.normalA, sampling.normalB,
                             sampling.vectors, w))
                return fail(WidthStatus::SampleMetricFailed);
            sampling.minimum = std::min(sampling.minimum, w);
            if (w > sampling.maximum) {
                sampling.maximum = w;
                sampling.bestA = samplesOnA ? onSample : onOther;
                sampling.bestB = samplesOnA ? onOther : onSample;
            }
        }
    return true;
}

// The width reported is the largest of the nearest distances; the smallest only serves to tell a
// constant width from a varying one. On failure diagnostics holds the reason, vectors is empty,
// and width and both points keep the caller's values.
bool Boundary::measureWidthTo(const Boundary &other, bool setback, const gp_Vec &normalA,
                              const gp_Vec &normalB, bool sharedEnds, double &width, gp_Pnt &pointA,
                              gp_Pnt &pointB, std::vector<glm::dvec3> &vectors,
                              WidthDiagnostics &diagnostics) const
{
    diagnostics = WidthDiagnostics();
    diagnostics.method = setback ? WidthMethod::SupportSetback : WidthMethod::BoundaryChord;
    vectors.clear();
    TopoDS_Shape compoundA, compoundB;
    if (!makeCompound(compoundA) || !other.makeCompound(compoundB)) {
        diagnostics.status = WidthStatus::CompoundBuildFailed;
        return false;
    }
    double d = 0.0;
    gp_Pnt p, q;
    if (!exactShapeDistance(compoundA, compoundB, d, p, q)) {
        diagnostics.status = WidthStatus::ExactDistanceFailed;
        return false;
    }
    diagnostics.exactDistance = d;
    if (d <= kWidthFloor && !sharedEnds) {
        diagnostics.status = WidthStatus::ExactDistanceTooSmall;
        return false;
    }
    WidthSampling sampling;
    sampling.diagnostics = &diagnostics;
    sampling.sharedEnds = sharedEnds;
    sampling.setback = setback;
    sampling.normalA = normalA;
    sampling.normalB = normalB;
    double m = 0.0;
    if (d > kWidthFloor &&
        !widthMetric(gp_Vec(p, q), setback, normalA, normalB, sampling.vectors, m)) {
        diagnostics.status = WidthStatus::ExactMetricFailed;
        return false;
    }
    diagnostics.metric = m;
    // A contact distance must not enter the extremes, or the minimum would be about zero. Infinity
    // and 0.0 are replaced by the first accepted sample; if all samples are skipped, the infinity
    // stays and fails the finite check below.
    sampling.minimum = d > kWidthFloor ? m : std::numeric_limits<double>::infinity();
    sampling.maximum = d > kWidthFloor ? m : 0.0;
    sampling.bestA = p;
    sampling.bestB = q;
    const auto record = [&]() {
        diagnostics.sampledMin = sampling.minimum;
        diagnostics.sampledMax = sampling.maximum;
    };
    // Both directions are sampled because a bulge on one side can be missed by the nearest points
    // seen from the other. A failing call has already set the status, so only the extremes are
    // recorded here.
    if (!sampleBoundaryDistances(sampling, *this, compoundB, true) ||
        !sampleBoundaryDistances(sampling, other, compoundA, false)) {
        record();
        return false;
    }
    record();
    // With a maximum of 2.0 the tolerance is 0.1: without shared ends, a minimum of 1.85 is
    // reported as variable and 1.95 as Ok.
    diagnostics.tolerance = std::max(0.05 * sampling.maximum, kWidthFloor);
    if (!std::isfinite(sampling.minimum) || !std::isfinite(sampling.maximum)) {
        diagnostics.status = WidthStatus::NonFiniteSampledWidth;
        return false;
    }
    width = sampling.maximum;
    pointA = sampling.bestA;
    pointB = sampling.bestB;
    vectors = std::move(sampling.vectors);
    if (sharedEnds)
        diagnostics.status = WidthStatus::OkSharedVertexVariableWidth;
    else if (sampling.maximum - sampling.minimum > diagnostics.tolerance)
        diagnostics.status = WidthStatus::OkVariableGroupWidth;
    else
        diagnostics.status = WidthStatus::Ok;
    return true;
}

// The early returns come before any width is stored, so a doubtful group gets none. The first
// member stands for the whole group: its surface kind and axis steer the choices below.
void classifyGroupWidth(const std::vector<std::int32_t> &members, FaceGroupKind kind,
                        const TopTools_IndexedMapOfShape &faces,
                        const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                        std::vector<FaceRecord> &records)
{
    if (members.empty())
        return;
    const FaceRecord *root = recordOfId(records, members.front());
    if (!root)
        return;
    const SurfaceKind t = root->surfaceKind;
    bool complete = false;
    std::vector<Boundary> b = buildGroupBoundaries(members, faces, edges, table, records, complete);
    if (!complete)
        return;
    // The merged form replaces b only if it is exactly two closed loops. Otherwise the separate
    // pieces stay, since the torus ring test below can also accept four of them.
    if (t == SurfaceKind::Torus) {
        std::vector<Boundary> merged = mergeTouchingBoundaries(b);
        if (merged.size() == 2 && merged[0].isClosedLoop() && merged[1].isClosedLoop())
            b = std::move(merged);
    }
    if (b.size() < 2)
        return;
    const bool torusRing =
        t == SurfaceKind::Torus &&
        ((b.size() == 2 && b[0].isClosedLoop() && b[1].isClosedLoop()) ||
         (b.size() == 4 && boundariesTouch(b[2], b[0]) && boundariesTouch(b[2], b[1]) &&
          boundariesTouch(b[3], b[0]) && boundariesTouch(b[3], b[1])));
    const bool cylinderRing = t == SurfaceKind::Cylinder && sidesRing(b);
    const bool plane = t == SurfaceKind::Plane;
    const bool freeGaps = plane && hasToleratedFreeGaps(b);
    const bool planeRing = plane && sidesRing(b);
    const bool sharedEnds =
        plane && kind == FaceGroupKind::PlanarConical && isSharedEndsPair(b, records);
    const bool specialPlanar = plane && (freeGaps || planeRing || sharedEnds);

    if (plane && !freeGaps &&
        std::any_of(b.begin(), b.end(), [](const Boundary &x) { return x.freeLength > 0.0; }))
        return;
    // The sides must be comparable in length: 10 and 2 give 0.2 and are refused, 10 and 3 give 0.3
    // and pass. The length checks come first and keep the divisor above zero.
    const double l0 = b[0].totalLength, l1 = b[1].totalLength;
    if (l0 <= 0.01 || l1 <= 0.01 || std::min(l0, l1) / std::max(l0, l1) < 0.25)
        return;
    // A long third boundary means the group is no plain two-sided strip: with sides of 10 and 8 it
    // must stay under 2. Rings and tolerated gaps are exempt because they have further pieces by
    // nature.
    if (!torusRing && !cylinderRing && !freeGaps && !planeRing && b.size() > 2 &&
        b[2].totalLength >= 0.25 * std::min(l0, l1))
        return;
    if (boundariesTouch(b[0], b[1]) && !sharedEnds)
        return;

    gp_Dir dirA, dirB;
    std::int32_t outsideA = -1, outsideB = -1;
    if (!b[0].supportNormal(faces, dirA, &outsideA) || !b[1].supportNormal(faces, dirB, &outsideB))
        return;
    const gp_Vec nA(dirA), nB(dirB);
    // The absolute value treats opposite normals as parallel. 0.985 is the cosine of about 10
    // degrees, the least angle that counts as crossing.
    const bool crossing = std::fabs(nA.Dot(nB)) < 0.985;
    if (!crossing && kind == FaceGroupKind::PlanarConical && !specialPlanar)
        return;
    // The kinds need opposite side conditions: a rounded group must be tangent on both sides
    // unless it is a torus ring, a flat or conical one on neither.
    if (kind == FaceGroupKind::CylindricalToroidal) {
        const bool tangent =
            b[0].isTangentToNeighbours(faces, true) && b[1].isTangentToNeighbours(faces, true);
        if (!tangent && !torusRing)
            return;
    } else if (kind == FaceGroupKind::PlanarConical) {
        if (b[0].isTangentToNeighbours(faces, false) || b[1].isTangentToNeighbours(faces, false))
            return;
        if (plane) {
            const glm::vec3 fa(float(nA.X()), float(nA.Y()), float(nA.Z()));
            const glm::vec3 fb(float(nB.X()), float(nB.Y()), float(nB.Z()));
            if (isParallel(root->axis, fa, 0.999) || isParallel(root->axis, fb, 0.999))
                return;
        }
    }

    const FaceRecord *supportA = recordOfId(records, outsideA);
    const FaceRecord *supportB = recordOfId(records, outsideB);
    const bool planarSupports = supportA && supportB &&
                                supportA->surfaceKind == SurfaceKind::Plane &&
                                supportB->surfaceKind == SurfaceKind::Plane;
    const bool cornerCase = crossing && planarSupports && t != SurfaceKind::Torus;
    // Starts true so that groups outside the corner case pass and use the chord. In a corner case
    // the longest edge of each side must follow the line where the supports meet, within about 5.7
    // degrees. If not, only a shared-ends group goes on, and it falls back to the chord.
    bool alongCorner = true;
    if (cornerCase) {
        alongCorner = false;
        const gp_Vec k = nA.Crossed(nB);
        gp_Dir tA, tB;
        if (k.SquareMagnitude() > 1e-20 && b[0].longestEdgeTangent(tA) &&
            b[1].longestEdgeTangent(tB)) {
            const gp_Vec unit = k.Normalized();
            alongCorner = std::fabs(gp_Vec(tA).Dot(unit)) >= 0.995 &&
                          std::fabs(gp_Vec(tB).Dot(unit)) >= 0.995;
        }
    }
    const bool setback = cornerCase && alongCorner;
    if (cornerCase && !alongCorner && !sharedEnds)
        return;

    double width = 0.0;
    gp_Pnt pa, pb;
    std::vector<glm::dvec3> vectors;
    WidthDiagnostics diagnostics;
    if (!b[0].measureWidthTo(b[1], setback, nA, nB, sharedEnds, width, pa, pb, vectors,
                             diagnostics))
        return;
    for (const std::int32_t id : members) {
        if (id < 1 || static_cast<std::size_t>(id) > records.size())
            continue;
        FaceRecord &r = records[static_cast<std::size_t>(id) - 1];
        r.groupWidth = width;
        r.widthPointA = glm::vec3(float(pa.X()), float(pa.Y()), float(pa.Z()));
        r.widthPointB = glm::vec3(float(pb.X()), float(pb.Y()), float(pb.Z()));
        r.widthVectors = vectors;
        r.hasGroupWidth = true;
    }
}

// Joins each spherical corner and its three fillets into one group. Corners are found first, then
// united, and roots are read last, because a later union can change the root of an earlier corner.
// Group kind and id are rewritten even when no width can be shared.
void mergeSphericalCorners(const TopTools_IndexedMapOfShape &faces,
                           const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                           std::vector<std::int32_t> &parent, std::vector<FaceRecord> &records)
{
    const std::int32_t n = faces.Extent();
    if (n <= 0 || records.size() < static_cast<std::size_t>(n) ||
        parent.size() < static_cast<std::size_t>(n) + 1)
        return;
    const auto rec = [&records](std::int32_t id) -> FaceRecord & {
        return records[static_cast<std::size_t>(id) - 1];
    };
    std::map<std::int32_t, std::vector<std::int32_t>> corners;
    // Whether sphere f is a corner; its three fillets in around.
    const auto cornerOf = [&](std::int32_t f, std::set<std::int32_t> &around) {
        const TopoDS_Face face = TopoDS::Face(faces(f));
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(face, TopAbs_EDGE, own);
        int counted = 0;
        bool corner = true;
        for (int k = 1; k <= own.Extent() && corner; ++k) {
            const TopoDS_Edge edge = TopoDS::Edge(own(k));
            // Degenerated edges, as at a sphere's pole, have no length and border no other face,
            // so they don't count towards the three sides.
            if (BRep_Tool::Degenerated(edge))
                continue;
            ++counted;
            const int e = edges.FindIndex(edge);
            if (e <= 0 || static_cast<std::size_t>(e) >= table.size()) {
                corner = false;
                break;
            }
            const std::vector<std::int32_t> &list = table[static_cast<std::size_t>(e)];
            // The edge must separate f from exactly one other face; an open edge or a seam that
            // lists f twice rules the sphere out.
            if (list.size() != 2 || std::count(list.begin(), list.end(), f) != 1) {
                corner = false;
                break;
            }
            const std::int32_t m = list[0] == f ? list[1] : list[0];
            if (m < 1 || m > n) {
                corner = false;
                break;
            }
            const FaceRecord &fillet = rec(m);
            const double u = rec(f).radius, t = fillet.radius;
            // The radii may differ by 1e-4 of the larger one, but at least by 0.001: at radius 5
            // the allowance is 0.001, at radius 50 it is 0.005.
            corner =
                (fillet.surfaceKind == SurfaceKind::Cylinder ||
                 fillet.surfaceKind == SurfaceKind::Torus) &&
                std::isfinite(u) && std::isfinite(t) && u > 0.01 && t > 0.01 &&
                std::fabs(u - t) <= std::max(1e-4 * std::max(std::fabs(u), std::fabs(t)), 0.001) &&
                isSmoothEdge(edge, face, TopoDS::Face(faces(m)));
            if (corner)
                around.insert(m);
        }
        return corner && counted == 3 && around.size() == 3;
    };
    for (std::int32_t f = 1; f <= n; ++f) {
        if (rec(f).surfaceKind != SurfaceKind::Sphere)
            continue;
        std::set<std::int32_t> around;
        bool corner = false;
        try {
            corner = cornerOf(f, around);
        } catch (const Standard_Failure &) {
            corner = false;
        }
        if (corner)
            corners[f] = std::vector<std::int32_t>(around.begin(), around.end());
    }
    if (corners.empty())
        return;
    for (const auto &[sphere, fillets] : corners)
        for (const std::int32_t m : fillets)
            unionFaces(parent, sphere, m);
    // The set removes repeats: spheres 7 and 9 that both touch fillet 8 end up under one root and
    // are handled once.
    std::set<std::int32_t> roots;
    for (const auto &entry : corners)
        roots.insert(findFaceRoot(parent, entry.first));
    for (const std::int32_t root : roots) {
        std::set<std::int32_t> widthGroups;
        std::int32_t first = -1;
        double wmax = -std::numeric_limits<double>::infinity();
        double wmin = std::numeric_limits<double>::infinity();
        for (std::int32_t i = 1; i <= n; ++i) {
            const FaceRecord &r = rec(i);
            // The earlier group ids must be read here, before the next loop overwrites them; their
            // number tells how many groups were measured separately.
            if (r.groupKind != FaceGroupKind::CylindricalToroidal || !r.hasGroupWidth ||
                r.groupId <= 0 || r.widthVectors.empty() || findFaceRoot(parent, i) != root)
                continue;
            widthGroups.insert(r.groupId);
            if (first < 0)
                first = i;
            wmax = std::max(wmax, r.groupWidth);
            wmin = std::min(wmin, r.groupWidth);
        }
        // At least two earlier groups must agree. Widths of 2.00 and 1.92 differ by 0.08, within 5
        // percent of 2.00, and pass; 2.00 and 1.80 do not.
        const bool shareWidth = widthGroups.size() >= 2 && first > 0 && std::isfinite(wmin) &&
                                std::isfinite(wmax) && wmax - wmin <= std::max(0.05 * wmax, 0.01);
        const FaceRecord source = first > 0 ? rec(first) : FaceRecord();
        for (std::int32_t k = 1; k <= n; ++k) {
            FaceRecord &r = rec(k);
            if (findFaceRoot(parent, k) != root ||
                (r.surfaceKind != SurfaceKind::Sphere && r.surfaceKind != SurfaceKind::Cylinder &&
                 r.surfaceKind != SurfaceKind::Torus))
                continue;
            r.groupKind = FaceGroupKind::CylindricalToroidal;
            r.groupId = root;
            // Faces with a width of their own keep it; the others take that of the lowest-numbered
            // measured face.
            if (shareWidth && (!r.hasGroupWidth || r.widthVectors.empty())) {
                r.groupWidth = source.groupWidth;
                r.widthPointA = source.widthPointA;
                r.widthPointB = source.widthPointB;
                r.widthVectors = source.widthVectors;
                r.hasGroupWidth = true;
            }
        }
    }
}
