/*
 * Finds the outline of a group of faces and answers questions about it. buildGroupBoundaries
 * collects the edges that only one face of the group uses, joins those that meet at a vertex and
 * lie against the same surface or run straight on, and sums each set into a Boundary.
 * mergeTouchingBoundaries can then join sets that meet, while other functions test for loops, open
 * chains, tangency and small free gaps. Edges and vertices are matched by topological identity,
 * not by position, and face numbers start at 1.
 */
#include "internal/GroupBoundaries.h"

#include "internal/EdgeSmoothness.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS_Compound.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>

namespace {

// IsSame ignores orientation, which matters because the same vertex can end one edge and begin the
// next. Two null vertices do not match, so an edge without end vertices touches nothing.
bool sameVertex(const TopoDS_Vertex &a, const TopoDS_Vertex &b)
{
    return !a.IsNull() && !b.IsNull() && a.IsSame(b);
}

// The mass of the linear properties is the curve length. The 0 returned on failure falls below the
// minimum length in buildGroupBoundaries, which then gives up.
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
        // Path halving: each visited element is pointed at its grandparent. In the chain 5, 4, 3,
        // 1 element 5 now points to 3, and the walk goes on from there.
        parent[static_cast<std::size_t>(k)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(k)])];
        k = parent[static_cast<std::size_t>(k)];
    }
    return k;
}

// The smaller index stays root, so the root of a set is the first of its elements.
void join(std::vector<std::int32_t> &parent, std::int32_t a, std::int32_t b)
{
    const std::int32_t ra = rootOf(parent, a);
    const std::int32_t rb = rootOf(parent, b);
    if (ra != rb)
        parent[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
}

// The group of each of the first count elements, groups numbered in the order their first
// element comes; groups is their number.
std::vector<std::size_t> groupOfEach(std::vector<std::int32_t> &parent, std::int32_t count,
                                     std::size_t &groups)
{
    std::vector<std::size_t> group(static_cast<std::size_t>(count));
    // Maps a root to its group number, with -1 for a root not met yet. Roots 0, 1, 0, 3 give
    // groups 0, 1, 0, 2.
    std::vector<std::int32_t> slot(parent.size(), -1);
    groups = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t root = rootOf(parent, k);
        if (slot[static_cast<std::size_t>(root)] < 0)
            slot[static_cast<std::size_t>(root)] = static_cast<std::int32_t>(groups++);
        group[static_cast<std::size_t>(k)] =
            static_cast<std::size_t>(slot[static_cast<std::size_t>(root)]);
    }
    return group;
}

// Lengths closer than 1e-9 count as equal. Comparing on a 1e-9 grid keeps the order a strict
// weak ordering, which a tolerance comparison is not.
long long lengthKey(double length)
{
    return std::llround(length * 1e9);
}

// Distinct vertices with the number of times they were met, in order of first use.
struct VertexCounts
{
    std::vector<TopoDS_Vertex> vertices;
    std::vector<int> counts;

    // vertices and counts grow together and share their index. Callers turn away null vertices
    // beforehand, since a null one would match nothing and be stored again each time.
    void add(const TopoDS_Vertex &v)
    {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            if (sameVertex(vertices[i], v)) {
                ++counts[i];
                return;
            }
        vertices.push_back(v);
        counts.push_back(1);
    }
};

bool containsVertex(const std::vector<TopoDS_Vertex> &list, const TopoDS_Vertex &v)
{
    for (const TopoDS_Vertex &w : list)
        if (sameVertex(w, v))
            return true;
    return false;
}

} // namespace

bool edgesShareVertex(const TopoDS_Edge &a, const TopoDS_Edge &b)
{
    TopoDS_Vertex a0, a1, b0, b1;
    TopExp::Vertices(a, a0, a1);
    TopExp::Vertices(b, b0, b1);
    return sameVertex(a0, b0) || sameVertex(a0, b1) || sameVertex(a1, b0) || sameVertex(a1, b1);
}

