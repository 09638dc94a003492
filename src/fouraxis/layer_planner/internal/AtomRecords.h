#pragma once

#include "../SlicePlannerRecords.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fouraxis::layerplanner {

// The tool directions of the layer plane: direction j lies at j x 5 degrees, (cos, sin, 0).
constexpr int kDirectionCount = 72;

// A run of consecutive reachable directions around the circle. Directions 0-63 are bits 0-63
// of mask[0], 64-71 bits 0-7 of mask[1]; no other bit is ever set.
struct DirectionInterval
{
    std::array<std::uint64_t, 2> mask{};
    float start_angle = 0.0f; // first member's angle less 2.5 degrees, in [0, 2 pi)
    float width = 0.0f;       // members x 5 degrees
};

bool directionInMask(const std::array<std::uint64_t, 2> &mask, int direction);
void addDirectionToMask(std::array<std::uint64_t, 2> &mask, int direction);
int directionMaskCount(const std::array<std::uint64_t, 2> &mask);

// A short piece of a layer contour.
struct ContourAtom
{
    Vec3f contact_start{};
    Vec3f contact_end{};
    Vec3f contact_mid{}; // the contour point nearest to offset_mid: the cutting poses' cc
    Vec3f offset_mid{};  // midpoint on the tool-compensated contour
    Vec3f normal{};      // unit outward normal in the layer plane
    std::vector<DirectionInterval> accessibility; // empty: no direction reaches the atom
    std::uint8_t covered = 0;
    std::uint8_t short_filtered = 0;
};

// One slice layer of atoms; each contour is closed (its last atom is followed by its first).
struct AtomLayer
{
    std::int32_t slice_index = 0;
    float height = 0.0f;
    std::vector<std::vector<ContourAtom>> contours;
};

// A run of consecutive atoms of one contour cut while the tool turns continuously: each atom
// index is the previous plus one modulo the contour's atom count, with one interval per atom.
struct MdsSegment
{
    std::int32_t layer = 0;
    std::int32_t contour = 0;
    std::vector<std::int32_t> atoms;
    std::vector<DirectionInterval> directions;
    std::uint8_t closed = 0;
    // Finish only, set by the transition split of the closed-backbone plan: every pose and
    // move of the piece was proven clear of the collision mesh with the cutting tool itself,
    // one direction per atom; or (fast mode) its moves were judged by their size alone.
    std::uint8_t mesh_proven = 0;
    std::uint8_t size_judged = 0;
};

// True when each atom index follows the one before modulo atomCount, every index is in range
// and there is one interval per atom.
bool segmentIsConsecutive(const MdsSegment &segment, std::size_t atomCount);

} // namespace fouraxis::layerplanner
