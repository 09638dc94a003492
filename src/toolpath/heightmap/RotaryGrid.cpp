/*
 * Sets up the rotary frame, samples a cylinder around the axis, casts rays inward from the samples
 * and stores the depths as a grid of rings by angle. The frame comes first, because sizes, ray
 * origins and row positions are derived from it. Samples run through the angles of one ring before
 * going on to the next, and code that turns an index into a row and column depends on that. The
 * remaining methods look up depths by position and work out which rings need machining.
 */
#include "FBVH.h"
#include "../ToolpathError.h"

#include <compute/bvh/Bvh.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fbvh {

namespace {

constexpr float kRotaryTwoPi = 6.2831855f;
constexpr float kRotaryPi = 3.1415927f;
constexpr int kRotaryMaxSteps = 20000;
constexpr float kRotaryMissDepth = 100000.0f;

// Grid steps from a length, capped; a value that is no number or negative gives 0.
int rotarySteps(double steps)
{
    // Written as a negated comparison so that NaN also gives 0.
    if (!(steps > 0.0))
        return 0;
    // The cap is applied before the cast, since converting a double too large for int is
    // undefined.
    return int(std::min(steps, double(kRotaryMaxSteps)));
}

// Both dimensions are known before anything is allocated: refuse a grid the cell bound does
// not allow (a 20000 x 20001 grid would want 4.8 GB of cells and 6.4 GB of samples).
void requireRotaryGridSize(int angleSteps, int rings)
{
    if (std::uint64_t(angleSteps) * std::uint64_t(rings) > kMaxGridCells)
        throw ToolpathError("rotary grid has too many cells for its cell size");
}

} // namespace

// Appends rings to out without clearing it. A sample holds x, y, z and its angle in degrees, with
// angle 0 on +z. The far end gets no ring: length 10 in 5 steps gives x = 0, 2, 4, 6, 8.
void FBVH::sampleCylinder(std::vector<glm::vec4> &out, float length, int angleSteps,
                          int lengthSteps, float radius)
{
    if (angleSteps <= 0 || lengthSteps <= 0)
        return;
    const float step = kRotaryTwoPi / float(angleSteps);
    std::vector<glm::vec4> ring;
    ring.reserve(std::size_t(angleSteps));
    for (int j = 0; j < angleSteps; ++j) {
        const float a = float(j) * step;
        ring.emplace_back(0.0f, radius * std::sin(a), radius * std::cos(a),
                          float(double(j) * 360.0 / double(angleSteps)));
    }
    const float spacing = length / float(lengthSteps);
    out.reserve(out.size() + std::size_t(angleSteps) * std::size_t(lengthSteps));
    for (int k = 0; k < lengthSteps; ++k) {
        const float x = float(k) * spacing;
        for (const glm::vec4 &s : ring)
            out.emplace_back(x, s.y, s.z, s.w);
    }
}

// With 0 length steps the spacing is 0 and the result is a single ring at x = 0.
std::vector<glm::vec4> FBVH::sampleCylinderInclusive(float radius, float length, int angleSteps,
                                                     int lengthSteps)
{
    std::vector<glm::vec4> out;
    if (angleSteps <= 0 || lengthSteps < 0)
        return out;
    // One ring more than sampleCylinder: the far end itself.
    const float spacing = lengthSteps > 0 ? length / float(lengthSteps) : 0.0f;
    std::vector<glm::vec4> ring;
    sampleCylinder(ring, 0.0f, angleSteps, 1, radius);
    out.reserve(std::size_t(angleSteps) * (std::size_t(lengthSteps) + 1));
    for (int k = 0; k <= lengthSteps; ++k) {
        const float x = spacing * float(k);
        for (const glm::vec4 &s : ring)
            out.emplace_back(x, s.y, s.z, s.w);
    }
    return out;
}

// The spacing can be smaller than the cell size because the row count was rounded up: length 10
// with cells of 3 gives 4 rows, 2.5 apart. Converting x to a row with cellSize instead would drift
// along the part.
double FBVH::rotaryRowSpacing() const
{
    return rows > 0 ? double(rotarySize.x) / double(rows) : double(cellSize);
}

