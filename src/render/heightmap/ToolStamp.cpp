/*
 * Lowers the cells under a moving cutter. stampTool checks the tool, converts the target with
 * toRotary and hands one or two straight legs to stampLeg, which measures each cell's distance to
 * the leg, asks toolSurface for the profile there and keeps the lower height. StampState carries
 * the end of one leg over as the start of the next, in converted coordinates, so moves must be
 * stamped in order. DirtyRect is only grown here; clearing it is left to the caller.
 */
#include "ToolStamp.h"

#include "HeightMap.h"

#include <algorithm>
#include <cmath>

namespace voxelpreview {

void DirtyRect::extend(int c0, int c1, int r0, int r1)
{
    // The first box replaces the zero defaults, since a minimum taken with them would stretch the
    // rectangle to column 0 and row 0.
    if (!present) {
        present = true;
        minColumn = c0;
        maxColumn = c1;
        minRow = r0;
        maxRow = r1;
        return;
    }
    minColumn = std::min(minColumn, c0);
    maxColumn = std::max(maxColumn, c1);
    minRow = std::min(minRow, r0);
    maxRow = std::max(maxRow, r1);
}

void toRotary(const RotaryLayout &layout, int &column, int &row, float &height)
{
    (void)column;
    if (!layout.fourAxis)
        return;
    const float twoPi = 6.2831855f;
    const float y = static_cast<float>(row) * 0.1f;
    float angle = std::atan2(y, height);
    // Brings atan2's negative half into 0 to a full turn. With 100 angular rows, row 10 (1 mm) at
    // height 1 mm gives an eighth of a turn, 12.5, so row 12 and a new height of about 1.414 mm.
    if (angle < 0.0f)
        angle += twoPi;
    row = static_cast<int>(static_cast<float>(layout.angularRows) * angle / twoPi);
    // A tiny negative angle can round to a full turn, which would land one row past the end.
    if (row >= layout.angularRows)
        row = layout.angularRows - 1;
    height = std::sqrt(height * height + y * y);
}

bool toolSurface(const PreviewTool &tool, StampState &state, double d, float z, float &surface)
{
    const double r = tool.diameter * 0.5;
    if (d > r)
        return false;
    const double Z = static_cast<double>(z) * 10.0;
    switch (tool.type) {
    case 0:
        // Ball end: with r = 5 and d = 3 the surface lies 5 - 4 = 1 unit above the tip.
        surface = static_cast<float>(Z + r - std::sqrt(std::max(0.0, r * r - d * d)));
        return true;
    case 1:
    case 5:
        surface = static_cast<float>(Z);
        return true;
    case 3: {
        // cachedRadius starts at -1, which no radius accepted by stampTool equals, so the first
        // tapered cell fills the slope.
        if (tool.tipDiameter != state.cachedTip || tool.taperAngle != state.cachedAngle ||
            r != state.cachedRadius) {
            state.cachedTip = tool.tipDiameter;
            state.cachedAngle = tool.taperAngle;
            state.cachedRadius = r;
            state.cachedSlope = 1.0 / std::tan(tool.taperAngle * M_PI / 180.0);
        }
        // Half the tip diameter at ten cells per millimetre: a 0.4 mm tip is flat out to 2 cells,
        // and at 45 degrees a cell at d = 6 sits 4 units above the tip.
        const double tip = static_cast<double>(tool.tipDiameter) * 5.0;
        surface = static_cast<float>(d <= tip ? Z : Z + (d - tip) * state.cachedSlope);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// One straight leg from (fromColumn, fromRow) to (c, r) at tip height z.
void stampLeg(HeightMap &map, const PreviewTool &tool, StampState &state, DirtyRect &dirty,
              bool pointOnly, int fromColumn, int fromRow, int c, int r, float z)
{
    const double radius = tool.diameter * 0.5;
    const int R = static_cast<int>(std::ceil(radius));
    const int W = map.columns, H = map.rows;
    const int lc = pointOnly ? c : fromColumn, lr = pointOnly ? r : fromRow;
    const int c0 = std::max(std::min(c, lc) - R, 0), c1 = std::min(std::max(c, lc) + R, W - 1);
    const int r0 = std::max(std::min(r, lr) - R, 0), r1 = std::min(std::max(r, lr) + R, H - 1);
    // Stored before the early return, so a move ending off the grid still gives the next leg its
    // true start.
    state.hasLast = true;
    state.column = c;
    state.row = r;
    state.height = z;
    // A box clipped to nothing touches no cell and must not widen the upload.
    if (c0 > c1 || r0 > r1)
        return;
    dirty.extend(c0, c1, r0, r1);
    const double ux = lc - c, uy = lr - r;
    const double uu = ux * ux + uy * uy;
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col) {
            const double px = col - c, py = row - r;
            // t is 0 at the new point and 1 at the previous one; clamping rounds off both ends of
            // the groove. A leg of no length takes t = 0 instead of dividing by zero.
            double t = uu < 1e-6 ? 0.0 : (px * ux + py * uy) / uu;
            t = std::clamp(t, 0.0, 1.0);
            const double dx = px - t * ux, dy = py - t * uy;
            const double d = std::sqrt(dx * dx + dy * dy);
            float surface = 0.0f;
            if (!toolSurface(tool, state, d, z, surface))
                continue;
            const float old = map.at(static_cast<float>(col), static_cast<float>(row));
            if (surface < old)
                map.set(col, row, surface);
        }
}

} // namespace

void stampTool(HeightMap &map, const std::vector<PreviewTool> &tools, StampState &state,
               DirtyRect &dirty, const RotaryLayout &layout, bool fastMode, int column, int row,
               float z, int toolIndex)
{
    if (toolIndex < 0 || static_cast<std::size_t>(toolIndex) >= tools.size() ||
        map.columns <= 0 || map.rows <= 0)
        return;
    const PreviewTool &tool = tools[static_cast<std::size_t>(toolIndex)];
    // Written as a negation so that NaN is refused too; the upper bound keeps the radius within
    // int in stampLeg.
    if (!(tool.diameter >= 0.0) || tool.diameter > 2.0 * kMaxGridSide)
        return;
    toRotary(layout, column, row, z);
    const bool pointOnly = fastMode || !state.hasLast;
    const int H = map.rows;
    const int lastColumn = state.column, lastRow = state.row;
    // Only the unrolled surface of a rotary grid has a seam; the move takes the short way.
    if (layout.fourAxis && state.hasLast && !fastMode && std::abs(row - lastRow) > H / 2) {
        // With 100 rows, a move from row 95 to row 5 is cut as 95 to 99 and then 0 to 5. The first
        // leg already reaches the target column, so the second runs along the rows only.
        if (row < lastRow) {
            stampLeg(map, tool, state, dirty, false, lastColumn, lastRow, column, H - 1, z);
            stampLeg(map, tool, state, dirty, false, column, 0, column, row, z);
        } else {
            stampLeg(map, tool, state, dirty, false, lastColumn, lastRow, column, 0, z);
            stampLeg(map, tool, state, dirty, false, column, H - 1, column, row, z);
        }
        return;
    }
    stampLeg(map, tool, state, dirty, pointOnly, lastColumn, lastRow, column, row, z);
}

} // namespace voxelpreview
