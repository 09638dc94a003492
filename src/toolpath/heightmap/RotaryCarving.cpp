/*
 * Builds the carving path for a part turned about the x axis, as rings around it or as lines along
 * it. Each layer lies a fixed fraction of the way from a cell's reference point to the axis, and a
 * point stops at the part where that comes first. The tagged points are then ordered and linked,
 * ramps are inserted, and straight runs are thinned. pathPoints, pathCellPoints, pathCodes,
 * pathFlags and pathFeeds are parallel by index, so each step that adds or drops a point does so
 * in all five. pathTagOfPoint leads from a point to its tag and holds only until the ramps go in.
 */
#include "FBVH.h"
#include "internal/RotaryRoughing.h"
#include "../ToolpathError.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fbvh {

namespace {

// A window height above this means that no part was found under the window.
constexpr float kCarvingNoPart = 10000.0f;
constexpr double kCarvingTwoPi = 6.283185307179586;

// A ring or a line needs at least this many steps per turn.
constexpr int kCarvingMinStepsPerTurn = 36;

// What the scan decides for one cell on one layer. If present is false, nothing is appended. keep
// travels on in the point's tag, flag is 1 for a depth beyond the axis, and cutting tells the ring
// scan whether a deeper layer can still be worth trying.
struct CarvedPoint
{
    glm::vec3 position{0.0f};
    int keep = 0;
    int flag = 0;
    bool cutting = false;
    bool present = false;
};

// Along the coming pass from tagged point k of the linked order: +1 unless the next tagged
// point on the same pass line lies behind.
int carvingDirection(const std::vector<PassPointTag> &tags, std::size_t k, int alongAxis)
{
    // The last tag, a change of layer and a change of pass line have no successor to compare with
    // and count as forward.
    if (k + 1 >= tags.size())
        return 1;
    const PassPointTag &t = tags[k];
    const PassPointTag &n = tags[k + 1];
    if (n.layer != t.layer)
        return 1;
    if (alongAxis == 1)
        return n.column == t.column && n.row < t.row ? -1 : 1;
    return n.row == t.row && n.column < t.column ? -1 : 1;
}

} // namespace

