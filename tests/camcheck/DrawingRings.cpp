/*
 * Turns the text of a DXF file into rings in stages: lines pair up into codes and values, pairs
 * gather into entities, and an entity becomes either a finished ring (a circle) or a piece, a run
 * of points that may still be open. Joining comes last, because a piece's neighbours can stand
 * anywhere in the file. Arcs and ellipses both take their number of points from chordCount, so the
 * flattening error is bounded in one place. The stages share no state beyond the local vectors
 * they hand on.
 */
#include "DrawingRings.h"

#include <boost/geometry/algorithms/correct.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <utility>

namespace camcheck {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Ends of pieces closer than this are one point; drawings write them to a few decimals.
constexpr double kJoin = 1e-6;

// Chords of at most kSagitta for an arc of radius r over sweep (radians).
int chordCount(double r, double sweep)
{
    // An arc this small lies within the tolerance. Going on would also give acos an argument of 0
    // or less, and below -1 for the tiniest radii, where the result is NaN.
    if (r <= kSagitta)
        return 1;
    // A chord over the angle s strays from the arc by r * (1 - cos(s / 2)); this is s where that
    // equals kSagitta. For r = 10 the step is about 0.00894 rad, so a full circle takes 703
    // chords.
    const double step = 2.0 * std::acos(1.0 - kSagitta / r);
    return std::max(1, int(std::ceil(std::fabs(sweep) / step)));
}

// Appends n + 1 points, both ends included; a negative sweep runs clockwise. A caller that
// continues a chain has to drop the first point itself.
void appendArc(std::vector<Point> &out, double cx, double cy, double r, double a0, double sweep)
{
    const int n = chordCount(r, sweep);
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

// Points of an ellipse from parameter t0 to t1: major axis (mx, my) from the centre, minor
// axis ratio times its length. Chords follow the tightest curvature, b^2 / a.
void appendEllipse(std::vector<Point> &out, double cx, double cy, double mx, double my,
                   double ratio, double t0, double t1)
{
    const double a = std::hypot(mx, my), b = a * ratio;
    // min and max keep this right when ratio is above 1. With a = 10 and b = 5 the tightest radius
    // is 2.5 and the sweep counts double, which gives 703 chords for the full ellipse.
    const double tightest = std::min(a, b) * std::min(a, b) / std::max(a, b);
    // Parameter steps are at most the angle steps of the tightest circle times a / b.
    const int n = chordCount(tightest, (t1 - t0) * std::max(a, b) / std::min(a, b));
    const double ux = mx / a, uy = my / a;
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        // The point in the ellipse's own axes; the next line turns it so that u runs along the
        // major axis and v a quarter turn counter-clockwise from it.
        const double u = a * std::cos(t), v = b * std::sin(t);
        out.emplace_back(cx + u * ux - v * uy, cy + u * uy + v * ux);
    }
}

using Entity = std::multimap<int, std::string>;

// A code the entity lacks gives the fallback, so an omitted coordinate reads as 0.
double number(const Entity &e, int code, double fallback = 0.0)
{
    const auto it = e.find(code);
    return it == e.end() ? fallback : std::stod(it->second);
}

bool same(const Point &a, const Point &b)
{
    return std::fabs(a.x() - b.x()) < kJoin && std::fabs(a.y() - b.y()) < kJoin;
}

// LWPOLYLINE vertices with their bulges in order (the multimap keeps insertion order per key,
// so the pairs are read again from the raw list).
std::vector<Point> lwPolyline(const std::vector<std::pair<int, std::string>> &raw, bool &closed)
{
    std::vector<Point> vertices;
    std::vector<double> bulges;
    closed = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Order carries the meaning: a 10 opens a vertex with bulge 0, and a 20 or 42 after it
        // belongs to that vertex until the next 10.
        const auto &[code, value] = raw[i];
        if (code == 70)
            closed = (std::stoi(value) & 1) != 0;
        else if (code == 10) {
            vertices.emplace_back(std::stod(value), 0.0);
            bulges.push_back(0.0);
        } else if (code == 20 && !vertices.empty())
            vertices.back().y(std::stod(value));
        else if (code == 42 && !bulges.empty())
            bulges.back() = std::stod(value);
    }
    std::vector<Point> out;
    const std::size_t n = vertices.size();
    // A closed polyline has one more edge, from the last vertex back to the first. Testing n keeps
    // n - 1 from wrapping round when there are no vertices.
    const std::size_t edges = closed ? n : (n ? n - 1 : 0);
    for (std::size_t i = 0; i < edges; ++i) {
        const Point &p = vertices[i], &q = vertices[(i + 1) % n];
        if (out.empty())
            out.push_back(p);
        const double bulge = bulges[i];
        if (std::fabs(bulge) < 1e-12) {
            out.push_back(q);
            continue;
        }
        // A bulge is the tangent of a quarter of the included angle, positive counter-clockwise.
        const double sweep = 4.0 * std::atan(bulge);
        const double dx = q.x() - p.x(), dy = q.y() - p.y(), chord = std::hypot(dx, dy);
        const double r = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
        // Signed distance from the chord's middle to the centre, positive to the left of p to q.
        // From (0, 0) to (2, 0) with bulge 0.4142 the sweep is 90 degrees, r is 1.414, h is 1 and
        // the centre (1, 1). Beyond a half circle the cosine turns negative and the centre changes
        // sides.
        const double h = r * std::cos(sweep / 2.0) * (sweep > 0 ? 1.0 : -1.0);
        const double cx = (p.x() + q.x()) / 2.0 - h * dy / chord;
        const double cy = (p.y() + q.y()) / 2.0 + h * dx / chord;
        std::vector<Point> arc;
        appendArc(arc, cx, cy, r, std::atan2(p.y() - cy, p.x() - cx), sweep);
        // The arc starts at p, which out already ends with.
        out.insert(out.end(), arc.begin() + 1, arc.end());
    }
    // An arc's computed end can miss the first vertex by rounding.
    if (closed && !out.empty())
        out.back() = out.front();
    return out;
}

