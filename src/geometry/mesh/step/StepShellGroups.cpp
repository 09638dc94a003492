#include "StepShellGroups.h"

#include "../NearPointGrid.h"
#include "StepFaceRays.h"

#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>

namespace {

struct ShellGroupBox
{
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{-std::numeric_limits<float>::max()};
    bool inside(const ShellGroupBox &o) const
    {
        return min.x >= o.min.x && min.y >= o.min.y && min.z >= o.min.z && max.x <= o.max.x &&
               max.y <= o.max.y && max.z <= o.max.z;
    }
};

// Along +x, turned a little off the axes: a ray straight along +x from a
// box centre runs through the diagonal of every meshed rectangle centred
// with it, where two triangles count one crossing twice.
const glm::vec3 kParityRay = glm::normalize(glm::vec3(1.0f, 0.00123f, 0.00171f));

void checkGroupCancel(JobContext *context)
{
    if (context)
        context->throwIfCancelled();
}

// Moves the points of an inner group onto the outer shell, seen from inside.
void snapInnerGroup(std::vector<StepFaceRecord> &faces, const std::vector<std::int32_t> &group,
                    const StepFaceRays &outer, JobContext *context)
{
    // Points within 1e-4 mm of a sample move with it; clustering them first
    // keeps a shared edge of two faces one edge after the move.
    NearPointGrid grid(1e-4);
    std::vector<glm::vec3> normalSum;
    std::vector<std::vector<std::uint32_t>> members;
    std::vector<std::pair<std::int32_t, std::uint32_t>> where;
    for (const std::int32_t r : group) {
        const StepFaceRecord &f = faces[static_cast<std::size_t>(r)];
        for (std::size_t k = 0; k < f.positions.size(); ++k) {
            const std::uint32_t id = grid.idOf(f.positions[k]);
            if (id == normalSum.size()) {
                normalSum.emplace_back(0.0f);
                members.emplace_back();
            }
            if (k < f.normals.size())
                normalSum[id] += f.normals[k];
            members[id].push_back(static_cast<std::uint32_t>(where.size()));
            where.emplace_back(r, static_cast<std::uint32_t>(k));
        }
    }
    for (std::uint32_t id = 0; id < grid.size(); ++id) {
        if (id % 1024 == 0)
            checkGroupCancel(context);
        const float l = glm::length(normalSum[id]);
        if (!(l > 0.0f) || !std::isfinite(l))
            continue;
        const glm::vec3 n = normalSum[id] / l;
        const glm::vec3 d = -1000.0f * n;
        const glm::vec3 u = -n;
        const glm::vec3 o = grid.key(id) + 0.001f * u;
        const StepFaceRays::Hit hit = outer.nearest(o, d, 1.0f, false);
        if (hit.face < 0)
            continue;
        const glm::vec3 q = o + hit.t * d - 0.001f * u;
        for (const std::uint32_t m : members[id])
            faces[static_cast<std::size_t>(where[m].first)].positions[where[m].second] = q;
    }
}

} // namespace

std::vector<std::vector<std::int32_t>> connectedFaceGroups(const std::vector<StepFaceRecord> &faces)
{
    std::vector<std::vector<std::int32_t>> groups;
    std::vector<bool> visited(faces.size(), false);
    std::deque<std::int32_t> queue;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (visited[i])
            continue;
        std::vector<std::int32_t> group;
        visited[i] = true;
        queue.push_back(static_cast<std::int32_t>(i));
        while (!queue.empty()) {
            const std::int32_t r = queue.front();
            queue.pop_front();
            group.push_back(r);
            for (const std::int32_t n : faces[static_cast<std::size_t>(r)].neighbours) {
                if (n < 0 || static_cast<std::size_t>(n) >= faces.size() ||
                    visited[static_cast<std::size_t>(n)])
                    continue;
                visited[static_cast<std::size_t>(n)] = true;
                queue.push_back(n);
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<StepFaceRecord> groupFacesIntoShells(std::vector<StepFaceRecord> &faces,
                                                 JobContext *context)
{
    std::vector<StepFaceRecord> out;
    if (faces.empty())
        return out;
    const auto groups = connectedFaceGroups(faces);
    std::vector<ShellGroupBox> boxes(groups.size());
    int outer = -1;
    float longest = -1.0f;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const std::int32_t r : groups[g])
            for (const glm::vec3 &p : faces[static_cast<std::size_t>(r)].positions) {
                boxes[g].min = glm::min(boxes[g].min, p);
                boxes[g].max = glm::max(boxes[g].max, p);
            }
        if (boxes[g].min.x > boxes[g].max.x)
            continue;
        const float diagonal = glm::length(boxes[g].max - boxes[g].min);
        if (diagonal > longest) {
            longest = diagonal;
            outer = static_cast<int>(g);
        }
    }
    // One index per group that some other group's box lies in, built once.
    std::vector<std::unique_ptr<StepFaceRays>> rays(groups.size());
    auto raysOf = [&](std::size_t g) -> const StepFaceRays & {
        if (!rays[g])
            rays[g] = std::make_unique<StepFaceRays>(faces, &groups[g]);
        return *rays[g];
    };
    std::vector<bool> inner(groups.size(), false);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        checkGroupCancel(context);
        if (boxes[i].min.x > boxes[i].max.x)
            continue;
        const glm::vec3 centre = (boxes[i].min + boxes[i].max) * 0.5f;
        for (std::size_t j = 0; j < groups.size() && !inner[i]; ++j) {
            if (j == i || !boxes[i].inside(boxes[j]))
                continue;
            inner[i] = raysOf(j).countHits(centre, kParityRay) % 2 == 1;
        }
    }
    out.reserve(faces.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        checkGroupCancel(context);
        if (inner[g] && outer >= 0)
            snapInnerGroup(faces, groups[g], raysOf(static_cast<std::size_t>(outer)), context);
        for (const std::int32_t r : groups[g])
            out.push_back(faces[static_cast<std::size_t>(r)]);
    }
    return out;
}
