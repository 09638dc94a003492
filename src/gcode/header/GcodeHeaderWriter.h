#pragma once

#include "../export/ExportSnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gcode {

// The ";@FNK|" header of a program made of these operations, from its BEGIN to its END record,
// every line ending in a line feed: machine, material, stock, work origin, program, unit, feed
// limit, one TOOL record per distinct tool (sorted by text), the summed processing time and
// one TOOLPATH record per operation and tool. Values are escaped (HeaderFields::escapeValue): no
// name can end its comment line or add a field, and the readers get every value back byte for
// byte. Never fails; any thread.
std::string writeGcodeHeader(const ExportProject &project,
                             const std::vector<ExportOperation> &operations);

// Header form of a number: six significant digits in general notation as Qt's 'g' format prints
// them: 100.5, 123457 for 123456.5, 1.23457e+06, 1e-05, 0 for -0; "nan", "inf", "-inf".
std::string headerNumber(double value);

// A tool number that two different tools of these operations share (their TOOL records differ):
// a program of them would load one tool for both and its readers keep only one. None when
// every number names one tool.
std::optional<std::int32_t> sharedToolNumber(const std::vector<ExportOperation> &operations);

} // namespace gcode
