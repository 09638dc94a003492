/*
 * Finds the simple shape behind a CAD face: a plane, cylinder, cone, sphere or torus hidden in a
 * trimmed or spline surface, or at least a direction that a freeform face runs along. Both the
 * cylinder fit and the axis search work on one grid of sampled points with unit tangents and
 * normals. The axis search also asks FacePointClassifier which samples lie on the face itself.
 * OCCT failures while sampling, converting or using the approximated wires lead to the next
 * sample, step or method.
 */
#include "internal/AnalyticSurface.h"

#include <BRepClass_FaceClassifier.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Compares the exact dynamic type, so a trimmed plane does not count until its wrapper is taken
// off. A null handle gives false.
bool isElementary(const Handle(Geom_Surface) & s)
{
    if (s.IsNull())
        return false;
    const Handle(Standard_Type) &t = s->DynamicType();
    return t == STANDARD_TYPE(Geom_Plane) || t == STANDARD_TYPE(Geom_CylindricalSurface) ||
           t == STANDARD_TYPE(Geom_ConicalSurface) || t == STANDARD_TYPE(Geom_SphericalSurface) ||
           t == STANDARD_TYPE(Geom_ToroidalSurface);
}

struct UvBox
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    // Refuses infinite and NaN bounds as well as an empty box. The default box, all zeros, is
    // therefore not usable.
    bool usable() const
    {
        return std::isfinite(u0) && std::isfinite(u1) && std::isfinite(v0) && std::isfinite(v1) &&
               u0 < u1 && v0 < v1;
    }
};

UvBox uvBounds(const TopoDS_Face &face)
{
    UvBox b;
    BRepTools::UVBounds(face, b.u0, b.u1, b.v0, b.v1);
    return b;
}

// Unit vectors are only kept when all three have some length: a singular point has none.
bool usableFrame(const gp_Vec &du, const gp_Vec &dv, const gp_Vec &n)
{
    const double a = du.SquareMagnitude(), b = dv.SquareMagnitude(), c = n.SquareMagnitude();
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && a > 1e-20 && b > 1e-20 &&
           c > 1e-20;
}

// Surface points a fit works from, each with its unit tangents and normal.
struct FrameSamples
{
    // The four lists run in parallel: index i names the same sample in each, so they must grow
    // together.
    std::vector<gp_Pnt> points;
    std::vector<gp_Vec> tangentsU, tangentsV, normals;
};

// The centres of a 7 x 7 grid over the parameter box, each kept when accept(u, v) holds and its
// frame is usable; d1(u, v, p, du, dv) evaluates the surface. Points OCCT fails at are skipped.
template <typename D1, typename Accept>
FrameSamples sampleFrames(const UvBox &box, D1 d1, Accept accept)
{
    FrameSamples s;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            // Samples sit at cell centres, never on the border, where seams and poles often lie. A
            // range of 0..7 gives 0.5, 1.5 and so on up to 6.5.
            const double u = box.u0 + (box.u1 - box.u0) * (i + 0.5) / 7.0;
            const double v = box.v0 + (box.v1 - box.v0) * (j + 0.5) / 7.0;
            try {
                // The test stands inside the try, so a point the classifier throws on is skipped
                // just like one the surface cannot evaluate.
                if (!accept(u, v))
                    continue;
                gp_Pnt p;
                gp_Vec du, dv;
                d1(u, v, p, du, dv);
                const gp_Vec n = du.Crossed(dv);
                if (!usableFrame(du, dv, n))
                    continue;
                s.points.push_back(p);
                s.tangentsU.push_back(du.Normalized());
                s.tangentsV.push_back(dv.Normalized());
                s.normals.push_back(n.Normalized());
            } catch (const Standard_Failure &) {
            }
        }
    return s;
}

