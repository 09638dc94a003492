#pragma once

// Board-outline segments repeated in a layer's line geometry, found and taken out so that the
// outline is not machined twice; and the outline of one side carried over to the other side
// by a mirror about its largest contour. Plain values in world millimetres; any thread.

#include "PcbAutoAlignment.h"
#include "PcbOutlineContour.h"

#include <cstdint>
#include <vector>

struct PcbFilteredLines
{
    // First vertex indices of the segments that lie on the outline, ascending.
    std::vector<std::uint64_t> removed;
    // The other segments, two world points each, as x, y, z.
    std::vector<float> kept;
    // Every segment lies on the outline.
    bool fullyRemoved = false;
    // Changes with the kept points and the removed set; 0 when nothing was removed.
    std::uint64_t signature = 0;
};

// The segments (every two consecutive x, y, z vertices in xyz) placed by the world matrix,
// less those of every closed loop that matches a contour of the outline.
PcbFilteredLines pcbFilterOutlineSegments(const std::vector<float> &xyz,
                                          const PcbPlacementMatrix &world,
                                          const std::vector<PcbOutlineContour> &outline);
// How many times the calling thread has filtered segments so: a real board's copper takes a
// good part of a second, which the window thread is to leave to jobs.
int pcbOutlineFiltersHere();

// The contours of a: mirrored in X about the box centre of a's largest contour and moved so
// that this centre lands on the box centre of b's largest one. Nothing for an empty a or b.
void pcbMirrorContoursOnto(std::vector<PcbOutlineContour> &a,
                           const std::vector<PcbOutlineContour> &b);
