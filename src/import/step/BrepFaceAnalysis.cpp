/*
 * Turns each face of a CAD shape into a record with its surface kind, axis, radius, extents and
 * the side it faces, then relates the faces to one another. The first part runs in parallel, since
 * a face needs nothing from the others. Edge table, blend marks, smooth patches and hole groups
 * follow in that order on the finished records. Cylinders and cones get extra care: their side and
 * angular span are measured from the geometry rather than taken from the face's orientation and
 * parameters alone.
 */
#include "internal/BrepFaceAnalysis.h"

#include "internal/AnalyticSurface.h"
#include "internal/EdgeFaceTable.h"
#include "internal/BlendGroups.h"
#include "internal/EdgeSmoothness.h"
#include "internal/HoleGroups.h"
#include "internal/ParallelItems.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

glm::vec3 toVec(const gp_XYZ &p)
{
    return glm::vec3(static_cast<float>(p.X()), static_cast<float>(p.Y()),
                     static_cast<float>(p.Z()));
}

// The frame's main direction, turned for a reversed face. A plane's outward normal is
// XDirection x YDirection, which is the main direction only in a right-handed frame.
gp_Dir frameDirection(const gp_Ax3 &frame, bool reversed, bool asNormal)
{
    gp_Dir d = frame.Direction();
    // The two turns can cancel: a reversed plane in a left-handed frame keeps the main direction
    // as its normal.
    if (asNormal && !frame.Direct())
        d.Reverse();
    if (reversed)
        d.Reverse();
    return d;
}

// Gives the first usable normal of nine points around the middle of the parameter box, turned for
// a reversed face. False means that all nine failed or the box is infinite or empty; point and
// normal are then untouched.
bool sampleFaceNormal(const TopoDS_Face &face, const Handle(Geom_Surface) & surface, gp_Pnt &point,
                      gp_Vec &normal)
{
    if (surface.IsNull())
        return false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1) ||
        !(u0 < u1) || !(v0 < v1))
        return false;
    static const double pattern[9][2] = {{0.5, 0.5},   {0.37, 0.5},  {0.63, 0.5},
                                         {0.5, 0.37},  {0.5, 0.63},  {0.37, 0.37},
                                         {0.63, 0.63}, {0.37, 0.63}, {0.63, 0.37}};
    for (const auto &f : pattern) {
        try {
            gp_Pnt p;
            gp_Vec du, dv;
            surface->D1(u0 + (u1 - u0) * f[0], v0 + (v1 - v0) * f[1], p, du, dv);
            gp_Vec n = du.Crossed(dv);
            // The tangents of a singular point such as a cone's apex have no usable cross product,
            // so the next point is tried.
            if (!(n.SquareMagnitude() > 1e-20))
                continue;
            n.Normalize();
            if (face.Orientation() == TopAbs_REVERSED)
                n.Reverse();
            point = p;
            normal = n;
            return true;
        } catch (const Standard_Failure &) {
        }
    }
    return false;
}

// Measures how far a wall reaches around its axis. The edges are sampled and each point becomes an
// angle; the span is a full turn less the widest gap between neighbouring angles. 0 means that
// nothing could be measured.
double measureAngularSpan(const TopoDS_Face &face, const glm::vec3 &axisPoint,
                          const glm::vec3 &axis)
{
    gp_Vec a(axis.x, axis.y, axis.z);
    if (a.SquareMagnitude() <= 1e-20)
        return 0.0;
    a.Normalize();
    // The helper must not be parallel to the axis, or the cross product below would vanish. ex and
    // ey then span the plane across the axis.
    const gp_Vec h = std::fabs(a.Z()) < 0.9 ? gp_Vec(0, 0, 1) : gp_Vec(1, 0, 0);
    const gp_Vec side = a.Crossed(h);
    if (side.SquareMagnitude() <= 1e-20)
        return 0.0;
    const gp_Vec ex = side.Normalized();
    const gp_Vec ey = a.Crossed(ex).Normalized();
    const gp_Pnt origin(axisPoint.x, axisPoint.y, axisPoint.z);
    std::vector<double> angles;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        TopLoc_Location location;
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve =
            BRep_Tool::Curve(TopoDS::Edge(edges(i)), location, first, last);
        // Skips edges without a curve in space, such as the degenerate edge at a cone's apex, and
        // edges with an infinite or huge range.
        if (curve.IsNull() || !std::isfinite(first) || !std::isfinite(last) ||
            std::fabs(last - first) > 1e8)
            continue;
        // This overload of Curve() returns the curve without its location, so each point is moved
        // into shape coordinates afterwards.
        const gp_Trsf move = location.Transformation();
        for (int j = 0; j <= 128; ++j) {
            try {
                const gp_Pnt p = curve->Value(first + (last - first) * j / 128.0).Transformed(move);
                gp_Vec d(origin, p);
                d -= a * d.Dot(a);
                // A point on the axis has no angle, and atan2 would return a meaningless 0 for it.
                if (d.SquareMagnitude() <= 1e-16)
                    continue;
                double t = std::atan2(d.Dot(ey), d.Dot(ex));
                // atan2 gives -pi..pi. Shifting the negative half puts all angles into one 0..2 pi
                // range that can be sorted.
                if (t < 0.0)
                    t += kTwoPi;
                angles.push_back(t);
            } catch (const Standard_Failure &) {
            }
        }
    }
    std::sort(angles.begin(), angles.end());
    std::vector<double> kept;
    for (double t : angles)
        if (kept.empty() || t - kept.back() > 1e-7)
            kept.push_back(t);
    if (kept.size() < 2)
        return 0.0;
    // Starts with the gap that runs across angle 0. For a quarter wall from 0 to pi/2 this is 3
    // pi/2, the widest, which leaves a span of pi/2.
    double gap = kept.front() + kTwoPi - kept.back();
    for (std::size_t i = 1; i < kept.size(); ++i)
        gap = std::max(gap, kept[i] - kept[i - 1]);
    const double span = std::clamp(kTwoPi - gap, 0.0, kTwoPi);
    // A closed circle sampled in 128 steps still shows a gap of about 0.049, so anything within
    // 0.1 of a full turn is taken as closed.
    return span >= kTwoPi - 0.1 ? kTwoPi : span;
}

