/*
 * Samples the tool and the part into height maps of one shared cellSize, and answers the
 * nearest-hit ray queries the part map is made with. Triangles are loaded and put into a hierarchy
 * first; fillPartGrid then drops one ray per cell through intersectClosest, and without a
 * hierarchy each cell just gets the floor height. The tool map builders set the cells, their
 * greatest height and the exact tool shape together, and dropToolShape hands that shape out only
 * while the three still agree. Pass points go into parallel lists that are cleared and appended to
 * as one.
 */
#include "FBVH.h"

#include "internal/Log.h"
#include "../ToolpathError.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace fbvh {

namespace {

// A grid index from a coordinate, or -1 (outside every grid) when it is no number or out of
// the int range, where a plain conversion would be undefined.
int gridIndex(double v)
{
    // Negated so that a NaN, for which the comparison is false, also ends at -1.
    if (!(std::abs(v) < 2147483647.0))
        return -1;
    return int(v);
}

// Most cells of a tool map: 4096 x 4096 (a 409 mm tool at 0.1 mm cells). Tool sizes come
// from tool records; a larger one is refused before anything is allocated.
constexpr std::uint64_t kMaxKnifeMapCells = std::uint64_t(1) << 24;

// A negative count is what gridIndex returns for an unusable size, so it is refused here too. The
// product is taken in 64 bits because two int counts can overflow 32; exactly 4096 x 4096 still
// passes.
bool knifeMapTooLarge(int columns, int rows)
{
    return columns < 0 || rows < 0 ||
           std::uint64_t(columns) * std::uint64_t(rows) > kMaxKnifeMapCells;
}

// Barycentric weights this far below zero still hit: rounding on a shared edge.
constexpr float kEdgeSlack = 1e-6f;

// Maximum and minimum that a NaN never wins.
float keepMax(float a, float b)
{
    // The running value must be the first argument: a comparison with a NaN b is false and leaves
    // a standing.
    return b > a ? b : a;
}

float keepMin(float a, float b)
{
    return b < a ? b : a;
}

// Where the ray enters the node's box, or false when it misses it.
bool nodeEntry(const BvhNode &node, const RaySlabSetup &s, const Ray &ray, float &entry)
{
    const int sides[3] = {s.sx, s.sy, s.sz};
    float enter = ray.tMin;
    float leave = ray.tMax;
    for (int a = 0; a < 3; ++a) {
        const float nearT =
            node.bounds[2 * a + sides[a]] * s.invDirection[a] + s.scaledOrigin[a];
        const float farT =
            node.bounds[2 * a + 1 - sides[a]] * s.invDirection[a] + s.scaledOrigin[a];
        // A ray parallel to an axis can give 0 times infinity, a NaN, on that axis. The axis then
        // leaves the interval as it was instead of spoiling the other two.
        enter = keepMax(enter, nearT);
        leave = keepMin(leave, farT);
    }
    entry = enter;
    // Equality counts, so a box without thickness, as around a flat triangle, can still be
    // entered.
    return enter <= leave;
}

} // namespace

FBVH::FBVH() = default;

void FBVH::loadTriangles(std::vector<BvhTriangle> partTriangles)
{
    triangles = std::move(partTriangles);
    buildTriangleBvh();
}

void FBVH::buildTriangleBvh()
{
    debugElapsedTime("begin build bvh");
    // The namespace has to be spelled out, because the member of the same name hides the free
    // function here.
    fbvh::buildTriangleBvh(bvhTree, triangles.data(), triangles.size());
    debugElapsedTime("end build bvh");
}

