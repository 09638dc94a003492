/*
 * Computes tool points for entering, descending and leaving along helices. The entry takes the
 * smallest auxiliary polygon, fits a circle to it and winds down that circle. Layers and climbs
 * then follow a contour, with height changing in proportion to the distance travelled. They come
 * in two forms: laps made straight from a ring, which leave the closing segment to whatever
 * follows, and turns made by helicalTurn from the closed lap that helixReferenceLap builds.
 * Unusable numbers are thrown as support path errors, while geometry with no room for an entry
 * gives an empty result.
 */
#include "internal/HelicalMoves.h"

#include "internal/SupportPathError.h"

#include "../core/Polyline.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace toolpath {

namespace {

constexpr double kPi = cavc::kPi<double>;

// Whether a layer lies at the end depth: its descent ends there, and the lap at depth follows.
// Layer depths and the end depth come from single-precision fields, so a layer a rounding
// above the bottom is the bottom layer.
bool atOrBelowBottom(double passZ, double bottom)
{
    // The slack grows with depth: for a bottom of -6 it is 6e-6, so a layer at -5.9999995 still
    // counts as the bottom one.
    return passZ <= bottom + 1e-6 * std::max(1.0, std::fabs(bottom));
}
// Doubles as the mark for "no contour seen" in entryCircleWithSupports and as the starting value
// of the smallest-area search.
constexpr double kNoClearance = std::numeric_limits<double>::max();
// Steepest descent of the helical entry, in degrees.
constexpr double kEntryRampDegrees = 2.0;
// Below this the entry entryPolygon gives no direction for the circle.
constexpr double kMinEntryChord = 1e-9;
// Floor for the entry circle's radius. It is applied after the tool limit and so wins over it: a
// tool radius of 0.5 allows 0.4, yet the circle gets 0.5.
constexpr double kMinEntryRadius = 0.5;
constexpr double kMinPerimeter = 1e-12;
// Ends of a ring closer than this count as already joined, so helixReferenceLap adds no closing
// point.
constexpr double kClosingGap = 1e-7;

bool finite(const glm::dvec2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Rounds to single precision but keeps the double type, so later arithmetic starts from the value
// a float would hold.
double toFloat(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

void requireFinite(const std::vector<glm::dvec2> &points)
{
    for (const glm::dvec2 &p : points) {
        if (!finite(p))
            throwSupportPathError(kHelixInvalidRequest);
    }
}

void requireToolRadius(double toolRadius)
{
    if (!std::isfinite(toolRadius) || toolRadius <= 0.0)
        throwSupportPathError(kHelixInvalidRequest);
}

bool inCircle(const Circle2 &c, const glm::dvec2 &p)
{
    // Relative slack so that the points defining a circle count as on it.
    const double slack = 1e-12 * std::max(1.0, c.radius + std::abs(c.centre.x) + std::abs(c.centre.y));
    return glm::distance(c.centre, p) <= c.radius + slack;
}

// Takes the larger of the two distances, because rounding of the midpoint can leave one end
// slightly farther away than the other.
Circle2 circleOfTwo(const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 centre = (a + b) * 0.5;
    return {centre, std::max(glm::distance(centre, a), glm::distance(centre, b))};
}

Circle2 circleOfThree(const glm::dvec2 &a, const glm::dvec2 &b, const glm::dvec2 &c)
{
    const glm::dvec2 ab = b - a;
    const glm::dvec2 ac = c - a;
    const double det = 2.0 * (ab.x * ac.y - ab.y * ac.x);
    // The determinant is compared with the squared side lengths, so the collinear test does not
    // depend on the size of the triangle. Three coinciding points give 0 <= 0 and also avoid the
    // division.
    const double scale = std::max(glm::dot(ab, ab), glm::dot(ac, ac));
    if (std::abs(det) <= 1e-14 * scale) {
        // Collinear: the circle over the two farthest apart.
        Circle2 best = circleOfTwo(a, b);
        for (const Circle2 &other : {circleOfTwo(a, c), circleOfTwo(b, c)}) {
            if (other.radius > best.radius)
                best = other;
        }
        return best;
    }
    const double abLen = glm::dot(ab, ab);
    const double acLen = glm::dot(ac, ac);
    // The circumcentre relative to a. For (0,0), (2,0), (0,2) the determinant is 8 and both
    // squared lengths are 4, giving the offset (1,1).
    const glm::dvec2 offset((ac.y * abLen - ab.y * acLen) / det, (ab.x * acLen - ac.x * abLen) / det);
    const glm::dvec2 centre = a + offset;
    return {centre, std::max({glm::distance(centre, a), glm::distance(centre, b),
                              glm::distance(centre, c)})};
}

// Projects c onto the segment and clamps to its ends. For c (1,3) and the segment (0,0) to (4,0),
// w is 4 of 16, the foot is (1,0) and the distance 3. A zero-length segment has w = 0 and returns
// in the first branch, before the division.
double segmentDistance(const glm::dvec2 &c, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 ab = b - a;
    const double w = glm::dot(c - a, ab);
    const double len2 = glm::dot(ab, ab);
    if (w <= 0.0)
        return glm::distance(c, a);
    if (w >= len2)
        return glm::distance(c, b);
    return glm::distance(c, a + ab * (w / len2));
}

// Positions along the ring from its first point, and the perimeter with the closing segment.
std::vector<double> ringPositions(const std::vector<glm::dvec2> &ring, double &perimeter)
{
    std::vector<double> s(ring.size(), 0.0);
    for (std::size_t k = 1; k < ring.size(); ++k)
        s[k] = s[k - 1] + glm::distance(ring[k], ring[k - 1]);
    perimeter = ring.empty() ? 0.0 : s.back() + glm::distance(ring.front(), ring.back());
    return s;
}

// Callers divide by the perimeter and read ring.front(), so this must run first: an empty ring, a
// single point and coinciding points all have no perimeter and are refused here.
std::vector<double> checkedRing(const std::vector<glm::dvec2> &ring, double &perimeter)
{
    requireFinite(ring);
    std::vector<double> s = ringPositions(ring, perimeter);
    if (!std::isfinite(perimeter) || perimeter <= kMinPerimeter)
        throwSupportPathError(kHelixNoPerimeter);
    return s;
}

// A depth of exactly 0 selects a pitch of 2; a negative or non-finite one is refused, since the
// climbing loops need a positive step to end.
double retractPitch(double retractLayerDepth, double passZ, double retractPlaneZ)
{
    const double pitch = retractLayerDepth == 0.0 ? 2.0 : retractLayerDepth;
    if (!std::isfinite(pitch) || pitch <= 0.0 || !std::isfinite(retractPlaneZ)
        || !std::isfinite(passZ))
        throwSupportPathError(kHelixInvalidRetract);
    return pitch;
}

// Refuses a climb whose laps would hold more than the point limit.
void requireBoundedClimb(double passZ, double retractPlaneZ, double pitch, std::size_t lapPoints)
{
    if (retractPlaneZ < passZ)
        return;
    // An upper estimate made before anything is allocated. A climb of 10 at pitch 2 counts as 7
    // laps, while helicalRetractLaps makes 6, at 0, 2, 4, 6, 8 and 10.
    const double laps = std::floor((retractPlaneZ - passZ) / pitch) + 2.0;
    if (!(laps * static_cast<double>(std::max<std::size_t>(lapPoints, 1))
          <= static_cast<double>(kMaxHelixPoints)))
        throwSupportPathError(kHelixTooManyPoints);
}

} // namespace

// Grows the circle point by point. A point outside the current circle must lie on the boundary of
// the new one, so the circle is rebuilt from the earlier points with that one fixed. The shuffle
// makes such rebuilds rare, which keeps the expected time linear. A single point gives radius 0.
std::optional<Circle2> minEnclosingCircle(const std::vector<glm::dvec2> &points)
{
    if (points.empty())
        return std::nullopt;
    requireFinite(points);
    std::vector<glm::dvec2> p = points;
    // A fixed seed keeps the result reproducible; the shuffle only guards the running time.
    std::mt19937 random(0x5eed);
    std::shuffle(p.begin(), p.end(), random);
    Circle2 c{p[0], 0.0};
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (inCircle(c, p[i]))
            continue;
        c = {p[i], 0.0};
        // Here p[i] is fixed on the boundary, and the first j points are being brought inside.
        for (std::size_t j = 0; j < i; ++j) {
            if (inCircle(c, p[j]))
                continue;
            c = circleOfTwo(p[i], p[j]);
            // With p[i] and p[j] both fixed, one more point outside settles the circle, so no
            // deeper loop is needed.
            for (std::size_t k = 0; k < j; ++k) {
                if (!inCircle(c, p[k]))
                    c = circleOfThree(p[i], p[j], p[k]);
            }
        }
    }
    return c;
}

std::optional<std::size_t> smallestAreaPolygon(const std::vector<std::vector<glm::dvec2>> &polygons)
{
    std::optional<std::size_t> best;
    double bestArea = kNoClearance;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const std::vector<glm::dvec2> &poly = polygons[i];
        double sum = 0.0;
        for (std::size_t k = 0; k < poly.size(); ++k) {
            const glm::dvec2 &a = poly[k];
            const glm::dvec2 &b = poly[(k + 1) % poly.size()];
            sum += a.x * b.y - b.x * a.y;
        }
        const double area = 0.5 * std::abs(sum);
        // The strict comparison keeps the first of equal areas. A polygon whose area is not finite
        // is passed over; if none remains, the result is empty.
        if (std::isfinite(area) && (!best || area < bestArea)) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

// Builds a circle through the first point, with its centre on the chord towards the last but one.
// With a chord of 10 and a tool radius of 3, the radius drops from 5 to 2.4 and the centre lies
// 2.4 along the chord.
std::optional<Circle2> entryCircleWithoutSupports(const std::vector<glm::dvec2> &entryPolygon,
                                                  double toolRadius)
{
    requireToolRadius(toolRadius);
    requireFinite(entryPolygon);
    if (entryPolygon.size() < 2)
        return std::nullopt;
    const glm::dvec2 p0 = entryPolygon.front();
    // In a ring that repeats its start at the end this is the last distinct point. With only two
    // points it is p0 itself, the chord is zero and no circle results.
    const glm::dvec2 q = entryPolygon[entryPolygon.size() - 2];
    const double d = toFloat(glm::distance(q, p0));
    // Two points that coincide give no direction: a centre from 0 / 0 would poison the path.
    if (!(d > kMinEntryChord))
        return std::nullopt;
    double r = toFloat(d / 2.0);
    if (r > 0.8 * toolRadius)
        r = toFloat(0.8 * toolRadius);
    if (r < kMinEntryRadius)
        r = kMinEntryRadius;
    const glm::dvec2 centre = p0 + (q - p0) * (r / d);
    return Circle2{{toFloat(centre.x), toFloat(centre.y)}, r};
}

// Starts from the smallest circle around the polygon, keeps its centre and shrinks only the
// radius, first to 0.8 of the tool radius and then to 0.95 of the distance to the nearest contour.
std::optional<Circle2> entryCircleWithSupports(const std::vector<glm::dvec2> &entryPolygon,
                                               const std::vector<std::vector<glm::dvec2>> &contours,
                                               double toolRadius)
{
    requireToolRadius(toolRadius);
    std::vector<glm::dvec2> single;
    single.reserve(entryPolygon.size());
    for (const glm::dvec2 &p : entryPolygon)
        single.emplace_back(toFloat(p.x), toFloat(p.y));
    // The finite check on the entry polygon happens inside this call, on the rounded points.
    std::optional<Circle2> circle = minEnclosingCircle(single);
    if (!circle)
        return std::nullopt;
    double clearance = kNoClearance;
    for (const std::vector<glm::dvec2> &contour : contours) {
        requireFinite(contour);
        for (std::size_t k = 0; k < contour.size(); ++k) {
            // The modulo includes each contour's closing segment; a one-point contour becomes a
            // zero-length segment, measured as a point.
            clearance = std::min(clearance, segmentDistance(circle->centre, contour[k],
                                                            contour[(k + 1) % contour.size()]));
        }
    }
    double r = toFloat(circle->radius);
    if (0.8 * toolRadius < r)
        r = toFloat(0.8 * toolRadius);
    if (clearance != kNoClearance) {
        // Too little room for the smallest circle: a helix there would cut outside.
        if (0.95 * clearance < kMinEntryRadius)
            return std::nullopt;
        r = std::min(r, toFloat(0.95 * clearance));
    }
    // This cannot push the circle past its clearance: when contours exist, 0.95 of the clearance
    // is already known to be at least this minimum.
    if (r < kMinEntryRadius)
        r = kMinEntryRadius;
    circle->radius = r;
    return circle;
}

// Winds counter-clockwise from angle 0 in whole turns, so the last point lies above or below the
// first. Without any height difference it still makes one flat turn.
std::vector<ToolpathPoint> helicalEntry(const Circle2 &circle, double startZ, double passZ,
                                        bool rapidStart)
{
    if (!finite(circle.centre) || !std::isfinite(circle.radius) || circle.radius <= 0.0
        || !std::isfinite(startZ) || !std::isfinite(passZ))
        throwSupportPathError(kHelixInvalidRequest);
    const double r = circle.radius;
    const double drop = std::abs(startZ - passZ);
    double step = 5.0 * kPi / 180.0;
    // An arc bulges beyond its chord by about r * step^2 / 8, so this bound keeps the deviation
    // near 0.001. It takes over from the 5 degrees once r passes about 1.05.
    if (r > 0.001)
        step = std::min(step, std::sqrt(0.008 / r));
    // Turns counted on the chord length so that no chord descends steeper than the ramp.
    const double chordRatio = std::sin(step / 2.0) / (step / 2.0);
    const double turnLength = std::tan(kEntryRampDegrees * kPi / 180.0) * 2.0 * kPi * r * chordRatio;
    // For radius 2 a turn may drop about 0.439, so a drop of 2 takes 5 turns; at about 0.0632
    // radians a step that makes 497 steps and 498 points.
    const double turns = std::max(1.0, std::ceil(drop / turnLength));
    const double angle = 2.0 * kPi * turns;
    // The small subtraction keeps a quotient that rounding has lifted just above a whole number
    // from adding a sliver of a step.
    const double steps = std::max(1.0, std::ceil(angle / step - 1e-9));
    if (!(steps + 1.0 <= static_cast<double>(kMaxHelixPoints)))
        throwSupportPathError(kHelixTooManyPoints);
    const auto count = static_cast<std::size_t>(steps);
    std::vector<ToolpathPoint> out;
    out.reserve(count + 1);
    for (std::size_t k = 0; k <= count; ++k) {
        // The final step may be shorter than the others, so the last point takes the exact angle
        // and depth instead of a multiple of the step.
        const bool last = k == count;
        const double a = last ? angle : static_cast<double>(k) * step;
        const double z = last ? passZ : startZ + (a / angle) * (passZ - startZ);
        out.push_back(toolpathPoint(circle.centre.x + r * std::cos(a),
                                    circle.centre.y + r * std::sin(a), z,
                                    k == 0 && rapidStart ? kTravelMoveKind : kCutMoveKind));
    }
    return out;
}

std::vector<ToolpathPoint> helicalEntryPoints(const HelixEntryRequest &request)
{
    if (!request.auxiliaryPolygons || request.auxiliaryPolygons->empty())
        return {};
    // The first pass comes down from the retract plane; later ones start one step above their
    // depth, so pass -4 with a step of 2 starts at -2.
    const double startZ = request.firstPass ? request.retractPlaneZ
                                            : request.passZ + request.stepDown;
    if (!std::isfinite(startZ) || !std::isfinite(request.passZ))
        throwSupportPathError(kHelixInvalidRequest);
    const std::optional<std::size_t> index = smallestAreaPolygon(*request.auxiliaryPolygons);
    if (!index)
        return {};
    const std::vector<glm::dvec2> &entryPolygon = (*request.auxiliaryPolygons)[*index];
    static const std::vector<std::vector<glm::dvec2>> noContours;
    const std::optional<Circle2> circle =
        request.withSupports
            ? entryCircleWithSupports(entryPolygon, request.contours ? *request.contours : noContours,
                                      request.toolRadius)
            : entryCircleWithoutSupports(entryPolygon, request.toolRadius);
    if (!circle)
        return {};
    return helicalEntry(*circle, startZ, request.passZ, request.firstPass);
}

HelixLayerLaps helicalLayerLaps(const std::vector<glm::dvec2> &ring, const HelixLapRequest &request)
{
    double perimeter = 0.0;
    const std::vector<double> s = checkedRing(ring, perimeter);
    // Each layer starts at the height where the one above ended. With a perimeter of 40, points 10
    // apart, pass -2 and step 2, the heights are 0, -0.5, -1 and -1.5; the closing segment makes
    // up the rest.
    const double top = request.passZ + request.layerStep
                       + (request.firstPass ? request.helixStartOffset : 0.0);
    const double bottom = -request.endDepth;
    if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(request.passZ)
        || !std::isfinite(request.retractPlaneZ))
        throwSupportPathError(kHelixInvalidRequest);
    HelixLayerLaps out;
    out.lap.reserve(ring.size());
    for (std::size_t k = 0; k < ring.size(); ++k) {
        double z = top - (s[k] / perimeter) * (top - request.passZ);
        const bool rapid = k == 0 && request.firstPass;
        // The first pass's opening travel move keeps its height even below the end depth; cut
        // points are held at the bottom, and one such point is enough to ask for the lap at depth.
        if (!rapid && bottom >= z) {
            z = bottom;
            out.reachedBottom = true;
        }
        out.lap.push_back(toolpathPoint(ring[k].x, ring[k].y, z,
                                        rapid ? kTravelMoveKind : kCutMoveKind));
    }
    // The descent of the bottom layer reaches the end depth only on the closing segment, past
    // the lap's last point: the lap at depth must follow all the same, or the floor along the
    // contour is left as the helix's ramp.
    if (atOrBelowBottom(request.passZ, bottom))
        out.reachedBottom = true;
    if (out.reachedBottom) {
        // A whole lap: back to its start, so the closing segment is cut at depth too.
        for (const glm::dvec2 &p : ring)
            out.tail.push_back(toolpathPoint(p.x, p.y, bottom, kCutMoveKind));
        out.tail.push_back(toolpathPoint(ring.front().x, ring.front().y, bottom, kCutMoveKind));
        // Lifts off only when neither a last layer nor a helical retract is to follow; otherwise
        // the tail ends at depth over the ring's start.
        if (!request.enableLastLayer && !request.useHelixRetract)
            out.tail.push_back(toolpathPoint(ring.front().x, ring.front().y,
                                             request.retractPlaneZ, kTravelMoveKind));
    }
    return out;
}

// One descending lap to the pass depth, then a full closed lap at that depth to remove the ramp
// the first one leaves. The end depth and the first-pass flag of the request are not used here.
std::vector<ToolpathPoint> helicalFinishLaps(const std::vector<glm::dvec2> &ring,
                                             const HelixLapRequest &request)
{
    double perimeter = 0.0;
    const std::vector<double> s = checkedRing(ring, perimeter);
    const double top = request.finishStepDown + request.passZ;
    if (!std::isfinite(top) || !std::isfinite(request.passZ)
        || !std::isfinite(request.retractPlaneZ))
        throwSupportPathError(kHelixInvalidRequest);
    std::vector<ToolpathPoint> out;
    out.reserve(2 * ring.size() + 2);
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const double z = std::max(request.passZ, top - (s[k] / perimeter) * (top - request.passZ));
        out.push_back(toolpathPoint(ring[k].x, ring[k].y, z, kCutMoveKind));
    }
    for (const glm::dvec2 &p : ring)
        out.push_back(toolpathPoint(p.x, p.y, request.passZ, kCutMoveKind));
    out.push_back(toolpathPoint(ring.front().x, ring.front().y, request.passZ, kCutMoveKind));
    if (!request.useHelixRetract)
        out.push_back(toolpathPoint(ring.front().x, ring.front().y, request.retractPlaneZ,
                                    kTravelMoveKind));
    return out;
}

