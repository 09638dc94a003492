/*
 * Sorts one mesh face into a surface kind and works out that surface's parameters. Triangles are
 * first summed into an accumulator; the classifier then tests for a plane, searches for a cylinder
 * axis, and hands over to the cone and quadric fits when neither suffices. Curved fits run on
 * points less their mean, and the mean is added back before a cylinder's axis point is stored.
 * Orientation and angular span are computed afterwards from the finished record, so they must come
 * last. Failed cylinder fits are passed on as infinite errors rather than as a flag.
 */
#include "MeshFaceFits.h"

#include "internal/FaceFitSolvers.h"

#include <Eigen/Dense>
#include "../FinitePoint.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace features {

namespace {

// Infinite errors let a failure lose each "mse <" comparison and be caught by std::isfinite, so
// callers need no separate success flag.
CylinderFit failedCylinder()
{
    return CylinderFit{kInf, kInf, 0.0, glm::dvec3(0.0), glm::dvec3(0.0)};
}

// The vertex set yields distinct indices in ascending order, so a vertex shared by many triangles
// counts once, and vertexNormals lines up with this list entry by entry.
std::vector<glm::dvec3> facePoints(const FaceAccumulator &acc,
                                   const std::vector<glm::vec3> &positions)
{
    std::vector<glm::dvec3> points;
    points.reserve(acc.vertices.size());
    for (std::uint32_t v : acc.vertices)
        points.emplace_back(positions[v]);
    return points;
}

// Area-weighted unit normals of the face's vertices, in the order of acc.vertices.
std::vector<glm::dvec3> vertexNormals(const FaceAccumulator &acc,
                                      const std::vector<glm::vec3> &positions)
{
    const std::vector<std::uint32_t> order(acc.vertices.begin(), acc.vertices.end());
    std::vector<glm::dvec3> sums(order.size(), glm::dvec3(0.0));
    // Binary search works because the set was copied out in sorted order; each triangle corner is
    // present since add stores vertices and triangles together.
    const auto at = [&](std::uint32_t v) {
        return static_cast<std::size_t>(std::lower_bound(order.begin(), order.end(), v) -
                                        order.begin());
    };
    for (const auto &t : acc.triangles) {
        const glm::dvec3 a(positions[t[0]]);
        const glm::dvec3 c =
            glm::cross(glm::dvec3(positions[t[1]]) - a, glm::dvec3(positions[t[2]]) - a);
        // The cross product is left unnormalised: its length is twice the triangle's area, which
        // gives the area weighting.
        for (std::uint32_t v : t)
            sums[at(v)] += c;
    }
    for (glm::dvec3 &n : sums) {
        const double len = glm::length(n);
        // Normals that cancel out leave a zero vector here instead of a division by zero.
        n = len > 0.0 ? n / len : glm::dvec3(0.0);
    }
    return sums;
}

} // namespace

bool FaceAccumulator::add(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                          const std::vector<glm::vec3> &positions)
{
    const glm::dvec3 pa(positions[a]);
    const glm::dvec3 pb(positions[b]);
    const glm::dvec3 pc(positions[c]);
    const glm::dvec3 cross = glm::cross(pb - pa, pc - pa);
    const double len = glm::length(cross);
    // The negated comparison also rejects a NaN length. Returning before the first insert keeps
    // vertices, triangles and sums in step.
    if (!(len > 1e-15))
        return false;
    vertices.insert(a);
    vertices.insert(b);
    vertices.insert(c);
    triangles.push_back({a, b, c});
    // The cross product's length is twice the area: legs of 3 and 4 at a right angle give 12,
    // hence an area of 6.
    area += len / 2.0;
    // Area times centroid, (len / 2) * (sum / 3); dividing the total by the face's area later
    // gives the face centroid.
    areaMoment += (len / 6.0) * (pa + pb + pc);
    // Reaches a length of twice the area only when all normals agree, which classifyMeshFace uses
    // to measure flatness.
    crossSum += cross;
    const glm::dvec3 n = cross / len;
    // The outer product ignores the sign of n, so the winding has no influence. Directions
    // perpendicular to the normals get small eigenvalues, which makes them candidates for a
    // cylinder axis.
    normalScatter += len * glm::outerProduct(n, n);
    return true;
}

