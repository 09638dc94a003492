#pragma once

// Which closed outline lies directly inside which: the containment test of two outlines and
// the parent of every outline of a set. Plain data, no scene: the mesh front end
// (mesh/MeshNesting.h) turns line meshes into these outlines.

#include "../ToolpathError.h"
#include "Polyline.h"

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolpath {

// One closed outline: its vertices in the plane (z dropped, bulge 0) and the box of the
// outline in space, which rejects pairs before any crossing search. An outline of fewer
// than three vertices never encloses nor lies inside another.
struct NestingOutline
{
    cavc::Path3f polyline;
    Box3 box;
};

// How two outlines lie, and for enclosing pairs the smaller area over the larger (the
// tightness of the fit, at most 1); ratio is 0 for the other relations.
struct OutlineRelation
{
    enum Kind : std::int32_t
    {
        Crossing = -1,
        Apart = 0,
        FirstEncloses = 1,
        SecondEncloses = 2,
    };

    float ratio = 0.0f;
    std::int32_t relation = Apart;
};

// Two outlines of a set cross, or one crosses itself (first == second), so no nesting exists.
// Callers must not fall back to treating every outline as an outer loop: a hole would then be
// machined as a region of its own.
class OutlinesCrossError : public ToolpathError
{
public:
    OutlinesCrossError(std::size_t firstIndex, std::size_t secondIndex);

    std::size_t first;
    std::size_t second;
};

// The outline of a line mesh's positions, which come in pairs, one pair per drawn segment:
// the first position of every pair mapped by toPlane (z dropped), with the given box. No
// vertices for two positions or fewer.
NestingOutline lineSegmentOutline(const glm::vec3 *positions, std::size_t count,
                                  const glm::mat4 &toPlane, const Box3 &box);

// Crossing when the outlines meet in more than one point or share more than one stretch;
// a single touching point or shared stretch still nests.
OutlineRelation relateClosedOutlines(const NestingOutline &a, const NestingOutline &b);

// Whether the outline crosses itself, so that it winds the other way round a lobe (a
// bow-tie) or twice round a loop: such an outline bounds no region. Touching itself at a
// vertex, running back along itself, or slivers below 1e-4 mm² are no crossing.
bool outlineCrossesItself(const cavc::Path3f &outline);

// For each outline the index of its smallest enclosing outline, or -1. Every pair is tested;
// the enclosing outline with the largest area ratio is the direct parent, the first found on
// ties. Throws OutlinesCrossError naming the first outline found crossing itself, else the
// first crossing pair found. Between groups of outlines and of pairs the thread's ring-offset
// job is asked to stop (Utility::RingLevelJobScope).
std::vector<std::int32_t> findNestingParents(const std::vector<NestingOutline> &outlines);

// The outlines checked so far for crossing themselves, in this process, on any thread: how much
// of the check runs between two asks of Stop.
std::size_t outlinesCheckedForCrossing();

} // namespace toolpath
