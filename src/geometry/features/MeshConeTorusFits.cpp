// The cone and torus fits of a mesh face: least squares starts refined by Levenberg-Marquardt.
#include "MeshFaceFits.h"

#include "internal/FaceFitSolvers.h"

#include <Eigen/Dense>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace features {

namespace {

// Signed distance from x to the cone's side, positive outside; a must be a unit vector. At 45
// degrees, a point at height 1 and radius 2 gives (2 - 1) * 0.707 = 0.707. Behind the apex h is
// negative and the value grows, so the mirrored half of the cone does not attract points.
double coneResidual(const glm::dvec3 &x, const glm::dvec3 &apex, const glm::dvec3 &a, double alpha)
{
    const glm::dvec3 d = x - apex;
    const double h = glm::dot(d, a);
    const double rho = glm::length(d - h * a);
    return rho * std::cos(alpha) - h * std::sin(alpha);
}

double coneSse(const std::vector<glm::dvec3> &x, const glm::dvec3 &apex, const glm::dvec3 &a,
               double alpha)
{
    double sse = 0.0;
    for (const glm::dvec3 &p : x) {
        const double r = coneResidual(p, apex, a, alpha);
        sse += r * r;
    }
    return sse;
}

// A torus in the coordinates of the points being fitted; the axis must stay a unit vector for the
// distances to hold.
struct TorusParams
{
    glm::dvec3 centre{0.0};
    glm::dvec3 axis{0.0, 0.0, 1.0};
    double majorRadius = 0.0;
    double minorRadius = 0.0;
};

// Rotational symmetry reduces the point to its radius from the axis and its height over the centre
// plane, leaving a distance to a circle.
double torusDistance(const glm::dvec3 &x, const TorusParams &t)
{
    const glm::dvec3 d = x - t.centre;
    const double h = glm::dot(d, t.axis);
    const double rho = glm::length(d - h * t.axis);
    return torusSurfaceDistance(rho, h, t.majorRadius, t.minorRadius);
}

double torusSse(const std::vector<glm::dvec3> &x, const TorusParams &t)
{
    double sse = 0.0;
    for (const glm::dvec3 &p : x) {
        const double r = torusDistance(p, t);
        sse += r * r;
    }
    return sse;
}

// Levenberg-Marquardt over six unknowns: the apex, two tilts of the axis and the half angle. The
// arguments change only when a step lowers the squared error, so on any exit they hold the best
// cone so far, and the caller has to judge whether it is good enough.
void refineCone(const std::vector<glm::dvec3> &x, glm::dvec3 &apex, glm::dvec3 &a, double &alpha)
{
    constexpr double step = 1e-5;
    double lambda = 1e-8;
    for (int iteration = 0; iteration < 80; ++iteration) {
        // A unit axis has two degrees of freedom, so it is tilted along u and w and renormalised.
        // The pair is rebuilt each round because the axis may have moved.
        const glm::dvec3 u = perpendicularUnit(a);
        const glm::dvec3 w = glm::cross(a, u);
        std::vector<std::vector<double>> rows;
        std::vector<double> rhs;
        rows.reserve(x.size() + 6);
        double sse = 0.0;
        for (const glm::dvec3 &p : x) {
            const double r = coneResidual(p, apex, a, alpha);
            sse += r * r;
            // Forward differences replace analytic derivatives. The absolute step relies on the
            // points having been divided by their scale, as both callers do.
            const double d[6] = {
                coneResidual(p, apex + glm::dvec3(step, 0, 0), a, alpha),
                coneResidual(p, apex + glm::dvec3(0, step, 0), a, alpha),
                coneResidual(p, apex + glm::dvec3(0, 0, step), a, alpha),
                coneResidual(p, apex, unit(a + step * u), alpha),
                coneResidual(p, apex, unit(a + step * w), alpha),
                coneResidual(p, apex, a, alpha + step),
            };
            std::vector<double> row(6);
            for (int k = 0; k < 6; ++k)
                row[static_cast<std::size_t>(k)] = (d[k] - r) / step;
            rows.push_back(std::move(row));
            rhs.push_back(-r);
        }
        // Six extra rows of sqrt(lambda) with zero right sides add lambda to the diagonal of the
        // normal equations, which shortens the step and steadies a solve that the points alone
        // determine poorly.
        for (int k = 0; k < 6; ++k) {
            std::vector<double> row(6, 0.0);
            row[static_cast<std::size_t>(k)] = std::sqrt(lambda);
            rows.push_back(std::move(row));
            rhs.push_back(0.0);
        }
        std::vector<double> delta;
        if (!solveLeastSquares(rows, rhs, delta))
            return;
        const glm::dvec3 apex2 = apex + glm::dvec3(delta[0], delta[1], delta[2]);
        const glm::dvec3 a2 = unit(a + delta[3] * u + delta[4] * w);
        const double alpha2 = alpha + delta[5];
        // A half angle outside 0 to 90 degrees is no cone, so such a step is rejected even if its
        // error is lower.
        if (alpha2 > 0.0 && alpha2 < kPi / 2 && coneSse(x, apex2, a2, alpha2) < sse) {
            apex = apex2;
            a = a2;
            alpha = alpha2;
            lambda = std::max(0.2 * lambda, 1e-12);
            double most = 0.0;
            for (double v : delta)
                most = std::max(most, std::fabs(v));
            if (most < 1e-10)
                return;
        } else {
            // A rejected step is retried from the same cone with stronger damping; once lambda
            // passes 1e8 no useful step is left.
            lambda *= 10.0;
            if (lambda > 1e8)
                return;
        }
    }
}

// Fits the torus equation as a quartic that is linear in 13 coefficients, then reads centre, axis
// and radii from them. This needs no starting guess, but it minimises an algebraic error rather
// than distance, hence the refinement afterwards. On failure t is untouched.
bool algebraicTorus(const std::vector<glm::dvec3> &x, TorusParams &t)
{
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    rows.reserve(x.size());
    for (const glm::dvec3 &p : x) {
        const double d = glm::dot(p, p);
        rows.push_back({d * p.x, d * p.y, d * p.z, p.x * p.x, p.y * p.y, p.z * p.z, 2 * p.x * p.y,
                        2 * p.x * p.z, 2 * p.y * p.z, p.x, p.y, p.z, 1.0});
        rhs.push_back(-d * d);
    }
    std::vector<double> k;
    if (!solveLeastSquares(rows, rhs, k))
        return false;
    // The cubic terms carry -4 times the centre. Removing the centre's share from the quadratic
    // part leaves a matrix with two equal eigenvalues and a larger one along the axis.
    const glm::dvec3 c = -glm::dvec3(k[0], k[1], k[2]) / 4.0;
    glm::dmat3 p(k[3], k[6], k[7], k[6], k[4], k[8], k[7], k[8], k[5]);
    p -= 4.0 * glm::outerProduct(c, c);
    Eigen::Vector3d values;
    Eigen::Matrix3d vectors;
    if (!eigenSymmetric(p, values, vectors))
        return false;
    const int top = 2; // ascending order: the largest is last
    const double others = values(0) + values(1);
    // The gap between the largest eigenvalue and the mean of the others is four times the squared
    // major radius. For a torus at the origin with radii 3 and 1 the eigenvalues are -20, -20 and
    // 16, so bigR2 = 36 / 4 = 9 and smallR2 = 0 + 9 - 8 = 1.
    const double bigR2 = (values(top) - others / 2.0) / 4.0;
    const double smallR2 = glm::dot(c, c) + bigR2 - values(top) / 2.0;
    if (bigR2 <= 0.0 || smallR2 <= 0.0)
        return false;
    t.centre = c;
    t.axis = unit(column(vectors, top));
    t.majorRadius = std::sqrt(bigR2);
    t.minorRadius = std::sqrt(smallR2);

    return true;
}

// Levenberg-Marquardt over centre, axis and both radii; false when a solve fails.
bool refineTorus(const std::vector<glm::dvec3> &x, TorusParams &t)
{
    constexpr double step = 1e-5;
    double lambda = 1e-6;
    for (int iteration = 0; iteration < 60; ++iteration) {
        const glm::dvec3 u = perpendicularUnit(t.axis);
        const glm::dvec3 w = glm::cross(t.axis, u);
        std::vector<std::vector<double>> jr;
        std::vector<double> jrhs;
        jr.reserve(x.size() + 7);
        double sse = 0.0;
        for (const glm::dvec3 &q : x) {
            const double r = torusDistance(q, t);
            sse += r * r;
            // One copy per unknown, with a single parameter nudged in each, gives the seven
            // derivatives of this point's row.
            TorusParams v[7] = {t, t, t, t, t, t, t};
            v[0].centre.x += step;
            v[1].centre.y += step;
            v[2].centre.z += step;
            v[3].axis = unit(t.axis + step * u);
            v[4].axis = unit(t.axis + step * w);
            v[5].majorRadius += step;
            v[6].minorRadius += step;
            std::vector<double> row(7);
            for (int i = 0; i < 7; ++i)
                row[static_cast<std::size_t>(i)] = (torusDistance(q, v[i]) - r) / step;
            jr.push_back(std::move(row));
            jrhs.push_back(-r);
        }
        for (int i = 0; i < 7; ++i) {
            std::vector<double> row(7, 0.0);
            row[static_cast<std::size_t>(i)] = std::sqrt(lambda);
            jr.push_back(std::move(row));
            jrhs.push_back(0.0);
        }
        std::vector<double> delta;
        if (!solveLeastSquares(jr, jrhs, delta))
            return false;
        TorusParams next = t;
        next.centre += glm::dvec3(delta[0], delta[1], delta[2]);
        next.axis = unit(t.axis + delta[3] * u + delta[4] * w);
        next.majorRadius += delta[5];
        next.minorRadius += delta[6];
        // Both radii must stay positive, and the error must fall, before the step replaces t.
        if (next.majorRadius > 0.0 && next.minorRadius > 0.0 && torusSse(x, next) < sse) {
            t = next;
            lambda = std::max(0.2 * lambda, 1e-12);
            double most = 0.0;
            for (double v : delta)
                most = std::max(most, std::fabs(v));
            if (most < 1e-10)
                return true;
        } else {
            // Running out of useful steps still counts as success: t holds the best torus reached,
            // and the caller's tolerance test decides on it.
            lambda *= 10.0;
            if (lambda > 1e8)
                return true;
        }
    }
    return true;
}

// A start for small patches of large tori, where the quartic is ill-conditioned: the points
// moved by the minor radius along their normals lie on the tube's centre circle, so the
// minor radius is the offset that brings them closest to one circle.
bool torusFromNormals(const std::vector<glm::dvec3> &x, const std::vector<glm::dvec3> &normals,
                      TorusParams &t)
{
    if (normals.size() != x.size() || x.size() < 8)
        return false;
    // Scores one offset: the moved points get a best plane and a circle in it, and the result is
    // the mean squared miss within the plane plus that across it. Infinity marks an offset that
    // gives no circle.
    const auto circleFor = [&](double r, TorusParams &out) {
        std::vector<glm::dvec3> moved;
        moved.reserve(x.size());
        glm::dvec3 mean(0.0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            moved.push_back(x[i] - r * normals[i]);
            mean += moved.back();
        }
        mean /= static_cast<double>(moved.size());
        glm::dmat3 scatter(0.0);
        for (const glm::dvec3 &p : moved)
            scatter += glm::outerProduct(p - mean, p - mean);
        glm::dvec3 axis;
        if (!smallestEigenvector(scatter, axis))
            return kInf;
        const CylinderFit circle = fitCylinderAroundAxis(moved, axis);
        if (!std::isfinite(circle.mse))
            return kInf;
        double off = 0.0;
        for (const glm::dvec3 &p : moved)
            off += glm::dot(p - mean, axis) * glm::dot(p - mean, axis);
        out.axis = axis;
        // The fitted circle's centre may sit anywhere along the axis, so it is slid to the height
        // of the points' mean.
        out.centre = circle.centre + glm::dot(mean - circle.centre, axis) * axis;
        out.majorRadius = circle.radius;
        out.minorRadius = std::fabs(r);
        return circle.mse + off / static_cast<double>(moved.size());
    };
    double best = kInf;
    double bestR = 0.0;
    // Normals may face out of the tube or into it, so both signs are tried. Offsets run
    // geometrically from 0.01 through about 0.316 at k = 40 to 10, in units of the scaled points.
    for (int sign : {1, -1})
        for (int k = 0; k <= 80; ++k) {
            const double r = sign * 0.01 * std::pow(1000.0, k / 80.0);
            TorusParams probe;
            const double e = circleFor(r, probe);
            if (e < best) {
                best = e;
                bestR = r;
            }
        }
    if (!std::isfinite(best))
        return false;
    // Golden-section search between the scan's neighbours of the best offset.
    double lo = bestR / std::pow(1000.0, 1.0 / 80.0);
    double hi = bestR * std::pow(1000.0, 1.0 / 80.0);
    // For a negative offset the division gives the upper end: -1 yields about -0.917 and -1.09,
    // which must be swapped.
    if (lo > hi)
        std::swap(lo, hi);
    TorusParams probe;
    // Each round keeps 0.618 of the interval, so 60 rounds shrink it by a factor of about 3e-13.
    for (int i = 0; i < 60; ++i) {
        const double a = hi - 0.618033988749895 * (hi - lo);
        const double b = lo + 0.618033988749895 * (hi - lo);
        if (circleFor(a, probe) < circleFor(b, probe))
            hi = b;
        else
            lo = a;
    }
    // The search wrote its trial circles to probe; this last call fills t from the final offset.
    if (!std::isfinite(circleFor((lo + hi) / 2.0, t)))
        return false;
    // The minor radius is signed by which side the normals face; the torus is not.
    return t.majorRadius > 0.0 && t.minorRadius > 0.0;
}

// The order matters, since the refinement needs the algebraic result as its start.
bool fitTorus(const std::vector<glm::dvec3> &x, TorusParams &t)
{
    return algebraicTorus(x, t) && refineTorus(x, t);
}

} // namespace