// Unrolls the pass ahead of point b into a flat profile, lets buildRampEntry lay the ramp over it,
// and bends the result back round the axis. It reads pathPoints and pathCodes at b, so it must run
// before insertions shift the indices. An empty ramp is a valid result and means there is no room
// for one.
FBVH::RotaryRamp FBVH::rotaryRamp(int alongAxis, const HeightGrid &depthGrid, std::size_t b,
                                  const PassPointTag &tag, int direction) const
{
    RotaryRamp ramp;
    const RotaryCellFrame start = rotaryCellFrame(tag.column, tag.row);
    const glm::vec4 &pb = pathPoints[b];
    const double depthB = double(glm::dot(glm::vec3(pb) - start.reference, start.inward));
    const int width = partGrid->width();
    const int height = partGrid->height();

    // Millimetres per cell along the pass: rows are cellSize apart, columns an arc at the
    // entered point's radius, which is nothing on the axis.
    double spacing = cellSize;
    int cellsAhead = 0;
    if (alongAxis == 1) {
        // A line along the axis ends at the grid's border: with 100 rows, entering at row 97
        // forwards leaves room for 2 cells. A ring has no border and may use up to a full turn.
        const int room = direction > 0 ? height - 1 - start.row : start.row;
        cellsAhead = int(std::min(std::floor(double(rampLength) / spacing), double(room)));
    } else {
        const double radius = start.radius - depthB;
        // At the axis the arc per cell is zero and could not be divided by; beyond it the radius
        // is negative. Neither gets a ramp.
        if (!(radius > 1e-6))
            return ramp;
        // With a radius of 20, a depth of 5 and 360 columns, a cell is about 0.262 long, so a ramp
        // length of 10 covers 38 cells.
        spacing = kCarvingTwoPi * radius / width;
        cellsAhead = int(std::min(std::floor(double(rampLength) / spacing), double(width)));
    }
    // The interpolation below needs a cell on either side of each ramp point.
    if (cellsAhead < 1)
        return ramp;

    const auto cellAhead = [&](int k) {
        PassPointTag t = tag;
        if (alongAxis == 1)
            t.row += k * direction;
        else
            t.column += k * direction;
        return t;
    };
    // Heights are negative depths: the profile is the pass as it will be cut, unrolled.
    std::vector<glm::vec4> profile;
    profile.reserve(std::size_t(cellsAhead) + 1);
    for (int k = 0; k <= cellsAhead; ++k) {
        // The entry uses the depth of the actual path point, so the profile starts exactly where
        // the pass does.
        const double depth = k == 0 ? depthB : passPointDepth(alongAxis, depthGrid, cellAhead(k));
        profile.emplace_back(float(k * spacing), 0.0f, float(-depth), 0.0f);
    }
    // The thickness of one layer: a diameter of 40 in 5 layers gives 4.
    const double layerStep = 0.5 * rotaryDiameter / rotaryLayerCount();
    std::vector<glm::vec4> unrolled;
    buildRampEntry(unrolled, profile, rampLength, stepRampAngle, false, rampAngle, rampHeight,
                   float(layerStep), float(-depthB));

    const std::int32_t codeB = pathCodes[b];
    for (const glm::vec4 &u : unrolled) {
        // Between two cells of the pass: the allowed depth of both, the position in between.
        const double f = std::clamp(double(u.x) / spacing, 0.0, double(cellsAhead));
        // The cap keeps cell k + 1 within the profile. With 4 cells ahead and a spacing of 0.5,
        // u.x = 1.7 gives f = 3.4, k = 3 and along = 0.4, while u.x = 2 gives k = 3 and along = 1.
        const int k = std::min(int(f), cellsAhead - 1);
        const double along = f - k;
        const RotaryCellFrame near = rotaryCellFrame(cellAhead(k).column, cellAhead(k).row);
        const RotaryCellFrame far = rotaryCellFrame(cellAhead(k + 1).column, cellAhead(k + 1).row);
        double depth = -double(u.z);
        for (const RotaryCellFrame *cell : {&near, &far}) {
            glm::vec3 h;
            windowMinHeight(h, depthGrid, cell->column, cell->row, std::max(1, tag.step),
                            alongAxis == 1);
            // The shallower limit of the two cells wins, and a window without part sets none: a
            // ramp depth of 6 between limits of 5.2 and no part becomes 5.2.
            if (h.z <= kCarvingNoPart)
                depth = std::min(depth, double(h.z));
        }
        glm::vec3 at(0.0f);
        std::int32_t turn = 0;
        if (alongAxis == 1) {
            at = near.reference + near.inward * float(depth);
            at.x = float(near.reference.x + along * (double(far.reference.x) - near.reference.x));
        } else {
            // The angle runs from z towards y, which is why y comes first in atan2 and takes the
            // sine below.
            const double phi = std::atan2(double(near.reference.y), double(near.reference.z)) +
                               along * direction * kCarvingTwoPi / width;
            const double rho = near.radius - depth;
            at = glm::vec3(near.reference.x, float(rho * std::sin(phi)), float(rho * std::cos(phi)));
            // Codes count 360000 to the turn. The turn is measured from the entry and not from
            // cell k, since codeB belongs to the entry: with 360 columns, f = 2.5 backwards gives
            // -2500.
            turn = std::int32_t(std::lround(f * direction * 360000.0 / width));
        }
        ramp.points.emplace_back(at, 0.1f);
        ramp.cellPoints.push_back(along < 0.5 ? near.reference : far.reference);
        ramp.codes.push_back(codeB + turn);
        ramp.flags.push_back(std::abs(depth) > 0.5 * rotaryDiameter ? 1 : 0);
    }
    return ramp;
}

// Carves the rows that rotaryRowRange yields. The initial values describe an empty range.
void FBVH::rotaryCarvingPasses(int alongAxis)
{
    checkRotarySettings();
    std::int32_t firstRow = 0, lastRow = -1;
    rotaryRowRange(firstRow, lastRow);
    rotaryCarvingPasses(alongAxis, firstRow, lastRow);
}

