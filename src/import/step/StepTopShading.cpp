/*
 * Marks each face of a STEP model that another face covers along the tool axis, and records which
 * face covers it. The shape is read and its faces mapped, so that one 1-based id addresses the
 * map, the face table, the records (at id - 1) and the neighbour lists. Triangles supply sample
 * points on a face, wall samples are moved off their surface, and a ray from each is tested
 * against boxes first and exact faces second. The sorted hits then pass through the cover rules,
 * and the first one not ignored decides the face. Meshing must come before sampling, since samples
 * are taken from the triangulation.
 */
#include "StepTopShading.h"

#include "StepReader.h"

#include <geometry/features/TopShading.h>

#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <IntCurvesFace_Intersector.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt2d.hxx>

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>

const char *const kTopShadingReadError = "Error reading STEP file for top shading.";
const char *const kTopShadingTransferError =
    "Error transferring STEP file contents for top shading.";

namespace {

struct ShadingSample
{
    gp_Pnt position;
    glm::vec3 normal{0.0f};
    bool hasNormal = false;
};

// Per-face data kept for the whole run, so that boxes and intersectors are built once and reused
// by the rays of all other faces.
struct ShadingFace
{
    TopoDS_Face face;
    gp_Pnt low, high;
    // While false, low and high mean nothing and the face is skipped as a cover.
    bool boxValid = false;
    bool hasHoles = false;
    std::unique_ptr<IntCurvesFace_Intersector> intersector;
    // Remembers a failed construction, so that later rays do not try it again.
    bool intersectorFailed = false;
};

// The constructor does the meshing and leaves the triangles on the shape's faces, so the mesher
// itself can be dropped. The deflection of 0.01 is relative to edge size, and the angular one is
// 0.1 radian.
void meshForShading(const TopoDS_Shape &shape)
{
    BRepMesh_IncrementalMesh mesher(shape, 0.01, Standard_True, 0.1, Standard_True);
}

// Builds the face's intersector on first use. The face entry keeps ownership; null means
// OpenCASCADE could not build one, and the face then covers nothing.
IntCurvesFace_Intersector *intersectorOf(ShadingFace &f)
{
    if (!f.intersector && !f.intersectorFailed) {
        try {
            f.intersector = std::make_unique<IntCurvesFace_Intersector>(f.face, 1e-6, Standard_True,
                                                                        Standard_True);
        } catch (const Standard_Failure &) {
            f.intersectorFailed = true;
        }
    }
    return f.intersector.get();
}

// Slab test of the ray against the box grown by 0.2; the far end must lie beyond 0.001.
bool rayMeetsBox(const gp_Pnt &origin, const gp_Dir &d, double length, const ShadingFace &f)
{
    // [t0, t1] is the part of the ray inside all slabs so far. With the origin at z = 5, direction
    // +Z and a box from z = 10 to 12, the grown slab 9.8 to 12.2 gives 4.8 to 7.2, a hit. A box
    // from 0 to 2 gives -5.2 to -2.8, so t1 falls below t0 and the face is skipped.
    double t0 = 0.0, t1 = length;
    const double o[3] = {origin.X(), origin.Y(), origin.Z()};
    const double dir[3] = {d.X(), d.Y(), d.Z()};
    const double lo[3] = {f.low.X() - 0.2, f.low.Y() - 0.2, f.low.Z() - 0.2};
    const double hi[3] = {f.high.X() + 0.2, f.high.Y() + 0.2, f.high.Z() + 0.2};
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to this slab would divide by nearly zero; it either lies between the two
        // planes all along or misses the box.
        if (std::fabs(dir[k]) < 1e-9) {
            if (o[k] < lo[k] || o[k] > hi[k])
                return false;
            continue;
        }
        double a = (lo[k] - o[k]) / dir[k], b = (hi[k] - o[k]) / dir[k];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    return t1 >= 0.001;
}

// Returns at least one sample: centres of triangles spread over the face's mesh, or the record's
// centroid when the face has no triangles.
std::vector<ShadingSample> faceSamples(const TopoDS_Face &face, std::int32_t cls,
                                       const FaceRecord &record)
{
    std::vector<ShadingSample> samples;
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
    if (!tri.IsNull() && tri->NbTriangles() > 0) {
        const int count = tri->NbTriangles();
        const int cap = cls == Face::HORIZ ? 7 : 9;
        // Whole-number division, at least 1. For a wall with 100 triangles and a cap of 9 the step
        // is 11, taking triangles 1, 12, 23 and so on to 89. With 17 triangles the step is 1, and
        // the cap ends the loop after the first nine.
        const int step = std::max(count / cap, 1);
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= count && static_cast<int>(samples.size()) < cap; i += step) {
            int a = 0, b = 0, c = 0;
            tri->Triangle(i).Get(a, b, c);
            // Nodes are stored in the face's local frame, so the location has to be applied before
            // they can be compared with other faces.
            const gp_Pnt p0 = tri->Node(a).Transformed(location.Transformation());
            const gp_Pnt p1 = tri->Node(b).Transformed(location.Transformation());
            const gp_Pnt p2 = tri->Node(c).Transformed(location.Transformation());
            ShadingSample s;
            s.position = gp_Pnt((p0.XYZ() + p1.XYZ() + p2.XYZ()) / 3.0);
            gp_Vec n = gp_Vec(p0, p1).Crossed(gp_Vec(p0, p2));
            // A sliver has no usable cross product; its centre is still kept as a sample, only
            // without a normal.
            if (n.SquareMagnitude() > 1e-12) {
                // Triangle winding follows the surface, not the face, so a reversed face needs its
                // normal turned to point out of the material.
                if (reversed)
                    n.Reverse();
                n.Normalize();
                s.normal = glm::vec3(float(n.X()), float(n.Y()), float(n.Z()));
                s.hasNormal = true;
            }
            samples.push_back(s);
        }
    }
    if (samples.empty()) {
        ShadingSample s;
        s.position = gp_Pnt(record.centroid.x, record.centroid.y, record.centroid.z);
        samples.push_back(s);
    }
    return samples;
}