// Tells whether b carries on from a in a straight line through a common vertex. It compares the
// chords from that vertex to the far ends, so a short curved piece can count as straight.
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
    // Either both edges are lines, or one is a line and the other a piece no longer than 0.01. Two
    // curved edges fail, however short they are.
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
    // When the edges share both ends, the first match above picks the common vertex.
    if (farA.IsNull() || farB.IsNull())
        return false;
    const gp_Pnt p = BRep_Tool::Pnt(common);
    const gp_Vec dA(p, BRep_Tool::Pnt(farA));
    const gp_Vec dB(p, BRep_Tool::Pnt(farB));
    // A closed edge ends where it starts, so its chord is zero and has no direction to compare.
    if (dA.SquareMagnitude() <= 1e-20 || dB.SquareMagnitude() <= 1e-20)
        return false;
    // Both vectors start at the common vertex, so an edge that runs straight on gives a dot
    // product near -1; hence the absolute value. 0.9999 allows a bend of about 0.8 degrees.
    return std::fabs(dA.Normalized().Dot(dB.Normalized())) >= 0.9999;
}

// Returns the boundaries of the group, or an empty list. complete tells the two empty cases apart:
// false means that the input or an edge could not be handled, true means that the group has no
// boundary edges. A single edge that fits no case discards the whole result, so callers do not get
// a partial outline.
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
    // Marks recorded edges by number. It keeps an edge from being added twice when members names
    // the same face more than once.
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
            // A degenerated edge stands for a single point, such as a sphere's pole, and has no
            // length to contribute.
            if (BRep_Tool::Degenerated(edge))
                continue;
            const bool seam = BRep_Tool::IsClosed(edge, face);
            const int e = edges.FindIndex(edge);
            // A seam missing from the table can be ignored, because it has the same face on both
            // sides. For another edge the missing entry would hide its neighbours, so the search
            // stops.
            if (e < 1 || static_cast<std::size_t>(e) >= table.size()) {
                if (seam)
                    continue;
                return {};
            }
            if (taken[static_cast<std::size_t>(e)])
                continue;
            const std::vector<std::int32_t> &listed = table[static_cast<std::size_t>(e)];
            // A seam normally lists one face, its own. Without this skip it would look like a free
            // edge below.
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
            // Here the edge must belong to this face alone within the group. An edge with two
            // member faces and one outsider, for example, cannot be assigned to one side and ends
            // the search.
            if (inside != 1 || lastInside != f)
                return {};
            BoundaryEdge b;
            b.edge = edge;
            b.insideFace = f;
            // One face outside makes a shared edge. No face outside makes a free edge, accepted
            // only on a planar face. Anything else, such as two outside faces, is refused.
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
            // The negated comparison also catches the 0 that edgeLength returns on failure.
            if (!std::isfinite(b.length) || !(b.length > 1e-7))
                return {};
            found.push_back(b);
        }
    }
    // Set before the empty check, so a group closed on itself reports success with no boundaries.
    complete = true;
    if (found.empty())
        return {};

    const std::int32_t count = static_cast<std::int32_t>(found.size());
    std::vector<std::int32_t> parent(found.size());
    for (std::int32_t k = 0; k < count; ++k)
        parent[static_cast<std::size_t>(k)] = k;
    // Joining is transitive: if edge 0 goes with 1 and 1 with 2, all three form one boundary even
    // if 0 and 2 have no vertex in common.
    for (std::int32_t k = 0; k < count; ++k) {
        const BoundaryEdge &a = found[static_cast<std::size_t>(k)];
        for (std::int32_t l = k + 1; l < count; ++l) {
            const BoundaryEdge &b = found[static_cast<std::size_t>(l)];
            if (!edgesShareVertex(a.edge, b.edge))
                continue;
            // The outside faces may differ as long as they lie on the same surface, so a support
            // split into several faces still gives one boundary. Free edges have no outside face
            // and cannot match here.
            const bool sameSupport = a.outsideFace > 0 && b.outsideFace > 0 &&
                                     (a.outsideFace == b.outsideFace ||
                                      record(a.outsideFace).isSameSurfaceAs(record(b.outsideFace)));
            // The second way to join needs no common support: both inside faces lie in the same
            // plane and the edges continue each other. This is how a free edge can join a shared
            // one.
            const bool straight = !sameSupport &&
                                  record(a.insideFace).surfaceKind == SurfaceKind::Plane &&
                                  record(b.insideFace).surfaceKind == SurfaceKind::Plane &&
                                  record(a.insideFace).isSameSurfaceAs(record(b.insideFace)) &&
                                  continuesStraight(a.edge, a.length, b.edge, b.length);
            if (sameSupport || straight)
                join(parent, k, l);
        }
    }

    std::size_t groups = 0;
    const std::vector<std::size_t> group = groupOfEach(parent, count, groups);
    std::vector<Boundary> out(groups);
    for (std::int32_t k = 0; k < count; ++k) {
        Boundary &b = out[group[static_cast<std::size_t>(k)]];
        const BoundaryEdge &e = found[static_cast<std::size_t>(k)];
        b.edges.push_back(e);
        b.totalLength += e.length;
        if (e.isFree)
            b.freeLength += e.length;
        else
            ++b.sharedEdgeCount;
        // The boundary takes the smallest outside face number among its edges. Edges against faces
        // 9 and 4 plus a free edge give 4.
        if (e.outsideFace > 0 && (b.outsideFace < 0 || e.outsideFace < b.outsideFace))
            b.outsideFace = e.outsideFace;
    }
    // Boundaries with an outside face come first, then longer ones, then lower face numbers. The
    // stable sort leaves full ties in the order they were found, so the result is repeatable.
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

