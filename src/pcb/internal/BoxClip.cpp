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
        else
            crossing.push_back(ring);
    }
    if (crossing.empty())
        return inside;
    Clip::PathsD out = pcbIntersection(crossing, {boxPath(box.minX, box.minY, box.maxX, box.maxY)});
    out.insert(out.end(), inside.begin(), inside.end());
    return out;
}

} // namespace pcbgeometry
