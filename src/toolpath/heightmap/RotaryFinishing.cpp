/*
 * Walks a tool over a part held on a rotary axis and records the contacts as pass points, either
 * ring by ring or in lines along the axis. Rays cast inward from a surrounding cylinder fill a
 * grid of depths, and triangles are listed by ring and angular sector so that a contact depth can
 * also be found from the triangles themselves. The depths of one line are computed in parallel and
 * cached until its points are appended. A closing stage adds the optional ramp and thins straight
 * runs. Depth grows inward from the cylinder, so a smaller depth keeps the tool further out.
 */
#include "FBVH.h"
#include "../ToolpathError.h"
#include "internal/RowsInParallel.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace fbvh {

namespace {

constexpr double kFinishTwoPi = 6.283185307179586;
constexpr std::int64_t kCodeTurn = 360000;

} // namespace

// Needs rows, rotaryStart, rotaryOrigin and the triangles in place. An early return leaves offsets
// empty, and rotaryDropDepth reads the size mismatch as having no answer, which sends its caller
// back to the grid's depth.
void FBVH::prepareRotaryDrops()
{
    rotaryDrops = RotaryDrops();
    rotaryDrops.tool = dropToolShape();
    if (rotaryDrops.tool.empty() || rows <= 0)
        return;
    const double reach = rotaryDrops.tool.reach();
    const double spacing = rotaryRowSpacing();
    if (!(reach > 0.0) || !std::isfinite(reach) || !(spacing > 0.0))
        return;
    const int sectors = RotaryDrops::kSectors;
    const double sectorAngle = kFinishTwoPi / sectors;
    const glm::dvec3 pivot(-rotaryOrigin);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
    std::vector<char> reached(std::size_t(sectors), 0);
    rotaryDrops.triangles.reserve(triangles.size());
    for (const BvhTriangle &t : triangles) {
        // Vertices are kept relative to the pivot, so the axis is y = z = 0 in the tests below and
        // in rotaryDropDepth.
        const DropTriangle d{glm::dvec3(t.vertex0()) - pivot, glm::dvec3(t.vertex1()) - pivot,
                             glm::dvec3(t.vertex2()) - pivot};
        const double lo = std::min({d.a.x, d.b.x, d.c.x}) - reach;
        const double hi = std::max({d.a.x, d.b.x, d.c.x}) + reach;
        // Rings whose tool can touch the triangle. With a reach of 3, a triangle spanning x 10 to
        // 12, a start of 0 and a spacing of 2, the span 7 to 15 gives first = ceil(3.5) = 4 and
        // last = floor(7.5) = 7.
        const double first = std::ceil((lo - double(rotaryStart.x)) / spacing);
        const double last = std::floor((hi - double(rotaryStart.x)) / spacing);
        if (last < 0.0 || first > double(rows - 1))
            continue;
        // The angles about the axis whose radial line passes within the reach of the
        // triangle, on its side of the axis or through the axis from the far side.
        const glm::dvec2 v[3] = {{d.a.y, d.a.z}, {d.b.y, d.b.z}, {d.c.y, d.c.z}};
        // Seen along the axis, each edge gives its closest distance to the axis and a cross
        // product telling on which side of it the axis lies. An edge of zero length falls back to
        // its start point rather than dividing by zero.
        double nearest = std::numeric_limits<double>::infinity();
        double sides[3];
        for (int e = 0; e < 3; ++e) {
            const glm::dvec2 p = v[e];
            const glm::dvec2 q = v[(e + 1) % 3];
            const glm::dvec2 pq = q - p;
            const double len2 = glm::dot(pq, pq);
            const double f = len2 > 0.0 ? std::clamp(-glm::dot(p, pq) / len2, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, glm::length(p + f * pq));
            sides[e] = p.x * q.y - p.y * q.x;
        }
        // Cross products of one sign mean the axis passes through the triangle's outline, so a
        // radial line at any angle may meet it. A triangle seen edge-on in line with the axis
        // gives three zeros and is listed in all sectors too, which costs time but loses no
        // contact.
        const bool around = (sides[0] >= 0.0 && sides[1] >= 0.0 && sides[2] >= 0.0) ||
                            (sides[0] <= 0.0 && sides[1] <= 0.0 && sides[2] <= 0.0);
        std::fill(reached.begin(), reached.end(), char(around || nearest <= reach ? 1 : 0));
        if (!reached[0]) {
            // Angle 0 points along +z and grows towards +y, the same convention as the sample
            // rings; the swapped atan2 arguments are intended.
            const auto angle = [](const glm::dvec2 &p) { return std::atan2(p.x, p.y); };
            const auto wrap = [](double x) { return std::remainder(x, kFinishTwoPi); };
            const double a0 = angle(v[0]);
            // The other two corners are measured as signed differences from the first, within half
            // a turn. A triangle lying across the seam at half a turn therefore stays one short
            // span instead of covering nearly the whole circle.
            const double d1 = wrap(angle(v[1]) - a0);
            const double d2 = wrap(angle(v[2]) - a0);
            // A radial line can miss the nearest point by this angle and still pass within reach:
            // reach 3 at distance 6 widens by asin(0.5), or 30 degrees, on both sides. The tiny
            // extra covers rounding at sector borders, where rotaryDropDepth computes the sector
            // in its own way.
            const double widen = std::asin(std::min(1.0, reach / nearest)) + 1e-9;
            const double from = a0 + std::min({0.0, d1, d2}) - widen;
            const double to = a0 + std::max({0.0, d1, d2}) + widen;
            // The second pass marks the opposite sectors, because a tool on the far side may meet
            // the triangle through the axis.
            for (const double turn : {0.0, 0.5 * kFinishTwoPi}) {
                const long k0 = long(std::floor((from + turn) / sectorAngle));
                const long k1 = long(std::floor((to + turn) / sectorAngle));
                // At most one full circle of sectors is marked, and the double remainder brings
                // negative k into range.
                for (long k = k0; k <= std::min(k1, k0 + sectors - 1); ++k)
                    reached[std::size_t(((k % sectors) + sectors) % sectors)] = 1;
            }
        }
        const auto index = std::uint32_t(rotaryDrops.triangles.size());
        rotaryDrops.triangles.push_back(d);
        // Rows are cut to the grid before the cast to int, so the key stays below rows times
        // sectors.
        for (int r = int(std::max(first, 0.0)); r <= int(std::min(last, double(rows - 1))); ++r)
            for (int k = 0; k < sectors; ++k)
                if (reached[std::size_t(k)])
                    entries.emplace_back(
                        std::uint64_t(r) * std::uint64_t(sectors) + std::uint64_t(k), index);
    }
    // Sorting brings equal keys together, so listed becomes one run of triangles per bucket. The
    // loops below count each bucket one slot late and then add up the counts: keys 0, 0, 2 give
    // offsets 0, 2, 2, 3, and bucket 2 reads listed from 2 up to 3.
    std::sort(entries.begin(), entries.end());
    rotaryDrops.offsets.assign(std::size_t(rows) * std::size_t(sectors) + 1, 0);
    rotaryDrops.listed.reserve(entries.size());
    for (const auto &[key, index] : entries) {
        ++rotaryDrops.offsets[std::size_t(key) + 1];
        rotaryDrops.listed.push_back(index);
    }
    for (std::size_t k = 1; k < rotaryDrops.offsets.size(); ++k)
        rotaryDrops.offsets[k] += rotaryDrops.offsets[k - 1];
}

