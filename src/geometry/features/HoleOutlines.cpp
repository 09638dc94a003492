/*
 * Turns recognised holes into closed outlines at their bottom height, and splits a model into its
 * connected shells. For the outlines, the chosen faces are first resolved to hole groups, then a
 * face-to-hole map lets one sweep over the mesh corners collect points for all of them, and
 * finally each hole's points are ordered around their centre. The shells come directly from the
 * edge-connected grouping of all face ids.
 */
#include "HoleOutlines.h"

#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

namespace features {

std::vector<std::int32_t> holeGroupFaceIds(const std::vector<FaceRecord> &ucsRecords,
                                           std::int32_t group)
{
    std::vector<std::int32_t> ids;
    for (const FaceRecord &r : ucsRecords)
        if (r.isHoleFace && r.holeGroup == group && r.faceId > 0)
            ids.push_back(r.faceId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The bottom heights come from the user records while the corners go through toUcs, so both must
// describe the same coordinate system or no corner will be found at the bottom.
std::vector<RecognisedHoleOutline> holeOutlines(const ModelFaces &model, const glm::mat4 &toUcs,
                                                const std::vector<std::int32_t> &ids)
{
    std::vector<RecognisedHoleOutline> outlines;
    const auto &positions = model.vertices();
    const auto &faceIds = model.vertexFaceIds();
    const auto &indices = model.triangleIndices();
    if (positions.empty() || faceIds.empty())
        return outlines;
    // The hole groups in the order the chosen faces reach them, each with its bottom.
    struct Hole
    {
        std::int32_t group = -1;
        bool hasFlatBottom = false;
        double bottom = INFINITY;
        std::map<std::pair<long long, long long>, OutlinePoint> points;
    };
    std::vector<Hole> holes;
    std::set<std::int32_t> done;
    std::unordered_map<std::int32_t, std::size_t> holeOfFace;
    for (std::int32_t id : ids) {
        const FaceRecord *r = id > 0 ? findFaceRecord(model.ucs(), id) : nullptr;
        // The insertion into done stands last so that only a real hole face marks its group. Later
        // faces of the same group are skipped, and the first one supplies the flat bottom flag.
        if (!r || !r->isHoleFace || r->holeGroup <= 0 || !done.insert(r->holeGroup).second)
            continue;
        const std::vector<std::int32_t> group = holeGroupFaceIds(model.ucs(), r->holeGroup);
        Hole hole;
        hole.group = r->holeGroup;
        hole.hasFlatBottom = r->hasFlatBottom;
        for (std::int32_t f : group)
            if (const FaceRecord *g = findFaceRecord(model.ucs(), f))
                hole.bottom = std::min(hole.bottom, g->axialMin);
        if (group.empty() || !std::isfinite(hole.bottom))
            continue;
        // holes.size() is the index this hole is about to receive, so the map has to be filled
        // before the push.
        for (std::int32_t f : group)
            holeOfFace.emplace(f, holes.size());
        holes.push_back(std::move(hole));
    }
    if (holes.empty())
        return outlines;
    // One pass over the corners for all the holes: each hole's points at its bottom.
    const std::size_t count = std::min(positions.size(), faceIds.size());
    // A mesh without an index list takes its vertices in order.
    const std::size_t corners = indices.empty() ? positions.size() : indices.size();
    for (std::size_t k = 0; k < corners; ++k) {
        const std::size_t index = indices.empty() ? k : std::size_t(indices[k]);
        // An index beyond either array has no position or no face id to read.
        if (index >= count)
            continue;
        const auto at = holeOfFace.find(storedFaceId(faceIds[index]));
        if (at == holeOfFace.end())
            continue;
        Hole &hole = holes[at->second];
        const glm::vec4 p = toUcs * glm::vec4(positions[index], 1.0f);
        // Corners at the top or partway up the wall are dropped here; only those within 0.01 of
        // the bottom form the outline.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
            std::fabs(p.z - hole.bottom) > 0.01)
            continue;
        // Neighbouring triangles repeat their shared corners, so points are keyed on a 0.0001
        // grid: x = 1.23456 and x = 1.23458 both round to 12346 and, with equal y keys, count
        // once. The height is set to the bottom itself, which makes the outline exactly flat.
        hole.points[{std::llround(p.x / 0.0001), std::llround(p.y / 0.0001)}] =
            OutlinePoint{p.x, p.y, static_cast<float>(hole.bottom)};
    }
    for (const Hole &hole : holes) {
        if (hole.points.size() < 3)
            continue;
        RecognisedHoleOutline outline;
        outline.meshName = model.id;
        outline.holeGroup = hole.group;
        outline.hasFlatBottom = hole.hasFlatBottom;
        outline.bottomZ = hole.bottom;
        // The centre is the mean of the distinct points, so a corner shared by many triangles does
        // not pull it to one side.
        double cx = 0, cy = 0;
        for (const auto &[k, p] : hole.points) {
            outline.points.push_back(p);
            cx += p.x;
            cy += p.y;
        }
        cx /= static_cast<double>(hole.points.size());
        cy /= static_cast<double>(hole.points.size());
        // The map delivers points by x and then y, which is no path around the hole. Sorting by
        // angle about the centre gives a counterclockwise ring in user x and y, starting near -180
        // degrees.
        std::stable_sort(outline.points.begin(), outline.points.end(),
                         [&](const OutlinePoint &a, const OutlinePoint &b) {
                             return std::atan2(a.y - cy, a.x - cx) <
                                    std::atan2(b.y - cy, b.x - cx);
                         });
        // The cross products of successive points add up to twice the enclosed area; the modulo
        // closes the ring from the last point to the first. A unit square sums to 2, so its area
        // is 1. Points lying on one line enclose nothing and give no outline.
        double area = 0.0;
        const std::size_t n = outline.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const OutlinePoint &a = outline.points[i];
            const OutlinePoint &b = outline.points[(i + 1) % n];
            area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        if (std::fabs(area) / 2 > 1e-8)
            outlines.push_back(std::move(outline));
    }
    return outlines;
}

std::vector<std::vector<std::int32_t>> modelShells(const ModelFaces &model)
{
    const std::size_t lists = model.neighbours().size();
    // Fewer lists than faces means the connections are incomplete, and grouping them would split
    // or miss shells, so the answer is empty. A negative face count is raised to 0 before the
    // cast, which would otherwise make it huge.
    if (lists == 0 || lists < static_cast<std::size_t>(std::max(model.faceCount, 0)))
        return {};
    std::vector<std::int32_t> ids(lists);
    // Ids run from 1 to the number of lists, so a face without neighbours becomes a shell of its
    // own.
    std::iota(ids.begin(), ids.end(), 1);
    std::vector<FaceIds> groups = connectedGroups(model.neighbours(), ids);
    for (const FaceIds &g : groups)
        if (g.empty())
            return {};
    return groups;
}

} // namespace features
