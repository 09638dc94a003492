/*
 * Reduces a triangle mesh by collapsing edges, cheapest first by a rising threshold, with the cost
 * of a collapse taken from quadrics, the summed squared distances to the planes around a vertex.
 * Both entry points check the tables, clear the deleted flags, run passes over the triangles and
 * end in compact. The first pass builds the vertex-to-triangle reference table, borders, normals,
 * quadrics and edge errors; later rebuilds renew the table alone. A collapse keeps the edge's
 * first vertex, moves it to the target and hands it the other's triangles by appending to the
 * reference table. Deleted triangles stay in place, merely flagged, until a rebuild or compact
 * removes them, so each walk has to skip them.
 */
#include "mesh/QuadricSimplifier.h"

#include "GeometryError.h"
#include "internal/Log.h"

#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr int kSimplifyPasses = 100;
constexpr int kLosslessPasses = 9999;
// Triangles between two looks at the job's cancel flag.
constexpr std::size_t kCancelStride = 1u << 16;

// A zero vector stays zero instead of turning into NaN.
glm::dvec3 unitOrZero(const glm::dvec3 &v)
{
    const double length = glm::length(v);
    return length > 0.0 && std::isfinite(length) ? v / length : glm::dvec3(0.0);
}

} // namespace

// Stores the upper triangle of the symmetric 4x4 product of (a, b, c, d) with itself, row by row:
// slots 0 to 3 are the first row, 4 to 6 the second, 7 and 8 the third, 9 the last. With (a, b, c)
// of unit length, evaluate gives the squared distance to the plane.
Quadric Quadric::plane(double a, double b, double c, double d)
{
    Quadric q;
    q.m = {a * a, a * b, a * c, a * d, b * b, b * c, b * d, c * c, c * d, d * d};
    return q;
}

// The off-diagonal slots count twice because the matrix is symmetric. For the plane z = 2, that is
// (0, 0, 1, -2), slots 7, 8 and 9 hold 1, -2 and 4, so the height z = 5 gives 25 - 20 + 4 = 9, the
// square of the distance 3.
double Quadric::evaluate(double x, double y, double z) const
{
    return m[0] * x * x + 2 * m[1] * x * y + 2 * m[2] * x * z + 2 * m[3] * x + m[4] * y * y +
           2 * m[5] * y * z + 2 * m[6] * y + m[7] * z * z + 2 * m[8] * z + m[9];
}

// The arguments are slots of m, not values, and name a 3x3 matrix row by row. A slot may come
// twice, since m holds both mirrored entries of the symmetric matrix once.
double Quadric::determinant3(int a11, int a12, int a13, int a21, int a22, int a23, int a31, int a32,
                             int a33) const
{
    return m[a11] * m[a22] * m[a33] + m[a13] * m[a21] * m[a32] + m[a12] * m[a23] * m[a31] -
           m[a13] * m[a22] * m[a31] - m[a11] * m[a23] * m[a32] - m[a12] * m[a21] * m[a33];
}

// Adding quadrics adds their errors at a point, so a merged vertex answers for the planes of both.
// A plane shared by the two is counted twice.
Quadric &Quadric::operator+=(const Quadric &other)
{
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i] += other.m[i];
    return *this;
}

// Weights of a, b and c for p, or for its projection when p lies off the triangle's plane. A
// triangle without area makes den zero and the weights not finite; the caller has to test for
// that.
glm::dvec3 QuadricSimplifier::barycentric(const glm::dvec3 &p, const glm::dvec3 &a,
                                          const glm::dvec3 &b, const glm::dvec3 &c)
{
    const glm::dvec3 e0 = b - a, e1 = c - a, e2 = p - a;
    const double d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
    const double d20 = glm::dot(e2, e0), d21 = glm::dot(e2, e1);
    const double den = d00 * d11 - d01 * d01;
    const double v = (d11 * d20 - d01 * d21) / den;
    const double w = (d00 * d21 - d01 * d20) / den;
    return {1.0 - v - w, v, w};
}