// Fills a map whose cells are highest at the tool's axis, fall towards the rim and are -1 from the
// radius outwards. The allowance is added to the cells but not to knifeMaxHeight: a ball of radius
// 3 with allowance 0.2 has 3.2 on the axis and a knifeMaxHeight of 3.
void FBVH::buildKnifeMap(float width, float depth, float angleDegrees, float allowance,
                         std::int32_t profile, float tipRadius, float taperHeight)
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || !std::isfinite(width) ||
        !std::isfinite(depth) || width < 0.0f || depth < 0.0f)
        throw ToolpathArgumentError("tool map needs a positive cell size and a tool size");
    // Rounds to the nearest number of steps and adds one, since both rims get a cell: width 6 at
    // cell size 0.5 gives 12 + 1.5, cut to 13 columns, with x running from 3 to -3 and the axis on
    // column 6. A tool of width 0 still gets one cell.
    const int mapColumns = gridIndex(double(width / cellSize) + 1.5);
    const int rowCount = gridIndex(double(depth / cellSize) + 1.5);
    if (knifeMapTooLarge(mapColumns, rowCount))
        throw ToolpathError("tool map is too large for its cell size");
    // The old map is freed before the new one is allocated, so the two are not held at once. The
    // checks above come first, so a refused size leaves the old map in place.
    knifeMap.reset();
    knifeMap = std::make_unique<KnifeHeightMap>(mapColumns, rowCount);
    KnifeHeightMap &map = *knifeMap;

    const float radius = width * 0.5f;
    const float radiusY = depth * 0.5f;
    const double theta = double(angleDegrees) * 3.1415926 / 180.0;
    const double coneLength = double(radius) - tipRadius;
    // Radius gained per unit of height on the taper. With width 10, tip radius 1 and taper height
    // 8 it is 0.5; at r = 3 the flank is 0.5, and 0.5 * 4 / 0.5 gives 4, half the taper height.
    const float taperSlope = ((width - 2.0f * tipRadius) / taperHeight) * 0.5f;
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < mapColumns; ++j) {
            const float x = radius - float(j) * cellSize;
            const float y = radiusY - float(i) * cellSize;
            const float r = std::sqrt(x * x + y * y);
            // Falls from 1 at the tip radius to 0 at the full radius. When the two are equal this
            // divides by zero, but then the tip branch takes every r inside the tool and the value
            // is not read.
            const float flank = 1.0f - (r - tipRadius) / (radius - tipRadius);
            float value = 0.0f;
            switch (profile) {
            case FlatEnd:
                value = radius > r ? allowance : -1.0f;
                break;
            case ConeWithFlatTip:
                // The flat tip stands at the full cone height. With radius 5, tip radius 1 and 45
                // degrees that is 4 / tan 45 = 4, and at r = 3 the flank leaves 2.
                if (tipRadius > r)
                    value = float(coneLength / std::tan(theta) + allowance);
                else if (radius > r)
                    value = float(flank * coneLength / std::tan(theta) + allowance);
                else
                    value = -1.0f;
                break;
            case BallEnd:
                value = radius > r ? std::sqrt(radius * radius - r * r) + allowance : -1.0f;
                break;
            case TaperedBallEnd:
                if (tipRadius > r)
                    value = std::sqrt(tipRadius * tipRadius - r * r) + taperHeight + allowance;
                else if (radius > r)
                    value = float(double(flank) * (double(radius) - tipRadius) / taperSlope +
                                  allowance);
                else
                    value = -1.0f;
                break;
            default:
                break;
            }
            map.set(j, i, value);
        }
    }
    switch (profile) {
    case FlatEnd:
        knifeMaxHeight = 0.0f;
        break;
    case ConeWithFlatTip:
        knifeMaxHeight = float(coneLength / std::tan(theta));
        break;
    case BallEnd:
        knifeMaxHeight = radius;
        break;
    case TaperedBallEnd:
        // The axis cell lies the ball's radius below the taper: the tip is that deep.
        knifeMaxHeight = tipRadius + taperHeight;
        break;
    default:
        break;
    }
    // Has to come last: it copies the finished cells and knifeMaxHeight.
    recordKnifeShape(knifeProfileShape(profile, width, depth, angleDegrees, allowance,
                                       tipRadius, taperHeight));
}

void FBVH::buildBullNoseKnifeMap(float diameter, float cornerRadius, float allowance)
{
    // The negated comparisons refuse NaN along with negative values. A diameter of at least 0 is
    // also what keeps the bounds of the clamp below in order.
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || !std::isfinite(diameter) ||
        !(diameter >= 0.0f) || !std::isfinite(cornerRadius) || !std::isfinite(allowance))
        throw ToolpathArgumentError("tool map needs a positive cell size and a tool size");
    const int size = gridIndex(double(diameter / cellSize) + 1.5);
    if (knifeMapTooLarge(size, size))
        throw ToolpathError("tool map is too large for its cell size");
    knifeMap.reset();
    knifeMap = std::make_unique<KnifeHeightMap>(size, size);
    const float radius = 0.5f * diameter;
    const float corner = std::clamp(cornerRadius, 0.0f, radius);
    const ToolShape shape = bullNoseShape(radius, corner, allowance);
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
            const float x = radius - float(j) * cellSize, y = radius - float(i) * cellSize;
            const float r = std::sqrt(x * x + y * y);
            float value = -1.0f;
            // Cells outside the radius, and all cells when the shape is empty, keep -1. Inside,
            // the profile is turned over: where the shape's height is 0 the cell gets corner +
            // allowance, the highest value in the map.
            if (r < radius && !shape.empty())
                value = corner - float(shape.pieces.front().height(double(r))) + allowance;
            knifeMap->set(j, i, value);
        }
    knifeMaxHeight = corner;
    recordKnifeShape(shape);
}

