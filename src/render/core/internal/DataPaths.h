#pragma once

#include <string>

// The program folder in UTF-8 with a trailing "/", for joining file names onto.
std::string applicationDirWithSlash();
// UTF-8 path of an installation data file below <program folder>/data (icons,
// meshes, textures), never relative to the working folder.
std::string installDataPath(const std::string &relative);
// The same below <program folder>/data/predefines.
std::string predefinedDataPath(const std::string &relative);