// Gives a world axis that is surely not parallel to the unit vector a, so that their cross product
// has a usable length. With |z| at 0.9 or more, |x| is at most about 0.44, and X is a good
// partner.
gp_Vec sideOf(const gp_Vec &a)
{
    return std::fabs(a.Z()) < 0.9 ? gp_Vec(0, 0, 1) : gp_Vec(1, 0, 0);
}

// An axis must be perpendicular to every normal within 1e-4 radians. The output is written only on
// success. An empty list of normals would pass, so the caller has to ensure there are enough
// samples.
bool acceptAxisCandidate(const gp_Vec &candidate, const std::vector<gp_Vec> &normals, gp_Vec &axis)
{
    if (candidate.SquareMagnitude() <= 1e-20)
        return false;
    const gp_Vec a = candidate.Normalized();
    const double limit = std::sin(1e-4);
    for (const gp_Vec &n : normals)
        if (std::fabs(a.Dot(n)) > limit)
            return false;
    axis = a;
    return true;
}

} // namespace

// Solves three linear equations by Gauss-Jordan elimination, with the right-hand side in the
// fourth column. m is overwritten. False means the system is singular or the result is not finite.
bool solveLinear3(double m[3][4], double x[3])
{
    for (int col = 0; col < 3; ++col) {
        // Taking the largest remaining entry of the column as pivot keeps the division from
        // magnifying rounding errors.
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
                pivot = r;
        // Written as a negated comparison so that a NaN pivot is refused too.
        if (!(std::fabs(m[pivot][col]) > 1e-14))
            return false;
        if (pivot != col)
            for (int c = 0; c < 4; ++c)
                std::swap(m[pivot][c], m[col][c]);
        // The pivot is copied first, because the loop below overwrites m[col][col] in its first
        // effective step. The same holds for f further down.
        const double p = m[col][col];
        for (int c = 0; c < 4; ++c)
            m[col][c] /= p;
        for (int r = 0; r < 3; ++r) {
            if (r == col)
                continue;
            const double f = m[r][col];
            for (int c = 0; c < 4; ++c)
                m[r][c] -= f * m[col][c];
        }
    }
    for (int r = 0; r < 3; ++r)
        x[r] = m[r][3];
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// Averages directions regardless of their sign by turning each one to the side of the first. The
// return value is the smallest |cosine| against the first vector, so one stray vector is enough to
// lower it. For (1,0,0) and (-1,0,0) the direction is (1,0,0) and the value 1. An empty list gives
// 0 and leaves direction untouched.
double meanAlignedDirection(const std::vector<gp_Vec> &vectors, gp_Vec &direction)
{
    if (vectors.empty())
        return 0.0;
    const gp_Vec &reference = vectors.front();
    gp_Vec sum(0, 0, 0);
    double least = 1.0;
    for (const gp_Vec &v : vectors) {
        const double d = v.Dot(reference);
        sum += d < 0.0 ? -v : v;
        least = std::min(least, std::fabs(d));
    }
    if (sum.SquareMagnitude() <= 1e-20)
        return 0.0;
    direction = sum.Normalized();
    return least;
}

// Takes the axis from the steadier tangent family, fits a circle by least squares in the plane
// across it, then measures each sample against the result. Null means no cylinder was found. The
// samples cover the whole parameter box, including parts the face's wires cut away.
Handle(Geom_Surface)
    fitCylinderToSurface(const TopoDS_Face &face, const Handle(Geom_Surface) & surface)
{
    if (surface.IsNull())
        return nullptr;
    const UvBox box = uvBounds(face);
    if (!box.usable())
        return nullptr;
    const auto [points, tangentsU, tangentsV, normals] = sampleFrames(
        box,
        [&](double u, double v, gp_Pnt &p, gp_Vec &du, gp_Vec &dv) {
            surface->D1(u, v, p, du, dv);
        },
        [](double, double) { return true; });
    // At least 16 of the 49 grid points must have given a usable frame.
    if (points.size() < 16)
        return nullptr;
    gp_Vec dU, dV;
    const double mU = meanAlignedDirection(tangentsU, dU);
    const double mV = meanAlignedDirection(tangentsV, dV);
    // On a cylinder one tangent family runs along the axis and stays constant while the other
    // turns around it, so the steadier family gives the axis. The limit 0.9999 allows about 0.8
    // degrees of spread.
    gp_Vec a = mU >= mV ? dU : dV;
    if (std::max(mU, mV) < 0.9999 || a.SquareMagnitude() <= 1e-20)
        return nullptr;
    a.Normalize();
    // Each normal must also stand across the axis, which rules out cones and surfaces that are
    // straight but tilted.
    for (const gp_Vec &n : normals)
        if (std::fabs(a.Dot(n)) > 0.001)
            return nullptr;
    const gp_Vec side = a.Crossed(sideOf(a));
    if (side.SquareMagnitude() <= 1e-20)
        return nullptr;
    const gp_Vec ex = side.Normalized();
    const gp_Vec ey = a.Crossed(ex).Normalized();
    // Coordinates are taken from the mean of the points, so the squared sums stay small for a part
    // that lies far from the origin.
    gp_XYZ mean(0, 0, 0);
    for (const gp_Pnt &p : points)
        mean += p.XYZ();
    mean /= static_cast<double>(points.size());
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sqx = 0, sqy = 0, sq = 0;
    for (const gp_Pnt &p : points) {
        const gp_Vec d(p.XYZ() - mean);
        // The circle is written x² + y² + k0·x + k1·y + k2 = 0, which is linear in the unknowns,
        // so q is the right-hand side of each sample's equation.
        const double x = d.Dot(ex), y = d.Dot(ey), q = -(x * x + y * y);
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sx += x;
        sy += y;
        sqx += q * x;
        sqy += q * y;
        sq += q;
    }
    // These are the normal equations of that fit. Points that all lie on one line in this plane
    // make them singular, and the solver then refuses.
    double m[3][4] = {
        {sxx, sxy, sx, sqx}, {sxy, syy, sy, sqy}, {sx, sy, static_cast<double>(points.size()), sq}};
    double k[3];
    if (!solveLinear3(m, k))
        return nullptr;
    // Turns the coefficients back into a circle. With k = (-2, 0, -3) the centre is (1, 0) and r²
    // = 1 + 3 = 4, so the radius is 2.
    const double cx = -k[0] / 2.0, cy = -k[1] / 2.0;
    const double r2 = cx * cx + cy * cy - k[2];
    if (!std::isfinite(r2) || r2 <= 1e-12)
        return nullptr;
    const double r = std::sqrt(r2);
    const gp_Pnt centre(mean + cx * ex.XYZ() + cy * ey.XYZ());
    double worst = 0.0;
    double radial = 1.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        gp_Vec d(centre, points[i]);
        // Without its part along the axis, d is the radius vector of the sample, whose length
        // should equal r and whose direction should match the normal.
        d -= a * d.Dot(a);
        const double rho = d.Magnitude();
        if (rho <= 1e-12)
            return nullptr;
        worst = std::max(worst, std::fabs(rho - r));
        radial = std::min(radial, std::fabs((d / rho).Dot(normals[i])));
    }
    // The allowed distance grows with the face tolerance and the radius, but stays between 1e-5
    // and 0.001. A face tolerance of 1e-4 with radius 100 gives 5e-4; a tolerance of 1e-3 would
    // give 5e-3 and is cut to 0.001.
    const double tolerance = std::min(
        std::max({1e-5, 5.0 * std::max(BRep_Tool::Tolerance(face), 0.0), 1e-6 * r}), 0.001);
    if (worst > tolerance || radial < 0.999)
        return nullptr;
    return new Geom_CylindricalSurface(gp_Ax3(centre, gp_Dir(a)), r);
}

