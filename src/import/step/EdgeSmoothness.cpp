/*
 * Decides whether two faces run smoothly into each other along an edge, and gathers freeform faces
 * that do into patches. isSmoothEdge first asks OpenCASCADE for the continuity and, failing that,
 * compares face normals at sampled points of the edge. groupSmoothPatches runs that test over the
 * edge table and joins faces in a union-find whose roots become the patch numbers. The geometry
 * helpers turn a Standard_Failure into a false result, so one bad face or edge does not stop the
 * caller.
 */
#include "internal/EdgeSmoothness.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <limits>

namespace {

constexpr double SmoothAngle = 0.0017453292519943296; // 0.1 degree

// A range that runs backwards passes, because only the size of the difference counts. NaN,
// infinite and collapsed ranges fail.
bool usableRange(double first, double last)
{
    return std::isfinite(first) && std::isfinite(last) && std::fabs(last - first) > 1e-12;
}

struct EdgeNormal
{
    bool ok = false;
    gp_Dir normal;
    double distance = std::numeric_limits<double>::infinity();
};

// Evaluates the surface at a fraction of the 2D curve's parameter range. It also reports how far
// that surface point lies from the given 3D point, so the caller can tell whether it looked at the
// right place. ok stays false when no normal exists there.
EdgeNormal normalOnCurve(const Handle(Geom2d_Curve) & curve, double first, double last,
                         double fraction, const BRepAdaptor_Surface &surface, bool reversed,
                         const gp_Pnt &point)
{
    EdgeNormal out;
    try {
        const gp_Pnt2d uv = curve->Value(first + (last - first) * fraction);
        gp_Pnt q;
        gp_Vec du, dv;
        surface.D1(uv.X(), uv.Y(), q, du, dv);
        gp_Vec n = du.Crossed(dv);
        // Parallel or vanishing derivatives, as at the apex of a cone, give no direction. Writing
        // the test as a negated comparison also rejects NaN.
        if (!(n.SquareMagnitude() > 1e-24))
            return out;
        if (reversed)
            n.Reverse();
        out.normal = gp_Dir(n);
        out.distance = q.Distance(point);
        out.ok = true;
    } catch (const Standard_Failure &) {
        out.ok = false;
    }
    return out;
}

} // namespace

// Takes the normal at the middle of the face's parameter box and flips it for a reversed face.
// That point may lie in a hole of the face, since the surface is evaluated without regard to the
// trimming. normal is written only on success.
bool faceNormal(const TopoDS_Face &face, gp_Dir &normal)
{
    try {
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        if (!std::isfinite(u0 + u1 + v0 + v1))
            return false;
        // The adaptor carries the face's location, so the derivatives are in model space.
        const BRepAdaptor_Surface surface(face, false);
        gp_Pnt p;
        gp_Vec du, dv;
        surface.D1((u0 + u1) / 2, (v0 + v1) / 2, p, du, dv);
        gp_Vec n = du.Crossed(dv);
        if (!(n.SquareMagnitude() > 1e-24))
            return false;
        if (face.Orientation() == TopAbs_REVERSED)
            n.Reverse();
        normal = gp_Dir(n);
        return true;
    } catch (const Standard_Failure &) {
        return false;
    }
}

// The result is not normalised, and it follows the curve's own parameter, not the orientation of
// the edge.
bool edgeDirection(const TopoDS_Edge &edge, glm::vec3 &direction)
{
    try {
        double first = 0.0, last = 0.0;
        TopLoc_Location location;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
        if (curve.IsNull() || !std::isfinite(first) || !std::isfinite(last))
            return false;
        const gp_Trsf &t = location.Transformation();
        const gp_Pnt a = curve->Value(first).Transformed(t);
        const gp_Pnt b = curve->Value(last).Transformed(t);
        gp_Vec d(a, b);
        // The chord of a closed curve is nearly zero: a full circle starts and ends at the same
        // point. The tangent at the middle parameter is used instead, moved to model space like
        // the chord.
        if (d.Magnitude() < 1e-6) {
            gp_Pnt m;
            curve->D1((first + last) / 2, m, d);
            d.Transform(t);
            if (d.Magnitude() < 1e-6)
                return false;
        }
        direction = glm::vec3(static_cast<float>(d.X()), static_cast<float>(d.Y()),
                              static_cast<float>(d.Z()));
        return true;
    } catch (const Standard_Failure &) {
        return false;
    }
}

bool faceNormalAtEdgePoint(const TopoDS_Edge &edge, const TopoDS_Face &face, double s,
                           const gp_Pnt &point, gp_Dir &normal)
{
    try {
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (curve.IsNull() || !usableRange(first, last))
            return false;
        const BRepAdaptor_Surface surface(face, true);
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        const EdgeNormal along = normalOnCurve(curve, first, last, s, surface, reversed, point);
        // The 2D curve may run against the 3D curve. For s = 0.2 both 0.2 and 0.8 are tried, and
        // the one whose surface point lies closer to the edge point wins; a tie keeps the first.
        const EdgeNormal against =
            normalOnCurve(curve, first, last, 1.0 - s, surface, reversed, point);
        const EdgeNormal *chosen = nullptr;
        if (along.ok && against.ok)
            chosen = against.distance < along.distance ? &against : &along;
        else if (along.ok)
            chosen = &along;
        else if (against.ok)
            chosen = &against;
        if (!chosen)
            return false;
        // Ten times the edge tolerance, held between 1e-5 and 0.05. A tolerance of 1e-7 gives
        // 1e-5, and one of 0.01 gives 0.05. A surface point further away than this does not belong
        // to the edge point, so its normal is refused.
        const double tau = std::max(std::min(10.0 * BRep_Tool::Tolerance(edge), 0.05), 1e-5);
        if (!std::isfinite(chosen->distance) || chosen->distance > tau)
            return false;
        normal = chosen->normal;
        return true;
    } catch (const Standard_Failure &) {
        // One face OpenCASCADE cannot evaluate is not smooth; it must not end the whole walk.
        return false;
    }
}