// Gives the nearest cell to a position. The row is not limited to the grid, so it may be negative
// or past the end, while the column is wrapped into range.
FBVH::RotaryCell FBVH::rotaryCell(double x, double angle) const
{
    RotaryCell cell;
    const double spacing = rotaryRowSpacing();
    const double row = std::floor((x - double(rotaryStart.x)) / spacing + 0.5);
    // Keeps the cast to int defined for far-off values; NaN fails both comparisons and takes the
    // positive bound.
    cell.row = std::abs(row) < 1e9 ? int(row) : (row < 0.0 ? -1000000000 : 1000000000);
    if (columns > 0 && std::isfinite(angle)) {
        const double turn = angle / (2.0 * 3.14159265358979323846);
        // Taking the fraction of a turn handles negative angles and several turns. Rounding may
        // reach the column count itself, which the remainder sends to 0: with 360 columns, -0.001
        // radians gives 359.94, rounds to 360 and becomes column 0.
        const double c = std::floor((turn - std::floor(turn)) * columns + 0.5);
        cell.column = int(c) % columns;
    }
    return cell;
}

// The direction has unit length, so a hit distance is directly the depth below the cylinder. A
// sample on the axis has no inward direction and gets a zero vector, which rotaryRowRange tests
// for before casting.
Ray FBVH::rotarySampleRay(const glm::vec4 &sample) const
{
    // The ring samples circle the A axis, which runs through the pivot (-rotaryOrigin); the
    // triangles keep their own frame.
    const glm::vec3 pivot = -rotaryOrigin;
    const glm::vec3 origin(pivot.x + rotaryStart.x + sample.x, pivot.y + sample.y,
                           pivot.z + sample.z);
    const float radius = std::sqrt(sample.y * sample.y + sample.z * sample.z);
    const glm::vec3 direction =
        radius > 0.0f ? glm::vec3(0.0f, -sample.y / radius, -sample.z / radius) : glm::vec3(0.0f);
    return Ray(origin, direction, 0.0f, 3.4028235e38f);
}

// A miss reads as depth 0, so callers that subtract the depth from the radius get the cylinder's
// own surface there.
double FBVH::rotaryDepthAt(const HeightGrid &grid, double x, double angle, int window,
                           bool alongColumns) const
{
    const RotaryCell cell = rotaryCell(x, angle);
    glm::vec3 h;
    windowMinHeight(h, grid, cell.column, cell.row, window, alongColumns);
    return h.z > 10000.0f ? 0.0 : double(h.z);
}

void FBVH::requireRotaryCellSize() const
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("rotary grid needs a positive cell size");
}

// Puts the bounds into pivot-relative terms, except meshBounds, rotaryBounds and partBounds, which
// keep the scene's frame; users of meshBounds subtract the pivot themselves. rotaryOrigin is the
// negated pivot, hence the -rotaryOrigin elsewhere.
void FBVH::setRotaryFrame(const RotaryScene &scene, bool startAtWorkArea)
{
    const Box3 &work = scene.workArea;
    Box3 parts;
    for (const Box3 &box : scene.meshBoxes)
        parts.unionWith(box);
    meshBounds = parts;
    Box3 all = parts;
    all.unionWith(work);
    const glm::vec3 &p = scene.pivot;
    workAreaRelative = Box3::fromPoints(work.min - p, work.max - p);
    rotaryBounds = all;
    partBounds = all;
    rotarySize = all.size();
    rotaryOrigin = -p;
    rotaryStart = all.min - p;
    if (startAtWorkArea && !work.isEmpty())
        rotaryStart.x = std::max(work.min.x - p.x, all.min.x - p.x);
    if (restrictToStock) {
        // The diameter is the diagonal of the combined box seen along the axis, so 30 by 40 gives
        // 50, wherever the pivot lies.
        rotaryDiameter = std::sqrt(double(rotarySize.y) * rotarySize.y +
                                   double(rotarySize.z) * rotarySize.z);
    } else {
        // Here the farthest corner of the work area from the axis decides: y from -20 to 30 and z
        // from -40 to 10 give 2 * sqrt(30 * 30 + 40 * 40) = 100.
        const double a = std::max(std::abs(workAreaRelative.min.y), std::abs(workAreaRelative.max.y));
        const double b = std::max(std::abs(workAreaRelative.min.z), std::abs(workAreaRelative.max.z));
        rotaryDiameter = 2.0 * std::sqrt(a * a + b * b);
    }
    holderBounds = Box3();
    if (!scene.holderBox.isEmpty())
        holderBounds = Box3::fromPoints(scene.holderBox.min - p, scene.holderBox.max - p);
}

