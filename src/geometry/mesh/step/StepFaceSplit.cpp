/*
 * Turns the solid meshes of a slice list into one record per face and links the records that
 * touch. Each mesh is moved to world space, its triangles are grouped by face number, and each
 * group becomes a record with its own compact point list, centroid and normals. Linking runs once
 * over the finished list, because neighbours are stored as places in it. Both stages poll the
 * optional job context for cancellation.
 */
#include "StepFaceSplit.h"

#include "../NearPointGrid.h"

#include <platform/Job.h>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

// Beyond this a coordinate is no part of a machinable model, and the lattice
// keys of the shell's points would overflow.
constexpr float kFarCoordinate = 1e9f;
// Points this close on every axis are one point of the model.
constexpr double kSharedPointTolerance = 1e-5;
constexpr std::size_t kSplitCancelStride = 4096;

// The finite test is needed beside the limit, since a NaN compares false with everything.
bool usable(const glm::vec3 &p)
{
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(p[a]) || std::fabs(p[a]) > kFarCoordinate)
            return false;
    return true;
}

// Without ids the whole mesh is face 0; an id list too short for the corner makes the caller drop
// the triangle.
bool faceNumber(const std::vector<float> &ids, std::uint32_t corner, std::int32_t &number)
{
    if (ids.empty()) {
        number = 0;
        return true;
    }
    if (corner >= ids.size())
        return false;
    const float v = ids[corner];
    // Converting an out-of-range float to an integer is undefined, so the range is tested first.
    // The upper bound is exclusive because 2147483647 has no exact float.
    if (!std::isfinite(v) || v < -2147483648.0f || v >= 2147483648.0f)
        return false;
    number = static_cast<std::int32_t>(v);
    return true;
}

void checkSplitCancel(JobContext *context, std::size_t step)
{
    if (context && step % kSplitCancelStride == 0)
        context->throwIfCancelled();
}

void splitOne(const SliceMesh &entry, std::vector<StepFaceRecord> &out, JobContext *context)
{
    const MeshData &mesh = *entry.mesh;
    const std::vector<std::uint32_t> &I = mesh.indices;
    const std::vector<glm::vec3> &P = mesh.positions;
    if (I.empty() || P.empty() || mesh.isLines())
        return;
    std::vector<glm::vec3> world(P.size());
    std::vector<bool> good(P.size());
    for (std::size_t k = 0; k < P.size(); ++k) {
        world[k] = glm::vec3(entry.world * glm::vec4(P[k], 1.0f));
        good[k] = usable(world[k]);
    }
    // The ordered map makes a mesh's records come out by ascending face number. It is local to the
    // mesh, so equal numbers in two meshes stay separate records.
    std::map<std::int32_t, std::vector<std::uint32_t>> corners;
    const std::size_t triangles = I.size() / 3;
    for (std::size_t t = 0; t < triangles; ++t) {
        checkSplitCancel(context, t);
        const std::uint32_t a = I[3 * t], b = I[3 * t + 1], c = I[3 * t + 2];
        std::int32_t number = 0;
        // The index tests must come before good[] is read. The first corner's id decides for the
        // whole triangle.
        if (a >= P.size() || b >= P.size() || c >= P.size() || !good[a] || !good[b] || !good[c] ||
            !faceNumber(mesh.faceIds, a, number))
            continue;
        corners[number].insert(corners[number].end(), {a, b, c});
    }
    for (const auto &face : corners) {
        checkSplitCancel(context, out.size());
        StepFaceRecord record;
        std::unordered_map<std::uint32_t, std::uint32_t> pointOf;
        glm::dvec3 sum(0.0);
        record.indices.reserve(face.second.size());
        for (const std::uint32_t c : face.second) {
            // Mesh indices are renumbered in order of first use: corners 7, 9, 4, 4, 9, 12 become
            // 0, 1, 2, 2, 1, 3.
            auto found = pointOf.find(c);
            if (found == pointOf.end()) {
                found =
                    pointOf.emplace(c, static_cast<std::uint32_t>(record.positions.size())).first;
                record.positions.push_back(world[c]);
                // Summed once per distinct point, so the centroid is the mean of the points, not
                // weighted by area.
                sum += glm::dvec3(world[c]);
            }
            record.indices.push_back(found->second);
        }
        if (record.positions.empty())
            continue;
        record.centroid = glm::vec3(sum / static_cast<double>(record.positions.size()));
        // Needs the positions and indices complete, as it sizes its arrays by the points.
        record.computeVertexNormals();
        out.push_back(std::move(record));
    }
}

// First lists the records using each merged point, then makes all records in a list neighbours of
// each other, in both directions.
void linkNeighbours(std::vector<StepFaceRecord> &records, JobContext *context)
{
    NearPointGrid grid(kSharedPointTolerance);
    std::vector<std::vector<std::int32_t>> users;
    std::size_t step = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (const glm::vec3 &p : records[i].positions) {
            checkSplitCancel(context, ++step);
            const std::uint32_t id = grid.idOf(p);
            // An id equal to the list size is a point met for the first time; this relies on ids
            // being handed out consecutively from 0.
            if (id == users.size())
                users.emplace_back();
            // A record's own repeats add no neighbour, only pairs to walk.
            if (users[id].empty() || users[id].back() != static_cast<std::int32_t>(i))
                users[id].push_back(static_cast<std::int32_t>(i));
        }
    }
    // Faces sharing an edge meet again at each of its points; the sets let a pair through only
    // once while the vectors keep the order of discovery.
    std::vector<std::unordered_set<std::int32_t>> known(records.size());
    for (const std::vector<std::int32_t> &list : users) {
        checkSplitCancel(context, ++step);
        if (list.size() < 2)
            continue;
        for (const std::int32_t o : list)
            for (const std::int32_t g : list)
                if (g != o && known[static_cast<std::size_t>(o)].insert(g).second)
                    records[static_cast<std::size_t>(o)].neighbours.push_back(g);
    }
}

} // namespace

void splitStepMeshesIntoFaces(const std::vector<SliceMesh> &meshes,
                              std::vector<StepFaceRecord> &out, JobContext *context)
{
    out.clear();
    for (const SliceMesh &entry : meshes)
        if (entry.mesh && entry.kind == StepSolidKind)
            splitOne(entry, out, context);
    // Must follow the last mesh, so that faces of different meshes are linked too.
    linkNeighbours(out, context);
}
