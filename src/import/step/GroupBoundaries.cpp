#include "internal/GroupBoundaries.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>

namespace {

bool sameVertex(const TopoDS_Vertex &a, const TopoDS_Vertex &b)
{
    return !a.IsNull() && !b.IsNull() && a.IsSame(b);
}

double edgeLength(const TopoDS_Edge &edge)
{
    try {
        GProp_GProps props;
        BRepGProp::LinearProperties(edge, props);
        return props.Mass();
    } catch (const Standard_Failure &) {
        return 0.0;
    }
}

std::int32_t rootOf(std::vector<std::int32_t> &parent, std::int32_t k)
{
    while (parent[static_cast<std::size_t>(k)] != k) {
        parent[static_cast<std::size_t>(k)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(k)])];
        k = parent[static_cast<std::size_t>(k)];
    }
    return k;
}

void join(std::vector<std::int32_t> &parent, std::int32_t a, std::int32_t b)
{
    const std::int32_t ra = rootOf(parent, a);
    const std::int32_t rb = rootOf(parent, b);
    if (ra != rb)
        parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
}

// Lengths closer than 1e-9 count as equal. Comparing on a 1e-9 grid keeps the order a strict
// weak ordering, which a tolerance comparison is not.
long long lengthKey(double length)
{
    return std::llround(length * 1e9);
}

} // namespace

bool edgesShareVertex(const TopoDS_Edge &a, const TopoDS_Edge &b)
{
    TopoDS_Vertex a0, a1, b0, b1;
    TopExp::Vertices(a, a0, a1);
    TopExp::Vertices(b, b0, b1);
    return sameVertex(a0, b0) || sameVertex(a0, b1) || sameVertex(a1, b0) || sameVertex(a1, b1);
}

bool continuesStraight(const TopoDS_Edge &a, double lengthA, const TopoDS_Edge &b, double lengthB)
{
    GeomAbs_CurveType ta, tb;
    try {
        ta = BRepAdaptor_Curve(a).GetType();
        tb = BRepAdaptor_Curve(b).GetType();
    } catch (const Standard_Failure &) {
        return false;
    }
    const bool lineA = ta == GeomAbs_Line;
    const bool lineB = tb == GeomAbs_Line;
    const bool bothFinite = std::isfinite(lengthA) && std::isfinite(lengthB);
    const bool straight =
        (lineA && lineB) || (bothFinite && ((lineA && !lineB && lengthB <= 0.01) ||
                                            (lineB && !lineA && lengthA <= 0.01)));
    if (!straight)
        return false;
    TopoDS_Vertex a0, a1, b0, b1;
    TopExp::Vertices(a, a0, a1);
    TopExp::Vertices(b, b0, b1);
    TopoDS_Vertex common, farA, farB;
    if (sameVertex(a0, b0)) {
        common = a0, farA = a1, farB = b1;
    } else if (sameVertex(a0, b1)) {
        common = a0, farA = a1, farB = b0;
    } else if (sameVertex(a1, b0)) {
        common = a1, farA = a0, farB = b1;
    } else if (sameVertex(a1, b1)) {
        common = a1, farA = a0, farB = b0;
    } else {
        return false;
    }
    if (farA.IsNull() || farB.IsNull())
        return false;
    const gp_Pnt p = BRep_Tool::Pnt(common);
    const gp_Vec dA(p, BRep_Tool::Pnt(farA));
    const gp_Vec dB(p, BRep_Tool::Pnt(farB));
    if (dA.SquareMagnitude() <= 1e-20 || dB.SquareMagnitude() <= 1e-20)
        return false;
    return std::fabs(dA.Normalized().Dot(dB.Normalized())) >= 0.9999;
}

