#pragma once

// A text dump of four-float records (pass points: x, y, z and the break flag) for looking at a
// generator's output outside the program: a count line, then one line per record, fixed
// notation with six decimals.

#include <glm/vec4.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace fbvh {

// Writes the records to fileName inside diagnosticsFolder, which must exist. fileName is a
// plain name (no folder part, not "." or ".."), so a dump never lands outside the folder. The
// text replaces the file whole through a temporary beside it, so a failed write keeps the old
// file; the file is readable by its owner only, and a link or anything but a regular file at
// the name is left alone. False, with nothing changed, when any of that fails or the records
// would make more than a gigabyte of text.
bool writePointListFile(const std::filesystem::path &diagnosticsFolder,
                        const std::string &fileName, const std::vector<glm::vec4> &records);

// The file's text for the records, in every locale.
std::string pointListText(const std::vector<glm::vec4> &records);

} // namespace fbvh