// Returns the surface it was given when nothing simpler is found, so the caller has to look at the
// type of the result. Wrappers come off first, then splines are converted by OCCT, and the
// cylinder fit is the last resort.
Handle(Geom_Surface)
    resolveAnalyticSurface(const TopoDS_Face &face, const Handle(Geom_Surface) & surface,
                           GeomAbs_SurfaceType adaptorType)
{
    if (surface.IsNull())
        return surface;
    Handle(Geom_Surface) s = surface;
    // Takes off nested trimming wrappers, eight at most, so the loop ends even for an odd chain.
    for (int i = 0; i < 8; ++i) {
        const Handle(Geom_RectangularTrimmedSurface) trimmed =
            Handle(Geom_RectangularTrimmedSurface)::DownCast(s);
        if (trimmed.IsNull())
            break;
        const Handle(Geom_Surface) basis = trimmed->BasisSurface();
        if (basis.IsNull() || basis == s)
            break;
        s = basis;
    }
    if (s != surface && isElementary(s))
        return s;
    const bool splineType =
        adaptorType == GeomAbs_BezierSurface || adaptorType == GeomAbs_BSplineSurface;
    // Conversion is tried only when the adaptor and the unwrapped surface both say spline.
    // Offsets, extrusions and revolutions go back unchanged.
    const Handle(Standard_Type) &type = s->DynamicType();
    if (!splineType ||
        (type != STANDARD_TYPE(Geom_BSplineSurface) && type != STANDARD_TYPE(Geom_BezierSurface)))
        return surface;
    // OCCT 7.6 has no GeomConvert_SurfToAnaSurf; ShapeCustom_Surface's conversion is the
    // nearest it offers and takes no UV range, so it judges the whole surface.
    std::vector<double> ladder = {
        std::clamp(2.0 * std::max(BRep_Tool::Tolerance(face), 0.0), 1e-6, 1e-3), 1e-5, 1e-4, 1e-3};
    // Sorted so that the tightest tolerance is tried first and the closest match wins. A face
    // tolerance of 1e-4 gives the steps 1e-5, 1e-4, 2e-4 and 1e-3.
    std::sort(ladder.begin(), ladder.end());
    std::vector<double> steps;
    // Drops repeated steps, which would only run the same conversion again. A face tolerance of
    // 5e-4, for example, yields 1e-3 twice.
    for (double e : ladder)
        if (steps.empty() || e - steps.back() > 1e-12)
            steps.push_back(e);
    for (double e : steps) {
        try {
            ShapeCustom_Surface converter(s);
            const Handle(Geom_Surface) result = converter.ConvertToAnalytical(e, Standard_False);
            const double gap = converter.Gap();
            // The gap is checked here as well: a result counts only if it is elementary and strays
            // no more than one percent beyond the step.
            if (isElementary(result) && std::isfinite(gap) && gap <= 1.01 * e)
                return result;
        } catch (const Standard_Failure &) {
        }
    }
    const Handle(Geom_Surface) cylinder = fitCylinderToSurface(face, surface);
    return cylinder.IsNull() ? surface : cylinder;
}