// Takes the height range from the face's bounding box. For an empty box it returns false and
// leaves low and high as they were.
bool zRange(const TopoDS_Face &face, double &low, double &high)
{
    Bnd_Box box;
    BRepBndLib::Add(face, box, Standard_True);
    if (box.IsVoid())
        return false;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    low = std::min(z0, z1);
    high = std::max(z0, z1);
    return true;
}

// Fills the record in steps: area and centroid, surface kind with its frame, then for walls the
// side and the span. OCCT failures that are not caught in the helpers pass to the caller.
FaceRecord analyseBrepFace(const TopoDS_Face &face, std::int32_t id)
{
    FaceRecord r;
    r.faceId = id;
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    // A first answer from the orientation flag. Cylinders and cones may replace it below with a
    // measured one.
    r.facesInward = reversed;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    r.area = props.Mass();
    r.centroid = toVec(props.CentreOfMass().XYZ());
    // The located surface: its frames are in shape coordinates already.
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    // Without a surface the record keeps only its number, side, area and centroid.
    if (surface.IsNull())
        return r;
    const BRepAdaptor_Surface adaptor(face, Standard_True);
    const GeomAbs_SurfaceType type = adaptor.GetType();
    // Elementary surfaces come from the adaptor, whose primitives carry the face's location
    // (mirrors included) the way OCCT evaluates the face; others are resolved first.
    std::optional<gp_Pln> plane;
    std::optional<gp_Cylinder> cylinder;
    std::optional<gp_Cone> cone;
    std::optional<gp_Sphere> sphere;
    std::optional<gp_Torus> torus;
    switch (type) {
    case GeomAbs_Plane:
        plane = adaptor.Plane();
        break;
    case GeomAbs_Cylinder:
        cylinder = adaptor.Cylinder();
        break;
    case GeomAbs_Cone:
        cone = adaptor.Cone();
        break;
    case GeomAbs_Sphere:
        sphere = adaptor.Sphere();
        break;
    case GeomAbs_Torus:
        torus = adaptor.Torus();
        break;
    default: {
        // When no simple shape is found the same surface comes back, all casts fail and the
        // optionals stay empty, which leads to the freeform branch below.
        const Handle(Geom_Surface) s = resolveAnalyticSurface(face, surface, type);
        if (const auto p = Handle(Geom_Plane)::DownCast(s); !p.IsNull())
            plane = p->Pln();
        else if (const auto c = Handle(Geom_CylindricalSurface)::DownCast(s); !c.IsNull())
            cylinder = c->Cylinder();
        else if (const auto k = Handle(Geom_ConicalSurface)::DownCast(s); !k.IsNull())
            cone = k->Cone();
        else if (const auto b = Handle(Geom_SphericalSurface)::DownCast(s); !b.IsNull())
            sphere = b->Sphere();
        else if (const auto t = Handle(Geom_ToroidalSurface)::DownCast(s); !t.IsNull())
            torus = t->Torus();
        break;
    }
    }
    // At most one of the optionals is set, so the order of these branches does not matter.
    if (plane) {
        r.surfaceKind = SurfaceKind::Plane;
        r.axis = toVec(frameDirection(plane->Position(), reversed, true).XYZ());
        r.axisPoint = toVec(plane->Location().XYZ());
    } else if (cylinder) {
        r.surfaceKind = SurfaceKind::Cylinder;
        r.radius = cylinder->Radius();
        r.axis = toVec(frameDirection(cylinder->Position(), reversed, false).XYZ());
        r.axisPoint = toVec(cylinder->Location().XYZ());
    } else if (sphere) {
        r.surfaceKind = SurfaceKind::Sphere;
        r.radius = sphere->Radius();
        r.axisPoint = toVec(sphere->Location().XYZ());
    } else if (cone) {
        r.surfaceKind = SurfaceKind::Cone;
        r.radius = cone->RefRadius();
        // The radius grows along the record's axis when the angle is positive: turning the
        // axis for a reversed face turns the angle too, or the record names another cone.
        r.semiAngle = reversed ? -cone->SemiAngle() : cone->SemiAngle();
        r.axis = toVec(frameDirection(cone->Position(), reversed, false).XYZ());
        r.axisPoint = toVec(cone->Location().XYZ());
    } else if (torus) {
        r.surfaceKind = SurfaceKind::Torus;
        // For a torus, radius holds the tube and majorRadius the ring.
        r.radius = torus->MinorRadius();
        r.majorRadius = torus->MajorRadius();
        r.axis = toVec(frameDirection(torus->Position(), reversed, false).XYZ());
        r.axisPoint = toVec(torus->Location().XYZ());
    } else {
        r.surfaceKind = SurfaceKind::Freeform;
        gp_Vec axis;
        // Without a common direction the axis keeps its default value, and the record is still
        // valid as freeform.
        if (findFreeformAxis(face, adaptor, type, axis))
            r.axis = toVec(axis.XYZ());
    }

    const bool wall = r.surfaceKind == SurfaceKind::Cylinder || r.surfaceKind == SurfaceKind::Cone;
    if (wall) {
        gp_Pnt p;
        gp_Vec n;
        // If no normal can be sampled, the answer from the orientation flag stands.
        if (sampleFaceNormal(face, surface, p, n)) {
            gp_Vec a(r.axis.x, r.axis.y, r.axis.z);
            if (a.SquareMagnitude() > 1e-20)
                a.Normalize();
            // Leaves the part of the vector that points straight from the axis to the sample, the
            // outward direction of the wall.
            gp_Vec d(gp_Pnt(r.axisPoint.x, r.axisPoint.y, r.axisPoint.z), p);
            d -= a * d.Dot(a);
            if (d.SquareMagnitude() > 1e-16) {
                // w is the cosine between the face normal and the outward direction. A bore's
                // normal points at the axis, so w is -1 and the wall faces inward; a shaft gives
                // +1.
                const double w = n.Dot(d.Normalized());
                // On a very flat cone the normal runs almost along the axis and the sign of w says
                // little. Below 0.2, about 78 degrees of semi-angle, the flag is kept.
                if (std::isfinite(w) && std::fabs(w) >= 0.2)
                    r.facesInward = w < 0.0;
            }
        }
    }
    double low = 0, high = 0;
    if (zRange(face, low, high)) {
        r.zMin = low;
        r.zMax = high;
    }
    if (wall) {
        r.angularSpan = measureAngularSpan(face, r.axisPoint, r.axis);
        // Falls back to the U range when no edge gave a span. On an elementary cylinder or cone U
        // is the angle around the axis.
        if (!(r.angularSpan > 0.0)) {
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(face, u0, u1, v0, v1);
            r.angularSpan = std::min(std::fabs(u1 - u0), kTwoPi);
        }
        if (zRange(face, low, high)) {
            r.height = std::fabs(high - low);
            r.axialMin = low;
            r.axialMax = high;
        }
    }
    return r;
}

} // namespace

