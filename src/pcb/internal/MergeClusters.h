#pragma once

// Clusters of the polarity merge. A point of the layer is copper or not by the pieces that
// cover it alone, and all of those overlap one another's bounds there, so pieces whose bounds
// are chained by overlaps can be merged apart from the rest. Most pads and traces of a board
// come in small clusters: each is one short boolean run instead of a share of a sweep over
// the whole layer, and a lone convex pad or stroke needs none at all.

#include <geometry/ClipTypes.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace geometry {
class ThreadPool;
}

namespace pcbmerge {

struct MergeBox
{
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

MergeBox boxOf(const Clip::PathD &path);

// A cluster number for each box: boxes closer than margin on both axes share a number, and
// so do the boxes chained to them that way. Numbers count from 0 in the order of each
// cluster's first box. A box with a coordinate that is not finite is alone. The work is shared
// with the pool's workers; check is told `at` while this thread waits for them.
std::vector<std::size_t> clusterLabels(const std::vector<MergeBox> &boxes, double margin,
                                       geometry::ThreadPool &pool,
                                       const std::function<void(double)> &check, double at);

// The members of each cluster in input order, bucketed by label: cluster c's members are
// members[first[c]] up to members[first[c + 1]] (first has one entry per cluster and one more).
struct ClusterMembers
{
    std::vector<std::size_t> first;
    std::vector<std::size_t> members;
    std::size_t clusterCount() const { return first.empty() ? 0 : first.size() - 1; }
};
ClusterMembers clusterMembers(const std::vector<std::size_t> &labels);

// Runs [from, to) of whole clusters in label order, one boolean run's work each: a run is
// closed once it holds runPoints points or more. Clusters marked in skip (none when it is
// empty) take no share and start no run, though a run may span them. pointsOfRuns, when
// given, gets each run's share: the points of its clusters that take one.
std::vector<std::pair<std::size_t, std::size_t>>
clusterRuns(const std::vector<std::size_t> &clusterPoints, const std::vector<bool> &skip,
            std::size_t runPoints, std::vector<std::size_t> *pointsOfRuns = nullptr);

// The ring as the boolean run alone would give it when it is convex and counter-clockwise
// on the run's grid (scale units per millimetre): its points rounded to the grid, repeats
// dropped, collinear points kept. False, out untouched, for anything else (a concave or
// clockwise ring, one that turns around more than once or doubles back along itself, fewer
// than three distinct points, no area, coordinates too large to test exactly): such a ring
// goes through the run.
bool convexOnGrid(const Clip::PathD &path, double scale, Clip::PathD &out);

} // namespace pcbmerge
