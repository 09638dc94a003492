#pragma once

// The developer dump of a job's G-code lines (the debug generation writes it after its last
// pass).

#include <string>
#include <vector>

namespace toolpath {

// The dump's file name inside the folder the caller chooses.
inline constexpr const char kGcodeDebugFileName[] = "gcode_debug.txt";

// Writes the lines to filePath (UTF-8), each ended by "\n", the last included; no lines give an
// empty file. The file is replaced whole or not at all and is readable by its owner only; a
// link or anything but a regular file at the path is refused and left alone. Throws
// ToolpathError naming the path when the folder is missing (nothing is created then) or the
// write fails. Any thread; concurrent writes to one path leave one of them.
void saveGCodeLines(const std::vector<std::string> &lines, const std::string &filePath);

// saveGCodeLines into kGcodeDebugFileName inside folder, which must exist; returns the file's
// path.
std::string dumpGCodeLines(const std::vector<std::string> &lines, const std::string &folder);

} // namespace toolpath
