/*
 * Turns the part's height grid into back-and-forth raster passes for a tool of a given shape.
 * roughingPasses filters the grid into tool-tip heights, walks it line by line into a reduced
 * zigzag, and makes from that either a finishing pass or facing and depth layers. Both routes
 * collect their points in pathPoints and end in liftPassesOntoPart, which drops samples of the
 * moves onto the triangles and raises what would run below them. There, a point's w describes the
 * move that starts at it: below 0.1 the move is in the material and gets lifted, otherwise it
 * passes through.
 */
#include "FBVH.h"
#include "../ToolpathError.h"

#include <compute/bvh/Bvh.h>

#include <glm/common.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace fbvh {

namespace {

// Beyond this many samples the moves cannot come from a real job: refused before they are
// allocated, as the projected passes refuse theirs.
constexpr double kMostLiftSamples = double(1u << 28);

} // namespace

// The checks come before any path data is cleared, so a call refused by them leaves the previous
// path in place. A finishing call returns early and leaves partBounds as it was; roughing sets it
// last.
void FBVH::roughingPasses(Box3 boundsBox, std::int32_t scanDirection, bool finishing)
{
    if (!partGrid || !knifeMap)
        throw ToolpathArgumentError("raster passes need the part grid and the tool map");
    // The negated comparisons let a NaN fail too. A ratio of at least one is what makes the line
    // loop below advance.
    if (!(cellSize > 0.0f) || !(stepOver / cellSize >= 1.0f) || !std::isfinite(stepOver / cellSize))
        throw ToolpathArgumentError("raster passes need a step-over of at least one cell");
    if (!finishing)
        requireStepDown();

    HeightGrid tips(partGrid->width(), partGrid->height());
    runMaxHeightFilterClipped(*partGrid, *knifeMap, tips, knifeMaxHeight);

    const bool alongRows = scanDirection == 0;
    const int lineCount = alongRows ? tips.height() : tips.width();
    const int cellCount = alongRows ? tips.width() : tips.height();
    std::vector<glm::vec3> scanPoints;
    std::vector<float> linePositions;
    if (cellCount > 0) {
        bool forward = true;
        for (int line = 0; line < lineCount;) {
            // Height of the last kept cell, not of the neighbour, so that a slow slope adds up:
            // with heights 1.000, 1.004, 1.008 and 1.012 the fourth cell is the first to differ by
            // more than 0.01, and it is kept together with the third.
            float h = 0.0f;
            for (int k = 0; k < cellCount; ++k) {
                const int along = forward ? k : cellCount - 1 - k;
                const glm::vec3 cell = alongRows ? tips.cellAt(along, line) : tips.cellAt(line, along);
                if (k == 0) {
                    scanPoints.push_back(cell);
                    h = cell.z;
                } else if (std::abs(h - cell.z) <= 0.01f) {
                    if (k == cellCount - 1)
                        scanPoints.push_back(cell);
                } else if (k >= 2) {
                    // The cell visited just before, which closes the flat run. With 10 cells and k
                    // = 3 on a reverse line, along is 6 and before is 7.
                    const int before = forward ? k - 1 : cellCount - k;
                    scanPoints.push_back(alongRows ? tips.cellAt(before, line)
                                                   : tips.cellAt(line, before));
                    scanPoints.push_back(cell);
                    h = cell.z;
                }
            }
            linePositions.push_back(alongRows ? scanPoints.back().y : scanPoints.back().x);
            forward = !forward;
            // The last line is always scanned: after the last step a strip up to a step wide
            // would stay uncut, and the levels' trip round the scan box would run through it.
            int next = int(stepOver / cellSize + float(line));
            if (next >= lineCount && line < lineCount - 1)
                next = lineCount - 1;
            line = next;
        }
    }
    Box3 scanBox;
    for (const glm::vec3 &p : scanPoints)
        scanBox.expandByPoint(p);
    pathPoints.clear();
    pathCellPoints.clear();
    pathCodes.clear();
    pathFlags.clear();

    std::vector<glm::vec4> passes;
    if (finishing) {
        if (boundaryMode == 1) {
            std::vector<glm::vec4> points;
            for (const glm::vec3 &p : scanPoints)
                points.emplace_back(p, 0.0f);
            // The links from line to line cross the rows between them.
            points = onOrAboveTips(std::move(points), &tips);
            if (rampEnabled && !points.empty()) {
                buildRampEntry(passes, points, rampLength, stepRampAngle, true, rampAngle,
                               rampHeight, stepDown, scanBox.min.z);
                pathPoints.insert(pathPoints.end(), passes.begin(), passes.end());
            }
            pathPoints.insert(pathPoints.end(), points.begin(), points.end());
        } else {
            boundedScanPasses(passes, tips, boundaryContour, scanDirection, true);
            pathPoints.insert(pathPoints.end(), passes.begin(), passes.end());
        }
        liftPassesOntoPart();
        return;
    }
    // Facing is needed only where the bounds reach above the highest scanned tip. Its layers enter
    // the path ahead of the raster layers.
    if (boundsBox.max.z > scanBox.max.z && !scanBox.isEmpty()) {
        facingLayers(passes, linePositions, scanBox, boundsBox, boundaryContour, scanDirection,
                     &tips);
        pathPoints.insert(pathPoints.end(), passes.begin(), passes.end());
    }
    if (boundaryMode == 1)
        layeredPolylinePasses(passes, scanPoints, &tips);
    else
        boundedScanPasses(passes, tips, boundaryContour, scanDirection, false);
    pathPoints.insert(pathPoints.end(), passes.begin(), passes.end());
    liftPassesOntoPart();
    partBounds = scanBox;
}

