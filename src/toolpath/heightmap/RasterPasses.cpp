#include "FBVH.h"

#include <cmath>
#include <stdexcept>

namespace fbvh {

void FBVH::roughingPasses(Box3 boundsBox, std::int32_t scanDirection, bool finishing)
{
    if (!partGrid || !knifeMap)
        throw std::invalid_argument("raster passes need the part grid and the tool map");
    if (!(cellSize > 0.0f) || !(stepOver / cellSize >= 1.0f) || !std::isfinite(stepOver / cellSize))
        throw std::invalid_argument("raster passes need a step-over of at least one cell");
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
        return;
    }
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
    partBounds = scanBox;
}

} // namespace fbvh
