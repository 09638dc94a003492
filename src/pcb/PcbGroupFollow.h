#pragma once

// The Bottom side's groups following their members: each group root records where its member
// meshes sit relative to it, and when the user has moved all members by one transform the
// root takes the transform over (the members then keep where the user put them). Plain world
// matrices; any thread.

#include <glm/mat4x4.hpp>

#include <optional>
#include <string>
#include <vector>

struct PcbGroupFollowMember
{
    std::string name;
    // The member's world matrix times this gives its root's world matrix.
    glm::mat4 offset{1.0f};
};

struct PcbGroupFollowRecord
{
    std::string rootName;
    std::vector<PcbGroupFollowMember> members;
};

// All 16 elements finite and |determinant| above 1e-8.
bool pcbIsInvertibleMatrix(const glm::mat4 &m);
// Every element within 1e-4.
bool pcbMatricesNearlyEqual(const glm::mat4 &a, const glm::mat4 &b);

// The offset of a member from its root: inverse(inverse(root) x member); none when either the
// root or the relative matrix cannot be inverted.
std::optional<glm::mat4> pcbGroupMemberOffset(const glm::mat4 &rootWorld,
                                              const glm::mat4 &memberWorld);

// Where the root must stand for its members as they lie now, one world matrix per member in
// the record's order (none: the member is not selected or not below the root). None unless
// every member gives an invertible candidate and all candidates agree within 1e-4.
std::optional<glm::mat4>
pcbFollowedRootWorld(const PcbGroupFollowRecord &record,
                     const std::vector<std::optional<glm::mat4>> &memberWorlds);