// Keeps the exact shape together with a copy of the map it belongs to, so that dropToolShape can
// tell whether the map was changed afterwards. Needs knifeMap to exist and knifeMaxHeight to be
// set already.
void FBVH::recordKnifeShape(ToolShape shape)
{
    knifeShape = std::move(shape);
    knifeShapeCells.assign(knifeMap->data(),
                           knifeMap->data() +
                               std::size_t(knifeMap->width()) * std::size_t(knifeMap->height()));
    knifeShapeMaxHeight = knifeMaxHeight;
}

// The exact shape if map and maximum height are still those recorded with it; otherwise a shape
// sampled from the cells as they now stand. Without a map the shape is empty.
ToolShape FBVH::dropToolShape() const
{
    if (!knifeMap)
        return {};
    const std::size_t cells = std::size_t(knifeMap->width()) * std::size_t(knifeMap->height());
    // The order matters: std::equal reads as many map cells as the copy holds, so the sizes must
    // be compared before it, or it could run past the end of a smaller map.
    const bool unchanged = !knifeShape.empty() && knifeShapeMaxHeight == knifeMaxHeight &&
                           knifeShapeCells.size() == cells &&
                           std::equal(knifeShapeCells.begin(), knifeShapeCells.end(),
                                      knifeMap->data());
    return unchanged ? knifeShape : sampledKnifeShape(*knifeMap, cellSize, knifeMaxHeight);
}

// The lowest height in a window centred on cell (c, r), along its row or its column. Columns wrap
// around as on a cylinder, while rows stop at the ends. The result goes to out.z with x and y 0,
// and the returned reference is out itself.
glm::vec3 &FBVH::windowMinHeight(glm::vec3 &out, const HeightGrid &grid, int c, int r,
                                 int window, bool alongColumns) const
{
    float h = grid.cellAt(c, r).z;
    if (window != 1) {
        // The limits come from partGrid when there is one, even if another grid is passed, so both
        // must have the same size.
        const int wrapWidth = partGrid ? partGrid->width() : grid.width();
        const int lastRow = (partGrid ? partGrid->height() : grid.height()) - 1;
        // Division cuts towards zero, so the window is symmetric and an even size covers one cell
        // more: 5 and 4 both run from -2 to 2.
        const int lo = window / -2;
        const int hi = -lo;
        for (int k = lo; k <= hi; ++k) {
            float z = 0.0f;
            if (alongColumns) {
                int cc = c + k;
                // With 360 columns, -2 becomes 358 and 361 becomes 1. The width is added only
                // once, so half the window must not exceed the number of columns.
                if (cc < 0)
                    cc += wrapWidth;
                else if (cc > wrapWidth - 1 && wrapWidth > 0)
                    cc %= wrapWidth;
                z = grid.cellAt(cc, r).z;
            } else {
                // The inner max keeps the clamp's upper bound from falling below its lower one
                // when the grid has no rows.
                const int rr = std::clamp(r + k, 0, std::max(lastRow, 0));
                z = grid.cellAt(c, rr).z;
            }
            h = std::min(h, z);
        }
    }
    // An upper cap: with depthLimitTop -2 and rotaryDiameter 40 the limit is 18, so 25 is lowered
    // to 18 and 10 stays.
    if (clampDepth)
        h = std::min(h, float(depthLimitTop + 0.5 * rotaryDiameter));
    out = glm::vec3(0.0f, 0.0f, h);
    return out;
}

// The six lists are read by one common index, so they must be emptied together.
void FBVH::clearPassData()
{
    pathPoints.clear();
    pathCodes.clear();
    pathFlags.clear();
    pathCellPoints.clear();
    pathFeeds.clear();
    pathTags.clear();
}