// Finds how far in from the cylinder the tool may go at one sample before it touches a triangle,
// with the allowance added. Returns NaN when the lists are not built, the cell is outside the grid
// or nothing is in reach, so callers must test with isfinite. It changes no member, which lets
// prepareLineDrops call it from several threads.
double FBVH::rotaryDropDepth(int column, int row) const
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    const int sectors = RotaryDrops::kSectors;
    if (rotaryDrops.offsets.size() != std::size_t(rows) * std::size_t(sectors) + 1 || row < 0 ||
        row >= rows || column < 0 || column >= columns)
        return none;
    const glm::vec4 &s =
        samplePoints[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    const double sampleRadius = std::hypot(double(s.y), double(s.z));
    if (!(sampleRadius > 0.0))
        return none;
    // The point's radial frame: up along the radius through it, across in the ring's plane.
    const double uy = double(s.y) / sampleRadius;
    const double uz = double(s.z) / sampleRadius;
    const double x = double(rotaryStart.x) + double(s.x);
    double around = std::atan2(uy, uz);
    if (around < 0.0)
        around += kFinishTwoPi;
    // The clamp catches an angle that rounds up to a full turn and would otherwise land in the
    // next ring's first bucket.
    const int sector = std::clamp(int(around / (kFinishTwoPi / sectors)), 0, sectors - 1);
    const std::size_t key = std::size_t(row) * std::size_t(sectors) + std::size_t(sector);
    const ToolShape &tool = rotaryDrops.tool;
    const double reach = tool.reach();
    const double tip = tool.lowestHeight(0.0);
    double best = -std::numeric_limits<double>::infinity();
    for (std::uint32_t n = rotaryDrops.offsets[key]; n < rotaryDrops.offsets[key + 1]; ++n) {
        const DropTriangle &w = rotaryDrops.triangles[rotaryDrops.listed[n]];
        // Turns a point into the sample's frame: z runs outward along the radius, y across it, and
        // x is unchanged. A point on the sample's own radius at distance R becomes y = 0, z = R.
        const auto turn = [&](const glm::dvec3 &q) {
            return glm::dvec3(q.x, q.z * uy - q.y * uz, q.y * uy + q.z * uz);
        };
        const DropTriangle t{turn(w.a), turn(w.b), turn(w.c)};
        // Behind the axis or out of reach across it: no contact above what is reached.
        if (std::max({t.a.z, t.b.z, t.c.z}) + tip < best)
            continue;
        const double minX = std::min({t.a.x, t.b.x, t.c.x});
        const double maxX = std::max({t.a.x, t.b.x, t.c.x});
        const double minY = std::min({t.a.y, t.b.y, t.c.y});
        const double maxY = std::max({t.a.y, t.b.y, t.c.y});
        // Distance from the tool's axis to the triangle's bounding rectangle, 0 when the axis is
        // inside it. A span of y from 2 to 5 gives dy = max(2, 0, -5) = 2.
        const double dx = std::max({minX - x, 0.0, x - maxX});
        const double dy = std::max({minY, 0.0, -maxY});
        if (dx * dx + dy * dy > reach * reach)
            continue;
        for (const ToolPiece &piece : tool.pieces)
            best = std::max(best, pieceContact(piece, t, x, 0.0, best));
    }
    if (!std::isfinite(best))
        return none;
    // The contact is a height above the axis and is turned into a depth below the cylinder:
    // diameter 100, contact 30 and allowance 0.5 give 50 - 30.5 = 19.5.
    return 0.5 * rotaryDiameter - (best + tool.allowance);
}