bool smallestEigenvector(const glm::dmat3 &m, glm::dvec3 &out)
{
    Eigen::Vector3d values;
    Eigen::Matrix3d vectors;
    if (!eigenSymmetric(m, values, vectors))
        return false;
    const glm::dvec3 v = column(vectors, 0);
    // out is overwritten before the finite check, so its value may be used only when the result is
    // true.
    out = unit(v);
    return geometry::isFinitePoint(out);
}

std::array<glm::dvec3, 3> eigenvectors3(const glm::dmat3 &m)
{
    Eigen::Vector3d values;
    Eigen::Matrix3d vectors;
    // The zero vectors returned on failure are skipped by the caller's length test.
    if (!eigenSymmetric(m, values, vectors))
        return {glm::dvec3(0.0), glm::dvec3(0.0), glm::dvec3(0.0)};
    return {unit(column(vectors, 0)), unit(column(vectors, 1)), unit(column(vectors, 2))};
}

bool solveLeastSquares(const std::vector<std::vector<double>> &rows, const std::vector<double> &rhs,
                       std::vector<double> &solution)
{
    // Cleared first, so that a failed call leaves an empty solution and not the values of an
    // earlier one.
    solution.clear();
    if (rows.empty() || rows.size() != rhs.size())
        return false;
    const std::size_t cols = rows.front().size();
    if (cols == 0 || rows.size() < cols)
        return false;
    Eigen::MatrixXd a(static_cast<Eigen::Index>(rows.size()), static_cast<Eigen::Index>(cols));
    Eigen::VectorXd b(static_cast<Eigen::Index>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first row sets the column count; a row of another length would otherwise be read out
        // of bounds or cut short.
        if (rows[r].size() != cols)
            return false;
        for (std::size_t c = 0; c < cols; ++c)
            a(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)) = rows[r][c];
        b(static_cast<Eigen::Index>(r)) = rhs[r];
    }
    if (!a.allFinite() || !b.allFinite())
        return false;
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
    // Singular values below 1e-12 of the largest count as zero, so a rank-deficient system gets
    // the smallest solution instead of a huge one.
    svd.setThreshold(1e-12);
    const Eigen::VectorXd x = svd.solve(b);
    if (!x.allFinite())
        return false;
    solution.assign(x.data(), x.data() + x.size());
    return true;
}

glm::dvec3 perpendicularUnit(const glm::dvec3 &d)
{
    // Crossing with the axis least parallel to d keeps the product away from zero for any non-zero
    // d. Ties keep the lower index: d = (0, 0, 1) picks x and gives (0, 1, 0).
    const double m[3] = {std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)};
    int k = 0;
    if (m[1] < m[k])
        k = 1;
    if (m[2] < m[k])
        k = 2;
    glm::dvec3 e(0.0);
    e[k] = 1.0;
    return unit(glm::cross(d, e));
}

bool acceptFit(double maxError, double sumSquares, std::size_t count, double size, double tolerance)
{
    if (count == 0 || !std::isfinite(maxError) || !std::isfinite(sumSquares))
        return false;
    // With tolerance 0.002, a size of 100 allows a largest error of 0.1 and an RMS of 0.05, while
    // a size of 1 leaves 0.002 as the limit for both.
    if (maxError > std::max(0.001 * size, tolerance))
        return false;
    return std::sqrt(sumSquares / static_cast<double>(count)) <= std::max(0.0005 * size, tolerance);
}

