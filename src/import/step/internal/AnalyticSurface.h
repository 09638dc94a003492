#pragma once

// Which elementary surface a B-rep face lies on when its own surface does not say so: trimmed
// wrappers removed, B-spline and Bezier surfaces converted where an elementary surface
// matches, and the axis of swept freeform faces.

#include <BRepAdaptor_Surface.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Vec.hxx>

#include <memory>
#include <vector>

class BRepTopAdaptor_FClass2d;

// An elementary surface (plane, cylinder, cone, sphere, torus) for the face when one is
// found, else surface itself (null for null). In the surface's own coordinates.
Handle(Geom_Surface)
    resolveAnalyticSurface(const TopoDS_Face &face, const Handle(Geom_Surface) & surface,
                           GeomAbs_SurfaceType adaptorType);

// A cylinder through a 7 x 7 sample grid of a surface ruled along one parameter; null when
// the samples do not lie on one within the face's tolerance.
Handle(Geom_Surface)
    fitCylinderToSurface(const TopoDS_Face &face, const Handle(Geom_Surface) & surface);

// Gauss-Jordan with partial pivoting of a 3 x 4 augmented matrix.
bool solveLinear3(double m[3][4], double x[3]);

// m: the smallest |dot| of the vectors with the first; direction: their sign-aligned mean
// (set when m > 0).
double meanAlignedDirection(const std::vector<gp_Vec> &vectors, gp_Vec &direction);

// Whether parameter points lie on a face, inside or on its boundary: near the wires as OCCT's
// exact face classifier (tolerance 1e-7) answers, away from them as a polygon of the wires
// built once for the face does. For many points of one face.
class FacePointClassifier
{
public:
    explicit FacePointClassifier(const TopoDS_Face &face);
    ~FacePointClassifier();
    FacePointClassifier(const FacePointClassifier &) = delete;
    FacePointClassifier &operator=(const FacePointClassifier &) = delete;

    // Throws what OCCT throws for a point the exact classifier cannot place either.
    bool contains(double u, double v) const;

private:
    TopoDS_Face m_face;
    // Parameter distance from the wires within which only the exact classifier answers.
    double m_band = 0.0;
    std::unique_ptr<BRepTopAdaptor_FClass2d> m_wires;
};

// The direction every normal of a swept freeform face is perpendicular to.
bool findFreeformAxis(const TopoDS_Face &face, const BRepAdaptor_Surface &adaptor,
                      GeomAbs_SurfaceType type, gp_Vec &axis);
