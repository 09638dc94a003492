#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <QString>

#include <functional>
#include <string>
#include <vector>

class Mesh;
struct SvgImage;

// Appends the end points of the accepted pieces of the cubic p0..p3, split
// in halves until the curve midpoint lies within tolerance of the chord
// (drawing pixels). Pieces below the twelfth split add nothing.
void flattenCubicBezier(std::vector<glm::vec2> &out, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2,
                        glm::vec2 p3, float tolerance, int depth);

// One polyline per path of the drawing, in drawing pixels: the start point,
// the flattened segments and, for a closed path, the start point again.
// Throws SvgReadError when the drawing flattens to more than kMaxSvgPoints.
std::vector<std::vector<glm::vec2>> svgPolylines(const SvgImage &image);

// The segments of a polyline as pairs of ends in millimetres, y up from the
// drawing's bottom edge at height pixels, z = 0.
std::vector<glm::vec3> svgSegmentsMm(const std::vector<glm::vec2> &polyline, float height);

// Turns an SVG file into line meshes: a root named "svg file" (kind 256)
// with one child "SvgShape" (kind 2) per path, in millimetres in the XY
// plane, a drawing pixel being 1/72 inch. GUI thread; no GL context needed.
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
