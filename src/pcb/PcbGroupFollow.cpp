/*
 * Lets a group root follow members that were moved together. pcbGroupMemberOffset captures how
 * root and member lie at one moment, and pcbFollowedRootWorld later applies those offsets to the
 * members' new matrices. Matrices are tested for invertibility before they are inverted or
 * accepted.
 */
#include "PcbGroupFollow.h"

#include <glm/matrix.hpp>

#include <cmath>

bool pcbIsInvertibleMatrix(const glm::mat4 &m)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    // A uniform scale of 0.002 has determinant 8e-9 and is refused, while 0.01 gives 1e-6 and
    // passes.
    return std::fabs(glm::determinant(m)) > 1e-8f;
}

bool pcbMatricesNearlyEqual(const glm::mat4 &a, const glm::mat4 &b)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::fabs(a[c][r] - b[c][r]) <= 1e-4f))
                return false;
    return true;
}

std::optional<glm::mat4> pcbGroupMemberOffset(const glm::mat4 &rootWorld,
                                              const glm::mat4 &memberWorld)
{
    if (!pcbIsInvertibleMatrix(rootWorld))
        return std::nullopt;
    // With the root at x = 10 and the member at 15, the relative shift is 5 and the offset -5; a
    // member later found at 18 puts the root at 13.
    const glm::mat4 relative = glm::inverse(rootWorld) * memberWorld;
    if (!pcbIsInvertibleMatrix(relative))
        return std::nullopt;
    return glm::inverse(relative);
}

std::optional<glm::mat4>
pcbFollowedRootWorld(const PcbGroupFollowRecord &record,
                     const std::vector<std::optional<glm::mat4>> &memberWorlds)
{
    if (record.members.empty() || memberWorlds.size() != record.members.size())
        return std::nullopt;
    std::optional<glm::mat4> agreed;
    for (std::size_t i = 0; i < record.members.size(); ++i) {
        if (!memberWorlds[i])
            return std::nullopt;
        const glm::mat4 candidate = *memberWorlds[i] * record.members[i].offset;
        if (!pcbIsInvertibleMatrix(candidate))
            return std::nullopt;
        // Candidates are compared with the first one, which is also the one returned.
        if (agreed && !pcbMatricesNearlyEqual(*agreed, candidate))
            return std::nullopt;
        if (!agreed)
            agreed = candidate;
    }
    return agreed;
}
