/*
 * Works out reference answers for V-carve results by scanning whole outlines, and makes test
 * outlines from font glyphs or point rings. The distance and even-odd tests are the base that the
 * coverage and escape searches build on. For text, textOutlines has FreeType walk each glyph and
 * call the four callbacks, which append points to one GlyphSink passed through the user pointer.
 * That sink carries the current point from call to call, because a curve callback receives only
 * its control and end points.
 */
#include "VCarveOracle.h"

#include <geometry/Clipper.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace vcarvetest {

namespace {

double segmentDistance(double px, double py, const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Position of the foot of the perpendicular along the edge, 0 at a and 1 at b. A zero-length
    // edge takes t = 0 and so measures to a, instead of dividing by zero.
    double t = length2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
    // Keeps the foot on the edge. For (23, 14) and the edge (20, 0) to (20, 10), t is 1.4 and
    // becomes 1, so the distance runs to (20, 10) and is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Collects one glyph's contours, flattening curves by chord count from their control polygon.
struct GlyphSink
{
    Clip::PathsD paths;
    double scale = 1.0;
    // Pen position in output units, already scaled; it grows by one advance after each loaded
    // glyph.
    double originX = 0.0;
    double tolerance = 0.01;
    // Start point of the next line or curve, kept current by lineTo.
    Clip::PointD last{0.0, 0.0};

    Clip::PointD at(const FT_Vector *v) const
    {
        return {originX + static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
    }

    // Chords so that a curve of that control polygon stays within the tolerance.
    int piecesFor(double polygonLength) const
    {
        // The error of a chord falls with the square of the chord count, hence the square root. A
        // control polygon 1 long with tolerance 0.01 gives sqrt(12.5) * 2 = 7.07, so 8 pieces.
        const double n = std::ceil(std::sqrt(polygonLength / (8.0 * tolerance)) * 2.0);
        // Clamped before the cast, so a huge count cannot overflow int. At tolerance 0.01 the cap
        // of 256 is reached at a polygon length of about 1311.
        return static_cast<int>(std::clamp(n, 2.0, 256.0));
    }

    void lineTo(const Clip::PointD &p)
    {
        if (paths.empty())
            paths.emplace_back();
        // Skips a point equal to the one before it, so no zero-length edges arise; last is still
        // updated below.
        if (paths.back().empty() || paths.back().back().x != p.x || paths.back().back().y != p.y)
            paths.back().push_back(p);
        last = p;
    }
};

int moveTo(const FT_Vector *to, void *user)
{
    auto *sink = static_cast<GlyphSink *>(user);
    // The new path is opened first, so that lineTo compares the start point with an empty path and
    // not with the end of the previous contour.
    sink->paths.emplace_back();
    sink->lineTo(sink->at(to));
    // Zero tells FreeType to go on; another value would stop the decomposition.
    return 0;
}

int lineTo(const FT_Vector *to, void *user)
{
    auto *sink = static_cast<GlyphSink *>(user);
    sink->lineTo(sink->at(to));
    return 0;
}

int conicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto *sink = static_cast<GlyphSink *>(user);
    // Copied before the loop, because each lineTo call overwrites sink->last with the newest chord
    // end.
    const Clip::PointD p0 = sink->last;
    const Clip::PointD p1 = sink->at(control);
    const Clip::PointD p2 = sink->at(to);
    const int n = sink->piecesFor(std::hypot(p1.x - p0.x, p1.y - p0.y) +
                                  std::hypot(p2.x - p1.x, p2.y - p1.y));
    // Starts at 1 since p0 is already in the path. At i = n, u is 0 and the point is exactly p2,
    // which lets textOutlines find a repeated end point by exact comparison.
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1.0 - t;
        sink->lineTo({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                      u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
    return 0;
}

int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto *sink = static_cast<GlyphSink *>(user);
    const Clip::PointD p0 = sink->last;
    const Clip::PointD p1 = sink->at(c1);
    const Clip::PointD p2 = sink->at(c2);
    const Clip::PointD p3 = sink->at(to);
    const int n = sink->piecesFor(std::hypot(p1.x - p0.x, p1.y - p0.y) +
                                  std::hypot(p2.x - p1.x, p2.y - p1.y) +
                                  std::hypot(p3.x - p2.x, p3.y - p2.y));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double u = 1.0 - t;
        // Bernstein weights; they sum to 1, and at i = n only d is left, so the last point is
        // exactly p3.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        sink->lineTo({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                      a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    return 0;
}

} // namespace

double distanceToOutline(const Clip::PathsD &outline, double x, double y)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Clip::PathD &path : outline) {
        const std::size_t n = path.size();
        // The modulo adds the closing edge from the last point to the first. A path with fewer
        // than two points adds no edge.
        for (std::size_t i = 0; i < n && n >= 2; ++i)
            best = std::min(best, segmentDistance(x, y, path[i], path[(i + 1) % n]));
    }
    return best;
}

bool insideOutline(const Clip::PathsD &outline, double x, double y)
{
    bool inside = false;
    for (const Clip::PathD &path : outline) {
        const Clip::PointInPolygonResult r = Clip::PointInPolygon({x, y}, path);
        // Returns before the parity matters, so the edge of a hole counts as inside too.
        if (r == Clip::PointInPolygonResult::IsOn)
            return true;
        if (r == Clip::PointInPolygonResult::IsInside)
            inside = !inside;
    }
    return inside;
}