// Adds one entry to each of the six lists, which keeps their indices in step.
void FBVH::appendPassPoint(const glm::vec3 &position, std::int32_t code, std::int32_t flag,
                           const glm::vec3 &reference, double feed, PassPointTag tag)
{
    pathPoints.emplace_back(position, 0.1f);
    pathCodes.push_back(code);
    pathFlags.push_back(flag);
    pathCellPoints.push_back(reference);
    pathFeeds.push_back(feed);
    // Set after the point was added, so the index is that of this point, 0 for the first.
    tag.pointIndex = std::int32_t(pathPoints.size() - 1);
    // Can only take the keep mark away, never give it. A point outside the stock area stays in the
    // lists, so the indices of the others do not shift.
    if (restrictToStock)
        tag.keep = tag.keep != 0 && workAreaRelative.containsPoint(position) ? 1 : 0;
    pathTags.push_back(tag);
}

void FBVH::intersectLeaf(const BvhNode &leaf, Ray &ray, RayHit &hit) const
{
    for (std::uint32_t k = 0; k < leaf.primitiveCount; ++k) {
        // A leaf names a range of primitiveIndices, not of triangles; the hit carries the index
        // into triangles.
        const std::uint64_t index = bvhTree.primitiveIndices[leaf.firstIndex + k];
        const BvhTriangle &t = triangles[index];
        const glm::vec3 c = t.p0 - ray.origin;
        const glm::vec3 r = glm::cross(ray.direction, c);
        // No test for a zero divisor is needed, since the weight check below rejects what comes of
        // it.
        const float inv = 1.0f / glm::dot(t.n, ray.direction);
        const float u = glm::dot(r, t.e2) * inv;
        const float v = glm::dot(r, t.e1) * inv;
        // A ray along the triangle's plane gives infinite or NaN weights: never a hit. The
        // weights may fall short of zero by rounding: a ray down a shared edge missed both
        // triangles and left a hole in the part grid.
        if (!(u >= -kEdgeSlack && v >= -kEdgeSlack && 1.0f - u - v >= -kEdgeSlack))
            continue;
        const float d = glm::dot(t.n, c) * inv;
        if (!(d >= ray.tMin && d <= ray.tMax))
            continue;
        hit = {index, d, u, v, true};
        // Later triangles and boxes must now beat this distance. At an equal distance the triangle
        // tested last wins.
        ray.tMax = d;
    }
}

// Walks the hierarchy by pairs of sibling nodes, nearer pair first. The caller's ray is changed:
// its tMax ends at the hit distance. Without a hierarchy the hit is returned not present.
RayHit FBVH::intersectClosest(Ray &ray) const
{
    RayHit hit;
    if (!bvhTree.nodes || bvhTree.nodeCount == 0)
        return hit;
    const BvhNode &root = bvhTree.nodes[0];
    // A root that holds triangles itself has no pair of children to start from.
    if (root.primitiveCount > 0 || bvhTree.nodeCount == 1) {
        intersectLeaf(root, ray, hit);
        return hit;
    }
    const RaySlabSetup slab = RaySlabSetup::fromRay(ray);
    // A build is at most kMaxBvhDepth levels deep and each level pushes at most one pair.
    std::array<std::uint32_t, kMaxBvhDepth + 1> stack;
    std::size_t top = 0;
    std::uint32_t pair = root.firstIndex;
    for (;;) {
        const BvhNode &left = bvhTree.nodes[pair];
        const BvhNode &right = bvhTree.nodes[pair + 1];
        float leftEntry = 0.0f, rightEntry = 0.0f;
        const bool leftHit = nodeEntry(left, slab, ray, leftEntry);
        const bool rightHit = nodeEntry(right, slab, ray, rightEntry);
        // Leaves are tested at once, so only inner nodes reach the stack. Both boxes were tested
        // before either leaf, so a hit in the left leaf does not yet spare the right one.
        if (leftHit && left.isLeaf())
            intersectLeaf(left, ray, hit);
        if (rightHit && right.isLeaf())
            intersectLeaf(right, ray, hit);
        const bool leftInner = leftHit && !left.isLeaf();
        const bool rightInner = rightHit && !right.isLeaf();
        if (leftInner && rightInner) {
            // Going into the nearer box first tends to shorten tMax early. A stacked pair is not
            // tested again itself, but its children are, against the shorter ray.
            const bool leftFirst = leftEntry <= rightEntry;
            const BvhNode &nearer = leftFirst ? left : right;
            const BvhNode &farther = leftFirst ? right : left;
            if (top < stack.size())
                stack[top++] = farther.firstIndex;
            pair = nearer.firstIndex;
        } else if (leftInner) {
            pair = left.firstIndex;
        } else if (rightInner) {
            pair = right.firstIndex;
        } else {
            if (top == 0)
                break;
            pair = stack[--top];
        }
    }
    return hit;
}

