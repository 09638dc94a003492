// The tool bodies: their checked sizes and the profiles they are revolved from.

#include "DexelTools.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace DexelNS {
namespace {

// Also the message for a bad top radius or half angle, so a caller can't tell from the text which
// argument failed.
constexpr const char kBadRadius[] = "Dexel tool radius must be positive";
constexpr const char kBadLength[] = "Dexel tool length must not be negative";
// Chords of a quarter circle this many: within 0.004 mm of a 6 mm ball.
constexpr int kBallChords = 16;

} // namespace

Tool::Tool(int type, double radius, double length)
    : m_type(type), m_radius(radius), m_length(length)
{
    // Negated so that NaN, which fails every comparison, is refused too; isfinite then catches
    // infinity. A length of 0 passes the check below.
    if (!(radius > 0.0) || !std::isfinite(radius))
        throw std::invalid_argument(kBadRadius);
    if (!(length >= 0.0) || !std::isfinite(length))
        throw std::invalid_argument(kBadLength);
}

void Tool::setRadius(double radius)
{
    if (!(radius > 0.0) || !std::isfinite(radius))
        throw std::invalid_argument(kBadRadius);
    // Only a real change makes the stamp stale. The old stamp and profile stay in place until
    // buildFootprint runs again.
    if (radius != m_radius)
        m_dirty = true;
    m_radius = radius;
}

void Tool::setLength(double length)
{
    if (!(length >= 0.0) || !std::isfinite(length))
        throw std::invalid_argument(kBadLength);
    if (length != m_length)
        m_dirty = true;
    m_length = length;
}

// Two points of one radius, revolved into a flat-ended cylinder; ToolCylinder uses this as it
// stands.
void Tool::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    radii = {float(m_radius), float(m_radius)};
    heights = {0.0f, float(m_length)};
}

void ToolSphere::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    // The ball as far as the body reaches, by even angles so the chords hug the rim too.
    const double r = radius();
    const double ball = std::min(r, length());
    radii.clear();
    heights.clear();
    for (int i = 0; i <= kBallChords; ++i) {
        // Height of the chord point at angle i * 90 / 16 degrees: for r = 3 and i = 8 that is 45
        // degrees, height 0.879 and radius 2.121.
        const double h = r - r * std::cos(double(i) * M_PI / 2.0 / kBallChords);
        // The first point has height 0 and is never cut off, so back() below has an element to
        // read.
        if (h > ball)
            break;
        radii.push_back(float(std::sqrt(std::max(0.0, r * r - (r - h) * (r - h)))));
        heights.push_back(float(h));
    }
    // Closes a body that ends between two chord points: r = 3 and length 1 stop at 0.879, then
    // gain a point at height 1 with radius 2.236.
    if (heights.back() < float(ball)) {
        radii.push_back(float(std::sqrt(std::max(0.0, r * r - (r - ball) * (r - ball)))));
        heights.push_back(float(ball));
    }
    if (length() > r) {
        radii.push_back(float(r));
        heights.push_back(float(length()));
    }
}

ToolPyramid::ToolPyramid(double radius, double length, float topRadius)
    : Tool(2, radius, length), m_topRadius(topRadius)
{
    if (!(topRadius > 0.0f) || !std::isfinite(topRadius))
        throw std::invalid_argument(kBadRadius);
}

ToolTaperedBall::ToolTaperedBall(double radius, double length, float topRadius,
                                 float halfAngleDegrees)
    : Tool(3, radius, length), m_topRadius(topRadius), m_halfAngle(halfAngleDegrees)
{
    if (!(topRadius > 0.0f) || !std::isfinite(topRadius))
        throw std::invalid_argument(kBadRadius);
    // At 90 degrees the tangent below has no finite value.
    if (!(halfAngleDegrees >= 0.0f && halfAngleDegrees < 90.0f))
        throw std::invalid_argument(kBadRadius);
}

double ToolTaperedBall::reach() const
{
    // The footprint is sized from this, so it must cover the shank as well as the ball.
    return std::max(double(m_topRadius), radius());
}

void ToolTaperedBall::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    const double r = radius();
    // Never below the ball's radius, so the cone cannot narrow upwards.
    const double top = std::max(double(m_topRadius), r);
    const double alpha = double(m_halfAngle) * M_PI / 180.0;
    const double end = length();
    radii.clear();
    heights.clear();
    // The ball up to where the cone touches it, by even angles.
    const double touch = M_PI / 2.0 - alpha;
    for (int i = 0; i <= kBallChords; ++i) {
        const double phi = touch * double(i) / kBallChords;
        const double h = r - r * std::cos(phi);
        if (h > end)
            break;
        radii.push_back(float(r * std::sin(phi)));
        heights.push_back(float(h));
    }
    const double h0 = double(heights.back());
    const double r0 = double(radii.back());
    // A body of length 0 leaves here with the tip point alone.
    if (h0 >= end)
        return;
    // A slope near 0 would make the division below blow up, so such a body runs straight on to its
    // end.
    const double slope = std::tan(alpha);
    // The cone up to the shank, or to the body's end if it is shorter.
    const double coneTop = slope > 1e-9 ? h0 + (top - r0) / slope : end;
    // For r = 1, top = 3 and 10 degrees the ball ends at 0.826 with radius 0.985, and the cone
    // reaches 3 at about 12.3; a body of length 20 is a cylinder from there.
    const double h1 = std::min(coneTop, end);
    if (h1 > h0) {
        radii.push_back(float(std::min(top, r0 + (h1 - h0) * slope)));
        heights.push_back(float(h1));
    }
    if (h1 < end) {
        radii.push_back(float(top));
        heights.push_back(float(end));
    }
}

double ToolPyramid::reach() const
{
    // Either end may be the wider one.
    return std::max(double(m_topRadius), radius());
}

void ToolPyramid::profile(std::vector<float> &radii, std::vector<float> &heights) const
{
    radii = {float(radius()), m_topRadius};
    heights = {0.0f, float(length())};
}

} // namespace DexelNS