// Fills the cache for one ring when row is not negative, otherwise for one column. lineRow and
// lineColumn name the line it holds, and appendRotaryPoint uses the cache only where they match.
void FBVH::prepareLineDrops(int row, int column)
{
    lineRow = row;
    lineColumn = row >= 0 ? -1 : column;
    const int count = row >= 0 ? columns : rows;
    lineDrops.assign(std::size_t(std::max(count, 0)), 0.0);
    constexpr int kBlock = 64;
    // Work is shared out in blocks, rounded up so the tail is covered: 150 cells make 3 blocks,
    // the last with 22. Blocks write to separate slots of a vector already at full size, so no
    // lock is needed.
    forEachRowInParallel((count + kBlock - 1) / kBlock, [&](int block) {
        const int end = std::min(count, (block + 1) * kBlock);
        for (int k = block * kBlock; k < end; ++k)
            lineDrops[std::size_t(k)] =
                row >= 0 ? rotaryDropDepth(k, row) : rotaryDropDepth(column, k);
    });
}

namespace {

// One classified pass point of the finishing walk.
struct RotaryPoint
{
    glm::vec3 position{0.0f};
    glm::vec3 origin{0.0f};
    std::int32_t flag = 0;
};

} // namespace

// Turns one grid cell into a pass point: it takes the window's least depth, prefers the contact
// depth from the triangles where there is one, applies the depth limit and moves from the sample
// inward by the result.
void FBVH::appendRotaryPoint(int column, int row, int turn, bool closing, int window,
                             bool alongColumns, const HeightGrid &widened, double feed,
                             bool first)
{
    const glm::vec4 &s = samplePoints[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    // Pivot-relative: the A axis is the x axis here.
    const glm::vec3 o(rotaryStart.x + s.x, s.y, s.z);
    const float sampleRadius = std::sqrt(s.y * s.y + s.z * s.z);
    const glm::vec3 d = sampleRadius > 0.0f ? glm::vec3(0.0f, -s.y, -s.z) / sampleRadius
                                            : glm::vec3(0.0f);
    const glm::vec3 axisPoint(o.x, 0.0f, 0.0f);
    glm::vec3 window3;
    windowMinHeight(window3, widened, column, row, window, alongColumns);
    double h = double(window3.z);
    // The tool's own height from the triangles; the window's other cells may only lift it.
    double exact;
    if (row == lineRow && lineColumn < 0)
        exact = lineDrops[std::size_t(column)];
    else if (column == lineColumn && lineRow < 0)
        exact = lineDrops[std::size_t(row)];
    else
        exact = rotaryDropDepth(column, row);
    if (std::isfinite(exact)) {
        double others = std::numeric_limits<double>::infinity();
        // Visits the neighbours on both sides, for example -2 to 2 for a window of 4 or 5. Columns
        // wrap around the circle, while rows stop at the ends of the grid. The centre is left out
        // because the exact depth stands for it.
        for (int k = window / -2; window != 1 && k <= window / 2; ++k) {
            if (k == 0)
                continue;
            const int cc = alongColumns ? ((column + k) % columns + columns) % columns : column;
            const int rr = alongColumns ? row : std::clamp(row + k, 0, rows - 1);
            others = std::min(others, double(widened.cellAt(cc, rr).z));
        }
        h = std::min(exact, others);
        if (clampDepth)
            h = std::min(h, double(depthLimitTop) + 0.5 * rotaryDiameter);
    }
    const double radius = 0.5 * rotaryDiameter;
    RotaryPoint p;
    p.origin = o;
    // Depths this large mark rays that met nothing, so the tool goes to the axis instead of to a
    // far-off point.
    if (h > 10000.0) {
        p.position = axisPoint;
        if (clampDepth && partDiameterForPasses <= 0.0)
            p.position = o + d * float((rotaryDiameter - partDiameterForPasses) * 0.5);
    } else if (clampDepth && h > radius + double(depthLimitTop)) {
        // Only a depth taken from the grid gets here, since a finite contact depth was already
        // clamped above. With a radius of 50 and a limit of -10 the tool stops at depth 40, 10
        // away from the axis.
        p.position = o + d * float(radius + double(depthLimitTop));
        p.flag = h > radius ? 1 : 0;
    } else {
        p.position = o + d * float(h);
        p.flag = h > radius ? 1 : 0;
    }
    // Whole thousandths of a degree, counted in 64 bits: the turns add up past float precision.
    std::int64_t code = std::int64_t(codeOffset) +
                        std::llround(double(column) * double(kCodeTurn) / double(columns)) +
                        std::int64_t(turn) * kCodeTurn;
    // A ring's closing point lies on column 0 again but must read one turn further, or the axis
    // would appear to run back. Without an offset, column 90 of 360 in turn 2 has code 90000 +
    // 720000 = 810000, and the closing point of that turn has 1080000.
    if (closing)
        code += kCodeTurn;
    // The path opens with an extra point on the cylinder itself. finishRotaryPasses counts on this
    // order: index 0 is the entry and index 1 the first contact.
    if (first)
        appendPassPoint(o, std::int32_t(code), 0, o, 1.0, PassPointTag());
    appendPassPoint(p.position, std::int32_t(code), p.flag, p.origin, feed, PassPointTag());
}

// Checks the settings, samples the cylinder, casts the rays, widens the grid and prepares the
// triangle lists before walking. The order matters, as later steps read the frame, rows, columns
// and samplePoints set by earlier ones.
void FBVH::buildOnGpu(const RotaryScene &scene, int alongAxis)
{
    requireRotaryCellSize();
    if (!knifeMap)
        throw ToolpathArgumentError("rotary finishing needs a knife map");
    if (!(stepOver > 0.0f) || !std::isfinite(stepOver))
        throw ToolpathArgumentError("rotary finishing needs a positive step-over");
    if (rampEnabled && (!(stepDown > 0.0f) || !(rampLength > 0.0f) || !(stepRampAngle > 0.0f)))
        throw ToolpathArgumentError(
            "rotary ramp needs a positive step-down, ramp length and ramp angle");
    clearPassData();
    // A Stop in an earlier walk may have left its line behind.
    lineRow = lineColumn = -1;
    lineDrops.clear();
    setRotaryFrame(scene, true);

    // The part's diameter from its box corners around the axis sets the angular steps: one
    // column per cell length of its circumference.
    double partDiameter = 0.0;
    if (!meshBounds.isEmpty()) {
        const glm::vec3 pivot = -rotaryOrigin;
        for (float y : {meshBounds.min.y - pivot.y, meshBounds.max.y - pivot.y})
            for (float z : {meshBounds.min.z - pivot.z, meshBounds.max.z - pivot.z})
                partDiameter = std::max(partDiameter, 2.0 * std::sqrt(double(y) * y + double(z) * z));
    }
    partDiameterForPasses = partDiameter;
    const double radius = 0.5 * rotaryDiameter;
    // A part diameter of 40 with cells of 0.5 gives 251.3 steps, cut to 251 columns. The count
    // follows the part rather than the larger cylinder the samples lie on.
    const double angleSteps = partDiameter * 3.1415927 / double(cellSize);
    const double ringSteps = std::ceil(double(rotarySize.x) / double(cellSize));
    columns = angleSteps > 0.0 ? int(std::min(angleSteps, 20000.0)) : 0;
    rows = ringSteps > 0.0 ? int(std::min(ringSteps, 20000.0)) : 0;
    degreesPerColumn = columns > 0 ? 360.0 / double(columns) : 0.0;
    gridBuiltOnGpu = true;
    samplePoints.clear();
    // Dropping the old grid and samples here means the early return below leaves no data from a
    // former build behind.
    partGrid.reset();
    // No part around the axis, no length or no cylinder: nothing to walk.
    if (columns <= 0 || rows <= 0 || !(radius > 0.0))
        return;
    if (std::uint64_t(columns) * std::uint64_t(rows) > kMaxGridCells)
        throw ToolpathError("rotary grid has too many cells for its cell size");

    std::vector<glm::vec4> samples;
    sampleCylinder(samples, rotarySize.x, columns, rows, float(radius));
    partGrid = std::make_unique<HeightGrid>(columns, rows);
    samplePoints = std::move(samples);
    const std::vector<float> t = castRotaryRays(samplePoints);
    const glm::vec3 pivot = -rotaryOrigin;
    for (std::size_t i = 0; i < samplePoints.size(); ++i) {
        // A cell holds the pivot-relative x and y of the hit, but its z is the depth along the
        // ray. A miss keeps the huge depth that appendRotaryPoint tests for.
        glm::vec3 cell(0.0f, 0.0f, 100000.0f);
        if (t[i] >= 0.0f) {
            const Ray ray = rotarySampleRay(samplePoints[i]);
            const glm::vec3 hit = ray.origin + ray.direction * t[i] - pivot;
            cell = glm::vec3(hit.x, hit.y, t[i]);
        }
        partGrid->setCell(int(i % std::size_t(columns)), int(i / std::size_t(columns)), cell);
    }
    if (checkStop)
        checkStop();
    HeightGrid widened(columns, rows);
    widenRotaryGrid(*partGrid, widened);
    if (checkStop)
        checkStop();
    prepareRotaryDrops();

    const double cellsPerStep = double(stepOver) / double(cellSize);
    // The step in whole cells is rounded down, so lines lie no further apart than asked, except
    // that the step is at least one cell: 2.4 over cells of 0.5 gives 4.
    const int g = int(std::clamp(cellsPerStep, 1.0, double(std::max(columns, rows))));
    std::int32_t rowStart = 0;
    std::int32_t rowEnd = 0;
    rotaryRowRange(rowStart, rowEnd);
    rowStart = std::max(rowStart, 0);
    rowEnd = std::min(rowEnd, rows - 1);
    if (rowStart > rowEnd)
        return;

    if (alongAxis == 0) {
        // Rings from the far end down, each a full turn the same way, codes running on.
        const std::int64_t turns = (rows - 1) / g + 2;
        // Codes are stored in 32 bits, which hold about 5965 turns of 360000, so the check comes
        // before any point is made.
        if (std::int64_t(codeOffset) + turns * kCodeTurn + kCodeTurn >
            std::int64_t(std::numeric_limits<std::int32_t>::max()))
            throw ToolpathError("rotary finishing has more rings than its codes can count");
        int turn = 0;
        for (int e = rows - 1; e >= 0; e -= g) {
            // Rings up to one step outside the range are kept and then clamped, so that both ends
            // get cut. With 21 rows, a step of 4 and the range 5 to 17, e = 20 is cut at 17 and e
            // = 4 at 5, while e = 0 is skipped.
            if (!(rowStart - g < e && e < rowEnd + g))
                continue;
            const int ring = std::clamp(e, rowStart, rowEnd);
            if (checkStop)
                checkStop();
            const double feed = turn == 0 ? 0.3 : 1.0;
            prepareLineDrops(ring, -1);
            for (int c = 0; c < columns; ++c)
                appendRotaryPoint(c, ring, turn, false, 1, false, widened, feed,
                                  pathPoints.empty());
            appendRotaryPoint(0, ring, turn, true, 1, false, widened, feed, false);
            if (pathCellPoints.size() >= 2 && rowStart - g < ring - g && ring - g < rowEnd + g) {
                const int next = std::clamp(ring - g, rowStart, rowEnd);
                // Moves along column 0 one row at a time so the depth follows the part between
                // rings. The code stays at the closing value, which equals that of column 0 in the
                // next turn, so the axis stands still meanwhile.
                for (int k = ring; k >= next; --k)
                    appendRotaryPoint(0, k, turn, true, 1, false, widened, feed, false);
            }
            ++turn;
        }
    } else {
        // Lines along the axis at fixed angles, back and forth; the last line on the last
        // column when the step would leave more than half a step uncut.
        bool forward = true;
        for (int c = 0; c < columns;) {
            if (checkStop)
                checkStop();
            const double feed = double(samplePoints[std::size_t(c)].w) == 0.0 ? 0.3 : 1.0;
            prepareLineDrops(-1, c);
            for (int k = 0; k < rows; ++k) {
                const int r = forward ? k : rows - 1 - k;
                if (r < rowStart || r > rowEnd)
                    continue;
                // The window spans the columns between neighbouring lines, so material there can
                // hold the tool out as well.
                appendRotaryPoint(c, r, 0, false, g, true, widened, feed, pathPoints.empty());
            }
            forward = !forward;
            // With 100 columns and a step of 8, the line at 96 sets c to 91, and the step below
            // makes it 99. The test against the last column ends the loop: with a step of 1 or 2
            // that column would otherwise be chosen again and again.
            if (c + g >= columns && (g + 1) / 2 + c <= columns && c != columns - 1)
                c = columns - g - 1;
            c += g;
        }
    }
    lineRow = lineColumn = -1;
    lineDrops.clear();
    finishRotaryPasses(alongAxis, widened);
}

// Rebuilds the five parallel path arrays as entry, ramp, thinned pass and last point. They must
// stay equal in length and order, which is why additions go through keep. Fewer than three points
// are left as they are.
void FBVH::finishRotaryPasses(int alongAxis, const HeightGrid &widened)
{
    if (pathPoints.size() < 3)
        return;
    std::vector<glm::vec4> points{pathPoints[0]};
    std::vector<std::int32_t> codes{pathCodes[0]};
    std::vector<std::int32_t> flags{pathFlags[0]};
    std::vector<glm::vec3> cells{pathCellPoints[0]};
    std::vector<double> feeds{pathFeeds[0]};
    auto keep = [&](const glm::vec4 &p, std::int32_t code, std::size_t from) {
        points.push_back(p);
        codes.push_back(code);
        flags.push_back(pathFlags[from]);
        cells.push_back(pathCellPoints[from]);
        feeds.push_back(pathFeeds[from]);
    };

    const glm::vec4 first = pathPoints[1];
    const double radius = 0.5 * rotaryDiameter;
    if (rampEnabled) {
        // Splits the radius into equal layers no thicker than the step-down: radius 10 with
        // step-down 3 gives 4 layers of 2.5.
        const double layerStep = radius / std::ceil(radius / double(stepDown));
        const int steps = int(std::floor(rampLength / cellSize));
        const float shallowAngle = 0.034907f;
        std::vector<glm::vec4> profile;
        std::vector<glm::vec4> ramp;
        if (alongAxis != 0) {
            // Along the first line (angle 0), the ramp's heights above the tip surface.
            for (int k = 0; k <= steps; ++k)
                profile.emplace_back(first.x + float(k) * cellSize, first.y, 0.0f, 0.0f);
            buildRampEntry(ramp, profile, rampLength, stepRampAngle, false, shallowAngle,
                           rampHeight, float(layerStep), 0.0f);
            for (glm::vec4 q : ramp) {
                const double surface = radius - rotaryDepthAt(widened, q.x, 0.0, 1, true);
                // Where the surface lies beyond the axis its height is negative, and the maximum
                // then keeps the ramp's own height above the axis.
                q.z = float(std::max(double(q.z), surface + double(q.z)));
                q.w = 0.0f;
                keep(q, pathCodes[1], 1);
            }
        } else {
            // Around the first ring, unrolled: x, arc length, height above the tip surface.
            for (int k = 0; k <= steps; ++k)
                profile.emplace_back(first.x, float(k) * cellSize, 0.0f, 0.0f);
            buildRampEntry(ramp, profile, rampLength, stepRampAngle, false, shallowAngle,
                           rampHeight, float(layerStep), 0.0f);
            // The ramp ends on the pass's first point, height 0 over its cell.
            ramp.emplace_back(first.x, 0.0f, 0.0f, 0.0f);
            // A straight piece of the unrolled ramp becomes a curve around the part, so
            // intermediate points are made before wrapping.
            std::vector<glm::vec4> dense;
            std::vector<glm::vec4> piece;
            for (std::size_t k = 0; k + 1 < ramp.size(); ++k) {
                interpolateLine(piece, ramp[k], ramp[k + 1], 10);
                dense.insert(dense.end(), piece.begin(), piece.end());
            }
            const double startRadius = radius - rotaryDepthAt(widened, first.x, 0.0, 1, false);
            for (const glm::vec4 &q : dense) {
                // Arc length becomes an angle through the circumference at the start, capped at
                // one turn. At radius 10 an arc of 5 is 0.5 radians, or code 28648. The small
                // floor prevents a division by zero when the start lies on the axis.
                const double around = std::max(startRadius, 1e-9) * kFinishTwoPi;
                const double angle =
                    kFinishTwoPi * std::min(around, std::abs(double(q.y))) / around;
                const double surface = radius - rotaryDepthAt(widened, q.x, angle, 1, false);
                const double r = surface + double(q.z);
                const std::int64_t code =
                    std::int64_t(codeOffset) + std::llround(angle / kFinishTwoPi * double(kCodeTurn));
                keep(glm::vec4(q.x, float(r * std::sin(angle)), float(r * std::cos(angle)), 0.0f),
                     std::int32_t(code), 0);
            }
        }
    }

    // Interior points on a straight line with both neighbours go.
    for (std::size_t i = 0; i + 2 < pathPoints.size(); ++i) {
        const glm::vec3 a(pathPoints[i]);
        const glm::vec3 b(pathPoints[i + 1]);
        const glm::vec3 c(pathPoints[i + 2]);
        // Directions are compared exactly and between original neighbours, so a long straight run
        // shrinks to its two ends. A repeated point has zero length and a direction that is not a
        // number, which equals nothing, so it is kept.
        const glm::vec3 u0 = (b - a) * (1.0f / glm::length(b - a));
        const glm::vec3 u1 = (c - b) * (1.0f / glm::length(c - b));
        if (!(u0 == u1))
            keep(pathPoints[i + 1], pathCodes[i + 1], i + 1);
    }
    keep(pathPoints.back(), pathCodes.back(), pathPoints.size() - 1);

    // Only the entry point comes down to the safe height, and never into the part: a contact
    // point at angle 0 stays where the tool touches.
    glm::vec4 &entry = points.front();
    // With a safe height of 60, an entry at 80 comes down to 60 if the first contact is 45 from
    // the axis, but only to 70 if it is 70 away. This must run before points is moved from.
    if (std::abs(entry.y) < 1e-8f && entry.z > safeHeight)
        entry.z = std::max(safeHeight, glm::length(glm::vec2(first.y, first.z)));

    pathPoints = std::move(points);
    pathCodes = std::move(codes);
    pathFlags = std::move(flags);
    pathCellPoints = std::move(cells);
    pathFeeds = std::move(feeds);
}

} // namespace fbvh