// Moves a sample of a wall 0.1 off its surface, outward.
gp_Pnt offsetSample(const ShadingSample &s, const TopoDS_Face &face, const FaceRecord &record)
{
    glm::vec3 normal(0.0f);
    bool found = false;
    // First choice is the exact surface normal at the closest surface point. A triangle's centre
    // lies slightly off a curved surface, hence the projection; a closest point more than 0.2 away
    // is not trusted to belong to the sample.
    try {
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (!surface.IsNull()) {
            GeomAPI_ProjectPointOnSurf projection(s.position, surface, 1e-7, Extrema_ExtAlgo_Grad);
            if (projection.NbPoints() > 0 && projection.LowerDistance() <= 0.2) {
                double u = 0, v = 0;
                projection.LowerDistanceParameters(u, v);
                GeomLProp_SLProps props(surface, u, v, 1, 1e-7);
                if (props.IsNormalDefined()) {
                    gp_Dir d = props.Normal();
                    if (face.Orientation() == TopAbs_REVERSED)
                        d.Reverse();
                    normal = glm::vec3(float(d.X()), float(d.Y()), float(d.Z()));
                    found = glm::length(normal) > 1e-6f;
                    if (found)
                        normal = glm::normalize(normal);
                }
            }
        }
    } catch (const Standard_Failure &) {
        found = false;
    }
    // Falls back to the triangle's own normal when the projection gave none or OpenCASCADE threw.
    if (!found && s.hasNormal && glm::length(s.normal) > 1e-6f) {
        normal = s.normal;
        found = true;
    }
    glm::dvec3 radial(0.0);
    bool hasRadial = false;
    if ((record.surfaceKind == SurfaceKind::Cylinder || record.surfaceKind == SurfaceKind::Cone) &&
        glm::length(record.axis) > 1e-6f) {
        const glm::dvec3 a = glm::normalize(glm::dvec3(record.axis));
        // Removing the part along the axis leaves the radial vector. For a Z axis through the
        // origin and a sample at (3, 4, 7), v becomes (3, 4, 0) with length 5, so radial is (0.6,
        // 0.8, 0), or its opposite for a wall that faces its axis.
        glm::dvec3 v = glm::dvec3(s.position.X(), s.position.Y(), s.position.Z()) -
                       glm::dvec3(record.axisPoint);
        v -= a * glm::dot(v, a);
        const double len = glm::length(v);
        if (len > 1e-6) {
            radial = (record.facesInward ? -1.0 : 1.0) * v / len;
            hasRadial = true;
        }
    }
    glm::dvec3 move(0.0);
    if (found) {
        glm::dvec3 n(normal);
        // On cylinders and cones the radial direction settles the sign of the normal, so the
        // sample moves to the open side of the wall.
        if (hasRadial && glm::dot(n, radial) < 0.0)
            n = -n;
        move = 0.1 * n;
    } else if (hasRadial) {
        // Without any normal the radial direction alone moves the sample; with neither, the sample
        // stays where it is.
        move = 0.1 * radial;
    }
    const glm::vec3 moved(float(s.position.X() + move.x), float(s.position.Y() + move.y),
                          float(s.position.Z() + move.z));
    return gp_Pnt(moved.x, moved.y, moved.z);
}

} // namespace

