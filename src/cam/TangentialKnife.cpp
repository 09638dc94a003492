/*
 * Turns a flagged contour into knife commands in three steps: the points are cleaned, cut into
 * pieces at the set flags, and each piece is written out on its own, with the blade lifted at its
 * end. Within a piece the segment angles are first unwrapped into running headings, and the
 * difference between neighbouring headings decides between a turn in the material and a lift.
 * Headings may leave [0, 360) during the calculation; emitKnife brings them back as it writes.
 */
#include "TangentialKnife.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace toolpath {

namespace {

constexpr double kKnifeDegreesPerRadian = 57.29577951308232;

struct KnifeCleanPoint
{
    glm::dvec2 p;
    bool start = false;
};

std::vector<KnifeCleanPoint> cleanKnifePoints(const FlaggedContour &contour, double tolerance)
{
    std::vector<KnifeCleanPoint> out;
    bool pendingStart = false;
    for (std::size_t i = 0; i < contour.points.size(); ++i) {
        const glm::dvec2 p = contour.points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        const bool start = i == 0 || (i < contour.edgeFlags.size() && contour.edgeFlags[i] != 0);
        // The distance is taken to the last kept point, so small steps add up: with steps of 0.6
        // tolerances along x the second point is dropped and the third, 1.2 away, is kept.
        if (!out.empty() && pointsWithin(p, out.back().p, tolerance)) {
            // A repeated point that starts a cut hands its start on to the next kept point.
            if (start)
                pendingStart = true;
            continue;
        }
        out.push_back({p, start || pendingStart});
        pendingStart = false;
    }
    return out;
}

void emitKnife(std::vector<KnifeCommand> &out, std::int32_t kind, glm::dvec2 p, double angle, double z)
{
    out.push_back({kind, p.x, p.y, normalizeAngle360(angle), z});
}

// The piece must hold at least one point, since an empty one would make size() - 1 wrap round;
// buildKnifeCommands opens a piece only together with a point for it.
void knifePieceCommands(const std::vector<glm::dvec2> &piece, const KnifeParams &params,
                   std::vector<KnifeCommand> &out)
{
    const double tol = params.tolerance;
    if (piece.size() == 1) {
        const glm::dvec2 p = piece.front();
        const double a = knifeBladeAngle(p.x, p.y, params.angleOffset);
        emitKnife(out, kKnifeMove, p, a, params.liftZ);
        emitKnife(out, kKnifePlunge, p, a, params.cutZ);
        emitKnife(out, kKnifeLift, p, a, params.liftZ);
        return;
    }
    const std::size_t n = piece.size() - 1;
    std::vector<double> segmentAngle(n);
    // Too short a segment keeps the zero direction, which avoids a division by zero and leaves its
    // entry point unshifted.
    std::vector<glm::dvec2> direction(n, glm::dvec2(0.0));
    for (std::size_t k = 0; k < n; ++k) {
        const glm::dvec2 d = piece[k + 1] - piece[k];
        segmentAngle[k] = knifeBladeAngle(d.x, d.y, params.angleOffset);
        const double length = glm::length(d);
        if (length > 1e-12)
            direction[k] = d / length;
    }
    // Unwrapped so that the differences are the turns the blade makes.
    std::vector<double> heading(n);
    heading[0] = params.angleFromOrigin
                     ? knifeBladeAngle(piece[0].x, piece[0].y, params.angleOffset)
                     : segmentAngle[0];
    // Going from 350 to 10 degrees gives a difference of -340, wrapped to 20, so the heading runs
    // on to 370 and the turn reads as 20.
    for (std::size_t k = 1; k < n; ++k)
        heading[k] = heading[k - 1] + wrapAngle180(segmentAngle[k] - segmentAngle[k - 1]);

    const glm::dvec2 entry = piece[0] - params.knifeOffset * direction[0];
    emitKnife(out, kKnifeMove, entry, heading[0], params.liftZ);
    emitKnife(out, kKnifePlunge, entry, heading[0], params.cutZ);
    const double limit = std::fabs(params.swivelLimit);
    for (std::size_t k = 0; k < n; ++k) {
        const glm::dvec2 p = piece[k + 1];
        emitKnife(out, kKnifeCut, p, heading[k], params.cutZ);
        if (k + 1 >= n)
            continue;
        const double turn = std::fabs(heading[k + 1] - heading[k]);
        // The lift and the travel keep the old heading; the blade turns above the re-entry point,
        // before it plunges there. A turn equal to the limit stays in the material.
        if (turn > limit) {
            const glm::dvec2 reentry = p - params.knifeOffset * direction[k + 1];
            emitKnife(out, kKnifeLift, p, heading[k], params.liftZ);
            if (!pointsWithin(reentry, p, tol))
                emitKnife(out, kKnifeMove, reentry, heading[k], params.liftZ);
            emitKnife(out, kKnifeTurn, reentry, heading[k + 1], params.liftZ);
            emitKnife(out, kKnifePlunge, reentry, heading[k + 1], params.cutZ);
        } else if (turn > 1e-9) {
            emitKnife(out, kKnifeTurn, p, heading[k + 1], params.cutZ);
        }
    }
    emitKnife(out, kKnifeLift, piece[n], heading[n - 1], params.liftZ);
}

} // namespace

double normalizeAngle360(double a)
{
    double r = std::fmod(a, 360.0);
    if (r < 0.0)
        r += 360.0;
    // -1e-17 + 360 rounds to 360, which lies outside [0, 360).
    return r >= 360.0 ? 0.0 : r;
}

double wrapAngle180(double a)
{
    return normalizeAngle360(a + 180.0) - 180.0;
}

bool pointsWithin(glm::dvec2 a, glm::dvec2 b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

double knifeBladeAngle(double dx, double dy, double angleOffset)
{
    // Along +x the angle is 180 and along +y it is 90, before the offset. A zero vector counts as
    // +x, since atan2(0, 0) is 0.
    return normalizeAngle360(180.0 - std::atan2(dy, dx) * kKnifeDegreesPerRadian + angleOffset);
}

std::vector<KnifeCommand> buildKnifeCommands(const FlaggedContour &contour,
                                             const KnifeParams &params)
{
    const std::vector<KnifeCleanPoint> points = cleanKnifePoints(contour, params.tolerance);
    if (points.empty())
        return {};
    const bool closed =
        contour.closed ||
        (points.size() >= 2 && pointsWithin(points.front().p, points.back().p, params.tolerance));

    std::vector<std::vector<glm::dvec2>> pieces;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || points[i].start)
            pieces.emplace_back();
        pieces.back().push_back(points[i].p);
    }
    // Pieces split by flags are separate cuts, so only a lone piece gets its first point again,
    // and not when its ends already meet.
    if (closed && pieces.size() == 1 && pieces.front().size() >= 2 &&
        !pointsWithin(pieces.front().front(), pieces.front().back(), params.tolerance))
        pieces.front().push_back(pieces.front().front());

    std::vector<KnifeCommand> out;
    for (const std::vector<glm::dvec2> &piece : pieces)
        knifePieceCommands(piece, params, out);
    return out;
}

} // namespace toolpath
