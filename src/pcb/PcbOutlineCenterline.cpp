/*
 * Finds the single line midway between two nested closed contours, and picks a board outline,
 * single or double, from a set of contours. pcbCenterlineBetween samples both lines, takes the
 * median gap as the spacing, offsets the outer line inward by half of it and measures the result
 * against both inputs before handing it over. pcbDetectOutline pairs the largest contour with a
 * partner through a coarser test that measures from vertices only. Points are treated as rings:
 * the last joins the first implicitly. No state is kept between calls.
 */
#include "PcbOutlineCenterline.h"

#include <geometry/Clipper.h>

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Must equal the context literal inside each QT_TRANSLATE_NOOP below; with another context
// translate() finds no entry and returns the English text.
const char *const kCentreContext = "PcbOutlineCenterline";
const char *const kCentreNested =
    QT_TRANSLATE_NOOP("PcbOutlineCenterline",
                      "The two selected contours must be nested without crossing each other.");
const char *const kCentreTooClose = QT_TRANSLATE_NOOP(
    "PcbOutlineCenterline",
    "The spacing between the selected contours is too small to form a centerline.");
const char *const kCentreUneven = QT_TRANSLATE_NOOP(
    "PcbOutlineCenterline", "The spacing between the two contours is not sufficiently uniform "
                            "(maximum deviation %1 mm; allowed %2 mm).");
const char *const kCentreAmbiguous = QT_TRANSLATE_NOOP(
    "PcbOutlineCenterline", "The two contours do not produce one unambiguous centerline.");
const char *const kCentreUnusable = QT_TRANSLATE_NOOP(
    "PcbOutlineCenterline", "The generated centerline does not form a usable closed contour.");
const char *const kCentreNotMidway = QT_TRANSLATE_NOOP(
    "PcbOutlineCenterline", "The generated centerline does not stay midway between both "
                            "contours (maximum deviation %1 mm; allowed %2 mm).");
const char *const kCentreMade = QT_TRANSLATE_NOOP(
    "PcbOutlineCenterline",
    "A centerline was generated between the two selected contours (spacing %1 mm).");

bool centreFail(QString *message, const char *why)
{
    if (message)
        *message = QCoreApplication::translate(kCentreContext, why);
    return false;
}

// For the two texts with placeholders: %1 takes the measured deviation, %2 the limit it broke,
// both with three decimals.
bool centreFail(QString *message, const char *why, double value, double allowed)
{
    if (message)
        *message = QCoreApplication::translate(kCentreContext, why)
                       .arg(QString::number(value, 'f', 3), QString::number(allowed, 'f', 3));
    return false;
}

double distance(const PcbContourPoint &a, const PcbContourPoint &b)
{
    return std::sqrt(squaredDistance(a, b));
}

} // namespace

double contourPerimeter(const std::vector<PcbContourPoint> &points)
{
    double sum = 0.0;
    // The modulo adds the closing edge. An empty list never enters the loop, so there is no modulo
    // by zero.
    for (std::size_t i = 0; i < points.size(); ++i)
        sum += distance(points[i], points[(i + 1) % points.size()]);
    return sum;
}