// Takes the axis and half angle from the face normals, solves for the apex, then refines all of
// them on the points. The points q are relative to m and s is their scale; the record is written
// only after every test has passed.
bool fitConeFromNormals(FaceRecord &record, const FaceAccumulator &acc,
                        const std::vector<glm::dvec3> &q, const glm::dvec3 &m, double s,
                        const glm::dvec3 *hint)
{
    if (q.empty() || !(s > 0.0))
        return false;
    const double weight = 2.0 * acc.area;
    if (!(weight > 0.0))
        return false;
    const glm::dvec3 mean = acc.crossSum / weight;
    // The normals of a cone all make the same angle with its axis, so their spread about the mean
    // vanishes along the axis, which is therefore the smallest eigenvector.
    const glm::dmat3 c = acc.normalScatter - weight * glm::outerProduct(mean, mean);
    glm::dvec3 a;
    if (hint) {
        const double len = glm::length(*hint);
        if (!(len > 0.0))
            return false;
        a = *hint / len;
    } else if (!smallestEigenvector(c, a)) {
        return false;
    }
    // The normals' share along the axis is the sine of the half angle: 0.5 means 30 degrees.
    // Values near 0 describe a cylinder and values near 1 a plane. The spread test also applies to
    // a hinted axis, which may not suit these normals.
    const double an = std::fabs(glm::dot(a, mean));
    if (an < 0.01 || an > 0.99999 || glm::dot(a, c * a) / weight > 0.0001)
        return false;
    double alpha = std::asin(an);
    const double tau = std::tan(alpha);
    const glm::dvec3 u = perpendicularUnit(a);
    const glm::dvec3 v = glm::cross(a, u);
    std::vector<glm::dvec3> x;
    x.reserve(q.size());
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    for (const glm::dvec3 &p : q) {
        const glm::dvec3 xi = p / s;
        x.push_back(xi);
        const double xu = glm::dot(xi, u);
        const double xv = glm::dot(xi, v);
        const double xa = glm::dot(xi, a);
        // With the angle fixed, the cone equation is linear in the apex: k[0] and k[1] are its
        // coordinates along u and v, and k[2] is -tau squared times its coordinate along a.
        rows.push_back({2 * xu, 2 * xv, 2 * xa, 1.0});
        rhs.push_back(xu * xu + xv * xv - tau * tau * xa * xa);
    }
    std::vector<double> k;
    if (!solveLeastSquares(rows, rhs, k))
        return false;
    glm::dvec3 apex = k[0] * u + k[1] * v - (k[2] / (tau * tau)) * a;
    // A negative k[2] puts the apex on the positive side of the origin, so the axis is turned to
    // run from the apex towards the points.
    if (k[2] < 0.0)
        a = -a;
    refineCone(x, apex, a, alpha);
    double hMax = 0.0;
    double most = 0.0;
    double squares = 0.0;
    for (const glm::dvec3 &xi : x) {
        const glm::dvec3 d = xi - apex;
        const double h = glm::dot(d, a);
        // Points may lie behind the apex by at most 0.001 in unscaled units; beyond that they
        // would be on the other half of the cone.
        if (h < -0.001 / s)
            return false;
        hMax = std::max(hMax, h);
        const double rho = glm::length(d - h * a);
        const double e = std::fabs(rho - std::tan(alpha) * h) * std::cos(alpha) * s;
        most = std::max(most, e);
        squares += e * e;
    }
    // The refinement is free to change the angle, so its sine must still agree with the normals to
    // within 0.01.
    if (alpha < 0.01 || std::fabs(std::sin(alpha) - an) > 0.01 ||
        !acceptFit(most, squares, x.size(), s, 0.001))
        return false;
    record.surfaceKind = SurfaceKind::Cone;
    record.axis = glm::vec3(a);
    // The reference point is on the axis at the height of the farthest point, and the radius is
    // measured there, the widest place of the face. At 45 degrees and an unscaled height of 5 the
    // radius is 5.
    record.axisPoint = glm::vec3((apex + hMax * a) * s + m);
    record.radius = std::tan(alpha) * hMax * s;
    record.semiAngle = alpha;
    return true;
}