std::vector<std::vector<ToolpathPoint>> helicalRetractLaps(const std::vector<glm::dvec2> &ring,
                                                           double passZ, double retractPlaneZ,
                                                           double retractLayerDepth)
{
    const double pitch = retractPitch(retractLayerDepth, passZ, retractPlaneZ);
    double perimeter = 0.0;
    const std::vector<double> s = checkedRing(ring, perimeter);
    requireBoundedClimb(passZ, retractPlaneZ, pitch, ring.size());
    std::vector<std::vector<ToolpathPoint>> laps;
    // The comparison includes equality, so a level exactly on the retract plane still gets a flat
    // lap. From -3 to 2 at pitch 2 the laps start at -3, -1 and 1, and the last is capped at 2.
    for (double level = passZ; level <= retractPlaneZ;) {
        std::vector<ToolpathPoint> lap;
        lap.reserve(ring.size());
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const double z = std::min(retractPlaneZ, level + (s[k] / perimeter) * pitch);
            lap.push_back(toolpathPoint(ring[k].x, ring[k].y, z, kCutMoveKind));
        }
        laps.push_back(std::move(lap));
        const double next = level + pitch;
        // A pitch too small to change the level in double precision would repeat the same lap
        // without end.
        if (next == level)
            throwSupportPathError(kHelixNoProgress);
        level = next;
    }
    return laps;
}

