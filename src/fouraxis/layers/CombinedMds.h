#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tridexel {
struct CutterShape;
}

namespace fouraxis {

// One pose of a layer program, in model coordinates.
struct MdsPose
{
    std::array<float, 3> position{};
    std::array<float, 3> direction{}; // unit tool axis
    std::uint8_t rapid = 0;
    std::uint8_t checkNeeded = 0;
    std::uint8_t checkedLink = 0;         // the link arriving here was already tested
    std::array<float, 3> normal{};        // unit surface normal at the contact
    std::array<std::uint64_t, 2> masks{}; // accessible 5-degree tool directions
    std::uint8_t repaired = 0;
};

// The counters the layer loop assembly, the links and the contact filter keep, in this order.
struct MdsLayerCounters
{
    std::uint64_t sweepsReused = 0;
    std::uint64_t droppedContacts = 0;
    std::uint64_t bypassedCornerEdges = 0;
    std::uint64_t repairedContacts = 0;
    std::uint64_t stableAxisContacts = 0;
    std::uint64_t directLocalLinks = 0;
    std::uint64_t liftedLinks = 0;
    std::uint64_t safetyRetracts = 0;
};

struct MdsLayer
{
    float height = 0; // mean item height along the slice axis, model coordinates
    std::int32_t layerIndex = 0;
    std::vector<std::vector<MdsPose>> pieces;
    std::vector<std::int32_t> pieceTags; // section polyline of each piece; -1 for added ones
    std::vector<bool> pieceFlags;
    MdsLayerCounters counters;
    std::vector<MdsPose> poseLoop; // the layer's closed loop, once assembled
};

struct BridgeCleanupCounts
{
    std::uint64_t candidates = 0;
    std::uint64_t accepted = 0;
    std::uint64_t skippedShort = 0;
    std::uint64_t skippedClearance = 0;
    std::uint64_t skippedDirection = 0;
};

// The per-layer pose result of the middle and finish stages. A model point q lies at M q + t
// in the planning frame (the rotary axis its z axis); M is stored by rows.
struct CombinedMds
{
    bool completed = false;
    std::array<float, 3> sliceAxis{0, 0, 1};
    std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 3> t{0, 0, 0};
    std::uint64_t totalPoseCount = 0;
    BridgeCleanupCounts bridgeCleanup;
    std::vector<MdsLayer> layers; // ascending layer index
};

// The accessible tool directions of one contact: bit i is the direction at i x 5 degrees in
// the planning x-y plane; the accessible arc's start and width in radians.
struct AccessibilityRecord
{
    std::array<std::uint64_t, 2> bits{};
    float arcStart = 0;
    float arcWidth = 0;
};

// One contact of a planner section: where the planner stands, the contact itself, the unit
// surface normal and the accessible-direction masks found for it.
struct PlannerContactItem
{
    std::array<float, 3> reference{};
    std::array<float, 3> contact{};
    std::array<float, 3> normal{};
    std::vector<std::array<std::uint64_t, 2>> masks;
};

struct PlannerPath
{
    std::int32_t layerKey = 0;
    std::int32_t polyline = 0;               // index into the layer record's section polylines
    std::vector<std::int32_t> items;         // a negative index ends the path
    std::vector<AccessibilityRecord> access; // one per item position
    bool closed = false;
    bool marker[2] = {false, false}; // set only when every item admits one direction
};

struct PlannerLayerRecord
{
    std::int32_t layerIndex = 0;
    std::vector<std::vector<PlannerContactItem>> sections;
};

// What the layer planners hand the stages: the planning frame (matrix by columns, origin),
// the layer records and one path group per record.
struct PlannerMdsResult
{
    std::array<float, 9> frameColumns{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<float, 3> origin{};
    std::vector<PlannerLayerRecord> layers;
    std::vector<std::vector<PlannerPath>> pathGroups;
};

// The planner's result as a combined result: per layer its pieces of poses in model
// coordinates, tool directions chosen from the free arcs (snapped to the 5-degree bits with
// snap), poses standing on the tool centre for the tool when one is given. The finish form
// leaves the check to planner-proved paths and flags those; the middle form checks all.
CombinedMds assembleFinishCombinedMds(const PlannerMdsResult &planner,
                                      const std::array<float, 3> &axis, bool snap,
                                      const tridexel::CutterShape *tool);
CombinedMds assembleMiddleCombinedMds(const PlannerMdsResult &planner,
                                      const std::array<float, 3> &axis, bool snap,
                                      const tridexel::CutterShape *tool);

// The tool direction of a contact: the normal's own angle when the whole turn is free, else
// the middle of the free arc; with snap, the nearest free 5-degree bit. (cos, sin, 0).
std::array<float, 3> chooseToolDirection(const AccessibilityRecord &access,
                                         const std::array<float, 3> &normal, bool snap);

// The tool-centre point for a contact: the contact itself, or for a tapered ball in its
// ball mode the ball centre moved back along the tool axis.
std::array<float, 3> toolCenterFromContact(const tridexel::CutterShape *tool,
                                           const std::array<float, 3> &contact,
                                           const std::array<float, 3> &normal,
                                           const std::array<float, 3> &axis);

// M^T (p - t): planning coordinates back to model coordinates.
std::array<float, 3> toModelFrame(const CombinedMds &mds, const std::array<float, 3> &p);
// M p + t, and M d for directions.
std::array<float, 3> toPlanningFrame(const CombinedMds &mds, const std::array<float, 3> &q);
std::array<float, 3> rotateToPlanning(const CombinedMds &mds, const std::array<float, 3> &d);
// M^T d: a planning direction back to model coordinates, without copying the result.
std::array<float, 3> rotateToModel(const CombinedMds &mds, const std::array<float, 3> &d);

} // namespace fouraxis
