#pragma once

// What an operation job hands back: its code, the toolpaths of each tool and their estimate.

#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QImage>

#include <glm/vec3.hpp>

#include <array>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gcode {
struct ExportImage;
}

namespace cam {

// The toolpaths of one run by the layer (tool) that made them, first tool 0. Shared because
// the store, the preview meshes and the export read the same immutable values.
using ToolpathLayers = std::map<std::int32_t, std::vector<std::shared_ptr<const toolpath::Toolpath>>>;

// The drill shown at a hole: a marker of the tool's radius at the hole's centre, placed with
// the first tool's toolpaths just before the one of index beforePath.
struct DrillMark
{
    glm::vec3 pivot{0.0f};
    float radius = 0.0f;
    std::size_t beforePath = 0;
};

// A laser image's engraving: its picture at one pixel per line interval (RGBA8888, top row
// first) on a plane whose second corner is the top-left one, where the picture's line 0 begins,
// and the same picture as the raster writer reads it.
struct LaserPlate
{
    std::array<glm::vec3, 4> plane{};
    QImage picture;
    std::shared_ptr<const gcode::ExportImage> raster;
};

struct OperationResult
{
    std::int32_t code = toolpath::kGenerationDone;
    ToolpathLayers passes;
    // The request of every group generated, in generation order.
    std::vector<toolpath::PathGenParams> passParams;
    // Seconds the machine takes for the passes.
    double processingTime = 0.0;
    std::vector<DrillMark> drillMarks;
    // For the carvings: where the V-bit's flat tip fitted the groups (a toolpath::TipFit, kept
    // a number so the carving engine's headers stay out of here), and the English reason of a
    // refusal.
    std::int32_t tipFit = 0;
    std::string refusal;
    // For the shape runs: the ids of the chosen shapes whose group the first tool cut nowhere
    // (an outline narrower than the tool) and no further tool cut in either, in machining
    // order.
    std::vector<std::string> uncutShapes;
    // A laser image's plates, with the first layer after its toolpaths.
    std::vector<LaserPlate> plates;

    bool empty() const { return passes.empty() && drillMarks.empty() && plates.empty(); }
};

// One preview of a result, in the order the record names them: a toolpath, or (path null) the
// drill marker mark among the first layer's toolpaths, or a laser image's plate.
struct ResultEntry
{
    std::int32_t layer = 0;
    std::shared_ptr<const toolpath::Toolpath> path;
    const DrillMark *mark = nullptr;
    const LaserPlate *plate = nullptr;
};
// The result's previews in that order; the entries point into made.
std::vector<ResultEntry> resultEntries(const OperationResult &made);

} // namespace cam
