/*
 * Finds the stretches of a closed contour that follow a circular arc and returns one id per point,
 * -1 where none was found. Each point first gets the circle through itself and the next two. A run
 * then grows both ways from an opening point while these circles agree with the opening one, and
 * is finally tested as a whole against a single circle. An id stands for the edge leaving its
 * point, so a run from point 4 to point 9 marks 4 to 8. The caller's counter supplies the ids, and
 * a work count bounds the effort.
 */
#include "internal/ContourArcs.h"

#include "internal/ArcRecognition.h"

#include "../core/SegmentGeometry.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

constexpr double kArcPi = 3.14159265358979323846;
// Verification tolerance: single-precision 0.1 widened, as the fitted arcs have always used.
constexpr double kArcOnCircleTolerance = static_cast<double>(0.1f);
constexpr double kArcMinimumSweep = kArcPi / 6.0;

// Circle through three consecutive points, stored under the index of the first. A default one is
// invalid and ends any run that reaches it.
struct VertexCircle
{
    glm::dvec2 centre;
    double radius = 0.0;
    double turn = 0.0; // signed, positive for a left turn at the middle point
    bool valid = false;
};

// Holds references to the options and the work count, so both must outlive it. The constructor
// reads points[0] and needs a non-empty contour.
class ArcRecognizer
{
public:
    ArcRecognizer(const Clip::PathD &points, const MedialAxisOptions &options, std::size_t &work)
        : options_(options), n_(points.size()), work_(work),
          budget_(detail::arcRecognitionBudget(points.size()))
    {
        // Centred on the bounding box so the circle formulas see small numbers.
        double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
        for (const Clip::PointD &p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const glm::dvec2 centre{minX + (maxX - minX) * 0.5, minY + (maxY - minY) * 0.5};
        points_.reserve(n_);
        for (const Clip::PointD &p : points)
            points_.push_back({p.x - centre.x, p.y - centre.y});
        circles_.reserve(n_);
        // The shifted points must be complete by now, because each circle reads two points ahead
        // and wraps past the end.
        for (std::size_t k = 0; k < n_; ++k)
            circles_.push_back(vertexCircle(k));
    }

    std::vector<std::int32_t> run(std::int32_t &counter)
    {
        std::vector<std::int32_t> ids(n_, -1);
        for (std::size_t v = 0; v < n_ && work_ < budget_; ++v) {
            if (ids[v] >= 0 || !circles_[v].valid)
                continue;
            // Two agreeing circles, v and v + 1, span the points v to v + 3. That is why a run
            // starts with three edges, all of which must be unclaimed.
            if (ids[at(v + 1)] >= 0 || ids[at(v + 2)] >= 0 || !compatible(v + 1, v))
                continue;
            std::size_t t = v;
            std::size_t length = 3;
            while (length < n_ && work_ < budget_) {
                ++work_;
                // Adding edge s needs the circle one point earlier, through s - 1, s and s + 1.
                // Adding n_ before subtracting keeps the unsigned index from wrapping below zero.
                const std::size_t s = at(v + length);
                if (ids[s] >= 0 || !compatible(s + n_ - 1, v))
                    break;
                ++length;
            }
            while (length < n_ && work_ < budget_) {
                ++work_;
                // Growing backwards, the circle at k already contains the new edge k, so here no
                // index shift is needed.
                const std::size_t k = at(t + n_ - 1);
                if (ids[k] >= 0 || !compatible(k, v))
                    break;
                t = k;
                ++length;
            }
            // A run cut short by the budget is dropped unverified; ids given to earlier runs stay.
            if (work_ >= budget_)
                break;
            const double sign = circles_[v].turn;
            bool accepted;
            // On a full loop the first and last points coincide and define no circle, so two parts
            // are verified instead. With 9 points they take 4 and 5 edges, and each must pass
            // alone.
            if (length == n_) {
                const std::size_t half = n_ / 2;
                accepted = verify(t, half, sign) && verify(t + half, n_ - half, sign);
            } else {
                accepted = verify(t, length, sign);
            }
            // The points of a rejected run stay at -1, so the next v may open a run among them.
            if (!accepted)
                continue;
            for (std::size_t j = 0; j < length; ++j)
                ids[at(t + j)] = counter;
            ++counter;
        }
        return ids;
    }

private:
    std::size_t at(std::size_t index) const { return index % n_; }

    VertexCircle vertexCircle(std::size_t k) const
    {
        VertexCircle circle;
        const glm::dvec2 &a = points_[k];
        const glm::dvec2 &b = points_[at(k + 1)];
        const glm::dvec2 &c = points_[at(k + 2)];
        const glm::dvec2 e1 = b - a;
        const glm::dvec2 e2 = c - b;
        const glm::dvec2 g = c - a;
        const double l1 = glm::length(e1);
        const double l2 = glm::length(e2);
        if (l1 <= options_.point_tolerance || l2 <= options_.point_tolerance)
            return circle;
        if (l1 > options_.arc_fitting_length || l2 > options_.arc_fitting_length)
            return circle;
        // Signed angle between the two edges. Nearly straight corners give no usable circle, and
        // corners sharper than the option in degrees are not treated as part of an arc.
        const double turn = std::atan2(cavc::crossProduct2d(e1, e2), glm::dot(e1, e2));
        if (std::fabs(turn) <= 1e-8 ||
            std::fabs(turn) > options_.arc_fitting_turn_angle * kArcPi / 180.0)
            return circle;
        const double lg = glm::length(g);
        const double d = 2.0 * cavc::crossProduct2d(e1, g);
        if (std::fabs(d) <= lg * l1 * 1e-10)
            return circle;
        const double e1Sq = glm::dot(e1, e1);
        const double gSq = glm::dot(g, g);
        // Circumcentre computed relative to a. For (0,0), (1,0), (1,1), d is 2, the centre (0.5,
        // 0.5) and the radius about 0.707.
        circle.centre = {a.x + (e1Sq * g.y - gSq * e1.y) / d, a.y + (gSq * e1.x - e1Sq * g.x) / d};
        circle.radius = glm::length(circle.centre - a);
        circle.turn = turn;
        circle.valid = std::isfinite(circle.centre.x) && std::isfinite(circle.centre.y) &&
                       std::isfinite(circle.radius);
        return circle;
    }

    // Circle `index` (mod n) continues the run opened by circle `opening`.
    bool compatible(std::size_t index, std::size_t opening) const
    {
        // Comparing with the opening circle rather than the previous one keeps small differences
        // from adding up along the run.
        const VertexCircle &c = circles_[at(index)];
        const VertexCircle &o = circles_[opening];
        return c.valid && c.turn * o.turn > 0.0 &&
               glm::length(c.centre - o.centre) <= options_.arc_fitting_tolerance &&
               std::fabs(c.radius - o.radius) <= options_.arc_fitting_tolerance;
    }

    // The points t .. t+length lie on the circle through the first, middle and last of them,
    // sweep around it in the run's direction and cover at least 30 degrees.
    bool verify(std::size_t t, std::size_t length, double sign)
    {
        if (length <= 1)
            return false;
        const glm::dvec2 &a = points_[at(t)];
        const glm::dvec2 m = points_[at(t + length / 2)] - a;
        const glm::dvec2 e = points_[at(t + length)] - a;
        const double d = 2.0 * cavc::crossProduct2d(m, e);
        // The threshold scales with both lengths, so the test for collinear points does not depend
        // on the size of the contour.
        if (std::fabs(d) <= glm::length(m) * glm::length(e) * 1e-10)
            return false;
        const double mSq = glm::dot(m, m);
        const double eSq = glm::dot(e, e);
        const glm::dvec2 centre{a.x + (mSq * e.y - eSq * m.y) / d,
                                a.y + (eSq * m.x - mSq * e.x) / d};
        const double radius = glm::length(centre - a);
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius))
            return false;
        double sweep = 0.0;
        for (std::size_t j = 1; j <= length; ++j) {
            ++work_;
            const glm::dvec2 from = points_[at(t + j - 1)] - centre;
            const glm::dvec2 to = points_[at(t + j)] - centre;
            if (std::fabs(glm::length(to) - radius) > kArcOnCircleTolerance)
                return false;
            const double angle = std::atan2(cavc::crossProduct2d(from, to), glm::dot(from, to));
            // A single step that stands still or turns back against the run's direction rejects
            // the whole run.
            if (angle == 0.0 || (angle > 0.0) != (sign > 0.0))
                return false;
            sweep += angle;
        }
        // With 5 degrees per edge, three edges sweep 15 degrees and fail, while seven sweep 35 and
        // pass.
        return std::fabs(sweep) >= kArcMinimumSweep;
    }

    const MedialAxisOptions &options_;
    const std::size_t n_;
    std::size_t &work_;
    const std::size_t budget_;
    std::vector<glm::dvec2> points_;
    std::vector<VertexCircle> circles_;
};

} // namespace

