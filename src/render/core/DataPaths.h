#pragma once

#include <string>

// UTF-8 path of an installation data file below <program folder>/data/predefines
// (textures, meshes), never relative to the working folder.
std::string predefinedDataPath(const std::string &relative);