// Only x and y matter to helicalTurn, which sets its own heights. The lap must be closed here,
// because helicalTurn measures its length between the given points and adds no closing segment.
std::vector<ToolpathPoint> helixReferenceLap(const std::vector<glm::dvec2> &ring, double passZ)
{
    std::vector<ToolpathPoint> lap;
    lap.reserve(ring.size() + 1);
    for (const glm::dvec2 &p : ring)
        lap.push_back(toolpathPoint(p.x, p.y, passZ, kCutMoveKind));
    if (ring.size() > 1 && glm::distance(ring.front(), ring.back()) > kClosingGap)
        lap.push_back(lap.front());
    return lap;
}

std::vector<ToolpathPoint> helicalTurn(const std::vector<ToolpathPoint> &referenceLap, double z0,
                                       double z1, bool rapidStart, bool clamp, double bottomZ)
{
    if (!std::isfinite(z0) || !std::isfinite(z1) || (clamp && !std::isfinite(bottomZ)))
        throwSupportPathError(kHelixInvalidRequest);
    std::vector<double> s(referenceLap.size(), 0.0);
    for (std::size_t k = 1; k < referenceLap.size(); ++k) {
        const glm::dvec2 a(referenceLap[k - 1].x, referenceLap[k - 1].y);
        const glm::dvec2 b(referenceLap[k].x, referenceLap[k].y);
        s[k] = s[k - 1] + glm::distance(a, b);
    }
    const double length = s.empty() ? 0.0 : s.back();
    if (!std::isfinite(length) || length <= kMinPerimeter)
        throwSupportPathError(kHelixNoPerimeter);
    std::vector<ToolpathPoint> turn;
    turn.reserve(referenceLap.size());
    for (std::size_t k = 0; k < referenceLap.size(); ++k) {
        // The last point takes z1 directly, so the next turn can begin at exactly that height,
        // free of rounding from the division.
        double z = k + 1 == referenceLap.size() ? z1 : z0 + (s[k] / length) * (z1 - z0);
        if (clamp)
            z = std::max(z, bottomZ);
        turn.push_back(toolpathPoint(referenceLap[k].x, referenceLap[k].y, z,
                                     k == 0 && rapidStart ? kTravelMoveKind : kCutMoveKind));
    }
    return turn;
}