// Walks the edges once: i and before only move forward while the goal length grows. A perimeter of
// 100 gives 200 samples, one every 0.5; a perimeter of 10 is raised to 64 samples and one of 1000
// is held at 512.
std::vector<PcbContourPoint> sampleContour(const std::vector<PcbContourPoint> &points)
{
    std::vector<PcbContourPoint> samples;
    const double length = contourPerimeter(points);
    const double wanted = std::ceil(2.0 * length);
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. Such a length falls to the lower limit of 64.
    int count = (std::isfinite(wanted) && wanted <= INT_MAX && wanted >= INT_MIN)
                    ? static_cast<int>(wanted)
                    : INT_MIN;
    count = std::max(64, std::min(512, count));
    // Written as a negation so that a NaN length also ends here.
    if (!(length > 0.0))
        return samples;
    const std::size_t n = points.size();
    std::size_t i = 0;
    double before = 0.0;
    samples.reserve(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        const double goal = j * length / count;
        // The bound on i keeps the walk on the closing edge at the latest, so rounding in the
        // summed lengths cannot carry it past the last point.
        while (i + 1 < n && goal > before + distance(points[i], points[(i + 1) % n])) {
            before += distance(points[i], points[(i + 1) % n]);
            ++i;
        }
        const PcbContourPoint &a = points[i];
        const PcbContourPoint &b = points[(i + 1) % n];
        const double d = distance(a, b);
        const double t = d > 0.0 ? (goal - before) / d : 0.0;
        samples.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    return samples;
}

double distanceToSegment(const PcbContourPoint &p, const PcbContourPoint &a,
                         const PcbContourPoint &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double dd = dx * dx + dy * dy;
    // A segment this short counts as a point, which keeps the division below away from zero.
    if (dd <= 1e-18)
        return distance(p, a);
    // t is the foot of the perpendicular as a fraction of the segment; clamped, a point beyond an
    // end is measured to that end.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / dd, 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

double distanceToContour(const PcbContourPoint &p, const std::vector<PcbContourPoint> &contour)
{
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < contour.size(); ++i)
        best = std::min(best, distanceToSegment(p, contour[i], contour[(i + 1) % contour.size()]));
    return best;
}

bool isPointInContour(const PcbContourPoint &p, const std::vector<PcbContourPoint> &contour)
{
    bool inside = false;
    const std::size_t n = contour.size();
    for (std::size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
        const PcbContourPoint &pi = contour[i], &pj = contour[j];
        // An edge counts when exactly one end lies above p. A vertex level with p is therefore not
        // counted twice where the line passes through it, and horizontal edges drop out before the
        // division by their zero height.
        if ((pi.y > p.y) != (pj.y > p.y) &&
            p.x < (pj.x - pi.x) * (p.y - pi.y) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

// One-directional: swapping the arguments gives other values, so callers that need the whole gap
// measure both ways.
std::vector<double> contourSpacingSamples(const std::vector<PcbContourPoint> &from,
                                          const std::vector<PcbContourPoint> &to)
{
    std::vector<double> values;
    for (const PcbContourPoint &s : sampleContour(from))
        values.push_back(distanceToContour(s, to));
    return values;
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[half];
    return (values[half] + values[half - 1]) / 2.0;
}

bool pointsCoincide(const PcbContourPoint &a, const PcbContourPoint &b)
{
    return squaredDistance(a, b) <= kPcbContourWeldSquared;
}

QString pcbCenterlineMadeText(double spacing)
{
    return QCoreApplication::translate(kCentreContext, kCentreMade)
        .arg(QString::number(spacing, 'f', 3));
}

// The checks run in order: nesting, spacing, evenness, offset result, distance to both inputs. On
// success message is left untouched; on failure centre has no points and spacing 0.
bool pcbCenterlineBetween(const PcbSelectedContour &first, const PcbSelectedContour &second,
                          PcbCenterline &centre, QString *message)
{
    centre = PcbCenterline();
    // Sizes are compared without sign because the two lines may run in opposite directions; on
    // equal areas the first counts as the outer one.
    centre.outer = std::fabs(first.signedArea) >= std::fabs(second.signedArea) ? 0 : 1;
    const PcbSelectedContour &outer = centre.outer == 0 ? first : second;
    const PcbSelectedContour &inner = centre.outer == 0 ? second : first;
    if (outer.points.empty() || inner.points.empty() ||
        !isPointInContour(inner.points.front(), outer.points) ||
        isPointInContour(outer.points.front(), inner.points))
        return centreFail(message, kCentreNested);

    // Measured from both sides, since a notch in one line can go unnoticed when only the other
    // line's samples are looked at.
    std::vector<double> spacings = contourSpacingSamples(inner.points, outer.points);
    const std::vector<double> back = contourSpacingSamples(outer.points, inner.points);
    spacings.insert(spacings.end(), back.begin(), back.end());
    // The median rather than the mean, so that a few odd places do not shift the spacing they are
    // then judged against.
    const double spacing = medianOf(spacings);
    if (!std::isfinite(spacing) || spacing < 0.01)
        return centreFail(message, kCentreTooClose);
    double deviation = 0.0;
    for (double v : spacings)
        deviation = std::max(deviation, std::fabs(v - spacing));
    // Ten percent of the spacing, but at least 0.3: a spacing of 2 allows 0.3, a spacing of 5
    // allows 0.5. The same limit applies to the finished line below.
    const double allowed = std::max(0.1 * spacing, 0.3);
    if (deviation > allowed)
        return centreFail(message, kCentreUneven, deviation, allowed);

    Clip::PathD path;
    for (const PcbContourPoint &p : outer.points)
        path.push_back({p.x, p.y});
    // The offset is given a path of positive area, so that the negative delta means inward. Only
    // this copy is turned; the caller's contour keeps its direction.
    if (Clip::Area(path) < 0.0)
        std::reverse(path.begin(), path.end());
    const Clip::PathsD offset = Clip::InflatePaths({path}, -spacing / 2.0, Clip::JoinType::Round,
                                                   Clip::EndType::Polygon, 2.0, 4, 0.0);
    // Shrinking can split a narrow-waisted outline into several loops or make it vanish; neither
    // gives one line to cut along.
    if (offset.size() != 1 || offset.front().size() < 3)
        return centreFail(message, kCentreAmbiguous);

    std::vector<PcbContourPoint> line;
    for (const Clip::PointD &p : offset.front())
        line.push_back({p.x, p.y});
    // The ring closes itself through the modulo, so a repeated end point would only add an edge of
    // almost no length.
    if (line.size() >= 2 && pointsCoincide(line.back(), line.front()))
        line.pop_back();
    const double area = contourSignedArea(line);
    if (line.size() < 3 || !std::isfinite(area) || std::fabs(area) <= 1e-9)
        return centreFail(message, kCentreUnusable);
    // Undoes the turn made for the offset when the outer contour ran the other way.
    if ((area > 0.0) != (outer.signedArea > 0.0))
        std::reverse(line.begin(), line.end());

    // Each sample should lie half the spacing from both lines: with a spacing of 2, that is 1 from
    // the inner and 1 from the outer, each within the allowed 0.3.
    double worst = 0.0;
    for (const PcbContourPoint &s : sampleContour(line))
        worst = std::max({worst, std::fabs(distanceToContour(s, inner.points) - spacing / 2.0),
                          std::fabs(distanceToContour(s, outer.points) - spacing / 2.0)});
    if (worst > allowed)
        return centreFail(message, kCentreNotMidway, worst, allowed);
    // Filled in only after the last check, so a refused pair never leaves a partial line behind.
    centre.points = std::move(line);
    centre.spacing = spacing;
    return true;
}

bool isParallelContourPair(const PcbOutlineContour &a, const PcbOutlineContour &b)
{
    const bool aOuter = std::fabs(a.signedArea) >= std::fabs(b.signedArea);
    const PcbOutlineContour &outer = aOuter ? a : b;
    const PcbOutlineContour &inner = aOuter ? b : a;
    if (outer.points.empty() || inner.points.empty() ||
        !isPointInContour(inner.points.front(), outer.points) ||
        isPointInContour(outer.points.front(), inner.points))
        return false;
    // Vertices alone are measured here, not the even samples of pcbCenterlineBetween, so a pair
    // accepted here can still be refused there.
    std::vector<double> distances;
    for (const PcbContourPoint &p : inner.points)
        distances.push_back(distanceToContour(p, outer.points));
    for (const PcbContourPoint &p : outer.points)
        distances.push_back(distanceToContour(p, inner.points));
    const double m = medianOf(distances);
    if (!std::isfinite(m) || m < 0.01)
        return false;
    // Ties the gap to the board's size, so that a cutout well inside the board is not taken for
    // the second line. A box of 100 by 60 allows a gap of at most 3.
    const double c = std::min(outer.maxX - outer.minX, outer.maxY - outer.minY);
    if (!std::isfinite(c) || !(c > 0.0) || m > 0.05 * c)
        return false;
    double deviation = 0.0;
    for (double d : distances) {
        if (!std::isfinite(d))
            return false;
        deviation = std::max(deviation, std::fabs(d - m));
    }
    return deviation <= std::max(0.1 * m, 0.3);
}

PcbOutlineDetection pcbDetectOutline(std::vector<PcbNamedContour> contours)
{
    PcbOutlineDetection detection;
    if (contours.empty())
        return detection;
    // Puts the candidate outline at index 0; the stable sort keeps the input order for equal
    // areas. It must come before the loop, which stores a pointer into the vector.
    std::stable_sort(contours.begin(), contours.end(),
                     [](const PcbNamedContour &x, const PcbNamedContour &y) {
                         return std::fabs(x.contour.signedArea) > std::fabs(y.contour.signedArea);
                     });
    const PcbNamedContour *partner = nullptr;
    for (std::size_t i = 1; i < contours.size(); ++i)
        if (isParallelContourPair(contours[0].contour, contours[i].contour)) {
            // With a second match it is unclear which line is the partner; found is still false
            // here, so the caller gets no outline at all.
            if (partner)
                return detection;
            partner = &contours[i];
        }
    detection.found = true;
    detection.meshUuids << contours[0].meshUuid;
    if (partner) {
        detection.contourMode = PcbContourMode::DoubleLine;
        detection.meshUuids << partner->meshUuid;
    }
    return detection;
}