// A loop meets each of its vertices exactly twice. A single closed edge passes, as its one vertex
// is added for both ends, while an open chain fails because its two ends have a count of 1. An
// edge without an end vertex makes the answer false.
bool Boundary::isClosedLoop() const
{
    if (edges.empty())
        return false;
    VertexCounts seen;
    for (const BoundaryEdge &e : edges) {
        TopoDS_Vertex a, b;
        TopExp::Vertices(e.edge, a, b);
        if (a.IsNull() || b.IsNull())
            return false;
        seen.add(a);
        seen.add(b);
    }
    for (const int c : seen.counts)
        if (c != 2)
            return false;
    return true;
}

// Null edges are left out. The compound refers to the same underlying edges and does not copy
// their geometry, and the output is not touched when there are no edges.
bool Boundary::makeCompound(TopoDS_Shape &compound) const
{
    if (edges.empty())
        return false;
    TopoDS_Compound c;
    BRep_Builder builder;
    builder.MakeCompound(c);
    for (const BoundaryEdge &e : edges)
        if (!e.edge.IsNull())
            builder.Add(c, e.edge);
    compound = c;
    return !compound.IsNull();
}

bool Boundary::longestEdgeTangent(gp_Dir &tangent) const
{
    if (edges.empty())
        return false;
    const BoundaryEdge *longest = &edges.front();
    // On equal lengths the earlier edge stays.
    for (const BoundaryEdge &e : edges)
        if (e.length > longest->length)
            longest = &e;
    if (longest->edge.IsNull())
        return false;
    try {
        const BRepAdaptor_Curve curve(longest->edge);
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        if (!std::isfinite(first) || !std::isfinite(last) || !(std::fabs(last - first) > 1e-12))
            return false;
        gp_Pnt p;
        gp_Vec d;
        // Taken at the middle of the parameter range, which need not be the middle of the length.
        // The sign follows the curve, not the orientation of the edge.
        curve.D1((first + last) / 2, p, d);
        if (d.SquareMagnitude() <= 1e-20)
            return false;
        tangent = gp_Dir(d);
        return true;
    } catch (const Standard_Failure &) {
        return false;
    }
}

