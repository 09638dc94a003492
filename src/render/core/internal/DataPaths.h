#pragma once

#include <string>

// UTF-8 path of an installation data file below <program folder>/data (icons,
// meshes, textures), never relative to the working folder.
std::string installDataPath(const std::string &relative);
// The same below <program folder>/data/predefines.
std::string predefinedDataPath(const std::string &relative);
