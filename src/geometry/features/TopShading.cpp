/*
 * Decides for each face record whether another face of the mesh lies over it along the tool axis,
 * and which one. The vertices are turned into a frame whose z is the tool axis, the triangles are
 * sorted by face, and a few lifted samples per face are tested straight up against the other
 * faces. Two rule functions, fed with a ShadingPair, say which covers to leave out: one needs no
 * distance and drops a whole face before its triangles are read, the other is asked again at each
 * hit.
 */
#include "TopShading.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace features {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

bool isOneOf(SurfaceKind k, std::initializer_list<SurfaceKind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
}

// One mesh triangle in the tool frame, where z is the height along the tool axis. The normal has
// unit length and its side follows the corner order.
struct FrameTriangle
{
    std::array<glm::dvec3, 3> p;
    glm::dvec3 normal;
};

struct FrameFace
{
    std::vector<FrameTriangle> triangles;
    // The box starts inside out so that the first kept triangle sets it. A face that gets no
    // triangle keeps these bounds, so test triangles.empty() before relying on them.
    glm::dvec3 low{std::numeric_limits<double>::max()};
    glm::dvec3 high{-std::numeric_limits<double>::max()};
};

} // namespace

std::int32_t shadingClass(const FaceRecord &ucsRecord, double toolAngleDegrees,
                          double coneLimitDegrees)
{
    // The cone test runs first, so a steep cone is oblique whatever isInclinedBy would say.
    // semiAngle is in radians: with a limit of 5, a cone of 0.1 is 5.73 degrees and therefore
    // oblique. A cone exactly at the limit is oblique here and no curved wall below.
    if (ucsRecord.surfaceKind == SurfaceKind::Cone &&
        std::fabs(ucsRecord.semiAngle * kDegreesPerRadian) >= coneLimitDegrees)
        return Face::OBLIQ;
    return Face::isInclinedBy(ucsRecord, toolAngleDegrees);
}

bool isCurvedWall(const FaceRecord &record, double coneLimitDegrees)
{
    return record.surfaceKind == SurfaceKind::Cylinder ||
           (record.surfaceKind == SurfaceKind::Cone &&
            coneLimitDegrees > std::fabs(record.semiAngle * kDegreesPerRadian));
}

bool isPassedOverCover(const ShadingPair &p)
{
    if (p.classD != Face::VERT || !p.recordH)
        return false;
    const SurfaceKind h = p.recordH->surfaceKind;
    // Needs no adjacency: a vertical face never counts as cover for another vertical one.
    if (p.classH == Face::VERT)
        return true;
    if (p.kindD == SurfaceKind::Plane && p.adjacent)
        return true;
    if (p.curvedD && p.adjacent) {
        if (h == SurfaceKind::Plane && p.classH == Face::HORIZ)
            return true;
        if (p.classH == Face::OBLIQ &&
            isOneOf(h, {SurfaceKind::Cone, SurfaceKind::Freeform, SurfaceKind::Torus}))
            return true;
    }
    return false;
}

bool isIgnoredCover(const ShadingPair &p, double distance)
{
    if (isPassedOverCover(p))
        return true;
    if (p.classD != Face::VERT || !p.recordH || p.kindD != SurfaceKind::Plane ||
        p.classH != Face::OBLIQ)
        return false;
    const FaceRecord &h = *p.recordH;
    const bool blend = h.blendMark == 2;
    if (!blend && !isOneOf(h.surfaceKind, {SurfaceKind::Sphere, SurfaceKind::Cone,
                                           SurfaceKind::Freeform, SurfaceKind::Torus}))
        return false;
    // The reach of a blend grows with its size but is at least 3: a blendSize of 0.5 gives 3, a
    // blendSize of 4 gives 5.
    return p.adjacent || (blend && distance <= std::max(h.blendSize + 1.0, 3.0));
}