// Gives the normal of the outside face at the middle of the longest edge where one can be
// computed. If the edges measure 2, 5 and 9 and the last cannot be evaluated, the one of length 5
// supplies the normal. faceId is optional and becomes -1 when no edge works.
bool Boundary::supportNormal(const TopTools_IndexedMapOfShape &faces, gp_Dir &normal,
                             std::int32_t *faceId) const
{
    if (faceId)
        *faceId = -1;
    const std::int32_t n = faces.Extent();
    const BoundaryEdge *chosen = nullptr;
    for (const BoundaryEdge &e : edges) {
        if (e.outsideFace < 1 || e.outsideFace > n)
            continue;
        // Skips edges that cannot win before doing the costly evaluation. A longer edge replaces
        // the choice only after its normal has been found.
        if (chosen && !(e.length > chosen->length))
            continue;
        gp_Pnt p;
        gp_Dir d;
        if (!edgePointAt(e.edge, 0.5, p) ||
            !faceNormalAtEdgePoint(e.edge, TopoDS::Face(faces(e.outsideFace)), 0.5, p, d))
            continue;
        chosen = &e;
        normal = d;
    }
    if (chosen && faceId)
        *faceId = chosen->outsideFace;
    return chosen != nullptr;
}

// With all set, every edge must have valid faces on both sides and be smooth, so one free edge
// makes the answer false. Without it, one smooth edge is enough and edges lacking a face are
// passed over.
bool Boundary::isTangentToNeighbours(const TopTools_IndexedMapOfShape &faces, bool all) const
{
    const std::int32_t n = faces.Extent();
    bool tested = false;
    for (const BoundaryEdge &e : edges) {
        const bool valid =
            e.insideFace >= 1 && e.insideFace <= n && e.outsideFace >= 1 && e.outsideFace <= n;
        if (!valid) {
            if (all)
                return false;
            continue;
        }
        tested = true;
        const bool smooth = isSmoothEdge(e.edge, TopoDS::Face(faces(e.insideFace)),
                                         TopoDS::Face(faces(e.outsideFace)));
        if (all && !smooth)
            return false;
        if (!all && smooth)
            return true;
    }
    // Reaching this point with all set means that no edge failed; tested keeps an empty boundary
    // from counting as tangent. Without all it means that no smooth edge was found.
    return all && tested;
}

// Appends to the list and keeps what is already there, so it can gather the vertices of several
// boundaries without duplicates.
void Boundary::collectVertices(std::vector<TopoDS_Vertex> &vertices) const
{
    for (const BoundaryEdge &e : edges) {
        TopoDS_Vertex a, b;
        TopExp::Vertices(e.edge, a, b);
        for (const TopoDS_Vertex &v : {a, b})
            if (!v.IsNull() && !containsVertex(vertices, v))
                vertices.push_back(v);
    }
}

bool boundariesTouch(const Boundary &a, const Boundary &b)
{
    for (const BoundaryEdge &x : a.edges)
        for (const BoundaryEdge &y : b.edges)
            if (edgesShareVertex(x.edge, y.edge))
                return true;
    return false;
}