// Works on a copy, so the caller's tMax stays as it was; the int is ignored.
RayHit FBVH::intersectClosest(const Ray &ray, int) const
{
    Ray copy = ray;
    return intersectClosest(copy);
}

// Counts the cells by the same repeated float addition fillPartGrid places them with, as a
// division could round to one cell more or less. Both ends count: 0 to 2 in steps of 0.5 gives 5.
int accumulatedCount(float from, float to, float step)
{
    // An end before the start, or a NaN at either end, means no cells rather than an error.
    if (!(to >= from))
        return 0;
    // Refuses steps that would make the loop below endless or far too long before it starts.
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(from) || !std::isfinite(to) ||
        from + step == from || double(to - from) / step > double(kMaxGridCells))
        throw ToolpathError("part grid is too fine for its extent");
    int count = 0;
    for (float v = from; v <= to; v += step) {
        // Far from zero a small step stops moving the sum before to is reached.
        if (v + step == v)
            throw ToolpathError("part grid is too fine for its extent");
        ++count;
    }
    return count;
}

// Takes the box by value because its top is replaced. Also sets partBounds to the work area, so a
// caller that needs the old bounds has to save them, as diagnosticsZigzag does.
void FBVH::fillPartGrid(Box3 box, const Box3 &workArea)
{
    int gridColumns = 0, gridRows = 0;
    float x0 = 0, x1 = -1, y0 = 0, y1 = -1, top = 0, floor = 0;
    if (!box.isEmpty()) {
        // Rays start this far above the work area: with its top at 20 and safeHeight 250 they
        // start at 270, and a hit at t = 255 gives z = 15.
        box.max.z = workArea.max.z + safeHeight;
        x0 = box.min.x;
        x1 = box.max.x;
        y0 = box.min.y;
        y1 = box.max.y;
        top = box.max.z;
        floor = fixedBottom ? bottomZ : box.min.z;
        // Counted before the old grid is dropped, so a throw from here leaves that grid as it was.
        gridColumns = accumulatedCount(x0, x1, cellSize);
        gridRows = accumulatedCount(y0, y1, cellSize);
    }
    partGrid.reset();
    partGrid = std::make_unique<HeightGrid>(gridColumns, gridRows);
    float y = y0;
    // The coordinates are summed exactly as accumulatedCount summed them, so the last row and
    // column stay within the box.
    for (int i = 0; i < gridRows; ++i, y += cellSize) {
        float x = x0;
        for (int j = 0; j < gridColumns; ++j, x += cellSize) {
            Ray ray({x, y, top}, {0.0f, 0.0f, -1.0f}, 0.0f, 3.4028235e38f);
            const RayHit hit = intersectClosest(ray);
            float z = floor;
            if (hit.present)
                z = top - hit.t;
            partGrid->setCell(j, i, {x, y, z});
        }
    }
    partBounds = workArea;
}

// Prints the time since the previous call from anywhere and moves the mark on. An empty label only
// moves the mark, which starts a measurement silently.
void debugElapsedTime(const std::string &label)
{
    using Clock = std::chrono::steady_clock;
    // Callers on any thread share the mark, so it is exchanged atomically.
    static std::atomic<Clock::rep> mark{Clock::now().time_since_epoch().count()};
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const Clock::rep before = mark.exchange(now);
    if (label.empty())
        return;
    // Whole milliseconds, cut off: 1234.9 ms prints as 1.234 s.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration(now - before));
    const float seconds = float(ticks.count()) / 1000.0f;
    std::cout << label << " time:" << seconds << " s" << std::endl;
    qCDebug(lcToolpath).noquote() << QString::fromStdString(label) << "time:" << seconds << "s";
}

} // namespace fbvh
