#include "internal/BoxClip.h"

#include "internal/BoxPath.h"

#include <geometry/Clipper.h>

namespace pcbgeometry {

Clip::PathsD regionInBox(const Clip::PathsD &rings, const PcbBounds &box)
{
    // The clip snaps the box to its grid: a ring within two of its steps of the edge is cut by
    // the clip, whichever way the edge rounds.
    const double near = 2.0 / Clip::ScaleForPrecision(kPcbClipPrecision);
    Clip::PathsD inside, crossing;
    for (const Clip::PathD &ring : rings) {
        const PcbBounds b = PcbBounds::of(ring);
        if (b.minX > box.minX + near && b.maxX < box.maxX - near && b.minY > box.minY + near &&
            b.maxY < box.maxY - near)
            inside.push_back(ring);
        else if (pcbBoxesOverlap(b, box))
            crossing.push_back(ring);
    }
    if (crossing.empty())
        return inside;
    // A ring the box cuts is mostly a pour's or the board's, running the side's length: each run
    // of its points left of the box, or right of it, is cut to its first and last. The edges
    // between those lie wholly on that side, so the ring winds round every point of the box as
    // it did, and every edge that meets the box is one of its own.
    const auto side = [&](const Clip::PointD &p) {
        return p.x < box.minX - near ? -1 : (p.x > box.maxX + near ? 1 : 0);
    };
    for (Clip::PathD &ring : crossing) {
        const std::size_t n = ring.size();
        Clip::PathD kept;
        for (std::size_t i = 0; i < n; ++i) {
            const int s = side(ring[i]);
            if (s == 0 || side(ring[(i + n - 1) % n]) != s || side(ring[(i + 1) % n]) != s)
                kept.push_back(ring[i]);
        }
        ring = kept.size() >= 3 ? std::move(kept) : Clip::PathD();
    }
    Clip::PathsD out = pcbIntersection(crossing, {boxPath(box.minX, box.minY, box.maxX, box.maxY)});
    out.insert(out.end(), inside.begin(), inside.end());
    return out;
}

} // namespace pcbgeometry