// Joins boundaries that share a vertex, directly or through others, and adds up their edges and
// lengths. The input is left as it is.
std::vector<Boundary> mergeTouchingBoundaries(const std::vector<Boundary> &boundaries)
{
    const std::int32_t count = static_cast<std::int32_t>(boundaries.size());
    std::vector<std::int32_t> parent(boundaries.size());
    for (std::int32_t k = 0; k < count; ++k)
        parent[static_cast<std::size_t>(k)] = k;
    for (std::int32_t j = 0; j < count; ++j)
        for (std::int32_t k = j + 1; k < count; ++k)
            if (boundariesTouch(boundaries[static_cast<std::size_t>(j)],
                                boundaries[static_cast<std::size_t>(k)]))
                join(parent, j, k);
    std::size_t groups = 0;
    const std::vector<std::size_t> group = groupOfEach(parent, count, groups);
    std::vector<Boundary> out(groups);
    for (std::int32_t k = 0; k < count; ++k) {
        Boundary &m = out[group[static_cast<std::size_t>(k)]];
        const Boundary &b = boundaries[static_cast<std::size_t>(k)];
        m.edges.insert(m.edges.end(), b.edges.begin(), b.edges.end());
        m.totalLength += b.totalLength;
        m.freeLength += b.freeLength;
        m.sharedEdgeCount += b.sharedEdgeCount;
        // Keeps the smallest positive face number; a value of 0 or below gives way to whatever
        // comes next. Inputs of -1, 7 and 4 end at 4.
        if (m.outsideFace <= 0 || (b.outsideFace > 0 && b.outsideFace < m.outsideFace))
            m.outsideFace = b.outsideFace;
    }
    // Unlike in buildGroupBoundaries, length comes first here, so a long boundary without an
    // outside face can precede a shorter one that has one.
    std::stable_sort(out.begin(), out.end(), [](const Boundary &a, const Boundary &b) {
        const long long la = lengthKey(a.totalLength);
        const long long lb = lengthKey(b.totalLength);
        if (la != lb)
            return la > lb;
        return a.outsideFace < b.outsideFace;
    });
    return out;
}

int countSharedVertices(const Boundary &a, const Boundary &b)
{
    std::vector<TopoDS_Vertex> va, vb;
    a.collectVertices(va);
    b.collectVertices(vb);
    int shared = 0;
    // va has no duplicates, so a vertex counts once however many edges meet there.
    for (const TopoDS_Vertex &v : va)
        shared += containsVertex(vb, v) ? 1 : 0;
    return shared;
}

// Checks that the boundary is an open chain against a single surface, and returns its two end
// vertices with the outside face of its first edge. On failure ends is empty and firstOutsideFace
// is -1.
bool findChainEndVertices(const std::vector<FaceRecord> &records, const Boundary &boundary,
                          std::vector<TopoDS_Vertex> &ends, std::int32_t &firstOutsideFace)
{
    ends.clear();
    firstOutsideFace = -1;
    // Only wholly shared boundaries qualify: one free edge is enough to refuse.
    if (boundary.edges.empty() || boundary.outsideFace <= 0 || boundary.freeLength > 0.0 ||
        boundary.sharedEdgeCount != static_cast<std::int32_t>(boundary.edges.size()))
        return false;
    const std::int32_t n = static_cast<std::int32_t>(records.size());
    std::int32_t first = -1;
    VertexCounts seen;
    for (const BoundaryEdge &e : boundary.edges) {
        if (e.outsideFace < 1 || e.outsideFace > n)
            return false;
        if (first < 0)
            first = e.outsideFace;
        else if (!records[static_cast<std::size_t>(first) - 1].isSameSurfaceAs(
                     records[static_cast<std::size_t>(e.outsideFace) - 1]))
            return false;
        TopoDS_Vertex a, b;
        TopExp::Vertices(e.edge, a, b);
        if (a.IsNull() || b.IsNull())
            return false;
        seen.add(a);
        seen.add(b);
    }
    std::vector<TopoDS_Vertex> open;
    for (std::size_t i = 0; i < seen.vertices.size(); ++i) {
        // Three edges in a row give the counts 1, 2, 2, 1, and the vertices with 1 are the ends. A
        // count of 3 means a branch. A closed loop has no open vertex and fails the size test
        // below.
        if (seen.counts[i] < 1 || seen.counts[i] > 2)
            return false;
        if (seen.counts[i] == 1)
            open.push_back(seen.vertices[i]);
    }
    if (open.size() != 2)
        return false;
    ends = open;
    firstOutsideFace = first;
    return true;
}