// axis must have unit length: it builds the projection frame and is used to remove the axial part
// of each point.
CylinderFit fitCylinderAroundAxis(const std::vector<glm::dvec3> &points, const glm::dvec3 &axis)
{
    if (points.empty())
        return failedCylinder();
    const glm::dvec3 u = perpendicularUnit(axis);
    const glm::dvec3 v = glm::cross(axis, u);
    glm::dmat3 g(0.0);
    glm::dvec3 right(0.0);
    for (const glm::dvec3 &p : points) {
        const double x = glm::dot(p, u);
        const double y = glm::dot(p, v);
        // A circle satisfies x² + y² = 2ax + 2by + c with c = R² - a² - b², which is linear in a,
        // b and c. The loop sums the 3x3 normal equations for these unknowns.
        const glm::dvec3 r(2 * x, 2 * y, 1.0);
        g += glm::outerProduct(r, r);
        right += (x * x + y * y) * r;
    }
    const double diagonal = g[0][0] * g[1][1] * g[2][2];
    const double det = glm::determinant(g);
    // Comparing with the diagonal's product makes the test independent of the model's scale.
    // Points that project onto one line, or onto fewer than three distinct spots, give a singular
    // matrix and fail here.
    if (!(diagonal > 0.0) || !(std::fabs(det) > 1e-12 * diagonal))
        return failedCylinder();
    const glm::dvec3 s = glm::inverse(g) * right;
    // Recovers R² from c: centre (3, 0) and radius 2 give c = -5, and -5 + 9 = 4. It only
    // validates the solution; the stored radius is computed below.
    const double r2 = s.z + s.x * s.x + s.y * s.y;
    if (!std::isfinite(r2) || !(r2 > 0.0))
        return failedCylinder();
    CylinderFit fit;
    fit.axis = axis;
    // The centre has no component along the axis, so it is the point of the axis line nearest the
    // origin of the given points.
    fit.centre = s.x * u + s.y * v;
    std::vector<double> d;
    d.reserve(points.size());
    double sum = 0.0;
    for (const glm::dvec3 &p : points) {
        const glm::dvec3 q = p - fit.centre;
        const double dist = glm::length(q - glm::dot(q, axis) * axis);
        d.push_back(dist);
        sum += dist;
    }
    // For a fixed centre the mean distance is the radius with the least squared error.
    fit.radius = sum / static_cast<double>(d.size());
    double most = 0.0;
    double squares = 0.0;
    for (double dist : d) {
        const double e = dist - fit.radius;
        most = std::max(most, std::fabs(e));
        squares += e * e;
    }
    fit.maxError = most;
    fit.mse = squares / static_cast<double>(d.size());
    return fit;
}

// Each trial axis gets its own centre and radius from fitCylinderAroundAxis, so only two tilt
// angles remain to be solved. The fit is replaced only by one with a lower mse; every early return
// keeps the best so far.
void refineCylinderAxis(const std::vector<glm::dvec3> &points, CylinderFit &fit)
{
    if (!std::isfinite(fit.mse))
        return;
    const auto distance = [](const CylinderFit &f, const glm::dvec3 &p) {
        const glm::dvec3 q = p - f.centre;
        return glm::length(q - glm::dot(q, f.axis) * f.axis) - f.radius;
    };
    constexpr double step = 1e-6;
    double lambda = 1e-8;
    for (int iteration = 0; iteration < 40; ++iteration) {
        const glm::dvec3 u = perpendicularUnit(fit.axis);
        const glm::dvec3 w = glm::cross(fit.axis, u);
        const CylinderFit f1 = fitCylinderAroundAxis(points, unit(fit.axis + step * u));
        const CylinderFit f2 = fitCylinderAroundAxis(points, unit(fit.axis + step * w));
        if (!std::isfinite(f1.mse) || !std::isfinite(f2.mse))
            return;
        std::vector<std::vector<double>> rows;
        std::vector<double> rhs;
        rows.reserve(points.size() + 2);
        for (const glm::dvec3 &p : points) {
            const double r = distance(fit, p);
            // Forward differences of each point's signed distance for a small tilt towards u and
            // towards w.
            rows.push_back({(distance(f1, p) - r) / step, (distance(f2, p) - r) / step});
            rhs.push_back(-r);
        }
        // The two extra rows penalise long steps, which equals adding lambda to the diagonal of
        // the normal equations.
        rows.push_back({std::sqrt(lambda), 0.0});
        rows.push_back({0.0, std::sqrt(lambda)});
        rhs.push_back(0.0);
        rhs.push_back(0.0);
        std::vector<double> delta;
        if (!solveLeastSquares(rows, rhs, delta))
            return;
        const CylinderFit candidate =
            fitCylinderAroundAxis(points, unit(fit.axis + delta[0] * u + delta[1] * w));
        if (candidate.mse < fit.mse) {
            fit = candidate;
            lambda = std::max(0.2 * lambda, 1e-12);
            if (std::hypot(delta[0], delta[1]) < 1e-10)
                return;
        } else {
            // A rejected step raises the damping, so the next attempt from the same axis is
            // shorter; success lowers it again.
            lambda *= 10.0;
            if (lambda > 1e12)
                return;
        }
    }
}

