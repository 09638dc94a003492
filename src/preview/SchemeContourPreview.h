#pragma once

// The parts of the scheme contour preview that decide which rings a body shows and when a
// deferred selection of a preview is still wanted. GUI thread; meshes are not owned.

#include <cstdint>
#include <functional>
#include <vector>

class Mesh;

namespace SchemeContourPreview {

// The node that keys a mesh's body: the mesh itself without parent, else the node right
// below the top-level node.
Mesh *bodyRootOf(Mesh *mesh);
// One group per body in order of its first mesh; nulls and repeats are skipped.
std::vector<std::vector<Mesh *>> groupMeshesByBody(const std::vector<Mesh *> &meshes);

// The outer contours of a body from its rings' nesting (per ring, the index of the smallest
// ring around it, or -1): rings at even depth are kept, odd ones are holes. `fallback` when
// the nesting is unusable (wrong length, an index outside the rings, a loop, nothing kept):
// the caller then takes the largest ring alone.
struct RingChoice
{
    bool fallback = false;
    std::vector<int> kept;
    std::vector<int> holes;
};
RingChoice outerRingsByNesting(const std::vector<int> &parents, int ringCount);

// Every preview take-down moves the generation on; a deferred step scheduled before it does
// nothing.
std::int64_t generation();
void advanceGeneration();
// Runs `step` on the next pass of the event loop, and once more on the pass after that when
// `twice`, unless the generation moved on meanwhile.
void scheduleSelection(const std::function<void()> &step, bool twice);

} // namespace SchemeContourPreview