double largestUncoveredGap(const Clip::PathsD &outline, const std::vector<glm::dvec3> &discs,
                           double spacing, double margin)
{
    double x0 = std::numeric_limits<double>::infinity();
    // An empty outline leaves the low corner at infinity and the high one at minus infinity, so
    // the grid loop never runs and the gap is 0.
    double y0 = x0;
    double x1 = -x0;
    double y1 = -x0;
    for (const Clip::PathD &path : outline) {
        for (const Clip::PointD &p : path) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    double gap = 0.0;
    // The spacing must be above 0, or x and y would never advance.
    for (double x = x0; x <= x1; x += spacing) {
        for (double y = y0; y <= y1; y += spacing) {
            if (!insideOutline(outline, x, y) || distanceToOutline(outline, x, y) < margin)
                continue;
            // Stays infinite without discs, so any grid point that qualifies then gives an
            // infinite gap.
            double shortfall = std::numeric_limits<double>::infinity();
            for (const glm::dvec3 &d : discs) {
                // Distance to the disc's rim: 2.5 from the centre of a disc of radius 2 is short
                // by 0.5, and zero or less means covered. One covering disc settles the point, as
                // gap never drops below 0.
                shortfall = std::min(shortfall, std::hypot(d.x - x, d.y - y) - d.z);
                if (shortfall <= 0.0)
                    break;
            }
            gap = std::max(gap, shortfall);
        }
    }
    return gap;
}

std::optional<Escape> firstEscape(const std::vector<glm::vec3> &polyline,
                                  const Clip::PathsD &outline, double tolerance, double step)
{
    Clip::PathD samples;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty polyline.
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
        const glm::dvec2 a(polyline[i].x, polyline[i].y);
        const glm::dvec2 b(polyline[i + 1].x, polyline[i + 1].y);
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // At least one piece, so a zero-length segment is still sampled and t never divides by
        // zero. A length of 0.025 at step 0.01 gives 3 pieces and 4 samples; step must be above 0.
        const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
        for (int k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            samples.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    if (polyline.size() == 1)
        samples.push_back({polyline[0].x, polyline[0].y});
    // Inside counts per path, even-odd over the paths, from one sweep per path.
    std::vector<int> crossings(samples.size(), 0);
    std::vector<char> onEdge(samples.size(), 0);
    for (const Clip::PathD &path : outline) {
        const std::vector<Clip::PointInPolygonResult> r = Clip::PointsInPolygon(samples, path);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (r[i] == Clip::PointInPolygonResult::IsInside)
                ++crossings[i];
            else if (r[i] == Clip::PointInPolygonResult::IsOn)
                onEdge[i] = 1;
        }
    }
    // Samples were stored in path order, so the first hit is the first escape along the polyline.
    // The costly distance scan runs only for samples with an even count that lie on no edge;
    // without any outline that distance is infinite and the first sample is returned.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (onEdge[i] || crossings[i] % 2 == 1)
            continue;
        const double d = distanceToOutline(outline, samples[i].x, samples[i].y);
        if (d > tolerance)
            return Escape{{samples[i].x, samples[i].y}, d};
    }
    return std::nullopt;
}

double coneDepth(double r, double includedAngleDegrees)
{
    // Half the included angle in radians, hence 360 and not 180. For 60 degrees and r = 5 the
    // depth is 5 / tan(30°), about 8.66.
    const double half = includedAngleDegrees * 3.14159265358979323846 / 360.0;
    return r / std::tan(half);
}

std::string dejaVuSansPath()
{
    for (const char *candidate : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        std::ifstream probe(candidate);
        if (probe.good())
            return candidate;
    }
    return {};
}

Clip::PathsD textOutlines(const std::string &fontPath, const std::string &text, double heightMm,
                          double advanceFactor, double chordTolerance)
{
    Clip::PathsD out;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return out;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        // The library already exists at this point, so this early exit has to release it.
        FT_Done_FreeType(library);
        return out;
    }
    GlyphSink sink;
    // FT_LOAD_NO_SCALE below leaves coordinates in font units. With 2048 units per em and a height
    // of 10, a coordinate of 1024 becomes 5.
    sink.scale = heightMm / static_cast<double>(face->units_per_EM);
    sink.tolerance = chordTolerance;
    // Zeroed so that shift and delta are 0 and FreeType passes the coordinates on unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = moveTo;
    funcs.line_to = lineTo;
    funcs.conic_to = conicTo;
    funcs.cubic_to = cubicTo;
    // Each byte is looked up as one character code from 0 to 255; unsigned keeps codes above 127
    // from turning negative.
    for (unsigned char c : text) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0)
            continue;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The sink is shared by all glyphs, so the previous glyph's paths have to go before
            // the next is collected.
            sink.paths.clear();
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
            for (Clip::PathD &path : sink.paths) {
                // The contour closes by itself: drop a repeated end point.
                if (path.size() > 1 && path.front().x == path.back().x &&
                    path.front().y == path.back().y)
                    path.pop_back();
                if (path.size() >= 3)
                    out.push_back(std::move(path));
            }
        }
        // Comes after the decomposition, since at() adds originX to every point. A glyph without
        // contours, such as a space, still moves the pen.
        sink.originX +=
            static_cast<double>(face->glyph->advance.x) * sink.scale * advanceFactor;
    }
    // The face belongs to the library and has to be released before it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

Clip::PathsD ringsToPaths(const std::vector<std::vector<glm::dvec2>> &rings)
{
    Clip::PathsD out;
    for (const std::vector<glm::dvec2> &ring : rings) {
        Clip::PathD path;
        for (const glm::dvec2 &p : ring)
            path.push_back({p.x, p.y});
        if (path.size() > 1 && path.front().x == path.back().x && path.front().y == path.back().y)
            path.pop_back();
        // Tested after the repeated end point is gone, so a ring of three points whose last
        // repeats the first is left out.
        if (path.size() >= 3)
            out.push_back(std::move(path));
    }
    return out;
}

} // namespace vcarvetest