std::vector<float> FBVH::castRotaryRays(const std::vector<glm::vec4> &samples) const
{
    return castRays(samples.size(), [&](std::size_t i) { return rotarySampleRay(samples[i]); });
}

// Returns one distance per ray in the order of the indices, with a negative value for a miss, so
// callers test for at least 0. With no triangles all rays count as misses and no hierarchy is
// built.
std::vector<float> FBVH::castRays(std::size_t count,
                                  const std::function<Ray(std::size_t)> &rayAt) const
{
    std::vector<float> distances(count, -1.0f);
    if (triangles.empty() || count == 0)
        return distances;
    std::vector<float> vertices;
    vertices.reserve(triangles.size() * 9);
    for (const BvhTriangle &t : triangles) {
        for (const glm::vec3 &v : {t.vertex0(), t.vertex1(), t.vertex2()}) {
            vertices.push_back(v.x);
            vertices.push_back(v.y);
            vertices.push_back(v.z);
        }
    }
    debugElapsedTime("start gpu build");
    const std::shared_ptr<simulation::BVHImp::BVH> query = makeDropHierarchy(vertices);
    debugElapsedTime("end gpu build");
    query->initBvhOpenCl();
    std::vector<simulation::BVHImp::RayInput> batch;
    std::vector<float> answers;
    for (std::size_t from = 0; from < count; from += kRotaryRayBatch) {
        if (checkStop)
            checkStop();
        // The last batch may be shorter, so the copy below takes its length from to - from.
        // Working in batches also lets a stop request take effect between them.
        const std::size_t to = std::min(count, from + kRotaryRayBatch);
        batch.clear();
        for (std::size_t i = from; i < to; ++i) {
            const Ray ray = rayAt(i);
            batch.push_back({ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x,
                             ray.direction.y, ray.direction.z});
        }
        // The query answers on the host when the device cannot: never zero-filled results.
        query->queryBvhArrayOpenCl(batch, answers);
        std::copy(answers.begin(), answers.begin() + std::ptrdiff_t(to - from),
                  distances.begin() + std::ptrdiff_t(from));
    }
    query->releaseBvhOpenCl();
    return distances;
}

// Unlike buildOnGpu, this grid includes the ring at the far end, so it holds one ring more than
// rows says. gridBuiltOnGpu = false records this for rotaryRowRange, which then counts rings from
// the samples.
void FBVH::buildRotaryPartGrid(const RotaryScene &scene)
{
    requireRotaryCellSize();
    setRotaryFrame(scene, false);
    const double d = rotaryDiameter;
    const int ringSteps = rotarySteps(std::ceil(double(rotarySize.x) / double(cellSize)));
    const int angleSteps = rotarySteps(d * double(kRotaryPi) / double(cellSize));
    requireRotaryGridSize(angleSteps, ringSteps + 1);
    const float r = float(0.5 * d);

    std::vector<glm::vec4> samples =
        sampleCylinderInclusive(r, rotarySize.x, angleSteps, ringSteps);
    // Frees the old grid before the new one is allocated, so the two are not held in memory
    // together.
    partGrid.reset();
    partGrid = std::make_unique<HeightGrid>(angleSteps, ringSteps + 1);
    columns = angleSteps;
    rows = ringSteps;
    gridBuiltOnGpu = false;

    const std::vector<float> t = castRotaryRays(samples);
    const float limit = r + depthLimitTop;
    const glm::vec3 pivot = -rotaryOrigin;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Ray ray = rotarySampleRay(samples[i]);
        const glm::vec3 o = ray.origin - pivot;
        const glm::vec3 &v = ray.direction;
        const float ti = t[i];
        const bool hit = ti >= 0.0f;
        glm::vec3 cell(0.0f, 0.0f, kRotaryMissDepth);
        // With radius 50 and a limit of -10 the deepest cell is 40: a hit at 30 stays, and a hit
        // at 45 or a miss becomes 40. With a limit beyond the axis, say 55, a miss stays a miss,
        // but a hit deeper than 55 is still cut to 55.
        if (!clampDepth) {
            if (hit)
                cell = glm::vec3(o.x + ti * v.x, o.y + ti * v.y, ti);
        } else if (hit && ti <= limit) {
            cell = glm::vec3(o.x + ti * v.x, o.y + ti * v.y, ti);
        } else if (hit || limit <= r) {
            cell = glm::vec3(o.x + limit * v.x, o.y + limit * v.y, limit);
        }
        partGrid->setCell(int(i % std::size_t(angleSteps)), int(i / std::size_t(angleSteps)),
                          cell);
    }
    samplePoints = std::move(samples);
}

