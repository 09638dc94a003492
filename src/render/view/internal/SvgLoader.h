#pragma once

#include <QString>

#include <functional>
#include <string>

class Mesh;

// Turns an SVG file into line meshes: a root named "svg file" (kind 256)
// with one child "SvgShape" (kind 2) per path, in millimetres in the XY
// plane, a drawing pixel being 1/72 inch. Reads through the import area
// (readSvgDrawing) and builds the meshes at once. GUI thread; no GL context
// needed.
class SvgLoader
{
public:
    // The root, owned by the caller, or null when the file cannot be read or
    // holds no segment; error then says why. progress gets stage 2 after
    // reading and 4 after the drawing was released.
    Mesh *load(const std::wstring &path, const std::function<void(int)> &progress = {},
               QString *error = nullptr);
    // The same from the file's bytes; name goes to the log.
    Mesh *loadData(const std::string &data, const std::string &name,
                   const std::function<void(int)> &progress = {}, QString *error = nullptr);
};