// The order of tests decides between surfaces that fit almost equally well: strict plane, looser
// plane against the best cylinder, cone, cylinder, then the other quadrics.
FaceRecord classifyMeshFace(std::int32_t id, const FaceAccumulator &acc,
                            const std::vector<glm::vec3> &positions)
{
    FaceRecord record;
    record.faceId = id;
    record.surfaceKind = SurfaceKind::Freeform;
    record.area = acc.area;
    if (acc.area > 0.0)
        record.centroid = glm::vec3(acc.areaMoment / acc.area);
    const std::vector<glm::dvec3> points = facePoints(acc, positions);
    if (points.empty())
        return record;
    glm::dvec3 m(0.0);
    for (const glm::dvec3 &p : points)
        m += p;
    m /= static_cast<double>(points.size());
    std::vector<glm::dvec3> q;
    q.reserve(points.size());
    glm::dmat3 scatter(0.0);
    for (const glm::dvec3 &p : points) {
        q.push_back(p - m);
        scatter += glm::outerProduct(q.back(), q.back());
    }
    glm::dvec3 normal;
    if (!smallestEigenvector(scatter, normal))
        return record;
    // An eigenvector's sign is arbitrary, so the winding of the triangles decides which way the
    // normal points.
    if (glm::dot(normal, acc.crossSum) < 0.0)
        normal = -normal;
    record.axis = glm::vec3(normal);
    double deviation = 0.0;
    double extent = 0.0;
    for (const glm::dvec3 &p : q) {
        deviation = std::max(deviation, std::fabs(glm::dot(normal, p)));
        extent = std::max(extent, glm::length(p));
    }
    // Zero when all normals agree; two equal triangles at right angles give 1 - 0.707 = 0.293. The
    // area is positive here because add stores vertices only along with a non-degenerate triangle.
    const double flatness = 1.0 - glm::length(acc.crossSum) / (2.0 * acc.area);
    if (flatness <= 1e-9 && deviation <= 1e-4) {
        record.surfaceKind = SurfaceKind::Plane;
        return record;
    }

    const glm::dmat3 &scatterN = acc.normalScatter;
    const std::array<glm::dvec3, 3> directions = eigenvectors3(scatterN);
    glm::dvec3 a0;
    if (!smallestEigenvector(scatterN, a0))
        return record;
    CylinderFit best = fitCylinderAroundAxis(q, a0);
    for (const glm::dvec3 &e : directions) {
        // The product sums squared cosines between e and the normals, weighted by twice the area.
        // The limit therefore means an RMS cosine of 0.01, so e must be nearly perpendicular to
        // the normals.
        if (glm::length(e) < 0.5 || glm::dot(e, scatterN * e) > 0.0002 * acc.area)
            continue;
        const CylinderFit f = fitCylinderAroundAxis(q, e);
        if (f.mse < best.mse)
            best = f;
    }
    if (std::isfinite(best.mse)) {
        // Coarse-to-fine search over axis tilts, which brings the axis close before the
        // derivative-based refinement. It costs at most 10 * 8 * 4 = 320 fits.
        const double steps[] = {0.01, 0.003, 0.001, 0.0003, 0.0001, 3e-5, 1e-5, 3e-6, 1e-6, 3e-7};
        for (double step : steps) {
            for (int pass = 0; pass < 8; ++pass) {
                // Copied because best may change inside the pass, while its four tilts must start
                // from one axis.
                const glm::dvec3 a = best.axis;
                const glm::dvec3 u = perpendicularUnit(a);
                const glm::dvec3 w = glm::cross(a, u);
                bool improved = false;
                for (const glm::dvec3 &d : {u, -u, w, -w}) {
                    const CylinderFit f = fitCylinderAroundAxis(q, unit(a + step * d));
                    if (f.mse < best.mse) {
                        best = f;
                        improved = true;
                    }
                }
                if (!improved)
                    break;
            }
        }
    }
    refineCylinderAxis(q, best);
    // Stays infinite if no cylinder was found, which leads into the cone and quadric branch below.
    const double worst = best.maxError;

    if (flatness <= 2e-6 && deviation <= std::max(0.0002 * extent, 0.0001)) {
        // A nearly flat face stays a plane unless a cylinder cuts the error to a tenth. With a
        // deviation of 0.0015, a cylinder error of 0.0002 keeps the plane and 0.0001 lets the
        // tests go on.
        if (flatness < 1e-9 || worst > 0.1 * deviation) {
            record.surfaceKind = SurfaceKind::Plane;
            return record;
        }
    }
    const std::vector<glm::dvec3> normals = vertexNormals(acc, positions);
    // A separate copy, so that a sphere or torus found here does not touch record while the
    // cylinder can still be accepted.
    FaceRecord quadric = record;
    if (worst > 0.001) {
        if (fitConeFromNormals(record, acc, q, m, extent, nullptr))
            return record;
        fitQuadricSurfaces(quadric, q, m, &normals);
        if (quadric.surfaceKind == SurfaceKind::Cone)
            return quadric;
    }
    const double n = static_cast<double>(q.size());
    // acceptFit expects the sum of squares, so the mean is multiplied by the point count again.
    if (best.radius > 0.001 && acceptFit(worst, n * best.mse, q.size(), extent, 0.002)) {
        record.surfaceKind = SurfaceKind::Cylinder;
        record.axis = glm::vec3(best.axis);
        record.axisPoint = glm::vec3(best.centre + m);
        record.radius = best.radius;
        return record;
    }
    if (worst > 0.001)
        return quadric;
    // Reached when the cylinder's error is within 0.001 but its radius is not above 0.001, since
    // acceptFit passes such errors under the 0.002 tolerance.
    if (!fitConeFromNormals(record, acc, q, m, extent, nullptr))
        fitQuadricSurfaces(record, q, m, &normals);
    return record;
}

