/*
 * Puts the kept points of a rotary toolpath into layer order and joins separate runs with link
 * moves, either straight across near cutting depth or out over a safe radius. The settings check
 * comes first, because the layer count and the cell lookups divide by or index with the values it
 * validates. A cell and a depth become a position by walking from the cell's sample towards the
 * rotary axis, and the same frame supplies the angle for the machine code. Linking reads the old
 * path arrays through each tag's pointIndex while it fills new ones, and swaps them all in
 * together at the end.
 */
#include "FBVH.h"
#include "internal/RotaryRoughing.h"
#include "../ToolpathError.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

namespace fbvh {

namespace {

// Link moves may pass this far below the allowed depth and still count as direct.
constexpr double kRotaryLinkSlack = 0.101;
// Depths above this mean no part lies under the cell.
constexpr float kRotaryNoPart = 10000.0f;

// Multiplies or divides the index that runs along the pass: the row for axis 1, the column
// otherwise. Dividing undoes the multiplication exactly, so with step 3 index 7 becomes 21 and
// then 7 again. Steps of 1 or less leave the tag alone, which also keeps a zero step out of the
// division.
void scaleAlongIndex(PassPointTag &t, int alongAxis, bool up)
{
    if (t.step <= 1)
        return;
    std::int32_t &along = alongAxis == 1 ? t.row : t.column;
    along = up ? along * t.step : along / t.step;
}

} // namespace

void FBVH::checkRotarySettings() const
{
    // The grid comes first since the cell count below reads its size.
    if (!partGrid || partGrid->width() < 1 || partGrid->height() < 1)
        throw ToolpathArgumentError("rotary passes need a rotary part grid");
    const std::size_t cells = std::size_t(partGrid->width()) * std::size_t(partGrid->height());
    if (samplePoints.size() != cells)
        throw ToolpathArgumentError("rotary passes need one sample point per grid cell");
    // Written as a negated comparison so that NaN fails too; the checks below use the same form.
    if (!(rotaryDiameter > 0.0) || !std::isfinite(rotaryDiameter))
        throw ToolpathArgumentError("rotary passes need a positive stock diameter");
    if (!(stepDown > 0.0f) || !std::isfinite(stepDown))
        throw ToolpathArgumentError("rotary passes need a positive step-down");
    if (!(stepOver > 0.0f) || !std::isfinite(stepOver))
        throw ToolpathArgumentError("rotary passes need a positive step-over");
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("rotary passes need a positive cell size");
    // Compared as a double, before a caller narrows the count to int. Diameter and step-down are
    // already known to be positive and finite here.
    if (rotaryLayerCount() > double(kMaxRotaryLayers))
        throw ToolpathArgumentError("rotary passes: the step-down gives too many layers");
    // Ramp values matter only with ramps on; otherwise they may hold anything.
    if (rampEnabled) {
        if (!(rampLength > 0.0f) || !std::isfinite(rampLength))
            throw ToolpathArgumentError("rotary ramps need a positive ramp length");
        if (!(stepRampAngle > 0.0f) || !std::isfinite(stepRampAngle))
            throw ToolpathArgumentError("rotary ramps need a positive ramp angle");
    }
}

// Layers needed to get from the stock radius to the axis, rounded up: diameter 50 and step-down 4
// give 6.25, so 7.
double FBVH::rotaryLayerCount() const
{
    return std::ceil(0.5 * rotaryDiameter / double(stepDown));
}

// Accepts indices outside the grid: columns wrap around the part, rows stop at its ends. With 360
// columns, column -1 reads 359 and column 360 reads 0. The grid must exist and match samplePoints,
// as checkRotarySettings ensures.
FBVH::RotaryCellFrame FBVH::rotaryCellFrame(int column, int row) const
{
    const int width = partGrid->width();
    const int height = partGrid->height();
    RotaryCellFrame cell;
    cell.column = ((column % width) + width) % width;
    cell.row = std::clamp(row, 0, height - 1);
    const glm::vec4 &s = samplePoints[std::size_t(cell.row) * std::size_t(width) +
                                      std::size_t(cell.column)];
    // Relative to the pivot: the samples already circle the A axis there.
    cell.reference = glm::vec3(s.x + rotaryStart.x, s.y, s.z);
    cell.radius = std::sqrt(double(s.y) * s.y + double(s.z) * s.z);
    // A sample on the axis has no inward direction: it stays where it is.
    if (cell.radius > 0.0)
        cell.inward = glm::vec3(0.0f, float(-s.y / cell.radius), float(-s.z / cell.radius));
    cell.angle = s.w;
    return cell;
}

// Depth of a tag below its cell's sample: the layer's share of the cell's own radius, capped by
// what the depth grid allows in the tag's window. At radius 25 with 7 layers, layer 3 asks for
// about 10.71; a limit of 8 makes it 8.
double FBVH::passPointDepth(int alongAxis, const HeightGrid &depthGrid,
                            const PassPointTag &tag) const
{
    checkRotarySettings();
    const RotaryCellFrame cell = rotaryCellFrame(tag.column, tag.row);
    const int layers = int(rotaryLayerCount());
    const double d = double(float(cell.radius * std::abs(tag.layer) / layers));
    glm::vec3 h;
    windowMinHeight(h, depthGrid, cell.column, cell.row, std::max(1, tag.step), alongAxis == 1);
    const double a = h.z;
    // With no part to limit it, the last layer and those beyond it stop at the axis instead of
    // passing through it.
    if (h.z > kRotaryNoPart)
        return tag.layer >= layers ? cell.radius : d;
    // A negative limit places the point outward of the sample, whatever the layer.
    if (a < 0.0)
        return a;
    return d <= a ? d : a;
}

glm::vec3 FBVH::passPointPosition(int alongAxis, const HeightGrid &depthGrid,
                                  const PassPointTag &tag) const
{
    const RotaryCellFrame cell = rotaryCellFrame(tag.column, tag.row);
    return cell.reference + cell.inward * float(passPointDepth(alongAxis, depthGrid, tag));
}

// Fills the outputs for a point at the given depth in a cell. It uses the depth as given, so
// limiting it is the caller's job. On false the outputs are untouched, and point.w is always left
// for the caller to set.
bool FBVH::toolPointAtDepth(int column, int row, int, double depth, const HeightGrid &,
                            glm::vec4 &point, std::int32_t &code, std::int32_t &deep,
                            glm::vec3 &reference, double &feed) const
{
    // Negative indices are refused here, although rotaryCellFrame would wrap or clamp them.
    if (column < 0 || row < 0)
        return false;
    checkRotarySettings();
    const RotaryCellFrame cell = rotaryCellFrame(column, row);
    const glm::vec3 p = cell.reference + cell.inward * float(depth);
    point = glm::vec4(p, point.w);
    reference = cell.reference;
    deep = std::abs(depth) > 0.5 * rotaryDiameter ? 1 : 0;
    // Thousandths of the cell's angle plus the offset: an angle of 12.5 adds 12500, and a whole
    // turn is 360000.
    code = std::int32_t(float(codeOffset) + cell.angle * 1000.0f);
    feed = 1.0;
    return true;
}

void FBVH::orderAndLinkPassPoints(int alongAxis, const HeightGrid &depthGrid)
{
    checkRotarySettings();
    const int layers = int(rotaryLayerCount());

    // Layers outside in; inside each the runs in sweep order, along indices counted in the
    // same spacing as the passes while ordering.
    std::map<int, std::vector<PassPointTag>> byLayer;
    // Works on a copy, since the scaling must not reach pathTags. Dropped tags take their points
    // with them, as only points named by an ordered tag are copied over.
    for (PassPointTag t : pathTags) {
        if (t.keep == 0 || t.layer < 1 || t.layer > 2 * layers)
            continue;
        scaleAlongIndex(t, alongAxis, true);
        byLayer[t.layer].push_back(t);
    }
    std::vector<PassPointTag> ordered;
    PassPointTag seed(0, 0, 0, 0, 1, 0);
    bool first = true;
    for (auto &entry : byLayer) {
        orderLayerRuns(entry.second, alongAxis, first, seed);
        first = false;
        ordered.insert(ordered.end(), entry.second.begin(), entry.second.end());
    }
    // Back to grid indices, which the neighbour test and the depth lookups below expect.
    for (PassPointTag &t : ordered)
        scaleAlongIndex(t, alongAxis, false);

    std::vector<glm::vec4> points;
    std::vector<glm::vec3> cellPoints;
    std::vector<std::int32_t> codes;
    std::vector<std::int32_t> flags;
    std::vector<double> feeds;
    std::vector<std::int32_t> tagOfPoint;
    // The one way into the six arrays, so they stay equally long and one index fits them all. A
    // tag of -1 marks a link point that no pass tag owns.
    const auto append = [&](const glm::vec4 &p, const glm::vec3 &ref, std::int32_t code,
                            std::int32_t flag, double feed, std::int32_t tag) {
        points.push_back(p);
        cellPoints.push_back(ref);
        codes.push_back(code);
        flags.push_back(flag);
        feeds.push_back(feed);
        tagOfPoint.push_back(tag);
    };
    const auto allowedDepth = [&](int column, int row) {
        const RotaryCellFrame cell = rotaryCellFrame(column, row);
        glm::vec3 h;
        windowMinHeight(h, depthGrid, cell.column, cell.row, 1, alongAxis == 1);
        return double(h.z);
    };

    std::vector<glm::vec4> line;
    for (std::size_t k = 0; k < ordered.size(); ++k) {
        const PassPointTag &t = ordered[k];
        const std::size_t i = std::size_t(t.pointIndex);
        if (k > 0) {
            const PassPointTag &p = ordered[k - 1];
            const std::size_t j = std::size_t(p.pointIndex);
            const int dc = std::abs(t.column - p.column);
            const int dr = std::abs(t.row - p.row);
            const bool sameLayer = t.layer == p.layer;
            // Consecutive cells of one run need no link. The differences are plain index
            // distances, without wrapping around the part.
            const bool neighbours =
                sameLayer && (alongAxis == 1 ? dc == 0 && dr <= 1 : dc <= 1 && dr == 0);
            if (!neighbours) {
                const double dt = passPointDepth(alongAxis, depthGrid, t);
                const double dp = passPointDepth(alongAxis, depthGrid, p);
                // Two tags of one cell in different layers lie 0 cells apart: the link still
                // has its two ends.
                const int n = std::max(1, int(float(std::hypot(double(dc), double(dr)))));
                interpolateLine(line, glm::vec4(float(p.column), float(p.row), float(dp), 0.0f),
                                glm::vec4(float(t.column), float(t.row), float(dt), 0.0f), n);
                bool tooDeep = false;
                for (const glm::vec4 &s : line) {
                    // Depth grows inwards, so a larger value cuts deeper. With 5.0 allowed, a
                    // sample at 5.1 passes and one at 5.2 forces a lift.
                    if (double(s.z) > allowedDepth(int(s.x), int(s.y)) + kRotaryLinkSlack) {
                        tooDeep = true;
                        break;
                    }
                }
                // For axis 1 a direct link gets its own samples below. On the other axis it adds
                // no points, and the next pass point simply follows the last.
                const bool direct = sameLayer && !tooDeep && dr <= t.step &&
                                    (alongAxis == 1 ? dc <= t.step : dc <= std::min(t.step, 1));
                // A link sample keeps the angle of the cell it stands on (the machine turns
                // the part there); of its whole turns the one nearest the straight blend of
                // the two ends' codes.
                const double codeFrom = pathCodes[j], codeTo = pathCodes[i];
                // With a blend of 370000 and a cell code of 5000, the difference rounds to one
                // turn and gives 365000, so the part does not spin back a full turn.
                const auto linkCode = [&](std::size_t s, std::int32_t own) {
                    const double blend = codeFrom + (codeTo - codeFrom) * double(s) /
                                                        double(line.size() - 1);
                    const double turns = std::round((blend - own) / 360000.0);
                    return std::int32_t(own + std::int64_t(turns) * 360000);
                };
                glm::vec4 point(0.0f);
                glm::vec3 reference(0.0f);
                std::int32_t code = 0, deep = 0;
                double feed = 1.0;
                if (direct && alongAxis == 1) {
                    for (std::size_t s = 0; s < line.size(); ++s) {
                        const int column = int(line[s].x), row = int(line[s].y);
                        // Never deeper than the grid allows, even within the slack.
                        const double depth =
                            std::min(double(line[s].z), allowedDepth(column, row));
                        if (toolPointAtDepth(column, row, 1, depth, depthGrid, point, code, deep,
                                             reference, feed)) {
                            point.w = 0.1f;
                            append(point, reference, linkCode(s, code), deep, feed, -1);
                        }
                    }
                } else if (!direct) {
                    // The last point already written gets the same w as the traverse. There is
                    // one, because k > 0 means an earlier pass point was appended.
                    points.back().w = 0.8f;
                    for (std::size_t s = 0; s < line.size(); ++s) {
                        int column = int(line[s].x);
                        const int row = int(line[s].y);
                        if (alongAxis == 1 && (column < 0 || row < 0))
                            continue;
                        // The remainder of a negative column stays negative, so the check below
                        // still skips it.
                        if (alongAxis != 1)
                            column %= partGrid->width();
                        if (column < 0 || row < 0)
                            continue;
                        // The traverse radius counts from the rotary axis, wherever the
                        // pivot puts it in the working frame.
                        const double traverse =
                            rotaryCellFrame(column, row).radius - double(safeHeight);
                        if (toolPointAtDepth(column, row, alongAxis, traverse, depthGrid, point,
                                             code, deep, reference, feed)) {
                            point.w = 0.8f;
                            append(point, reference, linkCode(s, code), 0, feed, -1);
                        }
                    }
                    // Comes down first to the target cell's depth one layer up, with the target's
                    // own code so the part does not turn on the way in. For layer 1 this is layer
                    // 0, whose own depth is zero.
                    PassPointTag above = t;
                    above.layer -= 1;
                    append(glm::vec4(passPointPosition(alongAxis, depthGrid, above), 0.1f),
                           pathCellPoints[i], pathCodes[i], pathFlags[i], pathFeeds[i], -1);
                }
            }
        }
        append(pathPoints[i], pathCellPoints[i], pathCodes[i], pathFlags[i], pathFeeds[i],
               std::int32_t(k));
    }

    // Replaced only now, because the loop reads the old arrays throughout. The pointIndex of the
    // stored tags still counts in those old arrays; pathTagOfPoint relates the new points to their
    // tags.
    pathPoints = std::move(points);
    pathCellPoints = std::move(cellPoints);
    pathCodes = std::move(codes);
    pathFlags = std::move(flags);
    pathFeeds = std::move(feeds);
    pathTags = std::move(ordered);
    pathTagOfPoint = std::move(tagOfPoint);
}

} // namespace fbvh