Ring ringOf(const std::vector<Point> &points)
{
    Ring ring(points.begin(), points.end());
    bg::correct(ring);
    return ring;
}

// Open pieces joined where their ends meet; what closes becomes a ring.
void joinPieces(std::vector<std::vector<Point>> pieces, std::vector<Ring> &rings)
{
    while (!pieces.empty()) {
        std::vector<Point> chain = std::move(pieces.back());
        pieces.pop_back();
        bool grown = true;
        // Growing at the tail alone is enough, since a closed outline comes round to its front. A
        // piece that is already closed skips the loop.
        while (grown && !same(chain.front(), chain.back())) {
            grown = false;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                std::vector<Point> &p = pieces[i];
                if (same(chain.back(), p.front())) {
                    chain.insert(chain.end(), p.begin() + 1, p.end());
                } else if (same(chain.back(), p.back())) {
                    // This piece was drawn the other way, so its points go in backwards.
                    chain.insert(chain.end(), p.rbegin() + 1, p.rend());
                } else {
                    continue;
                }
                pieces.erase(pieces.begin() + std::ptrdiff_t(i));
                grown = true;
                break;
            }
        }
        // A triangle with its closing point has four points; fewer enclose no area. A chain that
        // never closed is dropped here with the pieces it took in.
        if (chain.size() > 3 && same(chain.front(), chain.back())) {
            chain.back() = chain.front();
            rings.push_back(ringOf(chain));
        }
    }
}

} // namespace

Drawing readDrawing(const std::string &path)
{
    Drawing drawing;
    std::ifstream in(path);
    if (!in)
        return drawing;
    std::vector<std::pair<int, std::string>> pairs;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        auto trim = [](std::string &s) {
            while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
                s.pop_back();
            std::size_t b = 0;
            while (b < s.size() && s[b] == ' ')
                ++b;
            s.erase(0, b);
        };
        trim(code);
        trim(value);
        pairs.emplace_back(std::stoi(code), value);
    }
    // The entities of the ENTITIES section, each with its raw pairs.
    std::vector<std::pair<std::string, std::vector<std::pair<int, std::string>>>> entities;
    bool inEntities = false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto &[c, v] = pairs[i];
        // The name counts only straight after SECTION, so the same text elsewhere does not start
        // the reading.
        if (c == 2 && v == "ENTITIES" && i > 0 && pairs[i - 1].second == "SECTION") {
            inEntities = true;
            continue;
        }
        if (!inEntities)
            continue;
        if (c == 0) {
            if (v == "ENDSEC")
                break;
            entities.push_back({v, {}});
        } else if (!entities.empty()) {
            entities.back().second.emplace_back(c, v);
        }
    }
    std::vector<std::vector<Point>> pieces;
    for (const auto &[kind, raw] : entities) {
        const Entity e(raw.begin(), raw.end());
        const double x = number(e, 10), y = number(e, 20);
        if (kind == "LINE") {
            pieces.push_back({Point(x, y), Point(number(e, 11), number(e, 21))});
        } else if (kind == "CIRCLE") {
            const double r = number(e, 40);
            std::vector<Point> points;
            appendArc(points, x, y, r, 0.0, 2.0 * kPi);
            points.back() = points.front();
            drawing.rings.push_back(ringOf(points));
            drawing.circles.push_back({x, y, r});
        } else if (kind == "ARC") {
            const double a0 = number(e, 50) * kPi / 180.0, a1 = number(e, 51) * kPi / 180.0;
            // Arcs run counter-clockwise, so one from 350 to 10 degrees gives -340 and becomes 20.
            // Equal angles become a full circle.
            double sweep = a1 - a0;
            while (sweep <= 0.0)
                sweep += 2.0 * kPi;
            std::vector<Point> points;
            appendArc(points, x, y, number(e, 40), a0, sweep);
            pieces.push_back(points);
        } else if (kind == "ELLIPSE") {
            std::vector<Point> points;
            const double t0 = number(e, 41, 0.0), t1 = number(e, 42, 2.0 * kPi);
            appendEllipse(points, x, y, number(e, 11), number(e, 21), number(e, 40), t0,
                          t1 > t0 ? t1 : t1 + 2.0 * kPi);
            pieces.push_back(points);
        } else if (kind == "LWPOLYLINE") {
            bool closed = false;
            std::vector<Point> points = lwPolyline(raw, closed);
            if (points.size() > 1)
                pieces.push_back(points);
        }
    }
    joinPieces(std::move(pieces), drawing.rings);
    return drawing;
}

} // namespace camcheck