// Compares the triangles' winding with the outward direction of the fitted surface, so kind, axis,
// axis point and radii must be final before the call.
void finishFaceRecord(FaceRecord &record, const FaceAccumulator &acc,
                      const std::vector<glm::vec3> &positions)
{
    if (record.surfaceKind == SurfaceKind::Plane || record.surfaceKind == SurfaceKind::Freeform ||
        record.surfaceKind == SurfaceKind::Unset)
        return;
    const glm::dvec3 axis(record.axis);
    const double len = glm::length(axis);
    if (!(len > 0.0))
        return;
    const glm::dvec3 a = axis / len;
    const glm::dvec3 centre(record.axisPoint);
    double sum = 0.0;
    for (const auto &t : acc.triangles) {
        const glm::dvec3 pa(positions[t[0]]);
        const glm::dvec3 pb(positions[t[1]]);
        const glm::dvec3 pc(positions[t[2]]);
        const glm::dvec3 g = (pa + pb + pc) / 3.0 - centre;
        glm::dvec3 o;
        if (record.surfaceKind == SurfaceKind::Sphere) {
            o = g;
        } else {
            const glm::dvec3 gr = g - glm::dot(g, a) * a;
            const double lr = glm::length(gr);
            if (lr < 1e-10)
                continue;
            const glm::dvec3 nr = gr / lr;
            // Points from the tube's centre circle to the triangle: major radius 10 and g = (12,
            // 0, 1) about z give (2, 0, 1).
            if (record.surfaceKind == SurfaceKind::Torus)
                o = g - record.majorRadius * nr;
            else if (record.surfaceKind == SurfaceKind::Cone)
                o = std::cos(record.semiAngle) * nr - std::sin(record.semiAngle) * a;
            else
                o = nr;
        }
        // The cross product weights each triangle by area, so a few odd slivers cannot flip the
        // result; a sum of exactly zero counts as outward.
        sum += glm::dot(glm::cross(pb - pa, pc - pa), o);
    }
    record.facesInward = sum < 0.0;
    if (record.surfaceKind == SurfaceKind::Cylinder || record.surfaceKind == SurfaceKind::Cone)
        record.angularSpan = angularCoverage(acc.triangles, positions, record);
}

