#pragma once

#include <platform/Utf8.h>

#include <string>
#include <vector>

// True when a file or folder exists at the UTF-8 path. Invalid UTF-8 throws
// std::range_error ("bad conversion").
bool fileExists(const std::string &utf8Path);
// The whole file through a wide path. Throws std::runtime_error
// "Could not open file: <path>" when it cannot be opened.
std::string readTextFile(const std::wstring &path);
// Writes width * height * channels floats, headerless, in native byte order.
// A size mismatch or an unwritable path is reported on the log; nothing
// is thrown.
void writeFloatImageRaw(const std::string &path, const std::vector<float> &data, int width,
                        int height, int channels);
