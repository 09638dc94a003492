#pragma once

#include <toolpath/fitting/PathGenParams.h>

#include <cstdint>
#include <vector>

class Chamfer2DPath;
class Chamfer3DPath;
class Contour2DPath;
class Contour3DPath;
class Drill2DPath;
class Drill3DPath;
class PathRamping;
class Paths;
class Pocket2DPath;
class Pocket3DPath;
class ProjectManager;
class Relief3DPath;
class RotationReliefPath;
class TangentialCutPath;
class Thread2DPath;
class Thread3DPath;
class Tool;
class VCarvePath;
class VToolPath;
struct MachineInfo;
namespace gcode {
struct ExportTool;
}
namespace toolpath {
struct Thread2DPathRequest;
struct Thread3DPathRequest;
} // namespace toolpath

// The generation requests of operation records, their tools' fields taken with the machine of
// the project given (read at each call, so a project opened meanwhile counts). The answers
// are OperationAnswers' codes. GUI thread.
class OperationRequests
{
public:
    // The project outlives these requests.
    explicit OperationRequests(ProjectManager &project);

    // The request fields of the tool (see cam::makeToolParams) and its library id.
    toolpath::PathGenParams makeToolParams(const Tool &tool) const;
    // The tool as the export and the program header read it.
    gcode::ExportTool exportTool(const Tool &tool) const;
    // params with the record's safe position and then its depths.
    static toolpath::PathGenParams withDepthAndSafePosition(toolpath::PathGenParams params,
                                                            const Paths &record);
    // The ramp of a clearing record into params, whose stepDown is already the tool's: 0, or
    // kRampingInvalid when half the step-down (or the entry's share of it) is longer than the
    // ramp.
    static std::int32_t applyRamping(toolpath::PathGenParams &params, const PathRamping &ramping);

    // The 2D pocket's requests, one per tool in list order (the first leads with the spiral):
    // 0, kNoTool or kRampingInvalid (requests then empty).
    std::int32_t pocket2DRequests(const Pocket2DPath &record,
                                  std::vector<toolpath::PathGenParams> &requests) const;
    // The request of a 2D contour's first tool with the record's tabs: 0, kNoTool or
    // kRampingInvalid.
    std::int32_t contour2DRequest(const Contour2DPath &record, toolpath::PathGenParams &p) const;
    // The request of a 3D contour's first tool, following its contours or (isShowStrategy2)
    // clearing inside them, each contour's own height the top of its depths: 0, kNoTool,
    // kStartBelowEnd or kRampingInvalid.
    std::int32_t contour3DRequest(const Contour3DPath &record, toolpath::PathGenParams &p) const;
    // The request of a drilling record's first tool: 0 or kNoTool.
    std::int32_t drill2DRequest(const Drill2DPath &record, toolpath::PathGenParams &p) const;
    std::int32_t drill3DRequest(const Drill3DPath &record, toolpath::PathGenParams &p) const;
    // The request of a chamfer record's first tool, the tool's cone giving the side offset and
    // the depths: 0, kNoTool, kWrongToolType or kToolAngleInvalid.
    std::int32_t chamfer2DRequest(const Chamfer2DPath &record, toolpath::PathGenParams &p) const;
    std::int32_t chamfer3DRequest(const Chamfer3DPath &record, toolpath::PathGenParams &p) const;
    // The thread run of the record's first tool: 0, kNoTool or kLayerCountInvalid.
    std::int32_t thread2DRequest(const Thread2DPath &record,
                                 toolpath::Thread2DPathRequest &request) const;
    std::int32_t thread3DRequest(const Thread3DPath &record,
                                 toolpath::Thread3DPathRequest &request) const;
    // One request per tool in list order: 0 or kNoTool (requests then empty).
    std::int32_t vToolRequests(const VToolPath &record,
                               std::vector<toolpath::PathGenParams> &requests) const;
    // The V-bit's request first, carving no deeper than the record's end depth, then one per
    // clearance tool when the record uses them, each with the clearing strategy and ramp: 0,
    // kNoTool (no V-bit leads the list) or kRampingInvalid (requests then empty).
    std::int32_t vCarveRequests(const VCarvePath &record,
                                std::vector<toolpath::PathGenParams> &requests) const;
    // The 3D relief's requests, one per tool in list order, each with its own tool's flute
    // length, allowance and finishing switch; the first also with the side allowance and the
    // rest-machining sources: 0, kNoTool, kRampingInvalid or the step-over refusal
    // (OperationAnswers::stepOverRefusal; requests then empty).
    std::int32_t relief3DRequests(const Relief3DPath &record,
                                  std::vector<toolpath::PathGenParams> &requests) const;
    // The 3D pocket's requests, one per tool in list order, each with its own tool's flute
    // length and allowances (a tool without an entry in the record's lists gets none); later
    // tools ramp in over their height below the start depth: 0, kNoTool, kRampingInvalid or
    // the step-over refusal (requests then empty).
    std::int32_t pocket3DRequests(const Pocket3DPath &record,
                                  std::vector<toolpath::PathGenParams> &requests) const;
    // The rotary relief's requests, one per tool in list order, each with its own tool's flute
    // length, allowance and finishing switch (a tool without an entry in the record's lists
    // gets none, and is no finishing tool); the first alone starts at the start point and
    // carries the side allowance and stock shape: 0, kNoTool, kRampingInvalid or the step-over
    // refusal (requests then empty).
    std::int32_t rotationReliefRequests(const RotationReliefPath &record,
                                        std::vector<toolpath::PathGenParams> &requests) const;
    // The request of a tangential cut's first tool: its tool fields, depths, safe position,
    // start position switch and the machine's feed limit; 0 or kNoTool.
    std::int32_t tangentialCutRequest(const TangentialCutPath &record,
                                      toolpath::PathGenParams &p) const;

private:
    const MachineInfo &machine() const;

    ProjectManager &m_project;
};
