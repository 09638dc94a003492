#pragma once

#include <glm/vec2.hpp>

#include <cstddef>
#include <map>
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

// What a drawing holds that was not drawn, or drawn otherwise.
struct SvgOmissions
{
    // Drawable elements that are not read, by element name (use, image,
    // foreignObject, textPath, tref, altGlyph).
    std::map<std::string, int> elements;
    // Fonts asked for that are not installed: the font-family text, and the
    // family the text was drawn with instead.
    std::map<std::string, std::string> fontSubstitutions;
    // Characters left out past kMaxSvgTextCharacters or kMaxSvgTextGlyphs.
    std::size_t charactersCut = 0;
    // Texts not drawn because the process has no fonts (no GUI application).
    int textsWithoutFonts = 0;
    // Texts whose rotate attribute was not applied.
    int rotatedTexts = 0;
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
    SvgOmissions omissions;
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

// A pixel of a drawing is 1/72 inch: stored drawings were laid out with this size.
constexpr double kSvgPixelsPerInch = 72.0;

// Bounds of one drawing: larger files, drawings with more path points and
// drawings that flatten to more line points are refused before memory is
// spent on them.
constexpr std::size_t kMaxSvgFileBytes = 64u * 1024 * 1024;
constexpr std::size_t kMaxSvgPoints = 16u * 1024 * 1024;
constexpr std::size_t kMaxSvgLinePoints = 4u * 1024 * 1024;
// Characters one text element and a whole drawing outline at most.
constexpr std::size_t kMaxSvgTextCharacters = 4096;
constexpr std::size_t kMaxSvgTextGlyphs = 65536;

// Reads an SVG document from memory. External entities, DTDs and the network
// are never loaded. Elements inside defs, symbols, masks, patterns and the
// like are not drawn; text is drawn as glyph outlines of installed fonts
// (when the process has a GUI application); use and images are not read and
// counted in omissions. Throws SvgReadError,
// also when the paths hold more than maxPoints points. Any thread.
SvgImage readSvgImage(const char *data, std::size_t size, std::size_t maxPoints = kMaxSvgPoints);