// True for two open chains on different surfaces that start and end at the same two vertices and
// meet nowhere else.
bool isSharedEndsPair(const std::vector<Boundary> &boundaries,
                      const std::vector<FaceRecord> &records)
{
    if (boundaries.size() != 2)
        return false;
    std::vector<TopoDS_Vertex> endsA, endsB;
    std::int32_t faceA = -1, faceB = -1;
    if (!findChainEndVertices(records, boundaries[0], endsA, faceA) ||
        !findChainEndVertices(records, boundaries[1], endsB, faceB))
        return false;
    // Both face numbers were checked against records by findChainEndVertices, so they can be used
    // as indices here.
    if (records[static_cast<std::size_t>(faceA) - 1].isSameSurfaceAs(
            records[static_cast<std::size_t>(faceB) - 1]))
        return false;
    // The order of the ends depends on which edge comes first in each chain, so both pairings have
    // to be tried.
    const bool straight = sameVertex(endsA[0], endsB[0]) && sameVertex(endsA[1], endsB[1]);
    const bool crossed = sameVertex(endsA[0], endsB[1]) && sameVertex(endsA[1], endsB[0]);
    if (!straight && !crossed)
        return false;
    // The ends account for two common vertices; a third would mean that the chains also meet in
    // between.
    return countSharedVertices(boundaries[0], boundaries[1]) == 2;
}

// Accepts a group with two separate sides and small free stretches. The first two boundaries are
// taken as the sides and up to two more as the ends, so the order of the list matters.
bool hasToleratedFreeGaps(const std::vector<Boundary> &boundaries)
{
    if (boundaries.size() < 2 || boundaries.size() > 4)
        return false;
    const Boundary &a = boundaries[0];
    const Boundary &b = boundaries[1];
    for (const Boundary *side : {&a, &b})
        if (side->outsideFace <= 0 || side->sharedEdgeCount <= 0)
            return false;
    if (boundariesTouch(a, b))
        return false;
    // A side may be free over 1 percent of its shared length, or over 0.01 if that is more. With a
    // total of 10.05 and 0.05 free, the limit is 0.1 and the side passes.
    for (const Boundary *side : {&a, &b})
        if (side->freeLength > 0.0 &&
            side->freeLength >
                std::max(0.01 * std::max(side->totalLength - side->freeLength, 0.0), 0.01))
            return false;
    const double shorter = std::min(a.totalLength, b.totalLength);
    // Each end must touch both sides and be at most half as long as the shorter side.
    for (std::size_t i = 2; i < boundaries.size(); ++i) {
        const Boundary &end = boundaries[i];
        if (end.totalLength > 0.5 * shorter || !boundariesTouch(end, a) || !boundariesTouch(end, b))
            return false;
    }
    // Without free length there is no gap to tolerate, so the answer is false even if all other
    // conditions hold.
    for (const Boundary &x : boundaries)
        if (x.freeLength > 0.0)
            return true;
    return false;
}

// t is a fraction of the curve's parameter range: with a range of 2 to 6, t = 0.5 evaluates at 4.
// Edge orientation plays no part, so t = 0 is the start of the curve.
bool edgePointAt(const TopoDS_Edge &edge, double t, gp_Pnt &point)
{
    if (edge.IsNull())
        return false;
    try {
        double first = 0.0, last = 0.0;
        TopLoc_Location location;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
        if (curve.IsNull() || !std::isfinite(first) || !std::isfinite(last) ||
            !(std::fabs(last - first) > 1e-12))
            return false;
        // The curve comes in the edge's local coordinates, so the location has to be applied to
        // reach model space. point is written only once the result is known to be finite.
        const gp_Pnt p =
            curve->Value(first + t * (last - first)).Transformed(location.Transformation());
        if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z()))
            return false;
        point = p;
        return true;
    } catch (const Standard_Failure &) {
        return false;
    }
}