bool computeTopShadingFromStep(const std::string &utf8Path, std::vector<FaceRecord> &records,
                               const std::vector<std::vector<std::int32_t>> &neighbours,
                               const features::UcsTransform &t, double *elapsedMs,
                               double toolAngleDegrees, double coneLimitDegrees,
                               const std::unordered_set<std::int32_t> *only)
{
    const auto start = std::chrono::steady_clock::now();
    // Called on the successful exits only, so elapsedMs keeps its old value when the function
    // returns false.
    const auto finish = [&]() {
        if (elapsedMs)
            *elapsedMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        return true;
    };
    // Nothing to shade counts as success, and the file is not read.
    if (records.empty() || (only && only->empty()))
        return finish();
    TopoDS_Shape shape;
    StepReadFailure why = StepReadFailure::None;
    if (!readStepShape(utf8Path, shape, &why)) {
        const bool transfer = why == StepReadFailure::NoRoots ||
                              why == StepReadFailure::TransferFailed ||
                              why == StepReadFailure::NoGeometry;
        std::cerr << (transfer ? kTopShadingTransferError : kTopShadingReadError) << std::endl;
        return false;
    }
    // A full run needs triangles on every face, so the shape is meshed at once. With a selection,
    // each chosen face is meshed just before it is sampled.
    if (!only)
        meshForShading(shape);
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, TopAbs_FACE, map);
    const int n = map.Extent();
    // A file with another count of faces describes other faces than the records.
    if (n < 1 || records.size() != static_cast<std::size_t>(n))
        return false;

    glm::vec3 axis = t.toolAxis;
    const float axisLength = glm::length(axis);
    // A zero or non-finite tool axis becomes +Z; gp_Dir cannot be built from a vector without
    // length.
    axis = std::isfinite(axisLength) && axisLength >= 1e-6f ? axis / axisLength
                                                            : glm::vec3(0.0f, 0.0f, 1.0f);
    const gp_Dir up(axis.x, axis.y, axis.z);
    const std::vector<FaceRecord> ucs = features::transformFaceRecords(t, records);
    // Classes come from the records transformed by t, while the rays and the records handed to the
    // cover rules stay in model coordinates. An id outside the records counts as oblique.
    const auto classOf = [&](int id) {
        return id >= 1 && static_cast<std::size_t>(id) <= ucs.size()
                   ? features::shadingClass(ucs[static_cast<std::size_t>(id) - 1], toolAngleDegrees,
                                            coneLimitDegrees)
                   : static_cast<std::int32_t>(Face::OBLIQ);
    };

    Bnd_Box modelBox;
    BRepBndLib::Add(shape, modelBox, Standard_True);
    if (modelBox.IsVoid())
        return false;
    double x0, y0, z0, x1, y1, z1;
    modelBox.Get(x0, y0, z0, x1, y1, z1);
    const double diagonal =
        std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
    // Long enough to leave the model from any start in its box, with a margin of at least 2. A 30
    // x 40 x 0 box has a diagonal of 50 and gives rays of 52.
    const double rayLength = diagonal + 2.0 * std::max(1.0, 0.01 * (z1 - z0));

    // Entry 0 stays unused so that face ids index the table directly.
    std::vector<ShadingFace> faces(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        ShadingFace &f = faces[static_cast<std::size_t>(i)];
        f.face = TopoDS::Face(map(i));
        int wires = 0;
        for (TopExp_Explorer w(f.face, TopAbs_WIRE); w.More(); w.Next())
            ++wires;
        // One wire is the outer outline; further ones bound holes, where hits get a second check.
        f.hasHoles = wires > 1;
        // With a selection, intersectors wait until a ray first meets the face's box.
        if (!only)
            intersectorOf(f);
        Bnd_Box box;
        BRepBndLib::Add(f.face, box, Standard_True);
        if (!box.IsVoid()) {
            double a0, b0, c0, a1, b1, c1;
            box.Get(a0, b0, c0, a1, b1, c1);
            f.low = gp_Pnt(a0, b0, c0);
            f.high = gp_Pnt(a1, b1, c1);
            f.boxValid = true;
        }
    }

    for (int d = 1; d <= n; ++d) {
        if (only && only->count(d) == 0)
            continue;
        ShadingFace &self = faces[static_cast<std::size_t>(d)];
        if (only)
            meshForShading(self.face);
        FaceRecord &record = records[static_cast<std::size_t>(d) - 1];
        const std::int32_t cls = classOf(d);
        const bool curved = features::isCurvedWall(record, coneLimitDegrees);
        // Lifts the ray's start off the face along the tool axis, less for horizontal planes than
        // for other faces. For walls and oblique faces this adds to the outward move of
        // offsetSample.
        const double lift =
            cls == Face::HORIZ && record.surfaceKind == SurfaceKind::Plane ? 0.01 : 0.05;
        const std::vector<std::int32_t> *adjacency =
            static_cast<std::size_t>(d) <= neighbours.size()
                ? &neighbours[static_cast<std::size_t>(d) - 1]
                : nullptr;
        std::int32_t shadedBy = -1;
        for (const ShadingSample &sample : faceSamples(self.face, cls, record)) {
            gp_Pnt p = sample.position;
            if (cls == Face::VERT || cls == Face::OBLIQ)
                p = offsetSample(sample, self.face, record);
            const gp_Pnt origin(p.XYZ() + gp_XYZ(axis.x, axis.y, axis.z) * lift);
            const gp_Lin ray(origin, up);
            std::vector<std::pair<double, std::int32_t>> hits;
            for (int i = 1; i <= n; ++i) {
                ShadingFace &other = faces[static_cast<std::size_t>(i)];
                if (i == d || !other.boxValid || !rayMeetsBox(origin, up, rayLength, other))
                    continue;
                IntCurvesFace_Intersector *x = intersectorOf(other);
                if (!x)
                    continue;
                try {
                    x->Perform(ray, 0.0, rayLength);
                    if (!x->IsDone())
                        continue;
                    for (int k = 1; k <= x->NbPnt(); ++k) {
                        const double w = x->WParameter(k);
                        // Drops hits at the start of the ray; written as a negation, it drops a
                        // NaN parameter too. The ray's direction is a unit vector, so w is a
                        // distance.
                        if (!(w > 0.001))
                            continue;
                        // A hit inside a hole is no cover. When the classifier throws, the hit is
                        // kept.
                        if (other.hasHoles) {
                            try {
                                BRepClass_FaceClassifier inside(
                                    other.face, gp_Pnt2d(x->UParameter(k), x->VParameter(k)), 1e-7,
                                    Standard_False, 0.1);
                                if (inside.State() == TopAbs_OUT)
                                    continue;
                            } catch (const Standard_Failure &) {
                            }
                        }
                        hits.emplace_back(w, i);
                    }
                } catch (const Standard_Failure &) {
                    continue;
                }
            }
            // Nearest first, with equal distances ordered by the smaller face id, which keeps the
            // result repeatable.
            std::sort(hits.begin(), hits.end());
            for (const auto &[distance, h] : hits) {
                features::ShadingPair pair;
                pair.classD = cls;
                pair.kindD = record.surfaceKind;
                pair.curvedD = curved;
                pair.classH = classOf(h);
                pair.recordH = &records[static_cast<std::size_t>(h) - 1];
                // The binary search requires each neighbour list to be in ascending order. A face
                // without a list has no adjacent covers.
                pair.adjacent =
                    adjacency && std::binary_search(adjacency->begin(), adjacency->end(), h);
                if (features::isIgnoredCover(pair, distance))
                    continue;
                shadedBy = h;
                break;
            }
            // The first sample with a valid cover settles the face, so the id stored is that
            // sample's nearest valid cover, not the nearest over all samples.
            if (shadedBy > 0)
                break;
        }
        // Both fields are written for every examined face, so an uncovered one gets false and -1
        // in place of earlier values. Faces outside the selection keep theirs.
        record.topShaded = shadedBy > 0;
        record.shadingFaceId = shadedBy;
    }
    return finish();
}
