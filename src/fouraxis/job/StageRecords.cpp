/*
 * Builds and checks the values that the job's stages work from, reads their programs back and cuts
 * the mesh into sections. Bad values are reported by exception, whereas a mesh or spacing that
 * cannot be sliced yields a set without contours.
 */
#include "StageRecords.h"

#include "../finish/internal/ClosedMdsFinishWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fouraxis {

namespace {

constexpr char kUnsupportedShape[] = "Unsupported four-axis cutter shape";
constexpr char kBadSizes[] = "刀具尺寸、步距、采样间距和进给必须为有限正数";
constexpr char kNegativeStock[] = "毛坯半径、余量不能为负数";
constexpr char kRestToolTooWide[] = "残料刀直径不能大于粗刀直径";
constexpr char kCannotOpen[] = "Cannot read generated four-axis stage";
constexpr char kCannotFinish[] = "Cannot finish reading four-axis stage";

bool restValuePositive(float v)
{
    // The finite test is what stops positive infinity; NaN would already fail the comparison.
    return std::isfinite(v) && v > 0.0f;
}

bool restValueNotNegative(float v)
{
    // Zero must pass, because a stock radius of 0 asks the rough stage to derive one.
    return std::isfinite(v) && v >= 0.0f;
}

} // namespace

ToolShape makeToolShape(std::int32_t shape, double firstDiameter, double secondDiameter,
                        double length, double includedAngle)
{
    ToolShape t;
    switch (shape) {
    case tridexel::FlatEnd:
    case tridexel::BallEnd:
        // Untapered cutters ignore the second diameter and the included angle, so tip and shank
        // always agree.
        t.tipDiameter = t.shankDiameter = firstDiameter;
        t.taperHalfAngle = 0;
        break;
    case tridexel::TaperedBallEnd:
    case tridexel::TaperedFlatEnd:
        t.tipDiameter = firstDiameter;
        t.shankDiameter = secondDiameter;
        // The caller gives the full cone angle, the record holds half: 10 degrees is stored as 5.
        t.taperHalfAngle = includedAngle * 0.5;
        break;
    default:
        throw std::invalid_argument(kUnsupportedShape);
    }
    t.kind = shape;
    t.overallLength = t.cuttingLength = length;
    t.variant = 1;
    return t;
}

const char *toolShapeName(const ToolShape &shape)
{
    // Passes the kind code to the overload that takes a code, so this does not call itself.
    return toolShapeName(shape.kind);
}

void validateRestParams(const RestParams &p)
{
    tridexel::validateToolShape(p.roughTool);
    tridexel::validateToolShape(p.middleTool);
    for (const float v : {p.roughStep, p.roughSegmentSpacing, p.roughFeed, p.middleStep,
                          p.middleSegmentSpacing, p.middleFeed})
        if (!restValuePositive(v))
            throw std::invalid_argument(kBadSizes);
    for (const float v : {p.stockRadius, p.stockMargin, p.allowance})
        if (!restValueNotNegative(v))
            throw std::invalid_argument(kNegativeStock);
    // Tips are compared, not shanks, and equal diameters are accepted.
    if (p.middleTool.tipDiameter > p.roughTool.tipDiameter)
        throw std::invalid_argument(kRestToolTooWide);
}

std::string readStageProgram(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(kCannotOpen);
    // Stream buffer iterators keep whitespace and line ends as they are. The extra parentheses
    // stop the line from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error(kCannotFinish);
    return text;
}

SliceSet sliceMeshAlongAxis(const std::vector<MeshTriangle> &triangles,
                            const std::array<float, 3> &axis, float spacing, float minTolerance,
                            JobContext *job)
{
    SliceSet set;
    set.axis = axis;
    set.spacing = spacing;
    // Written as a negation so that a NaN spacing is caught too. The returned set still carries
    // the axis and spacing it was asked for.
    if (!(spacing > 0.0f) || triangles.empty())
        return set;
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], c[std::size_t(i)]);
                hi[i] = std::max(hi[i], c[std::size_t(i)]);
            }
    const float diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) +
                                     (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // The tolerance grows with the part because float rounding does. With a minimum of 0.0001 mm,
    // a 300 mm diagonal gives 0.0003 mm, while a 50 mm one would give 0.00005 mm and falls back to
    // the minimum.
    const float weld = std::max(minTolerance, 1e-6f * diagonal);
    set.contours = sliceMeshLayers(triangles, axis, spacing, weld, nullptr, false, 0, job);
    return set;
}

} // namespace fouraxis
