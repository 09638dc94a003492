/*
 * Builds fixed input for the export in memory, with the same values on each call. Small builders
 * fill in a project, a tool or a milling operation, and others make paths or an image plane, which
 * polyline() and imagePlane() wrap as toolpaths. severalOperations() puts these together into one
 * list that mixes milling, laser, rotary and knife work. Paths are copied when wrapped, so a path
 * has to be complete before it goes to polyline().
 */
#include "ExportOperations.h"

#include <project/PathType.h>

#include <cmath>

namespace gcodetest {

using gcode::ExportOperation;
using gcode::ExportToolpath;

const glm::vec3 kGrid(300.0f, 60.0f, 80.0f);

gcode::ExportProject project(bool arcFitting)
{
    gcode::ExportProject p;
    p.machineId = "SV-4";
    p.stockLength = 100.0;
    p.arcFitting = arcFitting;
    p.gridSize = kGrid;
    return p;
}

gcode::ExportTool tool(std::int32_t number, const char *name)
{
    gcode::ExportTool t;
    t.number = number;
    t.name = name;
    t.type = 1;
    t.diameter = 3.0;
    t.stepDown = 1.0;
    t.spindleSpeed = 12000;
    t.feedRate = 800;
    t.plungeFeedRate = 300;
    return t;
}

ExportToolpath polyline(const TestPath &path)
{
    ExportToolpath mesh;
    mesh.path = std::make_shared<const toolpath::Toolpath>(path);
    return mesh;
}

// The toolpaths stay empty; the caller fills them in, by index.
ExportOperation milling(std::int32_t type, const char *name, std::vector<gcode::ExportTool> tools)
{
    ExportOperation o;
    o.type = type;
    o.name = name;
    o.tools = std::move(tools);
    o.safeZ = kSafeZ;
    o.startZ = kStartZ;
    return o;
}

TestPath rotaryTurn()
{
    TestPath t;
    // X steps by whole groups of four points (0, 0.5, 1) because k / 4 divides integers, while Y
    // and Z go round a circle of radius 12.
    for (int k = 0; k < 12; ++k) {
        const double radians = double(k) * 0.5;
        t.append({0.5f * static_cast<float>(k / 4), 12.0f * static_cast<float>(std::sin(radians)),
                  12.0f * static_cast<float>(std::cos(radians))},
                 k < 2 ? gcodetest::kTravel : gcodetest::kCut);
        // One angle for each point, in step with the circle: 0.5 radians is 28.648 degrees, so the
        // angle grows by 28648 thousandths of a degree.
        t.aAngles.push_back(k * 28648);
    }
    return t;
}

TestPath knifePocket()
{
    TestPath t = gcodetest::pocketWithLiftsAndTabs();
    // Only the values change, so there are as many angles as the pocket came with. They climb from
    // 0 to 90 in steps of 15, then drop back to 0 at every seventh.
    for (std::size_t k = 0; k < t.knifeAngles.size(); ++k)
        t.knifeAngles[k] = double(k % 7) * 15.0;
    return t;
}

const std::vector<std::string> kPicture = {"#...", "..##"};

ExportToolpath imagePlane()
{
    auto image = std::make_shared<gcode::ExportImage>();
    image->pixels = gcodetest::imagePixels(kPicture);
    // Width, height and bytes per line are written out by hand and must follow kPicture: 4 pixels
    // of 4 bytes make 16 bytes a line.
    image->width = 4;
    image->height = 2;
    image->bytesPerLine = 16;
    ExportToolpath mesh;
    // 2 mm by 1 mm for 4 by 2 pixels, which makes each pixel 0.5 mm square.
    mesh.planeCorners = {{10, 19, 0}, {10, 20, 0}, {12, 20, 0}, {12, 19, 0}};
    mesh.image = image;
    return mesh;
}

std::vector<ExportOperation> severalOperations()
{
    std::vector<ExportOperation> ops;
    ExportOperation pocket =
        milling(PathType::kPocket2D, "Pocket", {tool(1, "Flat"), tool(2, "Ball")});
    pocket.toolpaths[0] = {polyline(gcodetest::pocketWithLiftsAndTabs())};
    pocket.toolpaths[1] = {polyline(gcodetest::arcsBothWays()),
                           polyline(gcodetest::reliefWithSlopesAndWalls())};
    ops.push_back(pocket);

    // The laser operations don't go through milling(): they have no tools and keep the default
    // heights.
    ExportOperation vector;
    vector.type = PathType::kLaserVector;
    vector.name = "Outline";
    vector.vectorSettings.speed = 600.0f;
    vector.vectorSettings.laserPower = 40.0f;
    vector.vectorSettings.passes = 2;
    vector.vectorSettings.zOffset = 0.25f;
    vector.toolpaths[0] = {polyline(gcodetest::arcsBothWays())};
    ops.push_back(vector);

    ExportOperation image;
    image.type = PathType::kLaserImage;
    image.name = "Photo";
    image.imageSettings.speed = 1200.0f;
    image.imageSettings.laserPower = 50.0f;
    // Equal to the pixel height of imagePlane(), so one laser line falls to each picture line.
    image.imageSettings.lineInterval = 0.5f;
    image.toolpaths[0] = {imagePlane()};
    ops.push_back(image);

    ExportOperation rotary = milling(PathType::kRotationRelief, "Rotary", {tool(3, "Long")});
    rotary.toolpaths[0] = {polyline(rotaryTurn())};
    ops.push_back(rotary);

    ExportOperation knife = milling(PathType::kTangentialCut, "Knife", {tool(4, "Blade")});
    knife.toolpaths[0] = {polyline(knifePocket())};
    ops.push_back(knife);

    TestPath turned = gcodetest::reliefWithSlopesAndWalls();
    // Set before polyline() copies the path; a later change would not reach the operation.
    turned.rotationAngle = 45.0;
    ExportOperation fourAxis = milling(PathType::kRotation4D, "Four axis", {tool(1, "Flat")});
    fourAxis.toolpaths[0] = {polyline(turned)};
    ops.push_back(fourAxis);

    ExportOperation relief = milling(PathType::kRelief3D, "Relief", {tool(2, "Ball")});
    relief.finishing = true;
    relief.toolpaths[0] = {polyline(gcodetest::reliefWithSlopesAndWalls())};
    ops.push_back(relief);
    return ops;
}

} // namespace gcodetest
