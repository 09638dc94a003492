#pragma once

#include <glm/vec2.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// One subpath: the start point, then three points per cubic segment (two
// control points and the end point). Lines, quadratic curves, arcs and basic
// shapes all arrive as cubic segments.
struct SvgPath
{
    std::vector<glm::vec2> points;
    bool closed = false;
};

// The subpaths of one drawing element, in path order.
struct SvgShape
{
    std::vector<SvgPath> paths;
};

// A drawing in pixels of 1/72 inch, y pointing down, every transform, view box
// and unit applied.
struct SvgImage
{
    float width = 0.0f;
    float height = 0.0f;
    std::vector<SvgShape> shapes;
    // The outermost size is not in physical units (px, no unit, percent or
    // missing): editors mean 1/96 inch by a pixel, so such drawings come out
    // larger than they show there.
    bool sizeInPixels = false;
};

class SvgReadError : public std::runtime_error
{
public:
    enum class Kind { NotXml, NotSvg, TooLarge };
    SvgReadError(Kind kind, const std::string &message);
    Kind kind() const { return errorKind; }

private:
    Kind errorKind;
};

// Bounds of one drawing: larger files, drawings with more path points and
// drawings that flatten to more line points are refused before memory is
// spent on them.
constexpr std::size_t kMaxSvgFileBytes = 64u * 1024 * 1024;
constexpr std::size_t kMaxSvgPoints = 16u * 1024 * 1024;
constexpr std::size_t kMaxSvgLinePoints = 4u * 1024 * 1024;

// Reads an SVG document from memory. External entities, DTDs and the network
// are never loaded. Elements inside defs, symbols, masks, patterns and the
// like are not drawn; use, text and images are not read. Throws SvgReadError,
// also when the paths hold more than maxPoints points. Any thread.
SvgImage readSvgImage(const char *data, std::size_t size, std::size_t maxPoints = kMaxSvgPoints);