// The wires are approximated once. Their polygon answers only for points clearly away from
// it: beyond a hundredth of the parameter box's diagonal and ten edge tolerances, where OCCT's
// exact classifier cannot see the boundary as touching. Nearer points, and faces or points the
// approximation fails on, go to the exact classifier (tolerance 1e-7) as before.
FacePointClassifier::FacePointClassifier(const TopoDS_Face &face) : m_face(face)
{
    // An empty m_wires means that contains() uses the exact classifier alone. Each early return
    // and the catch below leave it empty.
    try {
        const UvBox box = uvBounds(face);
        if (!box.usable())
            return;
        double tolerance = BRep_Tool::Tolerance(face);
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
            tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
        const BRepAdaptor_Surface surface(face, Standard_False);
        const double diagonal = std::hypot(box.u1 - box.u0, box.v1 - box.v0);
        // UResolution and VResolution turn a length in space into a parameter step, so the band
        // covers ten tolerances in both directions. A box of 3 x 4 has the diagonal 5 and thus a
        // band of at least 0.05.
        m_band = std::max({0.01 * diagonal, surface.UResolution(10.0 * tolerance),
                           surface.VResolution(10.0 * tolerance)});
        if (!std::isfinite(m_band) || !(m_band > 0.0))
            return;
        m_wires = std::make_unique<BRepTopAdaptor_FClass2d>(face, 1e-7);
    } catch (const Standard_Failure &) {
        m_wires.reset();
    }
}