glm::dvec3 QuadricSimplifier::interpolate(const glm::dvec3 &weights, const glm::dvec3 &t0,
                                          const glm::dvec3 &t1, const glm::dvec3 &t2)
{
    return weights.x * t0 + weights.y * t1 + weights.z * t2;
}

// Runs before anything is changed. The other methods index the vertex table with the corners
// unchecked, so a bad index has to be stopped here.
void QuadricSimplifier::checkTables() const
{
    // Corners and references are 32-bit; the reference table holds three per triangle.
    constexpr std::size_t limit = std::numeric_limits<std::int32_t>::max() / 3;
    if (vertices.size() > limit || triangles.size() > limit)
        throw GeometryError("simplify: " + std::to_string(triangles.size()) + " triangles and " +
                            std::to_string(vertices.size()) + " vertices exceed the 32-bit tables");
    const auto count = static_cast<std::int64_t>(vertices.size());
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (const std::int32_t v : triangles[t].vertices) {
            if (v < 0 || v >= count)
                throw GeometryError("simplify: triangle " + std::to_string(t) + " names vertex " +
                                    std::to_string(v) + " of " + std::to_string(count));
        }
    }
}

// Rebuilds the table that lists, for each vertex, its triangles and the corner it holds in them.
// Pass 0 also sets up borders, quadrics, normals and errors. Later passes must not: by then the
// quadrics carry the planes gathered by collapses, and starting afresh from the reduced mesh would
// forget how far it has drifted.
void QuadricSimplifier::rebuild_references(int pass)
{
    // Erasing shifts triangle indices, which makes the old references useless; the rest of the
    // method writes them anew. At pass 0 the callers have just cleared the flags, so there is
    // nothing to erase.
    if (pass > 0)
        triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                       [](const SimplifierTriangle &t) { return t.deleted; }),
                        triangles.end());

    for (SimplifierVertex &v : vertices) {
        v.firstRef = 0;
        v.refCount = 0;
    }
    for (const SimplifierTriangle &t : triangles)
        for (const std::int32_t v : t.vertices)
            ++vertices[static_cast<std::size_t>(v)].refCount;
    // Counts become ranges: vertices with 2, 3 and 1 references start at 0, 2 and 5, with 6 in
    // all. refCount goes back to zero to serve as the write position in the fill below, which
    // brings it up to the count again.
    std::size_t sum = 0;
    for (SimplifierVertex &v : vertices) {
        v.firstRef = sum;
        sum += static_cast<std::size_t>(v.refCount);
        v.refCount = 0;
    }
    m_references.resize(sum);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        for (std::int32_t j = 0; j < 3; ++j) {
            SimplifierVertex &v = vertices[static_cast<std::size_t>(triangles[i].vertices[j])];
            m_references[v.firstRef + static_cast<std::size_t>(v.refCount)] = {
                static_cast<std::int32_t>(i), j};
            ++v.refCount;
        }
    }
    if (pass != 0)
        return;

    // A vertex is on a border when an edge to it belongs to one triangle only: among the
    // corners of a vertex's triangles, such a neighbour occurs once. Sorting the corners keeps
    // this linear in the fan size even around a vertex of very high valence.
    std::vector<std::int32_t> fan;
    // A separate loop, because the one below sets the flag on neighbours, which may come earlier
    // or later in the table.
    for (SimplifierVertex &v : vertices)
        v.border = 0;
    for (SimplifierVertex &v : vertices) {
        fan.clear();
        for (std::int32_t k = 0; k < v.refCount; ++k) {
            const TriangleRef &r = m_references[v.firstRef + static_cast<std::size_t>(k)];
            const auto &corners = triangles[static_cast<std::size_t>(r.triangle)].vertices;
            fan.insert(fan.end(), corners.begin(), corners.end());
        }
        std::sort(fan.begin(), fan.end());
        for (std::size_t i = 0; i < fan.size();) {
            std::size_t j = i + 1;
            while (j < fan.size() && fan[j] == fan[i])
                ++j;
            // With triangles (v, a, b) and (v, b, c) around v, the sorted corners are a, b twice,
            // c, and v twice: a and c get the flag. v gets its own when the fan of a or c is
            // visited.
            if (j - i == 1)
                vertices[static_cast<std::size_t>(fan[i])].border = 1;
            i = j;
        }
    }

    for (SimplifierVertex &v : vertices)
        v.quadric = Quadric();
    for (SimplifierTriangle &t : triangles) {
        const glm::dvec3 &p0 = vertices[static_cast<std::size_t>(t.vertices[0])].position;
        const glm::dvec3 &p1 = vertices[static_cast<std::size_t>(t.vertices[1])].position;
        const glm::dvec3 &p2 = vertices[static_cast<std::size_t>(t.vertices[2])].position;
        // A triangle without area has no plane: it adds nothing, and its zero normal makes
        // the flip test refuse any collapse that would move it.
        const glm::dvec3 n = unitOrZero(glm::cross(p1 - p0, p2 - p0));
        t.normal = n;
        // The last coefficient puts p0 on the plane, so the triangle's own corners start with an
        // error of zero against it, up to rounding.
        const Quadric q = Quadric::plane(n.x, n.y, n.z, -glm::dot(n, p0));
        for (const std::int32_t v : t.vertices)
            vertices[static_cast<std::size_t>(v)].quadric += q;
    }
    // Needs its own loop: an edge's error reads the quadrics of both ends, which are complete once
    // all triangles have added their planes.
    for (SimplifierTriangle &t : triangles)
        updateErrors(t);
}

