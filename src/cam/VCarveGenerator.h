#pragma once

// The carvings (V-carve and V-tool) as a headless operation: the selected closed line drawings
// in the work frame, grouped into outer outlines with their holes, each group carved by the
// engine into layers of polylines, one toolpath per tool with its time estimate.

#include "LineShape.h"
#include "OperationResult.h"

#include <geometry/ClipTypes.h>
#include <toolpath/Toolpath.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/vcarve/VCarveLayers.h>
#include <toolpath/vcarve/VCarveOptions.h>

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class JobContext;

namespace cam {

// The engine calls a carving makes: grouping outlines into outer outlines with their holes,
// and carving one group into layers, which ends with JobCancelled once the job (may be null) is
// stopped. Both may throw; ToolpathArgumentError for values the engine refuses. Called on the
// run's thread.
struct VCarveEngine
{
    std::function<std::vector<Clip::PathsD>(const Clip::PathsD &outlines)> group;
    std::function<std::vector<toolpath::VCarveLayer>(
        const Clip::PathsD &group, const toolpath::VCarveLimits &limits,
        const std::vector<toolpath::PathGenParams> &records,
        const toolpath::MedialAxisOptions &medial, const toolpath::ChainOrderOptions &chains,
        const JobContext *job)>
        carve;
};

// The grouping and carving of the toolpath engine.
VCarveEngine defaultVCarveEngine();

struct VCarveInput
{
    // One request per tool in the operation's tool order; the last V-bit (tool type 2) sets the
    // angle, depths and step.
    std::vector<toolpath::PathGenParams> requests;
    // The chosen objects; their closed line drawings are carved.
    std::vector<LineShape> shapes;
    // Maps the world into the current coordinate node's frame; without a node nothing is
    // carved.
    glm::mat4 workFrame{1.0f};
    bool hasWorkFrame = true;
    // 0 the segment Voronoi medial axis, 1 OpenCASCADE's.
    std::uint32_t medialMethod = 0;
    VCarveEngine engine = defaultVCarveEngine();
};

// The closed outlines of the line drawings in the frame, every path of each outline's union
// kept (a self-touching outline splits into lobes and holes, which the grouping nests again),
// on a grid of 0.001 mm for the segment Voronoi axis, 0.01 mm for OpenCASCADE's. Ends further
// apart than 0.1 in x or y leave a drawing open: it is not carved.
Clip::PathsD carvedOutlines(const std::vector<LineShape> &shapes, const glm::mat4 &workFrame,
                            std::uint32_t medialMethod = 0);
// The outlines as the engine carves them with the medial method: simplified to within 0.002 mm
// for the segment Voronoi axis, 0.01 mm for OpenCASCADE's, every path's ends kept.
Clip::PathsD simplifiedOutlines(const Clip::PathsD &outlines, std::uint32_t medialMethod = 0);
// Seconds to cut the polylines of one tool with its record (rapid, feed and plunge rates in
// mm/min); 0 without polylines.
double carvingTime(const std::vector<toolpath::VCarvePolyline> &polylines,
                   const toolpath::PathGenParams &record);
// The preview segments of one tool's polylines: a cut segment (kind Cut, retract flag 0) per
// point pair, closing a closed polyline that does not end at its start, and a link segment
// (kind Rapid, flag 1 on both points) between polylines that do not meet.
toolpath::Toolpath carvingPath(const std::vector<toolpath::VCarvePolyline> &polylines);

// Carves the input: kGenerationDone with one toolpath per tool that cut (layer = tool index,
// maybe none), kNoMachinableRegion (no coordinate node, no closed outline, no V-bit) or
// kInvalidRequest (the engine refused the tool or step values), the English reason in
// refusal; tipFit tells where the V-bit's flat tip fitted. Progress a step per group; Stop
// between groups and inside one (JobCancelled). Throws what the engine throws besides
// ToolpathArgumentError. The groups are carved one after the other
// on the calling thread, so the result does not depend on threads. Any thread; the input is
// the caller's.
OperationResult generateVCarve(const VCarveInput &input, JobContext &job);

} // namespace cam
