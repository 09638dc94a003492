/*
 * Writes two small complete programs and the raster line that the outline program is built from.
 * The raster writer leaves out a repeated G1, and the outline writer leaves out repeated points;
 * both rely on file-level variables that outlive a call. The marked point program keeps its state
 * local. Points come with their height in y, so x and z are written as X and Y.
 */
#include "internal/ShortPrograms.h"

#include "internal/WriterText.h"

#include <toolpath/fitting/PathGenParams.h>

#include <cmath>

namespace gcode {

namespace {

// Set again by every rapid raster point; the first burning point after it opens with "G1 ".
bool rasterRapidSinceBurn = true;
glm::vec3 outlineLastPoint(0.0f, -1.0f, 0.0f);

} // namespace

void writeRasterPoint(std::string &out, double x, double y, int power)
{
    if (power == 0) {
        out += "G0 X" + formatCoordinate(x, 100) + " Y" + formatCoordinate(y, 100) + " S0\n";
        rasterRapidSinceBurn = true;
        return;
    }
    // G1 stays in force until the next G0, so powers 0, 50, 60 give a "G0" line, a "G1" line and
    // then a bare "X.. Y.. S60".
    if (rasterRapidSinceBurn) {
        out += "G1 ";
        rasterRapidSinceBurn = false;
    }
    out += "X" + formatCoordinate(x, 100) + " Y" + formatCoordinate(y, 100) + " S"
        + formatSmallInteger(static_cast<unsigned>(power)) + "\n";
}

std::string writeLaserOutlineProgram(const std::vector<std::vector<glm::vec3>> &polylines)
{
    std::string out;
    // The program starts and ends at the first point, so without one there is no text.
    if (polylines.empty() || polylines.front().empty())
        return out;
    out += "G90\n";
    appendShortest(out, "G0 X0 Y0 F{}\n", 1);
    out += "M3 S0\n";
    const glm::vec3 first = polylines.front().front();
    writeRasterPoint(out, first.x, first.z, 0);
    for (const auto &polyline : polylines) {
        for (const glm::vec3 &point : polyline) {
            // Only an exact repeat of the preceding point is skipped, also where one polyline
            // starts at the end of the last.
            if (point != outlineLastPoint)
                writeRasterPoint(out, point.x, point.z, 100);
            outlineLastPoint = point;
        }
    }
    // Burns back to the first point to close the outline.
    writeRasterPoint(out, first.x, first.z, 100);
    out += "M5\nG0 X0 Y0 Z0\n";
    return out;
}

std::string writeMarkedPointProgram(const ToolpathGeometry &geometry,
                                    const toolpath::PathGenParams &params)
{
    std::string out = "G28\nG90\n";
    const std::size_t n = geometry.positions.size();
    bool havePrevious = false;
    float previousZ = 0.0f;
    auto writePoint = [&](std::size_t i) {
        // Read only for its index check: the points come in pairs, and a last point without a
        // partner throws here.
        geometry.positions.at(i + 1);
        const glm::vec3 p = geometry.positions.at(i);
        const bool rapid = toolpath::isTravel(geometry.kinds.at(i));
        const char *g = rapid ? "G0" : "G1";
        const float f = rapid ? params.feedRate : params.plungeFeedRate;
        // Z is left out while the height stays the same; the first point has nothing to compare
        // with and writes it.
        if (havePrevious && std::fabs(p.y - previousZ) < 1e-7f)
            appendShortest(out, "{} X{} Y{} F{}\n", g, p.x, p.z, f);
        else
            appendShortest(out, "{} X{} Y{} Z{} F{}\n", g, p.x, p.z, p.y, f);
        havePrevious = true;
        previousZ = p.y;
    };
    for (std::size_t i = 0; i < n; i += 2)
        writePoint(i);
    // An odd count has already thrown, so n is at least 4 here. With 6 points the loop writes 0, 2
    // and 4, and this adds 3.
    if (n > 2)
        writePoint(n - 3);
    out += "M2";
    return out;
}

} // namespace gcode