// Entry j is the cost of the edge from corner j to the next one, and entry 3 the least of them,
// which lets the passes reject a triangle with one comparison. Must be called again when a
// corner's position or quadric changes.
void QuadricSimplifier::updateErrors(SimplifierTriangle &t) const
{
    glm::dvec3 unused;
    for (int j = 0; j < 3; ++j)
        t.errors[static_cast<std::size_t>(j)] =
            collapse_error(t.vertices[static_cast<std::size_t>(j)],
                           t.vertices[static_cast<std::size_t>((j + 1) % 3)], unused);
    t.errors[3] = std::min(t.errors[0], std::min(t.errors[1], t.errors[2]));
}

// Cost of merging the two vertices, with the merge point in target. The point is where the summed
// quadric is least, found by Cramer's rule. On a border edge, or when the planes fix no single
// point, the choice is between the two ends and the midpoint, so the point stays on the edge.
double QuadricSimplifier::collapse_error(std::int32_t i1, std::int32_t i2, glm::dvec3 &target) const
{
    const SimplifierVertex &v1 = vertices[static_cast<std::size_t>(i1)];
    const SimplifierVertex &v2 = vertices[static_cast<std::size_t>(i2)];
    const Quadric q = v1.quadric + v2.quadric;
    const bool onBorder = v1.border && v2.border;
    // The slots form the upper left 3x3 block. It is singular when, say, all planes are parallel,
    // as in a flat region.
    const double det = q.determinant3(0, 1, 2, 1, 4, 5, 2, 5, 7);
    if (det != 0.0 && !onBorder) {
        target.x = -q.determinant3(1, 2, 3, 4, 5, 6, 5, 7, 8) / det;
        target.y = q.determinant3(0, 2, 3, 1, 5, 6, 2, 7, 8) / det;
        target.z = -q.determinant3(0, 1, 3, 1, 4, 6, 2, 5, 8) / det;
        return q.evaluate(target.x, target.y, target.z);
    }
    const glm::dvec3 p1 = v1.position, p2 = v2.position, p3 = (p1 + p2) / 2.0;
    const double e1 = q.evaluate(p1.x, p1.y, p1.z);
    const double e2 = q.evaluate(p2.x, p2.y, p2.z);
    const double e3 = q.evaluate(p3.x, p3.y, p3.z);
    const double error = std::min(e1, std::min(e2, e3));
    // On a tie the later test wins: in a flat region all three errors are zero and the midpoint is
    // taken.
    if (e1 == error)
        target = p1;
    if (e2 == error)
        target = p2;
    if (e3 == error)
        target = p3;
    return error;
}