// The false returns all come before the loop that writes the records, so a rejected mesh leaves
// records and elapsedMs as they were.
bool computeTopShadingFromMesh(const MeshData &mesh, std::vector<FaceRecord> &records,
                               const std::vector<std::vector<std::int32_t>> &neighbours,
                               const UcsTransform &t, double toolAngleDegrees,
                               double coneLimitDegrees, double *elapsedMs)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<glm::vec3> &positions = mesh.positions;
    const std::vector<float> &ids = mesh.faceIds;
    if (records.empty() || positions.empty() || ids.size() != positions.size())
        return false;
    const glm::dvec3 axis(t.toolAxis);
    const double length = glm::length(axis);
    const glm::dvec3 w = axis / length;
    // A zero tool axis divides to NaN and is caught here.
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
        return false;
    // The frame's first axis is square to the tool axis, against its smallest component.
    glm::dvec3 e(1.0, 0.0, 0.0);
    if (std::fabs(w.y) < std::fabs(w.x) && std::fabs(w.y) <= std::fabs(w.z))
        e = glm::dvec3(0.0, 1.0, 0.0);
    else if (std::fabs(w.z) < std::fabs(w.x) && std::fabs(w.z) < std::fabs(w.y))
        e = glm::dvec3(0.0, 0.0, 1.0);
    // For the axis (0, 0, 1) this gives u = (0, 1, 0) and v = (-1, 0, 0). The frame u, v, w is
    // right-handed, so normals taken from the corner order keep their side.
    const glm::dvec3 u = glm::normalize(glm::cross(w, e));
    const glm::dvec3 v = glm::cross(w, u);
    std::vector<glm::dvec3> frame(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const glm::dvec3 p(positions[i]);
        frame[i] = glm::dvec3(glm::dot(p, u), glm::dot(p, v), glm::dot(p, w));
        if (!std::isfinite(frame[i].x) || !std::isfinite(frame[i].y) || !std::isfinite(frame[i].z))
            return false;
    }

    const std::size_t n = records.size();
    const bool indexed = !mesh.indices.empty();
    const std::size_t corners = indexed ? mesh.indices.size() : positions.size();
    if (corners % 3 != 0)
        return false;
    std::vector<FrameFace> faces(n);
    for (std::size_t tri = 0; tri < corners / 3; ++tri) {
        std::array<std::size_t, 3> index{};
        std::int32_t id = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t c = 3 * tri + k;
            index[k] = indexed ? mesh.indices[c] : c;
            if (index[k] >= positions.size())
                return false;
            const double value = ids[index[k]];
            // Ids are stored as floats. Only whole numbers from 1 to n pass, because id - 1
            // indexes faces below.
            if (!std::isfinite(value) || value < 1.0 || value > static_cast<double>(n) ||
                std::floor(value) != value)
                return false;
            const std::int32_t whole = static_cast<std::int32_t>(value);
            if (k > 0 && whole != id)
                return false;
            id = whole;
        }
        FrameTriangle ft{{frame[index[0]], frame[index[1]], frame[index[2]]}, glm::dvec3(0.0)};
        const glm::dvec3 normal = glm::cross(ft.p[1] - ft.p[0], ft.p[2] - ft.p[0]);
        const double nl = glm::length(normal);
        // Written as a negated comparison so that a NaN length is dropped too. Skipped slivers do
        // not widen the face's box either.
        if (!(nl > 1e-15))
            continue;
        ft.normal = normal / nl;
        FrameFace &face = faces[static_cast<std::size_t>(id) - 1];
        for (const glm::dvec3 &p : ft.p) {
            face.low = glm::min(face.low, p);
            face.high = glm::max(face.high, p);
        }
        face.triangles.push_back(ft);
    }

    const std::vector<FaceRecord> ucs = transformFaceRecords(t, records);
    std::vector<std::int32_t> classes(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Record i must carry id i + 1: triangles, classes, neighbours and the reported
        // shadingFaceId all rely on that numbering.
        if (records[i].faceId != static_cast<std::int32_t>(i) + 1)
            return false;
        classes[i] = shadingClass(ucs[i], toolAngleDegrees, coneLimitDegrees);
    }

    for (std::size_t j = 0; j < n; ++j) {
        FaceRecord &record = records[j];
        record.topShaded = false;
        record.shadingFaceId = -1;
        const FrameFace &face = faces[j];
        // A face the mesher left without triangles has nothing to sample.
        if (face.triangles.empty())
            continue;
        const std::int32_t cls = classes[j];
        const bool curved = isCurvedWall(record, coneLimitDegrees);
        const std::size_t count = face.triangles.size();
        const std::size_t cap = cls == Face::HORIZ ? 7 : 9;
        // Spreads the samples over the triangle list. With 20 triangles and a cap of 9 the step is
        // 2 and triangles 0, 2, up to 16 are taken; with fewer triangles than the cap each is
        // taken.
        const std::size_t step = std::max<std::size_t>(count / cap, 1);
        const std::vector<std::int32_t> *adjacency =
            j < neighbours.size() ? &neighbours[j] : nullptr;
        std::size_t taken = 0;
        for (std::size_t s = 0; s < count && taken < cap && !record.topShaded; s += step, ++taken) {
            const FrameTriangle &tri = face.triangles[s];
            glm::dvec3 c = (tri.p[0] + tri.p[1] + tri.p[2]) / 3.0;
            if (cls == Face::VERT || cls == Face::OBLIQ) {
                // Moves the sample off the wall to the side its normal points to; on the wall
                // itself it would sit right at the border of the faces that meet there.
                c += 0.1 * tri.normal;
                c.z += 0.05;
            } else {
                c.z += record.surfaceKind == SurfaceKind::Plane ? 0.01 : 0.05;
            }
            double best = std::numeric_limits<double>::infinity();
            std::int32_t bestFace = -1;
            for (std::size_t k = 0; k < n; ++k) {
                const FrameFace &other = faces[k];
                // A cheap filter: only a face whose plan box holds the sample and whose top is
                // higher can cover it.
                if (k == j || other.triangles.empty() || c.x < other.low.x || c.x > other.high.x ||
                    c.y < other.low.y || c.y > other.high.y || !(other.high.z > c.z))
                    continue;
                ShadingPair pair;
                pair.classD = cls;
                pair.kindD = record.surfaceKind;
                pair.curvedD = curved;
                pair.classH = classes[k];
                pair.recordH = &records[k];
                const std::int32_t kid = static_cast<std::int32_t>(k) + 1;
                pair.adjacent = adjacency && std::find(adjacency->begin(), adjacency->end(), kid) !=
                                                 adjacency->end();
                if (isPassedOverCover(pair))
                    continue;
                for (const FrameTriangle &o : other.triangles) {
                    const glm::dvec2 a(o.p[1].x - o.p[0].x, o.p[1].y - o.p[0].y);
                    const glm::dvec2 b(o.p[2].x - o.p[0].x, o.p[2].y - o.p[0].y);
                    const double det = a.x * b.y - a.y * b.x;
                    // Seen along the tool axis, a triangle standing on edge has no plan area and
                    // det near zero. The limit scales with the edge lengths, so small triangles
                    // are not lost.
                    if (!(std::fabs(det) > 1e-12 * glm::length(a) * glm::length(b)))
                        continue;
                    const glm::dvec2 q(c.x - o.p[0].x, c.y - o.p[0].y);
                    // ss and tt are the sample's weights towards corners 1 and 2. The small
                    // tolerance keeps a sample on the seam of two triangles from slipping between
                    // them.
                    const double ss = (q.x * b.y - q.y * b.x) / det;
                    const double tt = (a.x * q.y - a.y * q.x) / det;
                    if (ss < -1e-10 || tt < -1e-10 || ss + tt > 1.0000000001)
                        continue;
                    // Height of the triangle above the sample. With corner heights 10, 10 and 16,
                    // ss 0.25, tt 0.5 and the sample at 4, it is 10 + 0 + 3 - 4 = 9.
                    const double h =
                        o.p[0].z + ss * (o.p[1].z - o.p[0].z) + tt * (o.p[2].z - o.p[0].z) - c.z;
                    // The ignore rule is asked per hit because it can depend on the distance: a
                    // blend ignored close by may still count from further up.
                    if (h > 0.001 && h < best && !isIgnoredCover(pair, h)) {
                        best = h;
                        bestFace = kid;
                    }
                }
            }
            // The first covered sample ends the search for this face, so the id is the nearest
            // cover over that sample, not over the whole face.
            if (bestFace > 0) {
                record.topShaded = true;
                record.shadingFaceId = bestFace;
            }
        }
    }
    if (elapsedMs)
        *elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    return true;
}

} // namespace features