// Tries cone, sphere and torus in that order and stops at the first that fits, so the order
// decides when several would pass. If none does, the record is left as it was. The points are
// relative to m; normals, when given, must match them one to one.
void fitQuadricSurfaces(FaceRecord &record, const std::vector<glm::dvec3> &q, const glm::dvec3 &m,
                        const std::vector<glm::dvec3> *normals)
{
    if (q.empty())
        return;
    // Dividing by the largest distance from the origin brings the points into the unit ball, which
    // keeps the high powers in the solves comparable. Points that all coincide with the origin
    // have no scale and are left alone.
    double s = 0.0;
    for (const glm::dvec3 &p : q)
        s = std::max(s, glm::length(p));
    if (!(s > 0.0))
        return;
    std::vector<glm::dvec3> x;
    x.reserve(q.size());
    for (const glm::dvec3 &p : q)
        x.push_back(p / s);

    // Cone from a general quadric.
    {
        std::vector<std::vector<double>> rows;
        std::vector<double> rhs(x.size(), -1.0);
        for (const glm::dvec3 &p : x)
            rows.push_back({p.x * p.x, p.y * p.y, p.z * p.z, 2 * p.x * p.y, 2 * p.x * p.z,
                            2 * p.y * p.z, 2 * p.x, 2 * p.y, 2 * p.z});
        std::vector<double> k;
        Eigen::Vector3d values;
        Eigen::Matrix3d vectors;
        if (solveLeastSquares(rows, rhs, k)) {
            const glm::dmat3 qm(k[0], k[3], k[4], k[3], k[1], k[5], k[4], k[5], k[2]);
            const glm::dvec3 b(k[6], k[7], k[8]);
            // The apex comes from inverting the quadratic part, so a near-singular matrix, as a
            // cylinder gives, has to be ruled out first.
            if (eigenSymmetric(qm, values, vectors) && std::fabs(glm::determinant(qm)) > 1e-12) {
                for (int i = 0; i < 3; ++i) {
                    const double li = values(i);
                    const double la = values((i + 1) % 3);
                    const double lb = values((i + 2) % 3);
                    const double mu = (la + lb) / 2.0;
                    // A round cone has two nearly equal eigenvalues and a third of opposite sign
                    // along its axis. Testing the product covers both overall signs. A hyperboloid
                    // can also pass, so the distance check after refinement decides.
                    if (!(mu * li < 0.0) || std::fabs(la - lb) > 0.03 * std::fabs(mu))
                        continue;
                    glm::dvec3 apex = -(glm::inverse(qm) * b);
                    glm::dvec3 a = unit(column(vectors, i));
                    if (glm::dot(apex, a) > 0.0)
                        a = -a;
                    // Across the axis mu * rho^2 balances -li * h^2, so the squared tangent is -li
                    // / mu: li = -1 with mu = 3 gives 30 degrees.
                    double alpha = std::atan(std::sqrt(-li / mu));
                    refineCone(x, apex, a, alpha);
                    const double tau = std::tan(alpha);
                    double hMax = 0.0;
                    double hMin = kInf;
                    double most = 0.0;
                    for (const glm::dvec3 &p : x) {
                        const glm::dvec3 d = p - apex;
                        const double h = glm::dot(d, a);
                        hMax = std::max(hMax, h);
                        hMin = std::min(hMin, h);
                        const double rho = glm::length(d - h * a);
                        most =
                            std::max(most, std::fabs(rho - tau * h) / std::sqrt(1 + tau * tau) * s);
                    }
                    if (most <= 0.001 && hMin >= -0.001 / s) {
                        record.surfaceKind = SurfaceKind::Cone;
                        record.axis = glm::vec3(a);
                        record.axisPoint = glm::vec3((apex + hMax * a) * s + m);
                        record.radius = hMax * tau * s;
                        record.semiAngle = std::atan(tau);
                        return;
                    }
                }
            }
        }
    }

    // Sphere.
    {
        std::vector<std::vector<double>> rows;
        std::vector<double> rhs;
        for (const glm::dvec3 &p : x) {
            rows.push_back({2 * p.x, 2 * p.y, 2 * p.z, 1.0});
            rhs.push_back(glm::dot(p, p));
        }
        std::vector<double> k;
        if (solveLeastSquares(rows, rhs, k)) {
            const glm::dvec3 c(k[0], k[1], k[2]);
            // The last unknown is r^2 - |c|^2, which makes the sphere linear to solve. For centre
            // (3, 0, 0) and radius 2 it is 4 - 9 = -5, and 9 - 5 returns 4.
            const double r2 = glm::dot(c, c) + k[3];
            if (r2 > 0.0) {
                const double r = std::sqrt(r2);
                double most = 0.0;
                double squares = 0.0;
                for (const glm::dvec3 &p : x) {
                    const double e = std::fabs(glm::length(p - c) - r) * s;
                    most = std::max(most, e);
                    squares += e * e;
                }
                // Tolerances grow with the face but do not drop below 0.001: a scale of 10 allows
                // a peak of 0.01 and a root mean square of 0.005, a scale of 0.5 allows 0.001 for
                // both.
                if (std::isfinite(most) && std::isfinite(squares) &&
                    most <= std::max(0.001 * s, 0.001) &&
                    std::sqrt(squares / static_cast<double>(x.size())) <=
                        std::max(0.0005 * s, 0.001)) {
                    record.surfaceKind = SurfaceKind::Sphere;
                    record.axisPoint = glm::vec3(c * s + m);
                    record.radius = r * s;
                    return;
                }
            }
        }
    }

    // Torus: from the quartic, else (small patches of large tori) from the normals.
    const auto accept = [&](const TorusParams &t) {
        double most = 0.0;
        double squares = 0.0;
        for (const glm::dvec3 &p : x) {
            const double e = std::fabs(torusDistance(p, t)) * s;
            most = std::max(most, e);
            squares += e * e;
        }
        if (!acceptFit(most, squares, x.size(), s, 0.005))
            return false;
        record.surfaceKind = SurfaceKind::Torus;
        record.axisPoint = glm::vec3(t.centre * s + m);
        record.axis = glm::vec3(t.axis);
        // For a torus the plain radius is that of the tube; the ring's radius goes to majorRadius.
        record.radius = t.minorRadius * s;
        record.majorRadius = t.majorRadius * s;
        return true;
    };
    TorusParams t;
    if (fitTorus(x, t) && accept(t))
        return;
    TorusParams second;
    // The normals are directions and need no scaling to match x. The result of accept can be
    // dropped because a rejected torus leaves the record unchanged.
    if (normals && torusFromNormals(x, *normals, second) && refineTorus(x, second))
        accept(second);
}

} // namespace features
