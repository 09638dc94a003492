#pragma once

// The isolation check of a board side cut into vertical columns, over read contours in
// millimetres.

#include "PcbGapGeometry.h"

#include <geometry/ClipTypes.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// The width checks of one side over vertical columns of it, cut once for all the widths up to
// the widest given: each width's offsets, clips and patches are worked out column by column
// with what lies near the column, and the patches are joined across the seams. The clipping
// engine's sweep carries every edge that crosses its scan line, so a whole board's clearance
// costs it the board's width at each of a million heights; a column only its own. The answers
// are those of toolWidthIsolatesCopper. columns 0 chooses their count by the region's size.
// board, copper and region must outlive it. Its questions may be asked from several threads at
// once; each clips its columns side by side on the geometry area's workers.
class PcbIsolationColumns
{
public:
    PcbIsolationColumns(const Clip::PathsD &board, const PathBoundsIndex &copper,
                        const std::vector<Clip::PathsD> &copperPolygons, const Clip::PathsD &region,
                        const std::vector<Clip::PathsD> &regionPolygons, double widestWidth,
                        std::size_t columns = 0);
    ~PcbIsolationColumns();
    PcbIsolationColumns(const PcbIsolationColumns &) = delete;
    PcbIsolationColumns &operator=(const PcbIsolationColumns &) = delete;

    std::size_t columns() const;
    // toolWidthIsolatesCopper for a width up to the widest. False at once when moot, asked
    // between the columns, says the answer is no longer needed. beforeMore, when given, is
    // called on the asking thread before each batch of columns but the first, and may wait
    // there (a narrower width for the wider ones, which may settle it) before moot is asked.
    bool isolates(double width, const std::function<bool()> &moot = {},
                  const std::function<void()> &beforeMore = {}) const;
    // The net area of reachableRegion(region, toolDiameter), a column at a time; any diameter.
    double reachableArea(double toolDiameter) const;
    // reachableRegion(region, toolDiameter) put together from its columns' parts.
    Clip::PathsD reachable(double toolDiameter) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
