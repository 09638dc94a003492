#pragma once

// What the header and the G-code writers read of a project and of its operation records with
// their stored toolpaths, as plain values: the export's snapshot, taken on the thread that owns
// the records.

#include "ToolpathStore.h"

#include <gcode/export/ExportSnapshot.h>
#include <geometry/Box3.h>

#include <string>

struct MachineInfo;
class Paths;
class ProjectData;
class Tool;

namespace cam {

// The project's machine, material, stock and origin; gridBox is the machine grid's world box
// (empty without a grid: no grid size), camVersion the program's version text.
gcode::ExportProject exportProject(const ProjectData &project, const Box3 &gridBox,
                                   const std::string &camVersion);
// The record's fields the header and the writers read, with these toolpaths (those the store
// keeps for it); a toolpath whose preview was gone when stored is left out.
gcode::ExportOperation exportOperation(const Paths &record, const ProjectData &project,
                                       const StoredLayers &toolpaths);
// The tool as the program reads it, its spindle speed held to what the machine runs.
gcode::ExportTool exportTool(const Tool &tool, const MachineInfo &machine);

} // namespace cam