std::size_t detail::arcRecognitionBudget(std::size_t pointCount)
{
    // Grows linearly with the contour: 100 points allow 10496 steps.
    return 64 * pointCount + 4096;
}

std::vector<std::int32_t> detail::recognizeContourArcsCounted(const Clip::PathD &points,
                                                              const MedialAxisOptions &options,
                                                              std::int32_t &counter,
                                                              std::size_t &work)
{
    // Three points always lie on some circle and prove nothing, so smaller contours stay unmarked,
    // as does everything when fitting is off.
    if (!options.arc_fitting || points.size() < 4)
        return std::vector<std::int32_t>(points.size(), -1);
    ArcRecognizer recognizer(points, options, work);
    return recognizer.run(counter);
}

std::vector<std::int32_t> recognizeContourArcs(const Clip::PathD &points,
                                               const MedialAxisOptions &options,
                                               std::int32_t &counter)
{
    // Starting from zero gives each contour its own full budget, while the counter carries on so
    // that ids stay distinct across calls sharing it.
    std::size_t work = 0;
    return detail::recognizeContourArcsCounted(points, options, counter, work);
}

std::vector<std::int32_t> recognizeContourArcsAlways(const Clip::PathD &points,
                                                     const MedialAxisOptions &options)
{
    MedialAxisOptions forced = options;
    forced.arc_fitting = true;
    std::int32_t counter = 0;
    return recognizeContourArcs(points, forced, counter);
}

} // namespace toolpath
