/*
 * Builds one surface record per face id of a triangle mesh, with the lists of faces that share an
 * edge. Input is validated while triangles and edges are gathered, then each face is classified
 * alone. Two passes next use neighbouring faces to improve weak results, first cones and then
 * tori, before orientation and span are filled in. Ids start at 1 and index the vectors as id - 1
 * throughout. A separate check tests whether given records agree with a mesh's vertices.
 */
#include "MeshFaceRecords.h"

#include "MeshFaceFits.h"
#include "ModelFaces.h"

#include "../FinitePoint.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace features {

namespace {

using EdgeKey = std::array<float, 6>;

// Orders the ends by coordinates, so both directions of an edge give one key: (1,0,0)-(0,0,0) and
// its reverse become {0,0,0,1,0,0}. Keys use positions because faces have their own vertex
// indices. Coordinates must be finite, since NaN would break the map's ordering.
EdgeKey edgeKey(const glm::vec3 &a, const glm::vec3 &b)
{
    const bool swap = std::make_tuple(a.x, a.y, a.z) > std::make_tuple(b.x, b.y, b.z);
    const glm::vec3 &p = swap ? b : a;
    const glm::vec3 &q = swap ? a : b;
    return {p.x, p.y, p.z, q.x, q.y, q.z};
}

// points and centred run in parallel; extent is the largest distance from the mean and serves as
// the scale for the cone fit.
struct FacePointSet
{
    std::vector<glm::dvec3> points;
    glm::dvec3 mean{0.0};
    std::vector<glm::dvec3> centred;
    double extent = 0.0;
};

// A face without vertices keeps a zero mean and extent, avoiding a division by zero.
FacePointSet pointsOf(const FaceAccumulator &acc, const std::vector<glm::vec3> &positions)
{
    FacePointSet s;
    for (std::uint32_t v : acc.vertices)
        s.points.emplace_back(positions[v]);
    for (const glm::dvec3 &p : s.points)
        s.mean += p;
    if (!s.points.empty())
        s.mean /= static_cast<double>(s.points.size());
    for (const glm::dvec3 &p : s.points) {
        s.centred.push_back(p - s.mean);
        s.extent = std::max(s.extent, glm::length(s.centred.back()));
    }
    return s;
}

double worstDistance(const FaceRecord &r, const std::vector<glm::dvec3> &points)
{
    double most = 0.0;
    for (const glm::dvec3 &p : points)
        most = std::max(most, std::fabs(r.surfaceDistance(p)));
    return most;
}

// Retries weakly classified faces as cones, taking the axis of an adjacent plane, cylinder or cone
// as a hint.
void refitConesAlongNeighbours(std::vector<FaceRecord> &records,
                               const std::vector<FaceAccumulator> &acc,
                               const std::vector<std::vector<std::int32_t>> &neighbours,
                               const std::vector<glm::vec3> &positions)
{
    // Hints come from the state before this pass, so the outcome does not depend on which faces
    // were changed earlier in the loop.
    const std::vector<FaceRecord> snapshot = records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        FaceRecord &p = records[i];
        if (p.surfaceKind != SurfaceKind::Freeform && p.surfaceKind != SurfaceKind::Cylinder &&
            p.surfaceKind != SurfaceKind::Sphere)
            continue;
        const FacePointSet s = pointsOf(acc[i], positions);
        // A freeform face has no surface to compare with, so infinity lets any cone with a finite
        // error win.
        double current = std::numeric_limits<double>::infinity();
        if (p.surfaceKind == SurfaceKind::Cylinder) {
            const glm::dvec3 a(p.axis);
            current = 0.0;
            for (const glm::dvec3 &x : s.points) {
                const glm::dvec3 d = x - glm::dvec3(p.axisPoint);
                current =
                    std::max(current, std::fabs(glm::length(d - glm::dot(d, a) * a) - p.radius));
            }
        } else if (p.surfaceKind == SurfaceKind::Sphere) {
            current = worstDistance(p, s.points);
        }
        for (std::int32_t g : neighbours[i]) {
            const FaceRecord &other = snapshot[static_cast<std::size_t>(g) - 1];
            if (other.surfaceKind != SurfaceKind::Plane &&
                other.surfaceKind != SurfaceKind::Cylinder &&
                other.surfaceKind != SurfaceKind::Cone)
                continue;
            // Fitted on a copy, so a cone that is accepted by the fit but is no real improvement
            // leaves the record alone.
            FaceRecord copy = p;
            const glm::dvec3 hint(other.axis);
            if (!fitConeFromNormals(copy, acc[i], s.centred, s.mean, s.extent, &hint))
                continue;
            const double fit = worstDistance(copy, s.points);
            // A cone must be ten times better: an error of 0.01 gives way only to one below 0.001,
            // and the next neighbour must then beat a tenth of that.
            if (fit < 0.1 * current) {
                p = copy;
                current = fit;
            }
        }
    }
}