// Each triangle covers the circle minus the largest gap between its corner angles. The arcs are
// then sorted and merged, so overlapping triangles count once.
double angularCoverage(const std::vector<std::array<std::uint32_t, 3>> &triangles,
                       const std::vector<glm::vec3> &positions, const FaceRecord &record)
{
    constexpr double twoPi = 2.0 * kPi;
    const glm::dvec3 a = unit(glm::dvec3(record.axis));
    const glm::dvec3 u = perpendicularUnit(a);
    const glm::dvec3 v = glm::cross(a, u);
    const glm::dvec3 centre(record.axisPoint);
    std::vector<std::pair<double, double>> arcs;
    for (const auto &t : triangles) {
        double theta[3];
        bool skip = false;
        for (int k = 0; k < 3; ++k) {
            const glm::dvec3 d = glm::dvec3(positions[t[static_cast<std::size_t>(k)]]) - centre;
            const double x = glm::dot(d, u);
            const double y = glm::dot(d, v);
            // A corner on the axis has no defined angle, so the whole triangle is left out.
            if (std::hypot(x, y) < 1e-8) {
                skip = true;
                break;
            }
            theta[k] = std::atan2(y, x);
            if (theta[k] < 0.0)
                theta[k] += twoPi;
        }
        if (skip)
            continue;
        std::sort(theta, theta + 3);
        const double g01 = theta[1] - theta[0];
        const double g12 = theta[2] - theta[1];
        // The gap across the 0 / 2 pi seam. Corners at 10, 20 and 350 degrees have gaps of 10, 330
        // and 20, so the arc starts at 350 and ends at 380, stored as 350 to 360 and 0 to 20.
        const double gw = theta[0] + twoPi - theta[2];
        double gap = gw;
        double start = theta[0];
        if (g01 > gw) {
            gap = g01;
            start = theta[1];
        }
        if (g12 > gap) {
            gap = g12;
            start = theta[2];
        }
        const double end = start + twoPi - gap;
        if (end > twoPi) {
            arcs.emplace_back(start, twoPi);
            arcs.emplace_back(0.0, end - twoPi);
        } else {
            arcs.emplace_back(start, end);
        }
    }
    std::sort(arcs.begin(), arcs.end());
    double total = 0.0;
    double runStart = 0.0;
    double runEnd = 0.0;
    for (const auto &arc : arcs) {
        // Sorted starts let one open run absorb overlapping arcs; the 1e-8 slack joins arcs that
        // merely touch.
        if (arc.first > runEnd + 1e-8) {
            total += runEnd - runStart;
            runStart = arc.first;
            runEnd = arc.second;
        } else {
            runEnd = std::max(runEnd, arc.second);
        }
    }
    // The last run is still open after the loop and is added here; without arcs the result is
    // zero.
    return std::min(total + runEnd - runStart, twoPi);
}

} // namespace features