// Defined here because unique_ptr must see the complete BRepTopAdaptor_FClass2d to delete it.
FacePointClassifier::~FacePointClassifier() = default;

bool FacePointClassifier::contains(double u, double v) const
{
    const gp_Pnt2d p(u, v);
    if (m_wires) {
        try {
            // No shift by a period: the exact classifier does not shift either.
            const TopAbs_State away = m_wires->TestOnRestriction(p, m_band, Standard_False);
            // The quick answer counts only when both tests agree on inside or outside. A point
            // within the band is reported as on the boundary and falls through.
            if ((away == TopAbs_IN || away == TopAbs_OUT) &&
                m_wires->Perform(p, Standard_False) == away)
                return away == TopAbs_IN;
        } catch (const Standard_Failure &) {
        }
    }
    const TopAbs_State state =
        BRepClass_FaceClassifier(m_face, p, 1e-7, Standard_False, 0.1).State();
    // A point on the boundary counts as part of the face.
    return state == TopAbs_IN || state == TopAbs_ON;
}

// Looks for one direction that lies in the surface at every sample. An extrusion names it
// directly. Otherwise it comes from a tangent family that stays straight, or else from the cross
// product of two normals. axis is written only on success.
bool findFreeformAxis(const TopoDS_Face &face, const BRepAdaptor_Surface &adaptor,
                      GeomAbs_SurfaceType type, gp_Vec &axis)
{
    if (type == GeomAbs_SurfaceOfExtrusion) {
        try {
            axis = gp_Vec(adaptor.Direction());
            return true;
        } catch (const Standard_Failure &) {
        }
    }
    const UvBox box = uvBounds(face);
    if (!box.usable())
        return false;
    const FacePointClassifier classifier(face);
    // Unlike the cylinder fit, this keeps only samples inside the face's wires, so trimmed-away
    // parts have no say.
    const auto [points, tangentsU, tangentsV, normals] = sampleFrames(
        box,
        [&](double u, double v, gp_Pnt &p, gp_Vec &du, gp_Vec &dv) { adaptor.D1(u, v, p, du, dv); },
        [&](double u, double v) { return classifier.contains(u, v); });
    if (normals.size() < 16)
        return false;
    gp_Vec dU, dV;
    const double straight = std::cos(1e-4);
    const bool uStraight = meanAlignedDirection(tangentsU, dU) >= straight;
    const bool vStraight = meanAlignedDirection(tangentsV, dV) >= straight;
    // Exactly one family may be straight. When both are, as on a flat patch, neither stands out
    // and the normals decide below.
    if (uStraight != vStraight && acceptAxisCandidate(uStraight ? dU : dV, normals, axis))
        return true;
    gp_Vec best(0, 0, 0);
    double bestLength = -1.0;
    for (std::size_t i = 0; i < normals.size(); ++i)
        for (std::size_t j = i + 1; j < normals.size(); ++j) {
            // The cross product of two normals is perpendicular to both. The pair with the widest
            // angle is used because it suffers least from rounding; at most 49 normals make 1176
            // pairs.
            const gp_Vec c = normals[i].Crossed(normals[j]);
            if (c.SquareMagnitude() > bestLength) {
                bestLength = c.SquareMagnitude();
                best = c;
            }
        }
    // bestLength is a squared sine, so 1e-6 asks for about 0.001 radians between the two normals.
    // Parallel normals, as on a plane, give no axis.
    return bestLength > 1e-6 && acceptAxisCandidate(best, normals, axis);
}