// Tells whether moving i0 to target would fold or flatten one of its remaining triangles. Along
// the way marks[k] becomes 1 for a triangle that also holds i1 and so vanishes, 0 for one that
// stays. The caller sizes marks to i0's reference count. Entries of deleted triangles are not
// written, and after a refusal the rest may be stale.
bool QuadricSimplifier::collapse_flips(const glm::dvec3 &target, std::int32_t i0, std::int32_t i1,
                                       std::vector<std::int32_t> &marks) const
{
    const SimplifierVertex &v0 = vertices[static_cast<std::size_t>(i0)];
    for (std::int32_t k = 0; k < v0.refCount; ++k) {
        const TriangleRef &r = m_references[v0.firstRef + static_cast<std::size_t>(k)];
        const SimplifierTriangle &t = triangles[static_cast<std::size_t>(r.triangle)];
        if (t.deleted)
            continue;
        // Taking the next two corners in order keeps the winding, so the new normal below can be
        // compared with the stored one.
        const std::int32_t id1 = t.vertices[static_cast<std::size_t>((r.corner + 1) % 3)];
        const std::int32_t id2 = t.vertices[static_cast<std::size_t>((r.corner + 2) % 3)];
        if (id1 == i1 || id2 == i1) {
            marks[static_cast<std::size_t>(k)] = 1;
            continue;
        }
        const glm::dvec3 d1 =
            glm::normalize(vertices[static_cast<std::size_t>(id1)].position - target);
        const glm::dvec3 d2 =
            glm::normalize(vertices[static_cast<std::size_t>(id2)].position - target);
        // Written so that a NaN (the target on a corner) refuses the collapse as well.
        if (!(std::fabs(glm::dot(d1, d2)) <= 0.999))
            return true;
        marks[static_cast<std::size_t>(k)] = 0;
        const glm::dvec3 n = glm::normalize(glm::cross(d1, d2));
        // Allows a turn of up to about 78 degrees. The stored normal dates from pass 0, so the
        // limit holds for the sum of all collapses, not for each one.
        if (!(glm::dot(n, t.normal) >= 0.2))
            return true;
    }
    return false;
}

// Walks the references of one end of the collapsed edge, drops the marked triangles and gives the
// others to i0. The vertex must already have its new position and quadric, since updateErrors
// reads them.
void QuadricSimplifier::reattach_triangles(std::int32_t i0, std::int32_t walked,
                                           const std::vector<std::int32_t> &marks,
                                           std::int64_t &deleted)
{
    const std::size_t first = vertices[static_cast<std::size_t>(walked)].firstRef;
    const std::int32_t count = vertices[static_cast<std::size_t>(walked)].refCount;
    for (std::int32_t k = 0; k < count; ++k) {
        // A copy: appending below may move the table.
        const TriangleRef r = m_references[first + static_cast<std::size_t>(k)];
        SimplifierTriangle &t = triangles[static_cast<std::size_t>(r.triangle)];
        // A triangle on the collapsed edge is in the fans of both ends; the second walk stops here
        // and so does not count it twice.
        if (t.deleted)
            continue;
        if (marks[static_cast<std::size_t>(k)]) {
            t.deleted = 1;
            ++deleted;
            continue;
        }
        t.vertices[static_cast<std::size_t>(r.corner)] = i0;
        t.dirty = 1;
        updateErrors(t);
        m_references.push_back(r);
    }
}

