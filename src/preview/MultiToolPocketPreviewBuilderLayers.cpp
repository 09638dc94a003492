// The layer loops of the multi-tool pocket preview: the operation's own tool, a further tool,
// the stock frame's contours and the per-mesh mode.

#include "MultiToolPocketPreviewBuilder.h"

#include "ToolpathBuilder.h"

#include <render/primitives/Mesh.h>
#include <render/scene/Sigs.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <algorithm>
#include <cmath>

namespace preview {

namespace {

constexpr std::int32_t kRingsMode = toolpath::kOffsetClearingPass;
constexpr std::int32_t kParallelMode = toolpath::kZigZagFillPass;
// Stands in wherever no pass mode or kind matches. It is a line fill whose spacing the loops leave
// at 0, so the layers are still counted but the fill has no distance between its lines.
constexpr std::int32_t kNoPassesMode = toolpath::kOneWayFillPass;
constexpr std::int32_t kAsBuiltCode = 4;

// Asks for the ring clearing code whatever the caller's mode is, so the parallel mode of
// runToolLayers gets the same code as the rings.
std::int32_t directionCodeOf(std::int32_t cutDirection)
{
    return ToolpathBuilder::directionCode(toolpath::kOffsetClearingPass, cutDirection);
}

// The per-mesh mode's tool size takes the taper from the tool's angle.
double meshToolSize(const LayerPassSettings &s, double depth)
{
    // The angle is the full tip angle in radians, halved here, while finishTaper reads halfAngle
    // in degrees. With a taper of 1 and a radius of 3, a V-bit is 2 wide from its axis at depth 2
    // and stays at 3 from depth 3 on.
    const float taper = std::tan(s.angle / 2.0f);
    if (s.toolType == toolpath::kVBitToolType)
        return std::min(double(s.radius), double(taper) * depth);
    if (s.toolType == toolpath::kEngravingToolType)
        return std::min(double(s.radius), double(taper) * depth + s.tipRadius);
    return s.radius;
}

// The record's depth and its count of whole steps: false, nothing to cut, for a step that is
// not above 0 or not finite, or more layers than the toolpath builder allows.
bool evenLayers(const LayerPassSettings &s, double &depth, std::int32_t &layers)
{
    // The sign of the step is dropped. The negated comparison also turns away NaN, which a plain
    // "step <= 0" would let through.
    const double step = std::abs(double(s.stepDown));
    if (!(step > 0.0) || !std::isfinite(step))
        return false;
    depth = std::abs(double(s.endDepth) - s.startDepth);
    // Rounding up keeps each layer at or below the requested step once the caller divides the
    // depth evenly: depth 5 with step 2 gives 3 layers of about 1.667. Depth 0 gives 0 layers and
    // still returns true, so callers must guard their division.
    const double layerCount = std::ceil(depth / step);
    // Has to come before the cast, because converting a double outside the int32 range is
    // undefined behaviour. A depth that is not finite is caught here too.
    if (!std::isfinite(layerCount) || layerCount > double(ToolpathBuilder::kMaxDepthLevels))
        return false;
    layers = static_cast<std::int32_t>(layerCount);
    return true;
}

// How far the wall moves sideways over the finishing step: a half angle of 45 degrees and a finish
// step of 0.5 give 0.5. A half angle of 0 gives 0.
double finishTaper(const LayerPassSettings &s)
{
    return std::tan(double(s.halfAngle) * 3.141592653589793 / 180.0) *
           std::abs(double(s.finishStepDown));
}

} // namespace

// Collects every layer's moves in the one path helper and makes the meshes once at the end. The
// result is the wallOffset that runToolLayers multiplies by the layer number; it is 0 on every
// early return and for any pass mode but 0.
double MultiToolPocketPreviewBuilder::runPrimaryLayers(std::vector<Mesh *> region,
                                                       const PocketOperationRecord &record,
                                                       float nextRadius)
{
    if (region.empty())
        return 0.0;
    lstContours.clear();
    for (Mesh *mesh : region) {
        FlaggedContour contour = contourFromMesh(mesh, true);
        if (!contour.points.empty())
            lstContours.push_back(std::move(contour));
    }
    if (lstContours.empty())
        return 0.0;
    toolpath::PathHelper &helper = clearedPathHelper();
    if (!hasCountableLayers(record))
        return 0.0;

    double step = std::abs(double(record.stepDown));
    const double diff = double(record.endDepth) - record.startDepth;
    // Only whole steps are counted; the rest is left to the bottom pass. From start 0 to end 5
    // with step 2, the loop cuts at -2 and -4 and the bottom pass at -5. To end 4 the loop already
    // finishes at -4 and no bottom pass follows.
    std::int32_t count = static_cast<std::int32_t>(std::floor(std::abs(diff) / step));
    // When the finishing step covers the whole depth, a single layer goes straight to the end
    // depth. The step takes the signed difference, so -startDepth - step lands on -endDepth and
    // the bottom pass is skipped.
    if (record.enableLastLayer && record.finishStepDown >= diff) {
        count = 1;
        step = diff;
    }

    std::int32_t mode = kNoPassesMode;
    double result = 0.0;
    double spacing = 0.0;
    std::int32_t code = kAsBuiltCode;
    if (record.passMode == 0) {
        mode = kRingsMode;
        if (record.toolType == toolpath::kVBitToolType)
            result = -double(record.allowance) - toolSize(record, std::abs(step));
        spacing = static_cast<float>(record.stepOver);
        code = directionCodeOf(record.cutDirection);
    }
    // The rings of a tool without taper keep it one radius (and the allowance) off the walls
    // at every layer; a V-bit's wall moves in by result per layer.
    auto layerOffset = [&](std::int32_t i, double z) {
        // With a result of -0.5 the layers get -0.5, -1.0 and -1.5. The allowance is part of
        // result, so it is counted once per layer here.
        if (record.toolType == toolpath::kVBitToolType)
            return double(i) * result + result;
        return -double(record.allowance) - toolSize(record, std::abs(z));
    };
    const LayerRamp ramp = layerRampOf(record);
    const bool keep = record.keepDirection != 0;
    const std::vector<FlaggedContour> loaded = lstContours;

    for (std::int32_t i = 0; i < count; ++i) {
        currentPassZ = -double(record.startDepth) - double(i + 1) * step;
        generatePrimaryLayerPaths(helper, lstContours, record.singleRing, mode, record.hatchAngle,
                                  spacing, layerOffset(i, currentPassZ), nextRadius, ramp, i == 0,
                                  step, keep, code);
    }
    // currentPassZ is a member and keeps its value from an earlier run when the loop has no turns,
    // hence the separate test for a count of 0. In that case the bottom pass is also the first
    // layer.
    if (currentPassZ != -double(record.endDepth) || count == 0) {
        currentPassZ = -double(record.endDepth);
        const double bottom = record.toolType == toolpath::kVBitToolType
                                  ? double(count) * result - record.allowance - finishTaper(record)
                                  : layerOffset(count, currentPassZ) - finishTaper(record);
        generatePrimaryLayerPaths(helper, lstContours, record.singleRing, mode, record.hatchAngle,
                                  spacing, bottom, nextRadius, ramp, count == 0,
                                  record.finishStepDown, keep, code);
    }
    makeOutlineMeshes();
    makePathMesh(record);
    lstContours = loaded;
    return result;
}

// Offsets the region in two stages: layerRingContours first moves the outline to where the
// operation's sloped wall stands at this depth, then generateLayerPaths applies the tool's own
// offset m to that outline.
void MultiToolPocketPreviewBuilder::runToolLayers(double wallOffset, double finishOffset, double,
                                                  double layerSpacing, std::vector<Mesh *> region,
                                                  const ToolPassRecord &tool, float nextRadius)
{
    if (region.empty())
        return;
    lstContours.clear();
    for (Mesh *mesh : region) {
        FlaggedContour contour = contourFromMesh(mesh, true);
        if (!contour.points.empty())
            lstContours.push_back(std::move(contour));
    }
    if (lstContours.empty())
        return;
    toolpath::PathHelper &helper = clearedPathHelper();
    if (!hasCountableLayers(tool))
        return;

    const double g = std::abs(double(tool.stepDown));
    const double h = std::abs(double(tool.endDepth) - tool.startDepth);
    const auto count = static_cast<std::int32_t>(std::floor(h / g));

    std::int32_t mode = kNoPassesMode;
    double m = 0.0;
    double o = 0.0;
    std::int32_t code = kAsBuiltCode;
    if (tool.passMode == 0 || tool.passMode == 1) {
        mode = tool.passMode == 0 ? kRingsMode : kParallelMode;
        // Measured at the full depth h and used for all layers, so a tapered tool keeps its offset
        // for the deepest cut in the shallow layers as well.
        m = -double(tool.allowance) - toolSize(tool, h);
        o = tool.stepOver;
        code = directionCodeOf(tool.cutDirection);
    }
    const LayerRamp ramp = layerRampOf(tool);
    const bool keep = tool.keepDirection != 0;
    // Each layer's rings start from this untouched copy. Starting from lstContours, which the loop
    // overwrites, would add the wall offsets of the layers up.
    const std::vector<FlaggedContour> base = lstContours;
    // The operation's layer a depth lies in: a depth on a layer boundary belongs to the layer
    // above it.
    auto layerOf = [&](double depth) {
        // Without a usable spacing every depth counts as layer 0, which moves the wall by exactly
        // one wallOffset.
        if (!(layerSpacing != 0.0) || !std::isfinite(layerSpacing))
            return 0.0;
        // Layers count from 0. With a spacing of 2, depth 3 gives 1, and depth 4 gives 2, which
        // the boundary test lowers to 1. Depth 0 gives -1.
        double a = std::trunc(depth / layerSpacing);
        if (depth == a * layerSpacing)
            a -= 1.0;
        return a;
    };

    // With a step of 1.5 and an operation step of 2, the depths 1.5, 3 and 4.5 lie in layers 0, 1
    // and 2, so the wall moves by 1, 2 and 3 times wallOffset.
    for (std::int32_t i = 1; i <= count; ++i) {
        const double w = double(i) * g;
        lstContours =
            layerRingContours(base, o, (layerOf(w) + 1.0) * wallOffset, nextRadius, keep, code);
        currentPassZ = -double(tool.startDepth) - double(i) * g;
        generateLayerPaths(helper, lstContours, mode, tool.hatchAngle, o, m, nextRadius, ramp,
                           true, g, keep, code);
    }
    if (currentPassZ != -double(tool.endDepth) || count == 0) {
        // Takes the depth of the last whole layer, not the end depth. With no whole layer and a
        // usable spacing this is -1, the two wallOffset terms cancel, and only finishOffset is
        // left.
        const double e = layerOf(double(count) * g);
        lstContours =
            layerRingContours(base, o, e * wallOffset + wallOffset + finishOffset, nextRadius,
                              keep, code);
        currentPassZ = -double(tool.endDepth);
        generateLayerPaths(helper, lstContours, mode, tool.hatchAngle, o, m, nextRadius, ramp,
                           false, tool.finishStepDown, keep, code);
    }
    makeOutlineMeshes();
    makePathMesh(tool);
    lstContours = base;
}

// Unlike the region loops, this one starts a preview of its own: the previous preview and the
// settings list are dropped before the contours are checked, so an empty list still clears them.
void MultiToolPocketPreviewBuilder::runContourLayers(std::vector<FlaggedContour> contours,
                                                     const PocketOperationRecord &record,
                                                     float nextRadius)
{
    removePreviousPreview();
    lstSettings.clear();
    lstContours = std::move(contours);
    if (lstContours.empty())
        return;
    toolpath::PathHelper &helper = clearedPathHelper();
    double depth = 0.0;
    std::int32_t layers = 0;
    if (!evenLayers(record, depth, layers))
        return;
    const double w = layers > 0 ? depth / layers : 0.0;

    std::int32_t contourKind = kNoPassesMode;
    double offset = 0.0;
    // Kinds 0 and 1 offset to opposite sides: a tool size of 3 and an allowance of 0.25 give -3.25
    // and 3.25. Kind 6 follows the contour itself at offset 0. Other kinds only step currentPassZ.
    if (record.kind == 0 || record.kind == 1) {
        contourKind = toolpath::kContourPass;
        offset = record.kind == 0 ? -double(record.allowance) - toolSize(record, depth)
                                  : toolSize(record, depth) + record.allowance;
    } else if (record.kind == 6) {
        contourKind = toolpath::kContourPass;
    }

    toolpath::PassRequest request;
    request.mode = contourKind;
    request.fillAngle = record.hatchAngle;
    request.fillStep = 0.0;
    request.contourOffset = offset;
    request.secondRadius = nextRadius;
    request.useRamping = record.useRamping;
    request.rampDistance = record.rampingDistance;
    request.rampAngle = record.rampAngle;
    request.rampEntryAngle = record.rampAngle2;
    request.rampZ = record.rampingZ;
    request.keepDirection = record.keepDirection != 0;
    request.orderCode = kAsBuiltCode;
    request.retractPlaneZ = record.startZ;
    // A fill without spacing cuts nothing; the pass generator refuses it.
    const bool cuts = contourKind == toolpath::kContourPass;
    for (std::int32_t i = 0; i < layers; ++i) {
        currentPassZ = -double(record.startDepth) - w * double(i + 1);
        request.passZ = currentPassZ;
        request.firstPass = i == 0;
        request.layerStep = static_cast<float>(w);
        if (cuts)
            helper.generateSupportedPaths(lstContours, request);
    }
    // The even layers already end at the end depth when it lies below the start, so this pass goes
    // over that depth once more, with the finishing step as its layer step.
    if (record.enableLastLayer) {
        currentPassZ = -double(record.endDepth);
        request.passZ = currentPassZ;
        request.firstPass = false;
        request.layerStep = record.finishStepDown;
        if (cuts)
            helper.generateSupportedPaths(lstContours, request);
        Sigs::instance()->progressStep(++nProgressValue);
    }
    makeOutlineMeshes();
    makePathMesh(record);
}

// Works on every line mesh under the given one, not just the first as contourFromMesh does, and
// leaves no outline meshes for a further tool.
void MultiToolPocketPreviewBuilder::runMeshLayers(Mesh *mesh, const PocketOperationRecord &record)
{
    if (!mesh)
        return;
    loadContours({mesh});
    if (lstContours.empty())
        return;
    toolpath::PathHelper &helper = clearedPathHelper();
    double depth = 0.0;
    std::int32_t layers = 0;
    if (!evenLayers(record, depth, layers))
        return;
    const double layerStep = layers > 0 ? depth / layers : 0.0;

    // One size, taken at the full depth, serves all layers.
    const double size = meshToolSize(record, depth);
    std::int32_t contourKind = toolpath::kOneWayFillPass;
    double offset = 0.0;
    double spacing = 0.0;
    switch (record.kind) {
    case 0:
        contourKind = toolpath::kContourPass;
        offset = -double(record.allowance) - size;
        break;
    case 1:
        contourKind = toolpath::kContourPass;
        offset = record.allowance + size;
        break;
    case 3: {
        contourKind = toolpath::kZigZagFillPass;
        offset = -double(record.allowance) - size;
        const double width =
            2.0 *
            (record.toolType == toolpath::kEngravingToolType ? record.tipRadius : record.radius);
        // Here stepOver is a percentage of the tool width: radius 3 and stepOver 50 give 6 * 50 /
        // 100 = 3. Kind 4 uses the same field directly as a distance.
        spacing = width * record.stepOver / 100.0;
        break;
    }
    case 4:
        contourKind = toolpath::kOffsetClearingPass;
        offset = (record.toolType == toolpath::kVBitToolType ||
                  record.toolType == toolpath::kEngravingToolType)
                     ? -double(record.allowance) - size
                     : -double(record.radius);
        spacing = record.stepOver;
        break;
    case 5:
        contourKind = toolpath::kDrillPointPass;
        break;
    case 6:
        contourKind = toolpath::kContourPass;
        break;
    // Keeps the one-way fill with spacing 0, so cuts below is false and no paths are requested.
    default:
        break;
    }
    toolpath::PassRequest request;
    request.mode = contourKind;
    request.fillAngle = record.hatchAngle;
    request.fillStep = spacing;
    request.contourOffset = offset;
    request.keepDirection = record.keepDirection != 0;
    request.orderCode = kAsBuiltCode;
    request.retractPlaneZ = record.startZ;
    // Line fills and rings without a spacing cut nothing (the pass generator refuses them).
    const bool needsSpacing = contourKind == toolpath::kOneWayFillPass ||
                              contourKind == toolpath::kZigZagFillPass ||
                              contourKind == toolpath::kOffsetClearingPass;
    const bool cuts = !needsSpacing || spacing > 0.0;
    for (std::int32_t i = 1; i <= layers; ++i) {
        currentPassZ = -double(record.startDepth) - double(i) * layerStep;
        request.passZ = currentPassZ;
        request.layerStep = static_cast<float>(layerStep);
        if (cuts)
            helper.contoursForKind(lstContours, request);
    }
    makePathMesh(record);
}

} // namespace preview