std::vector<Boundary> buildGroupBoundaries(const std::vector<std::int32_t> &members,
                                           const TopTools_IndexedMapOfShape &faces,
                                           const TopTools_IndexedMapOfShape &edges,
                                           const EdgeFaceTable &table,
                                           const std::vector<FaceRecord> &records, bool &complete)
{
    complete = false;
    const std::int32_t n = faces.Extent();
    if (members.empty() || records.size() < static_cast<std::size_t>(n))
        return {};
    std::vector<char> member(static_cast<std::size_t>(n) + 1, 0);
    for (const std::int32_t f : members) {
        if (f < 1 || f > n)
            return {};
        member[static_cast<std::size_t>(f)] = 1;
    }
    std::vector<char> taken(static_cast<std::size_t>(edges.Extent()) + 1, 0);
    auto record = [&](std::int32_t id) -> const FaceRecord & {
        return records[static_cast<std::size_t>(id) - 1];
    };

    std::vector<BoundaryEdge> found;
    for (const std::int32_t f : members) {
        const TopoDS_Face face = TopoDS::Face(faces(f));
        TopTools_IndexedMapOfShape own;
        TopExp::MapShapes(face, TopAbs_EDGE, own);
        for (int i = 1; i <= own.Extent(); ++i) {
            const TopoDS_Edge edge = TopoDS::Edge(own(i));
            if (BRep_Tool::Degenerated(edge))
                continue;
            const bool seam = BRep_Tool::IsClosed(edge, face);
            const int e = edges.FindIndex(edge);
            if (e < 1 || static_cast<std::size_t>(e) >= table.size()) {
                if (seam)
                    continue;
                return {};
            }
            if (taken[static_cast<std::size_t>(e)])
                continue;
            const std::vector<std::int32_t> &listed = table[static_cast<std::size_t>(e)];
            if (listed.size() != 2 && seam)
                continue;
            int inside = 0, outside = 0;
            std::int32_t lastInside = -1, lastOutside = -1;
            for (const std::int32_t id : listed) {
                if (id < 1 || id > n || static_cast<std::size_t>(id) > records.size())
                    return {};
                if (member[static_cast<std::size_t>(id)]) {
                    ++inside;
                    lastInside = id;
                } else {
                    ++outside;
                    lastOutside = id;
                }
            }
            if (inside == 2 && outside == 0)
                continue; // between two faces of the group
            if (inside != 1 || lastInside != f)
                return {};
            BoundaryEdge b;
            b.edge = edge;
            b.insideFace = f;
            if (outside == 1 && listed.size() == 2) {
                b.outsideFace = lastOutside;
            } else if (outside == 0 && listed.size() == 1 &&
                       record(f).surfaceKind == SurfaceKind::Plane) {
                b.isFree = true;
            } else {
                return {};
            }
            taken[static_cast<std::size_t>(e)] = 1;
            b.length = edgeLength(edge);
            if (!std::isfinite(b.length) || !(b.length > 1e-7))
                return {};
            found.push_back(b);
        }
    }
    complete = true;
    if (found.empty())
        return {};

    const std::int32_t count = static_cast<std::int32_t>(found.size());
    std::vector<std::int32_t> parent(found.size());
    for (std::int32_t k = 0; k < count; ++k)
        parent[static_cast<std::size_t>(k)] = k;
    for (std::int32_t k = 0; k < count; ++k) {
        const BoundaryEdge &a = found[static_cast<std::size_t>(k)];
        for (std::int32_t l = k + 1; l < count; ++l) {
            const BoundaryEdge &b = found[static_cast<std::size_t>(l)];
            if (!edgesShareVertex(a.edge, b.edge))
                continue;
            const bool sameSupport = a.outsideFace > 0 && b.outsideFace > 0 &&
                                     (a.outsideFace == b.outsideFace ||
                                      record(a.outsideFace).isSameSurfaceAs(record(b.outsideFace)));
            const bool straight = !sameSupport &&
                                  record(a.insideFace).surfaceKind == SurfaceKind::Plane &&
                                  record(b.insideFace).surfaceKind == SurfaceKind::Plane &&
                                  record(a.insideFace).isSameSurfaceAs(record(b.insideFace)) &&
                                  continuesStraight(a.edge, a.length, b.edge, b.length);
            if (sameSupport || straight)
                join(parent, k, l);
        }
    }

    std::vector<Boundary> out;
    std::vector<std::int32_t> slot(found.size(), -1);
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t root = rootOf(parent, k);
        if (slot[static_cast<std::size_t>(root)] < 0) {
            slot[static_cast<std::size_t>(root)] = static_cast<std::int32_t>(out.size());
            out.emplace_back();
        }
        Boundary &b = out[static_cast<std::size_t>(slot[static_cast<std::size_t>(root)])];
        const BoundaryEdge &e = found[static_cast<std::size_t>(k)];
        b.edges.push_back(e);
        b.totalLength += e.length;
        if (e.isFree)
            b.freeLength += e.length;
        else
            ++b.sharedEdgeCount;
        if (e.outsideFace > 0 && (b.outsideFace < 0 || e.outsideFace < b.outsideFace))
            b.outsideFace = e.outsideFace;
    }
    std::stable_sort(out.begin(), out.end(), [](const Boundary &a, const Boundary &b) {
        const bool faceA = a.outsideFace > 0;
        const bool faceB = b.outsideFace > 0;
        if (faceA != faceB)
            return faceA;
        const long long la = lengthKey(a.totalLength);
        const long long lb = lengthKey(b.totalLength);
        if (la != lb)
            return la > lb;
        return a.outsideFace < b.outsideFace;
    });
    return out;
}
