#pragma once

#include "../export/ExportSnapshot.h"

#include <string>
#include <vector>

namespace gcode {

// The ";@FNK|" header of a program made of these operations, from its BEGIN to its END record,
// every line ending in a line feed: machine, material, stock, work origin, program, unit, feed
// limit, one TOOL record per distinct tool (sorted by text), the summed processing time and
// one TOOLPATH record per operation and tool. Values are written unescaped, so a "|" in a name
// makes further fields as the readers expect; control characters in them become blanks, so no
// value can end its comment line. Never fails; any thread.
std::string writeGcodeHeader(const ExportProject &project,
                             const std::vector<ExportOperation> &operations);

} // namespace gcode