void FBVH::liftPassesOntoPart()
{
    const std::size_t n = pathPoints.size();
    if (n < 2 || (!bvh && triangles.empty()))
        return;
    // The loaded triangles as a hierarchy for the drops, let go of again however this ends.
    struct Borrowed
    {
        std::shared_ptr<simulation::BVHImp::BVH> &slot;
        bool own = false;
        ~Borrowed()
        {
            if (own)
                slot.reset();
        }
    } borrowed{bvh};
    if (!bvh) {
        std::vector<float> vertices;
        vertices.reserve(triangles.size() * 9);
        for (const BvhTriangle &t : triangles)
            for (const glm::vec3 &v : {t.vertex0(), t.vertex1(), t.vertex2()})
                vertices.insert(vertices.end(), {v.x, v.y, v.z});
        bvh = makeDropHierarchy(vertices);
        // Set only once the hierarchy exists. One that was there before the call is not let go of.
        borrowed.own = true;
    }

    // One polyline per move in the material, sampled every cell.
    std::vector<std::vector<glm::vec3>> moves;
    std::vector<std::pair<glm::vec3, glm::vec3>> planned;
    // Index into moves of the move starting at each point, SIZE_MAX for none. The last point
    // starts no move, so it keeps SIZE_MAX. planned runs parallel to moves and holds the unlifted
    // ends.
    std::vector<std::size_t> moveOf(n, SIZE_MAX);
    double total = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (pathPoints[k].w >= 0.1f)
            continue;
        const glm::vec3 a(pathPoints[k]), b(pathPoints[k + 1]);
        // An upper estimate, summed before the samples are allocated: a move 2.5 cells long adds
        // 4.5 and gets 3 steps, hence 4 samples. A vertical move still gets 2.
        total += std::hypot(b.x - a.x, b.y - a.y) / cellSize + 2.0;
        if (!(total <= kMostLiftSamples))
            throw ToolpathArgumentError("the cell size gives too many samples to lift");
        const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / cellSize)));
        std::vector<glm::vec3> samples;
        samples.reserve(std::size_t(steps) + 1);
        for (int s = 0; s <= steps; ++s)
            samples.push_back(glm::mix(a, b, float(s) / float(steps)));
        moveOf[k] = moves.size();
        moves.push_back(std::move(samples));
        planned.emplace_back(a, b);
    }
    std::vector<simulation::BVHImp::RayInput> queries;
    for (const auto &move : moves)
        for (const glm::vec3 &p : move)
            queries.push_back({p.x, p.y, p.z, 0.0f, 0.0f, -1.0f});
    // The heights are read back by one running index, so the queries must stay in the order of the
    // moves and their samples.
    const std::vector<float> heights = dropHeights(queries);
    // Refined on the bare rests, then raised onto the moves: the rests' chords are what a
    // wall between two samples breaks.
    std::size_t q = 0;
    for (auto &move : moves)
        for (glm::vec3 &p : move)
            if (q < heights.size())
                p.z = heights[q++];
    moves = refineAcrossDrops(std::move(moves));
    for (std::size_t m = 0; m < moves.size(); ++m) {
        const glm::vec3 &a = planned[m].first, &b = planned[m].second;
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        for (glm::vec3 &p : moves[m]) {
            // Taken from the sample's position and not its index, so it holds however many samples
            // the refinement returns. On a move rising from 0 to 4, a sample a quarter of the way
            // has a planned height of 1: a rest at 1.6 stays, one at 0.3 goes up to 1.
            const float t =
                length > 0.0f ? std::min(1.0f, std::hypot(p.x - a.x, p.y - a.y) / length) : 0.0f;
            p.z = std::max(p.z, length > 0.0f ? a.z + (b.z - a.z) * t : std::max(a.z, b.z));
        }
    }

    std::vector<glm::vec4> out;
    out.reserve(n);
    std::vector<glm::vec4> piece;
    for (std::size_t k = 0; k < n; ++k) {
        glm::vec4 p = pathPoints[k];
        // A point shared by two moves takes the highest of its planned height, the end of the move
        // before and the start of the move after, so that the lifted moves still meet.
        if (k > 0 && moveOf[k - 1] != SIZE_MAX)
            p.z = std::max(p.z, moves[moveOf[k - 1]].back().z);
        if (moveOf[k] == SIZE_MAX) {
            out.push_back(p);
            continue;
        }
        const std::vector<glm::vec3> &move = moves[moveOf[k]];
        p.z = std::max(p.z, move.front().z);
        piece.clear();
        for (const glm::vec3 &m : move)
            piece.emplace_back(m, 0.0f);
        piece.front() = p;
        // This end only serves the thinning. It is left off when the piece is appended, because
        // the next turn of the loop writes the shared point itself.
        piece.back().z = std::max(piece.back().z, pathPoints[k + 1].z);
        piece = thinStraightRunsOverRidges(piece);
        out.insert(out.end(), piece.begin(), piece.end() - 1);
    }
    pathPoints = std::move(out);
}

} // namespace fbvh