void absorbIntoTori(std::vector<FaceRecord> &records, const std::vector<FaceAccumulator> &acc,
                    const std::vector<std::vector<std::int32_t>> &neighbours,
                    const std::vector<glm::vec3> &positions)
{
    // Repeats because an absorbed face can pass the torus on to its own freeform neighbours. It
    // ends because each change leaves one freeform face fewer.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].surfaceKind != SurfaceKind::Freeform)
                continue;
            const FacePointSet s = pointsOf(acc[i], positions);
            for (std::int32_t g : neighbours[i]) {
                // Reads the live records, unlike the cone pass, so that tori spread within a
                // sweep.
                const FaceRecord &torus = records[static_cast<std::size_t>(g) - 1];
                if (torus.surfaceKind != SurfaceKind::Torus)
                    continue;
                double most = 0.0;
                double squares = 0.0;
                for (const glm::dvec3 &x : s.points) {
                    const double e = std::fabs(torus.surfaceDistance(x));
                    most = std::max(most, e);
                    squares += e * e;
                }
                // Errors are judged against the torus's outer radius: 20 + 5 allows a largest
                // error of 0.025 and an RMS of 0.0125. The 0.005 tolerance takes over for small
                // tori.
                if (!acceptFit(most, squares, s.points.size(), torus.radius + torus.majorRadius,
                               0.005))
                    continue;
                FaceRecord &q = records[i];
                // Only the shape is copied; id, area and centroid remain the face's own.
                q.surfaceKind = SurfaceKind::Torus;
                q.axis = torus.axis;
                q.axisPoint = torus.axisPoint;
                q.radius = torus.radius;
                q.majorRadius = torus.majorRadius;
                changed = true;
                break;
            }
        }
    }
}

} // namespace