// Must run before the collapse moves the vertex: the weights of target refer to the triangle's old
// corners.
void QuadricSimplifier::interpolate_uvs(std::int32_t walked, const glm::dvec3 &target,
                                        const std::vector<std::int32_t> &marks)
{
    const SimplifierVertex &v = vertices[static_cast<std::size_t>(walked)];
    for (std::int32_t k = 0; k < v.refCount; ++k) {
        const TriangleRef &r = m_references[v.firstRef + static_cast<std::size_t>(k)];
        SimplifierTriangle &t = triangles[static_cast<std::size_t>(r.triangle)];
        if (t.deleted || marks[static_cast<std::size_t>(k)])
            continue;
        const glm::dvec3 weights =
            barycentric(target, vertices[static_cast<std::size_t>(t.vertices[0])].position,
                        vertices[static_cast<std::size_t>(t.vertices[1])].position,
                        vertices[static_cast<std::size_t>(t.vertices[2])].position);
        // A sliver gives no weights; its corner keeps the coordinate it had.
        if (std::isfinite(weights.x) && std::isfinite(weights.y) && std::isfinite(weights.z))
            t.uvs[static_cast<std::size_t>(r.corner)] =
                interpolate(weights, t.uvs[0], t.uvs[1], t.uvs[2]);
    }
}

// Tries the three edges of a triangle in turn and performs the first collapse that is allowed, at
// most one per call. All tests come before the first write, so a refused edge leaves the mesh as
// it was.
bool QuadricSimplifier::tryCollapse(std::size_t index, double threshold, std::int64_t &deleted)
{
    for (std::size_t j = 0; j < 3; ++j) {
        const SimplifierTriangle &t = triangles[index];
        if (!(t.errors[j] < threshold))
            continue;
        const std::int32_t i0 = t.vertices[j];
        const std::int32_t i1 = t.vertices[(j + 1) % 3];
        SimplifierVertex &v0 = vertices[static_cast<std::size_t>(i0)];
        const SimplifierVertex &v1 = vertices[static_cast<std::size_t>(i1)];
        // Never pull a border vertex inwards or an inner one onto the border.
        if (v0.border != v1.border)
            continue;
        glm::dvec3 target;
        // The triangle stores costs but not merge points, so the point is worked out again.
        collapse_error(i0, i1, target);
        m_marks0.resize(static_cast<std::size_t>(v0.refCount));
        m_marks1.resize(static_cast<std::size_t>(v1.refCount));
        if (collapse_flips(target, i0, i1, m_marks0) || collapse_flips(target, i1, i0, m_marks1))
            continue;
        if (t.attributes & SimplifierTriangle::kHasUvs) {
            interpolate_uvs(i0, target, m_marks0);
            interpolate_uvs(i1, target, m_marks1);
        }
        v0.position = target;
        v0.quadric += v1.quadric;
        const std::size_t start = m_references.size();
        reattach_triangles(i0, i0, m_marks0, deleted);
        reattach_triangles(i0, i1, m_marks1, deleted);
        const std::size_t added = m_references.size() - start;
        // Merging inner vertices of 6 and 4 triangles leaves (6 - 2) + (4 - 2) = 6, which fits the
        // old range; 6 and 6 leave 8, which stay at the table's end. The old range lies wholly
        // before start, so the copy cannot overlap.
        if (added <= static_cast<std::size_t>(v0.refCount)) {
            // They fit the vertex's old range: move them there and give the tail back, so
            // the table grows only where a fan does.
            std::copy(m_references.begin() + static_cast<std::ptrdiff_t>(start), m_references.end(),
                      m_references.begin() + static_cast<std::ptrdiff_t>(v0.firstRef));
            m_references.resize(start);
        } else {
            v0.firstRef = start;
        }
        v0.refCount = static_cast<std::int32_t>(added);
        return true;
    }
    return false;
}