// A finish pass gives a descent and a flat turn at pass depth; any other layer gives a descent,
// plus a flat turn only at the bottom. All are clamped, so a pass planned below the end depth
// stays on it.
std::vector<std::vector<ToolpathPoint>> helicalLayerTurns(const std::vector<ToolpathPoint> &referenceLap,
                                                          const HelixLapRequest &request,
                                                          bool finishPass)
{
    if (referenceLap.size() < 2)
        return {};
    const double bottom = -request.endDepth;
    const double pass = request.passZ;
    std::vector<std::vector<ToolpathPoint>> turns;
    if (finishPass) {
        turns.push_back(helicalTurn(referenceLap, request.finishStepDown + pass, pass,
                                    request.firstPass, true, bottom));
        turns.push_back(helicalTurn(referenceLap, pass, pass, false, true, bottom));
        return turns;
    }
    const double top = pass + request.layerStep + (request.firstPass ? request.helixStartOffset : 0.0);
    turns.push_back(helicalTurn(referenceLap, top, pass, request.firstPass, true, bottom));
    if (atOrBelowBottom(pass, bottom))
        turns.push_back(helicalTurn(referenceLap, bottom, bottom, false, true, bottom));
    return turns;
}

std::vector<std::vector<ToolpathPoint>> helicalRetractTurns(const std::vector<ToolpathPoint> &referenceLap,
                                                            double passZ, double retractPlaneZ,
                                                            double retractLayerDepth)
{
    const double pitch = retractPitch(retractLayerDepth, passZ, retractPlaneZ);
    if (referenceLap.size() < 2)
        return {};
    requireBoundedClimb(passZ, retractPlaneZ, pitch, referenceLap.size());
    std::vector<std::vector<ToolpathPoint>> turns;
    for (double z = passZ; z < retractPlaneZ;) {
        // The last turn is shortened to end on the retract plane: -3 to 2 at pitch 2 gives -3 to
        // -1, -1 to 1 and 1 to 2. Unlike helicalRetractLaps, a start already on the plane gives no
        // turn.
        const double next = std::min(z + pitch, retractPlaneZ);
        if (z >= next)
            throwSupportPathError(kHelixNoProgress);
        // Clamping is off for the climb, so the bottom height passed here has no effect.
        turns.push_back(helicalTurn(referenceLap, z, next, false, false, 0.0));
        z = next;
    }
    return turns;
}

} // namespace toolpath
