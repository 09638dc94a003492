#pragma once

// A large ring asked about again and again as the holder in ring relations: its vertices kept
// in order along each axis and its edges filed in strips, so that each question walks the
// part of the ring near the other ring instead of all of it. Every answer is the one the
// plain walk gives, point for point.

#include "../ClipTypes.h"
#include "../Clipper.h"
#include "EdgeStrips.h"
#include "PathTools.h"

#include <cstdint>
#include <vector>

namespace Utility {
enum class PathRelation;
} // namespace Utility

namespace Utility::Internal {

class IndexedRing
{
public:
    // ring has three points or more, all finite (box.finite); box is ringBox(ring).
    IndexedRing(const Clip::PathD &ring, const RingBox &box);

    // Clip::PointsInPolygon({p}, ring).front() for a finite p; ring is the indexed ring.
    Clip::PointInPolygonResult answerFor(const Clip::PathD &ring, const Clip::PointD &p) const;
    // ClipperHelper::pathRelation(ring, second) for a second ring of finite points (its
    // ringBox secondBox); ring is the indexed ring.
    PathRelation relationTo(const Clip::PathD &ring, const Clip::PathD &second,
                            const RingBox &secondBox) const;

private:
    // The vertices whose coordinate (x when alongX) lies in [low, high].
    void verticesWithin(const Clip::PathD &ring, bool alongX, double low, double high,
                        Clip::PathD &out) const;
    // Whether an edge of ring (i to i + 1) and an edge of second cross in both interiors.
    bool edgesCross(const Clip::PathD &ring, const Clip::PathD &second) const;

    std::size_t size;
    RingBox box;
    std::vector<std::uint32_t> byX, byY;
    // Lone points answered as PointsInPolygon answers them.
    Clip::RingPointStrips points;
    // Edge i runs from vertex i to vertex i + 1, in strips of its x.
    Clip::Internal::EdgeStrips crossStrips;
};

} // namespace Utility::Internal