// Every sample must pass, and a normal that cannot be found counts as not smooth. The normals
// already respect face orientation, so a face folding back on the other gives an angle near 180
// degrees and fails.
bool isSmoothEdgeBySampling(const TopoDS_Edge &edge, const TopoDS_Face &a, const TopoDS_Face &b,
                            double angle)
{
    double first = 0.0, last = 0.0;
    TopLoc_Location location;
    Handle(Geom_Curve) curve;
    try {
        curve = BRep_Tool::Curve(edge, location, first, last);
    } catch (const Standard_Failure &) {
        return false;
    }
    if (curve.IsNull() || !usableRange(first, last))
        return false;
    for (const double s : {0.2, 0.5, 0.8}) {
        gp_Pnt p;
        try {
            p = curve->Value(first + (last - first) * s).Transformed(location.Transformation());
        } catch (const Standard_Failure &) {
            return false;
        }
        gp_Dir na, nb;
        if (!faceNormalAtEdgePoint(edge, a, s, p, na) || !faceNormalAtEdgePoint(edge, b, s, p, nb))
            return false;
        const double between = na.Angle(nb);
        if (!std::isfinite(between) || between > angle)
            return false;
    }
    return true;
}

// An exception or a continuity below G1 is not final: the sampling then decides with the same
// angle.
bool isSmoothEdge(const TopoDS_Edge &edge, const TopoDS_Face &a, const TopoDS_Face &b)
{
    try {
        if (BRepLib::ContinuityOfFaces(edge, a, b, SmoothAngle) >= GeomAbs_G1)
            return true;
    } catch (const Standard_Failure &) {
    }
    return isSmoothEdgeBySampling(edge, a, b, SmoothAngle);
}

std::int32_t findFaceRoot(std::vector<std::int32_t> &parent, std::int32_t k)
{
    std::int32_t root = k;
    while (parent[static_cast<std::size_t>(root)] != root)
        root = parent[static_cast<std::size_t>(root)];
    // Second pass: hangs every element on the path directly under the root, which keeps later
    // lookups short.
    while (parent[static_cast<std::size_t>(k)] != root) {
        const std::int32_t next = parent[static_cast<std::size_t>(k)];
        parent[static_cast<std::size_t>(k)] = root;
        k = next;
    }
    return root;
}

void unionFaces(std::vector<std::int32_t> &parent, std::int32_t a, std::int32_t b)
{
    const std::int32_t ra = findFaceRoot(parent, a);
    const std::int32_t rb = findFaceRoot(parent, b);
    if (ra == rb)
        return;
    // The smaller root wins. Joining 3 with 7 and then 7 with 2 leaves 2 as root, so a patch is
    // numbered by its lowest face whatever the order of the edges.
    if (ra < rb)
        parent[static_cast<std::size_t>(rb)] = ra;
    else
        parent[static_cast<std::size_t>(ra)] = rb;
}

void groupSmoothPatches(const TopTools_IndexedMapOfShape &faces,
                        const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                        std::vector<FaceRecord> &records)
{
    const std::int32_t n = faces.Extent();
    if (n <= 0 || records.size() < static_cast<std::size_t>(n))
        return;
    std::vector<std::int32_t> parent(static_cast<std::size_t>(n) + 1);
    for (std::int32_t k = 0; k <= n; ++k)
        parent[static_cast<std::size_t>(k)] = k;
    // Ids from an earlier run are cleared first; faces that end up in no patch keep -1.
    for (std::int32_t k = 0; k < n; ++k)
        records[static_cast<std::size_t>(k)].patchId = -1;
    auto freeform = [&](std::int32_t id) {
        return records[static_cast<std::size_t>(id) - 1].surfaceKind == SurfaceKind::Freeform;
    };
    for (std::int32_t e = 1; e <= edges.Extent() && static_cast<std::size_t>(e) < table.size();
         ++e) {
        const std::vector<std::int32_t> &entry = table[static_cast<std::size_t>(e)];
        // Smoothness is tested only between exactly two faces. Free edges, seams and edges with
        // three or more faces join nothing.
        if (entry.size() != 2)
            continue;
        const std::int32_t a = entry[0];
        const std::int32_t b = entry[1];
        if (a == b || a < 1 || b < 1 || a > n || b > n || !freeform(a) || !freeform(b))
            continue;
        if (isSmoothEdge(TopoDS::Edge(edges(e)), TopoDS::Face(faces(a)), TopoDS::Face(faces(b))))
            unionFaces(parent, a, b);
    }
    // Counting the members per root first lets the last loop leave a freeform face without smooth
    // neighbours at -1, so a patch has at least two faces.
    std::vector<std::int32_t> members(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t k = 1; k <= n; ++k)
        if (freeform(k))
            ++members[static_cast<std::size_t>(findFaceRoot(parent, k))];
    for (std::int32_t k = 1; k <= n; ++k) {
        if (!freeform(k))
            continue;
        const std::int32_t root = findFaceRoot(parent, k);
        if (members[static_cast<std::size_t>(root)] > 1)
            records[static_cast<std::size_t>(k) - 1].patchId = root;
    }
}