// Stops once at most target triangles are left. A collapse often removes two, so the result can be
// one or so below it; it can also stay above when the passes run out. A mesh already small enough
// is just compacted, which drops unused vertices. On a cancel the tables are left partly reduced
// and not compacted.
void QuadricSimplifier::simplify(std::int32_t target, double aggressiveness, bool verbose,
                                 JobContext *job)
{
    checkTables();
    for (SimplifierTriangle &t : triangles)
        t.deleted = 0;
    std::int64_t deleted = 0;
    // The starting count stays fixed while rebuilds shorten the table; deleted adds up over all
    // passes, so the difference is the number of live triangles.
    const auto count = static_cast<std::int64_t>(triangles.size());
    const double toRemove = static_cast<double>(std::max<std::int64_t>(1, count - target));
    for (int pass = 0; pass < kSimplifyPasses; ++pass) {
        if (count - deleted <= target)
            break;
        if (job) {
            job->throwIfCancelled();
            job->progress(static_cast<double>(deleted) / toRemove);
        }
        // Collapses keep the references usable, so a rebuild every fifth pass is enough to shed
        // deleted triangles and abandoned ranges. Pass 0 has to rebuild, as nothing is set up
        // before it.
        if (pass % 5 == 0)
            rebuild_references(pass);
        for (SimplifierTriangle &t : triangles)
            t.dirty = 0;
        // Grows with each pass for a positive aggressiveness: with 7, pass 0 allows 3^7 * 1e-9,
        // about 2.2e-6, and pass 10 allows 13^7 * 1e-9, about 0.063.
        const double threshold = 1e-9 * std::pow(static_cast<double>(pass + 3), aggressiveness);
        if (verbose && pass % 5 == 0)
            qCInfo(lcGeometry, "iteration %d - triangles %lld threshold %g", pass,
                   static_cast<long long>(count - deleted), threshold);
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            if (job && i % kCancelStride == kCancelStride - 1)
                job->throwIfCancelled();
            const SimplifierTriangle &t = triangles[i];
            // A triangle touched in this pass waits for the next one, which spreads the collapses
            // over the mesh rather than letting one vertex swallow its surroundings.
            if (t.deleted || t.dirty || t.errors[3] > threshold)
                continue;
            tryCollapse(i, threshold, deleted);
            if (count - deleted <= target)
                break;
        }
    }
    compact();
    if (job)
        job->progress(1.0);
}

// Collapses edges whose cost is below DBL_EPSILON, in effect those within flat regions or along
// straight creases, until a pass removes nothing. Here deleted counts one pass, not the whole run,
// and the job is asked about a cancel once per pass.
void QuadricSimplifier::simplify_lossless(bool verbose, JobContext *job)
{
    checkTables();
    for (SimplifierTriangle &t : triangles)
        t.deleted = 0;
    std::int64_t deleted = 0;
    for (int pass = 0; pass < kLosslessPasses; ++pass) {
        if (job)
            job->throwIfCancelled();
        rebuild_references(pass);
        for (SimplifierTriangle &t : triangles)
            t.dirty = 0;
        if (verbose)
            qCInfo(lcGeometry, "lossless iteration %d", pass);
        if (triangles.empty())
            break;
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const SimplifierTriangle &t = triangles[i];
            if (t.deleted || t.dirty || t.errors[3] > DBL_EPSILON)
                continue;
            tryCollapse(i, DBL_EPSILON, deleted);
        }
        if (deleted <= 0)
            break;
        deleted = 0;
    }
    compact();
}

// Squeezes both tables in place; the write position never passes the read position.
void QuadricSimplifier::compact()
{
    // refCount marks the vertices that live triangles still use, firstRef their new index.
    for (SimplifierVertex &v : vertices)
        v.refCount = 0;
    std::size_t kept = 0;
    for (const SimplifierTriangle &t : triangles) {
        if (t.deleted)
            continue;
        triangles[kept++] = t;
        for (const std::int32_t v : t.vertices)
            vertices[static_cast<std::size_t>(v)].refCount = 1;
    }
    triangles.resize(kept);
    std::size_t used = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!vertices[i].refCount)
            continue;
        // Positions alone move down. Copying whole vertices would overwrite the new index kept in
        // an earlier slot, which the corners still need. With vertex 1 of four unused, 2 becomes 1
        // and 3 becomes 2.
        vertices[i].firstRef = used;
        vertices[used].position = vertices[i].position;
        ++used;
    }
    for (SimplifierTriangle &t : triangles)
        for (std::int32_t &v : t.vertices)
            v = static_cast<std::int32_t>(vertices[static_cast<std::size_t>(v)].firstRef);
    // Cut after the corners are renumbered, because they look up their new index under the old
    // one.
    vertices.resize(used);
    m_references.clear();
}
