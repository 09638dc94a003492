#pragma once

// What the G-code export needs of a project, as plain values. The work area takes this snapshot
// on the GUI thread from the project, its operation records and their preview meshes; the
// export then runs on any thread without the project model or the scene. Texts are UTF-8,
// lengths mm, angles degrees, feeds mm/min.

#include <toolpath/Toolpath.h>
#include <toolpath/laser/LaserEngravingSettings.h>

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gcode {

// The project values the header names (the project's machine, stock and material records).
struct ExportProject
{
    std::string machineId;     // the machine's "g_ID"
    std::string machineName;   // its "model"
    std::string materialId;    // the stock size record's ("materialspec") "gId"
    std::string materialName3; // the stock size record's "materialName"
    std::string materialName1; // the material's "name"
    std::string materialName2; // the material object's "materialSubcategoryName"
    std::string materialUuid1; // the material's "id"
    bool cuboidStock = true;   // the stock's StockShape is not 0
    double stockLength = 0.0;
    double stockWidth = 0.0;
    double stockHeight = 0.0;
    double stockDiameter = 0.0;
    // The origin point of the design item of the current machining angle, or else the
    // project's origin point.
    std::int32_t originId = 0;
    std::string camVersion;   // "Version/version" of setting.ini beside the program
    double maxFeedRate = 0.0; // the machine's "maxFeedRate"
    bool arcFitting = false;  // the project's arc-fitting switch
    // Size of the work area's ground grid: rotary toolpaths end parked beyond it in Y.
    glm::vec3 gridSize{0.0f};
    // Height of the stock's top in the program's frame (mm); none when it is not known. The
    // rapids between cuts must run above it.
    std::optional<double> stockTop;
};

// One tool of an operation, as the project's Tool record holds it.
struct ExportTool
{
    std::int32_t number = 0;
    std::string id; // the library id ("gID")
    std::string name;
    std::int32_t type = 0; // 0 ball nose, 1 flat end, 2 V-bit ... 7 tapered ball nose
    double handleDiameter = 0.0;
    double stickoutLength = 0.0;
    double shoulderLength = 0.0;
    double fluteLength = 0.0;
    double diameter = 0.0;
    double tipDiameter = 0.0;
    double cornerRadius = 0.0;
    double angle = 0.0;
    double halfAngle = 0.0;
    double stepDown = 1.0;
    double stepOver = 1.0;
    std::int32_t spindleSpeed = 0; // rpm
    std::int32_t feedRate = 0;
    std::int32_t plungeFeedRate = 0;
    bool coolant = false;
};

// The picture of a laser image preview as its texture holds it, line 0 first: pixels of
// bytesPerPixel bytes (3 or 4) whose first three are the colour components.
struct ExportImage
{
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
    int bytesPerPixel = 4;
};

// One preview mesh of an operation.
struct ExportToolpath
{
    // The mesh is a toolpath polyline (mesh kind 4, "gcode_polyline"): only those are written
    // for the operations without a writer of their own.
    bool polylineMesh = true;
    // The toolpath value of a toolpath polyline, shared with the scene's preview; null when the
    // mesh holds another geometry.
    std::shared_ptr<const toolpath::Toolpath> path;
    // A laser image's plane: its corners in the plane's order, the second being where the
    // picture's line 0 begins; empty when the mesh holds no plane.
    std::vector<glm::vec3> planeCorners;
    // The plane's picture; null for a plane without one.
    std::shared_ptr<const ExportImage> image;
};

// One operation record: its type code (Paths::getType, see PathType), what the header and the
// writer parameters read of it, and its preview meshes.
struct ExportOperation
{
    std::int32_t type = 0;
    std::string name;
    std::vector<ExportTool> tools;
    double processingTime = 0.0; // seconds
    double pathAngle = -1.0;     // the rotary preset angle; -1 none

    // Milling operations: depth, safe position and the fields some types add.
    float startDepth = 0.0f;
    float endDepth = 5.0f;
    float finishStepDown = 1.0f;
    float safeZ = 15.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float startZ = 15.0f; // the retract height between cuts
    // The record's start-position switch under whichever key its type keeps it; false for the
    // types without one.
    bool enableStartPosition = false;
    float tabHeight = 0.001f;  // 2D contour: the support tabs' "tabsHeight"
    bool finishing = false;    // 3D relief: the first entry of "finishing"
    double threadPitch = 0.0;  // threads: "luoJu"
    float rampDistance = 1.0f; // 2D contour: "rampingdistance"
    float rampAngle = 1.0f;    // 2D contour: the ramp angle its dialog applied (radians)

    // Laser operations, filled as the laser job builders fill them.
    toolpath::ImageEngravingSettings imageSettings;
    toolpath::VectorEngravingSettings vectorSettings;

    // The four-axis job: the program it keeps for its current tools and its path state.
    bool fourAxisJob = false;
    std::string fourAxisProgram;
    std::int32_t pathState = 0;

    // Preview meshes by the index of the tool they were made with (the keys of the record's
    // "gcodemeshuuidmap"), each list in the map's order. Meshes no longer in the scene are left
    // out.
    std::map<std::int32_t, std::vector<ExportToolpath>> toolpaths;

    // A laser image or laser vector operation.
    bool isLaser() const;
};

} // namespace gcode