// Returns false at the first inconsistent input and assigns both outputs only at the end, so a
// failed call leaves them untouched.
bool buildFaceRecordsFromMesh(const MeshData &mesh, std::int32_t faceIdCount,
                              std::vector<FaceRecord> &records,
                              std::vector<std::vector<std::int32_t>> &neighbours)
{
    const std::vector<glm::vec3> &positions = mesh.positions;
    const std::vector<float> &ids = mesh.faceIds;
    if (mesh.isLines() || positions.empty() || ids.size() != positions.size())
        return false;
    const bool indexed = !mesh.indices.empty();
    // Without indices, each three consecutive positions form a triangle.
    const std::size_t corners = indexed ? mesh.indices.size() : positions.size();
    if (corners % 3 != 0)
        return false;

    std::map<std::int32_t, FaceAccumulator> faces;
    std::map<EdgeKey, std::set<std::int32_t>> edges;
    for (std::size_t t = 0; t < corners / 3; ++t) {
        std::uint32_t v[3];
        std::int32_t id = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t corner = 3 * t + k;
            const std::size_t index = indexed ? mesh.indices[corner] : corner;
            if (index >= positions.size())
                return false;
            const double value = ids[index];
            // Ids are stored as floats, so they must be whole numbers from 1 to the corner count.
            // The upper bound also limits the vectors sized by the largest id below.
            if (!std::isfinite(value) || value < 1.0 || value > static_cast<double>(corners) ||
                std::floor(value) != value)
                return false;
            const std::int32_t whole = static_cast<std::int32_t>(value);
            // All three corners must carry the same id, so triangles of different faces cannot
            // share a vertex index.
            if (k == 0)
                id = whole;
            else if (whole != id)
                return false;
            const glm::vec3 &p = positions[index];
            if (!geometry::isFinitePoint(p))
                return false;
            v[k] = static_cast<std::uint32_t>(index);
        }
        // The probe rejects a degenerate triangle before faces[id] would create an entry, so a
        // face made only of such triangles stays absent from the map.
        FaceAccumulator probe;
        if (!probe.add(v[0], v[1], v[2], positions))
            continue;
        faces[id].add(v[0], v[1], v[2], positions);
        for (int k = 0; k < 3; ++k)
            edges[edgeKey(positions[v[k]], positions[v[(k + 1) % 3]])].insert(id);
    }
    // A face without triangles (the mesher left it empty, or all of it is degenerate) keeps
    // its id with an unanalysed record rather than costing the whole model its records.
    if (faces.empty() || (faceIdCount > 0 && faces.rbegin()->first > faceIdCount))
        return false;
    // Without a given count the largest id decides: ids 1 and 4 give four records, with 2 and 3
    // left unanalysed.
    const std::size_t n = faceIdCount > 0 ? static_cast<std::size_t>(faceIdCount)
                                          : static_cast<std::size_t>(faces.rbegin()->first);
    std::vector<FaceAccumulator> acc(n);
    std::vector<FaceRecord> built(n);
    for (std::size_t i = 0; i < n; ++i)
        built[i].faceId = static_cast<std::int32_t>(i) + 1;
    for (auto &[id, face] : faces) {
        const std::size_t at = static_cast<std::size_t>(id) - 1;
        built[at] = classifyMeshFace(id, face, positions);
        // Moved only after classification has read the sums; later passes use acc instead of the
        // map.
        acc[at] = std::move(face);
    }
    std::vector<std::set<std::int32_t>> sets(n);
    // Every pair of faces on an edge becomes mutual neighbours, even where three or more meet.
    // Sets drop repeats from several shared edges and give ascending lists.
    for (const auto &[key, users] : edges)
        for (std::int32_t d : users)
            for (std::int32_t e : users)
                if (d != e)
                    sets[static_cast<std::size_t>(d) - 1].insert(e);
    std::vector<std::vector<std::int32_t>> lists(n);
    for (std::size_t i = 0; i < n; ++i)
        lists[i].assign(sets[i].begin(), sets[i].end());

    // Cones go first because the torus pass takes only faces still freeform; finishing comes last
    // because it depends on the final kind and parameters.
    refitConesAlongNeighbours(built, acc, lists, positions);
    absorbIntoTori(built, acc, lists, positions);
    for (std::size_t i = 0; i < n; ++i)
        finishFaceRecord(built[i], acc[i], positions);
    records = std::move(built);
    neighbours = std::move(lists);
    return true;
}

// Vertices without an analytic record for their id are skipped, so a mesh with no matching records
// passes.
bool recordsLieOnVertices(const std::vector<FaceRecord> &records,
                          const std::vector<glm::vec3> &positions,
                          const std::vector<glm::vec3> &normals, const std::vector<float> &faceIds,
                          double tolerance)
{
    std::map<std::int32_t, const FaceRecord *> byId;
    for (const FaceRecord &r : records) {
        const bool analytic =
            r.surfaceKind == SurfaceKind::Plane || r.surfaceKind == SurfaceKind::Cylinder ||
            r.surfaceKind == SurfaceKind::Cone || r.surfaceKind == SurfaceKind::Sphere ||
            r.surfaceKind == SurfaceKind::Torus;
        // With duplicate ids the first record is kept. The map points into records, which must
        // stay unchanged during the check.
        if (r.faceId > 0 && analytic)
            byId.emplace(r.faceId, &r);
    }
    const bool withNormals = normals.size() == positions.size();
    std::map<std::int32_t, glm::dvec3> planeNormals;
    const std::size_t n = std::min(positions.size(), faceIds.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t id = storedFaceId(faceIds[k]);
        const auto found = id > 0 ? byId.find(id) : byId.end();
        if (found == byId.end())
            continue;
        const FaceRecord &r = *found->second;
        const double off = r.surfaceDistance(glm::dvec3(positions[k]));
        // Written as a negation so that a NaN distance fails too.
        if (!(std::fabs(off) <= tolerance))
            return false;
        // Normals are summed per plane and judged together, so a single deviating vertex normal
        // does not reject the record.
        if (withNormals && r.surfaceKind == SurfaceKind::Plane)
            planeNormals[r.faceId] += glm::dvec3(normals[k]);
    }
    // Fails a plane whose axis points against its summed normals; a sum perpendicular to the axis,
    // or zero, passes.
    for (const auto &[id, sum] : planeNormals)
        if (glm::dot(sum, glm::dvec3(byId.at(id)->axis)) < 0.0)
            return false;
    return true;
}

} // namespace features