// Returns one record per face in the order of the map. checkpoint is handed on to the parallel
// steps, and timing may be null.
BrepFaceAnalysis analyzeBrepFaces(const TopTools_IndexedMapOfShape &faces,
                                  const TopTools_IndexedMapOfShape &edges, BrepFaceTiming *timing,
                                  const std::function<void()> &checkpoint)
{
    const auto start = std::chrono::steady_clock::now();
    BrepFaceAnalysis result;
    const int n = faces.Extent();
    // Sized before the threads start, so the vector never moves while they write to their own
    // slots.
    result.records.resize(static_cast<std::size_t>(n));
    // Faces are independent: each thread fills the records of its own faces.
    forEachItemInParallel(n, checkpoint, [&](int k) {
        // The loop counts from 0, the OCCT map from 1.
        const int i = k + 1;
        FaceRecord &record = result.records[static_cast<std::size_t>(k)];
        record.faceId = i;
        // One face OCCT cannot evaluate stays unanalysed; the others keep their records.
        try {
            record = analyseBrepFace(TopoDS::Face(faces(i)), i);
        } catch (const Standard_Failure &) {
            record = FaceRecord();
            record.faceId = i;
        }
    });
    // The table lists the faces at each edge. The neighbour lists and all grouping steps below are
    // built on it.
    const EdgeFaceTable table = mapEdgeFaces(faces, edges);
    result.adjacency = buildFaceNeighbours(n, table);
    // Blend marks first: a blend face is never a hole wall.
    analyseBlendsAndGroups(faces, edges, table, result.records, checkpoint);
    groupSmoothPatches(faces, edges, table, result.records);
    buildHoleGroups(faces, edges, table, result.adjacency, result.records, checkpoint);
    // Each record leaves here without a shading face, whatever the earlier steps wrote into these
    // two fields.
    for (FaceRecord &r : result.records) {
        r.topShaded = false;
        r.shadingFaceId = -1;
    }
    // The time covers the whole call, the parallel part and the grouping together, on a clock that
    // never runs backwards.
    if (timing)
        timing->totalMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    return result;
}