// Narrows the rings in turn by ray hits, by the overlap of work area and mesh, and by the holder.
// The result may reach outside the grid or be empty with the first row above the last, so callers
// must clamp and compare it as buildOnGpu does.
void FBVH::rotaryRowRange(std::int32_t &firstRow, std::int32_t &lastRow) const
{
    const int width = columns;
    // A grid without columns (no cylinder around the axis) has no rings to machine.
    if (width <= 0 || samplePoints.empty()) {
        firstRow = 0;
        lastRow = -1;
        return;
    }
    std::int64_t first = -9999999;
    std::int64_t last = 9999999;
    const std::size_t rings = samplePoints.size() / std::size_t(width);
    auto ringHits = [&](std::size_t ring) {
        for (int c = 0; c < width; ++c) {
            Ray ray = rotarySampleRay(samplePoints[ring * std::size_t(width) + std::size_t(c)]);
            if (ray.direction != glm::vec3(0.0f) && intersectClosest(ray).present)
                return true;
        }
        return false;
    };
    // Rings are visited from each end: the first ring that meets the part from either side
    // bounds the range, so a part far from the ends is not cast ring by ring in full.
    if (!triangles.empty()) {
        for (std::size_t k = 0; k < rings; ++k) {
            if (checkStop)
                checkStop();
            if (ringHits(k)) {
                first = std::int64_t(k);
                break;
            }
        }
        if (first != -9999999) {
            // Runs from the far end back to first, which is known to hit, so last is found
            // whenever first was. If no ring hits, both keep their wide starting values and the
            // limits below decide.
            for (std::size_t k = rings; k-- > std::size_t(first);) {
                if (checkStop)
                    checkStop();
                if (ringHits(k)) {
                    last = std::int64_t(k);
                    break;
                }
            }
        }
    }
    // Pivot-relative x limits to rings through the one mapping, rotaryStart included.
    auto limitTo = [&](double lo, double hi) {
        const double spacing = rotaryRowSpacing();
        const double loRow = (lo - double(rotaryStart.x)) / spacing;
        const double hiRow = (hi - double(rotaryStart.x)) / spacing;
        // A thousandth of a ring absorbs the rounding of an end that lies on a ring.
        if (loRow > double(first))
            first = std::int64_t(std::ceil(loRow - 1e-3));
        if (double(last) > hiRow)
            last = std::int64_t(std::floor(hiRow + 1e-3));
    };
    const glm::vec3 pivot = -rotaryOrigin;
    if (!meshBounds.isEmpty() && !workAreaRelative.isEmpty())
        limitTo(std::max(double(workAreaRelative.min.x), double(meshBounds.min.x - pivot.x)),
                std::min(double(workAreaRelative.max.x), double(meshBounds.max.x - pivot.x)));
    if (!limitRotaryEnd && !gridBuiltOnGpu)
        last = partGrid && partGrid->width() > 0
                   ? std::int64_t(samplePoints.size() / std::size_t(partGrid->width())) - 1
                   : -1;
    if (holderLimit && !holderBounds.isEmpty()) {
        limitTo(holderBounds.min.x, holderBounds.max.x);
        const double spacing = rotaryRowSpacing();
        // Half the tool's diameter in rings, rounded up: diameter 10 at spacing 2 gives u = 3, so
        // a range of 4 to 20 becomes 7 to 18.
        const std::int64_t u = std::int64_t(std::ceil(0.5 * double(toolDiameter) / spacing));
        first += u;
        last -= u - 1;
    }
    firstRow = std::int32_t(std::clamp<std::int64_t>(first, INT32_MIN, INT32_MAX));
    lastRow = std::int32_t(std::clamp<std::int64_t>(last, INT32_MIN, INT32_MAX));
}

} // namespace fbvh
