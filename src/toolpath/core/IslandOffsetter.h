#pragma once

// Offsets a set of outer loops (counter-clockwise) and hole loops (clockwise) together by one
// signed distance: where offsets meet they merge into new loops, where the region vanishes
// loops are dropped. One offsetter serves any number of calls (its scratch lists are reused);
// one thread at a time.

#include "PackedBoxIndex.h"
#include "PolylineIntersects.h"
#include "Polyline.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cavc {

struct IslandLoop
{
    std::size_t parentIndex = 0; // input loop it came from; 0 for stitched loops
    Path3d polyline;             // closed
    PackedBoxIndex<double> segmentIndex;

    IslandLoop(std::size_t parent, Path3d &&pline);
};

struct IslandLoopSet
{
    std::vector<IslandLoop> outerLoops;
    std::vector<IslandLoop> holeLoops;

    // Loop number k: outer loops first, then holes.
    const IslandLoop &loop(std::size_t k) const
    {
        return k < outerLoops.size() ? outerLoops[k] : holeLoops[k - outerLoops.size()];
    }
    std::size_t loopCount() const { return outerLoops.size() + holeLoops.size(); }
    // Whether point keeps more than |distance| - 1e-4 from every loop but loop number skip
    // (also when there is no other loop). queryStack: scratch the caller may share between
    // calls.
    bool isClearOfOthers(std::size_t skip, const Vector2<double> &point, double distance,
                         std::vector<std::size_t> &queryStack) const;
};

struct LoopCrossingSet
{
    std::size_t loopIndex1 = 0;
    std::size_t loopIndex2 = 0;
    std::vector<PolylineIntersect<double>> points;
};

// Run starts and ends of coincident stretches of two polylines, ordered along the first.
// Reorders overlaps and may swap their point pairs.
std::pair<std::vector<PolylineIntersect<double>>, std::vector<PolylineIntersect<double>>>
joinCoincidentOverlaps(std::vector<PolylineOverlap<double>> &overlaps, const Path3d &first,
                       const Path3d &second);

class IslandOffsetter
{
public:
    // delta > 0 moves loops to their left: inward for outer loops, outward for holes. The
    // result's outer loops run counter-clockwise, its holes clockwise.
    IslandLoopSet compute(const IslandLoopSet &input, double delta);

private:
    void offsetLoops(double delta);
    void findCrossings();
    void cutLoop(std::size_t k, double delta, std::vector<Path3d> &pieces);
    const IslandLoop &offsetLoop(std::size_t k) const;
    bool pointOnOffsetValid(std::size_t skipLoop, const Vector2<double> &point, double delta);

    const IslandLoopSet *m_input = nullptr;
    std::vector<IslandLoop> m_outerOffsets;
    std::vector<IslandLoop> m_holeOffsets;
    IndexPairSet m_visited;
    std::vector<std::size_t> m_queryStack;
    std::vector<std::size_t> m_queryResults;
    std::vector<LoopCrossingSet> m_crossings;
    std::vector<std::vector<std::size_t>> m_crossingsOfLoop;
    std::unordered_map<std::size_t, std::vector<Vector2<double>>> m_cutPoints;
};

} // namespace cavc
