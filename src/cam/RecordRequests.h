#pragma once

// An operation record, its tools and the project's machine as the generators' requests: the
// shared field rules of every milling operation and the 2D pocket's own. Plain functions of
// the records; any thread that owns them.

#include <project/MachineInfo.h>
#include <project/Tool.h>
#include <project/operation/PathRamping.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/laser/LaserEngravingSettings.h>

#include <QList>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class Chamfer2DPath;
class Thread2DPath;
class Thread3DPath;
class Chamfer3DPath;
class Contour2DPath;
class Contour3DPath;
class Drill2DPath;
class Drill3DPath;
class LaserImagePath;
class LaserVectorPath;
class Paths;
class Pocket2DPath;
class Relief3DPath;
class VCarvePath;
class VToolPath;
struct SupportTabInfo;

namespace toolpath {
struct Thread2DPathRequest;
struct Thread3DPathRequest;
} // namespace toolpath

namespace cam {

// Answers of the request rules besides the generators' own codes.
constexpr std::int32_t kRampingInvalid = -3; // the ramp cannot be cut with a tool's step-down
constexpr std::int32_t kNoTool = -5;
constexpr std::int32_t kWrongToolType = -4;     // a chamfer needs a V-bit or an engraving tool
constexpr std::int32_t kToolAngleInvalid = -20; // a chamfer tool's half angle is not in (0, 90)
constexpr std::int32_t kNoVBit = -42;           // a carving without a V-bit among its tools
constexpr std::int32_t kLayerCountInvalid = -21; // a layered thread of fewer than one layer
constexpr std::int32_t kStartBelowEnd = -22; // the start depth lies 0.001 mm or more below the end

// A record's switch copied through its table of accepted values; any other value leaves the
// request's default.
inline void mapSwitch(std::int32_t &field, int value,
                      std::initializer_list<std::pair<int, int>> table)
{
    for (const auto &[from, to] : table)
        if (value == from) {
            field = to;
            return;
        }
}

// The entry of a per-tool list, or the default where the list is short.
template <typename List, typename Value>
Value toolEntry(const List &list, int index, Value fallback)
{
    return index >= 0 && index < list.size() ? Value(list[index]) : fallback;
}

// The machine's feed limit into the request; a project without a machine has none and the
// request keeps its default, which the time estimate needs.
inline void applyMachineFeedLimit(toolpath::PathGenParams &p, const MachineInfo &machine)
{
    if (machine.maxFeedRate > 0.0 && std::isfinite(machine.maxFeedRate))
        p.maxFeedRate = machine.maxFeedRate;
}

// The clearing strategy of a pocketing record into its request: cutting direction, order, rings
// or parallel passes with their direction and angle, and the offset.
template <typename Record>
void applyClearingStrategy(toolpath::PathGenParams &p, const Record &record)
{
    mapSwitch(p.workDirection, record.getPathDirection(), {{0, 0}, {1, 1}});
    mapSwitch(p.pathOrder, record.getPathOrder(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    mapSwitch(p.pathKind, record.getPocketStrategy(),
              {{0, toolpath::Offset}, {1, toolpath::TwoWay}});
    mapSwitch(p.clearDirection, record.getDirection(), {{0, 3}, {1, 2}, {2, 1}, {3, 0}});
    p.parallelAngle = static_cast<float>(record.getParallelAngle());
    p.offset = static_cast<float>(record.getPositionOffset());
}

// The request fields of the tool, its spindle speed held to what the machine runs, and its
// library id.
toolpath::PathGenParams makeToolParams(const Tool &tool, const MachineInfo &machine);
// params with the record's safe position and then its depths.
toolpath::PathGenParams withDepthAndSafePosition(toolpath::PathGenParams params,
                                                 const Paths &record);
// The ramp of a clearing record into params, whose stepDown is already the tool's: 0, or
// kRampingInvalid when half the step-down (or the entry's share of it) is longer than the
// ramp.
std::int32_t applyRamping(toolpath::PathGenParams &params, const PathRamping &ramping);

// One request per tool in list order: fill(tool, i) gives the tool's fields, then the record's
// ramp and, where given, afterRamp(request, i) may refuse with its code; every request takes the
// machine's feed limit. 0, kNoTool, kRampingInvalid or afterRamp's code (requests then empty).
template <typename Fill, typename AfterRamp>
std::int32_t perToolRequests(const QList<Tool *> &tools, const PathRamping &ramping,
                             const MachineInfo &machine,
                             std::vector<toolpath::PathGenParams> &requests, Fill fill,
                             AfterRamp afterRamp)
{
    requests.clear();
    if (tools.isEmpty())
        return kNoTool;
    for (int i = 0; i < tools.size(); ++i) {
        if (!tools[i]) {
            requests.clear();
            return kNoTool;
        }
        toolpath::PathGenParams p = fill(*tools[i], i);
        if (applyRamping(p, ramping) != 0) {
            requests.clear();
            return kRampingInvalid;
        }
        if (const std::int32_t refused = afterRamp(p, i)) {
            requests.clear();
            return refused;
        }
        applyMachineFeedLimit(p, machine);
        requests.push_back(std::move(p));
    }
    return 0;
}

// The 2D pocket's requests, one per tool in list order (the first leads with the spiral):
// 0, kNoTool or kRampingInvalid (requests then empty).
std::int32_t pocket2DRequests(const Pocket2DPath &record, const MachineInfo &machine,
                              std::vector<toolpath::PathGenParams> &requests);

// A holding tab of a record as the request carries it.
toolpath::SupportTabItem supportTabItem(const SupportTabInfo &tab);

// A contour record's helical entry and retract and its ramp into the request: 0, or
// kRampingInvalid.
template <typename Record>
std::int32_t applyEntryAndRetract(toolpath::PathGenParams &p, const Record &record)
{
    p.useHelix = record.useHelix;
    p.helixStartOffset = record.helixStartOffset;
    p.useHelixRetract = record.useHelixRetract;
    p.retractLayerDepth = record.retractLayerDepth;
    return applyRamping(p, record.getRamping()) != 0 ? kRampingInvalid : 0;
}

// The retract cycle both drilling records share into the request, which then drills.
template <typename Record>
void applyDrillCycle(toolpath::PathGenParams &p, const Record &record)
{
    mapSwitch(p.retractMode, record.getRetractPosition(), {{0, 0}, {1, 1}, {2, 2}});
    p.retractZ = static_cast<float>(record.getRetractZ());
    p.retractDistance = static_cast<float>(record.getRetractDistance());
    p.pathKind = toolpath::Drill;
}

// The 2D profile's request of its first tool, with the record's side, tabs, helices and
// ramp: 0, kNoTool or kRampingInvalid.
std::int32_t contour2DRequest(const Contour2DPath &record, const MachineInfo &machine,
                              toolpath::PathGenParams &p);
// The 2D drilling's request of its first tool and retract cycle: 0 or kNoTool.
std::int32_t drill2DRequest(const Drill2DPath &record, const MachineInfo &machine,
                            toolpath::PathGenParams &p);
// The 3D drilling's the same, with the record's depth offset below each hole's bottom.
std::int32_t drill3DRequest(const Drill3DPath &record, const MachineInfo &machine,
                            toolpath::PathGenParams &p);

// The request of a chamfer record's first tool, the tool's cone giving the side offset and the
// depths: 0, kNoTool, kWrongToolType or kToolAngleInvalid. The 3D record's depths are counted
// from each object's own top.
std::int32_t chamfer2DRequest(const Chamfer2DPath &record, const MachineInfo &machine,
                              toolpath::PathGenParams &p);
std::int32_t chamfer3DRequest(const Chamfer3DPath &record, const MachineInfo &machine,
                              toolpath::PathGenParams &p);

// The V-carve's requests: the V-bit's first, carving no deeper than the record's end depth,
// then one per clearance tool when the record uses them, each with the clearing strategy and
// ramp: 0, kNoTool, kNoVBit (no V-bit leads the list) or kRampingInvalid (requests then
// empty).
std::int32_t vCarveRequests(const VCarvePath &record, const MachineInfo &machine,
                            std::vector<toolpath::PathGenParams> &requests);

// The 3D contour's request of its first tool, following its contours or (isShowStrategy2)
// clearing inside them, each contour's own height the top of its depths, with the record's
// tabs, helices and ramp: 0, kNoTool, kStartBelowEnd or kRampingInvalid.
std::int32_t contour3DRequest(const Contour3DPath &record, const MachineInfo &machine,
                              toolpath::PathGenParams &p);

// The 3D relief's requests, one per tool in list order, each tool's own allowance, finishing
// and flute; the first also names the record's rest-machining sources: 0, kNoTool or
// kRampingInvalid (requests then empty).
std::int32_t relief3DRequests(const Relief3DPath &record, const MachineInfo &machine,
                              std::vector<toolpath::PathGenParams> &requests);

// The V-tool's requests, one per tool in list order: 0 or kNoTool (requests then empty).
std::int32_t vToolRequests(const VToolPath &record, const MachineInfo &machine,
                           std::vector<toolpath::PathGenParams> &requests);

// The thread run of a thread record's first tool: 0, kNoTool or kLayerCountInvalid. The 3D
// record's also carries its allowance below the faces.
std::int32_t thread2DRequest(const Thread2DPath &record, const MachineInfo &machine,
                             toolpath::Thread2DPathRequest &request);
std::int32_t thread3DRequest(const Thread3DPath &record, const MachineInfo &machine,
                             toolpath::Thread3DPathRequest &request);

// The settings of a laser run from its record, as its job and its export read them.
toolpath::ImageEngravingSettings imageEngravingSettings(const LaserImagePath &record);
toolpath::VectorEngravingSettings vectorEngravingSettings(const LaserVectorPath &record);

} // namespace cam