void FBVH::rotaryCarvingPasses(int alongAxis, int firstRow, int lastRow)
{
    checkRotarySettings();
    if (!knifeMap)
        throw ToolpathArgumentError("rotary passes need the tool's knife map");
    const int width = partGrid->width();
    const int ringCount = partGrid->height();

    HeightGrid depthGrid(width, ringCount);
    widenRotaryGrid(*partGrid, depthGrid);
    clearPassData();
    pathTagOfPoint.clear();

    const double radius = 0.5 * rotaryDiameter;
    const int layers = int(rotaryLayerCount());
    // The step in cells is at least one: a step-over under one cell would never advance.
    const int g0 = std::max(1, int(std::floor(stepOver / cellSize)));
    // The range is cut to the grid. If nothing is left of it, both scans are skipped and the path
    // ends up empty.
    const int rowStart = std::max(firstRow, 0);
    const int rowEnd = std::min(lastRow, ringCount - 1);
    const bool axial = alongAxis == 1;

    // Compares the layer's depth d with the part's depth h in the window, both measured from the
    // cell's reference towards the axis; s is one layer. With 4 layers and a reference 20 from the
    // axis, layer 1 has d = 5 and its point q 15 from the axis. Layers past the count put q on the
    // far side of the axis.
    const auto classify = [&](int c, int r, int l, int g, CarvedPoint &out) {
        const RotaryCellFrame cell = rotaryCellFrame(c, r);
        const glm::vec3 axis(cell.reference.x, 0.0f, 0.0f);
        const glm::vec3 q = axis + (cell.reference - axis) * (float(layers - l) / float(layers));
        const double d = double(glm::length(q - cell.reference));
        const double s = double(glm::length((cell.reference - axis) / float(layers)));
        glm::vec3 hv;
        windowMinHeight(hv, depthGrid, c, r, g, axial);
        const double h = hv.z;
        out = CarvedPoint();
        out.present = true;
        // Without part the cut goes down to the axis and no further: later layers stay on the axis
        // and are neither kept nor cutting.
        if (hv.z > kCarvingNoPart) {
            out.position = l < layers ? q : axis;
            out.keep = l <= layers ? 1 : 0;
            out.cutting = l <= layers;
        } else if (h < 0.0) {
            // The part stands out beyond the reference here, so one point in the first layer is
            // enough and deeper layers add none.
            if (l > 1) {
                out.present = false;
                return;
            }
            out.position = cell.reference + cell.inward * float(h);
            out.keep = axial ? 1 : 0;
        } else if (h < d) {
            out.position = cell.reference + cell.inward * float(h);
            // Kept only in the layer that first passes the surface. With s = 5 and h = 7, layer 2
            // (d = 10) overshoots by 3 and is kept, while layer 3 overshoots by 8 and is not. An
            // overshoot of exactly s is still kept.
            out.keep = d - h <= s ? 1 : 0;
            out.flag = h > radius ? 1 : 0;
            out.cutting = out.keep == 1;
        } else {
            out.position = q;
            out.keep = 1;
            out.flag = d > radius ? 1 : 0;
            out.cutting = true;
        }
    };
    // Classifies a cell and appends it if present. The result stays in p, where the ring scan
    // reads cutting. A closing point repeats column 0 but carries a code one full turn on, so the
    // axis goes on instead of turning back; tagColumn then differs from c.
    const auto emit = [&](int c, int r, int l, int g, int tagColumn, bool closing,
                          CarvedPoint &p) {
        classify(c, r, l, g, p);
        if (!p.present)
            return;
        const RotaryCellFrame cell = rotaryCellFrame(c, r);
        const std::int32_t offset = closing ? codeOffset + 360000 : codeOffset;
        const std::int32_t code = std::int32_t(cell.angle * 1000.0f + float(offset));
        appendPassPoint(p.position, code, p.flag, cell.reference, 1.0,
                        PassPointTag(tagColumn, r, 0, l, g, p.keep));
    };
    // Scan positions less than a step outside the range are pulled onto its border, so the border
    // rows get cut even if the step misses them. For rows 10 to 50 of 61 and a step of 15,
    // positions 60, 45, 30, 15 and 0 become 50, 45, 30, 15 and 10.
    const auto clampRow = [&](int m) { return std::clamp(m, rowStart, rowEnd); };

    CarvedPoint p;
    if (rowStart <= rowEnd && !axial) {
        const int g = g0;
        // The count runs past the axis because the part's surface may lie beyond it; 4 layers
        // allow up to layer 7.
        for (int l = 1; l < 2 * layers; ++l) {
            bool cutting = false;
            for (int m = ringCount - 1; m >= 0; m -= g) {
                if (!(rowStart - g < m && m < rowEnd + g))
                    continue;
                if (checkStop)
                    checkStop();
                const int row = clampRow(m);
                for (int c = 0; c < width; ++c) {
                    emit(c, row, l, g, c, false, p);
                    cutting = cutting || (p.present && p.cutting);
                }
                emit(0, row, l, g, width, true, p);
            }
            // Stopping here is final: d grows with the layer, so a point that is past its surface
            // by more than a layer, or past the axis without part, cannot become cutting again.
            if (!cutting)
                break;
        }
    } else if (rowStart <= rowEnd) {
        int g = g0;
        bool forward = true;
        for (int l = 1; l < 2 * layers; ++l) {
            bool layerNeeded = false;
            for (int c = 0; c < width; c += g) {
                if (checkStop)
                    checkStop();
                bool needed = false;
                // A line is needed as soon as one of its rows has not yet reached the part, or has
                // passed it by at most one layer. The search ends at the first such row.
                for (int r = rowStart; r <= rowEnd && !needed; ++r) {
                    const RotaryCellFrame cell = rotaryCellFrame(c, r);
                    const double d = cell.radius * l / layers;
                    const double s = cell.radius / layers;
                    glm::vec3 hv;
                    windowMinHeight(hv, depthGrid, c, r, g, true);
                    const double h = std::abs(double(hv.z));
                    needed = hv.z > kCarvingNoPart ? l <= layers : (d <= h || d - h <= s);
                }
                layerNeeded = layerNeeded || needed;
                // Lines that would run wholly outside the stock box are not cut.
                bool outside = true;
                for (int r = rowStart; needed && restrictToStock && r <= rowEnd && outside; ++r) {
                    const RotaryCellFrame cell = rotaryCellFrame(c, r);
                    const glm::vec3 axis(cell.reference.x, 0.0f, 0.0f);
                    const double d = cell.radius * l / layers;
                    glm::vec3 hv;
                    windowMinHeight(hv, depthGrid, c, r, g, true);
                    const glm::vec3 q =
                        axis + (cell.reference - axis) * (float(layers - l) / float(layers));
                    // The box is tested with the point where the tool would be: on the part if the
                    // layer has passed it, else at the layer's depth. One point inside is enough
                    // to cut the line.
                    const bool onPart = hv.z <= kCarvingNoPart && d > std::abs(double(hv.z));
                    if (workAreaRelative.containsPoint(onPart ? cell.reference + cell.inward * hv.z
                                                              : q))
                        outside = false;
                }
                if (needed && !(restrictToStock && outside)) {
                    for (int k = 0; k < ringCount; ++k) {
                        const int m = forward ? k : ringCount - 1 - k;
                        if (!(rowStart - g < m && m < rowEnd + g))
                            continue;
                        emit(c, clampRow(m), l, g, c, false, p);
                    }
                    // The closing point lies a turn on: tagged past the last column so that
                    // it never joins column 0's line, where the part would spin under the
                    // tool.
                    if (c == width - 1)
                        emit(0, forward ? rowEnd : rowStart, l, g, width, true, p);
                    // Turned only after a line has been cut, and after the closing point, which
                    // needs the row where this line ended.
                    forward = !forward;
                } else {
                    // A skipped line leaves one point at the end where the tool stands, and
                    // forward stays as it is, so the next cut line starts from that same end.
                    const int row = forward ? rowStart : rowEnd;
                    emit(c, row, l, g, c, false, p);
                    if (c == width - 1)
                        emit(0, row, l, g, width, true, p);
                }
            }
            if (!layerNeeded)
                break;
            // Keep the step-over on the shrinking radius, but at least 1/36 of a turn and
            // never less than one column.
            const double r = std::abs(radius - l * double(stepDown));
            // Sets the step for the next layer. With g0 = 4, a radius of 20 and a step-down of 5,
            // layer 2 leaves r = 10 and g = 8. Layer 3 leaves r = 5 and g = 16, which on 360
            // columns is only 22 steps a turn, so g falls back to 10. The step-down as lower bound
            // keeps the divisor from reaching zero at the axis.
            g = std::max(1, int(g0 * radius / std::max(double(stepDown), r)));
            if (width / g < kCarvingMinStepsPerTurn)
                g = std::max(1, width / kCarvingMinStepsPerTurn);
        }
    }

    orderAndLinkPassPoints(alongAxis, depthGrid);
    // The thinning below takes the front of each array and so needs at least one point.
    if (pathPoints.empty()) {
        pathTagOfPoint.clear();
        return;
    }

    // Ramps go in after linking so that the order and the links see only tagged points: the
    // entry ramp in front of everything, a layer ramp before the first point of each later
    // layer.
    if (rampEnabled) {
        std::vector<std::pair<std::size_t, RotaryRamp>> ramps;
        int lastLayer = 0;
        for (std::size_t b = 0; b < pathPoints.size(); ++b) {
            const std::int32_t k = pathTagOfPoint[b];
            // Points without a tag have a negative index here; they get no ramp and do not change
            // lastLayer.
            if (k < 0)
                continue;
            const PassPointTag &t = pathTags[std::size_t(k)];
            // Layers count from 1, so the starting value 0 also gives a ramp to the first tagged
            // point if the path opens with an untagged one.
            if (b == 0 || t.layer != lastLayer)
                ramps.emplace_back(b, rotaryRamp(alongAxis, depthGrid, b, t,
                                                 carvingDirection(pathTags, std::size_t(k),
                                                                  alongAxis)));
            lastLayer = t.layer;
        }
        std::vector<glm::vec4> points;
        std::vector<glm::vec3> cellPoints;
        std::vector<std::int32_t> codes, flags;
        std::vector<double> feeds;
        std::size_t next = 0;
        for (std::size_t b = 0; b < pathPoints.size(); ++b) {
            // The ramps were collected in ascending order of b, so one cursor is enough. Ramp
            // points take the feed of the point they lead to.
            if (next < ramps.size() && ramps[next].first == b) {
                const RotaryRamp &r = ramps[next++].second;
                points.insert(points.end(), r.points.begin(), r.points.end());
                cellPoints.insert(cellPoints.end(), r.cellPoints.begin(), r.cellPoints.end());
                codes.insert(codes.end(), r.codes.begin(), r.codes.end());
                flags.insert(flags.end(), r.flags.begin(), r.flags.end());
                feeds.insert(feeds.end(), r.points.size(), pathFeeds[b]);
            }
            points.push_back(pathPoints[b]);
            cellPoints.push_back(pathCellPoints[b]);
            codes.push_back(pathCodes[b]);
            flags.push_back(pathFlags[b]);
            feeds.push_back(pathFeeds[b]);
        }
        pathPoints = std::move(points);
        pathCellPoints = std::move(cellPoints);
        pathCodes = std::move(codes);
        pathFlags = std::move(flags);
        pathFeeds = std::move(feeds);
    }
    // The inserted ramps have shifted the points, so these indices no longer match.
    pathTagOfPoint.clear();

    // Interior points of straight runs go; a repeated point gives no direction and stays.
    std::vector<glm::vec4> points{pathPoints.front()};
    std::vector<glm::vec3> cellPoints{pathCellPoints.front()};
    std::vector<std::int32_t> codes{pathCodes.front()}, flags{pathFlags.front()};
    std::vector<double> feeds{pathFeeds.front()};
    const auto keepPoint = [&](std::size_t i) {
        points.push_back(pathPoints[i]);
        cellPoints.push_back(pathCellPoints[i]);
        codes.push_back(pathCodes[i]);
        flags.push_back(pathFlags[i]);
        feeds.push_back(pathFeeds[i]);
    };
    // Adding 2 on the left, instead of subtracting from the unsigned size, keeps the loop from
    // running on paths of one or two points.
    for (std::size_t i = 0; i + 2 < pathPoints.size(); ++i) {
        const glm::vec3 a(pathPoints[i]), b(pathPoints[i + 1]), c(pathPoints[i + 2]);
        const glm::vec3 u1 = (c - b) * (1.0f / glm::length(c - b));
        const glm::vec3 u0 = (b - a) * (1.0f / glm::length(b - a));
        // Where the rotary axis turns the point is no interior point.
        const bool turns = pathCodes[i] != pathCodes[i + 1] || pathCodes[i + 1] != pathCodes[i + 2];
        // Only exactly equal directions count as straight. Three points in line with one code lose
        // the middle one; on a ring the code changes from cell to cell, so its points stay.
        if (turns || !(u1 == u0))
            keepPoint(i + 1);
    }
    // The loop never decides on the last point. A path of one point already has it as its front.
    if (pathPoints.size() > 1)
        keepPoint(pathPoints.size() - 1);
    pathPoints = std::move(points);
    pathCellPoints = std::move(cellPoints);
    pathCodes = std::move(codes);
    pathFlags = std::move(flags);
    pathFeeds = std::move(feeds);
}

} // namespace fbvh
