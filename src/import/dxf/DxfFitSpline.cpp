#include "internal/DxfReader.h"

#include "internal/LineList.h"

#include <dime/entities/Spline.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace dxfwrap {

namespace {

constexpr int kDegree = 3;
// Uniform steps per span before the chords are refined, as for splines
// given by their control points.
constexpr int kStepsPerSpan = 50;
// Most halvings of one step while the chord strays from the curve.
constexpr int kMaxRefineDepth = 8;
// Samples of one spline: a wild curve refines no further.
constexpr long long kMaxFitSplineSamples = 4LL * 1024 * 1024;

bool finiteFit(const glm::dvec2 &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The four cubic basis functions non-zero on span s at t (de Boor, Cox).
std::array<double, 4> cubicBasis(std::size_t s, double t, const std::vector<double> &knots)
{
    std::array<double, 4> n{1.0, 0.0, 0.0, 0.0};
    std::array<double, 4> left{};
    std::array<double, 4> right{};
    for (std::size_t j = 1; j <= kDegree; ++j) {
        left[j] = t - knots[s + 1 - j];
        right[j] = knots[s + j] - t;
        double saved = 0.0;
        for (std::size_t r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double temp = denominator == 0.0 ? 0.0 : n[r] / denominator;
            n[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        n[j] = saved;
    }
    return n;
}

glm::dvec2 evaluate(std::size_t s, double t, const std::vector<glm::dvec2> &control,
                    const std::vector<double> &knots)
{
    const std::array<double, 4> n = cubicBasis(s, t, knots);
    glm::dvec2 p(0.0);
    for (std::size_t i = 0; i <= kDegree; ++i)
        p += n[i] * control[s - kDegree + i];
    return p;
}

// A tridiagonal system solved with partial pivoting (as LAPACK's dgtsv):
// the end conditions make rows that are not diagonally dominant. sub[i] is
// row i + 1's entry left of the diagonal, super[i] row i's entry right of it.
// False when the matrix is singular.
bool solveTridiagonal(std::vector<double> sub, std::vector<double> diag, std::vector<double> super,
                      std::vector<glm::dvec2> &rhs)
{
    const std::size_t n = diag.size();
    // After elimination sub[i] holds row i's second entry right of the diagonal.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (std::fabs(diag[i]) >= std::fabs(sub[i])) {
            if (diag[i] == 0.0)
                return false;
            const double f = sub[i] / diag[i];
            diag[i + 1] -= f * super[i];
            rhs[i + 1] -= f * rhs[i];
            sub[i] = 0.0;
        } else {
            const double f = diag[i] / sub[i];
            diag[i] = sub[i];
            const double temp = diag[i + 1];
            diag[i + 1] = super[i] - f * temp;
            if (i + 2 < n) {
                sub[i] = super[i + 1];
                super[i + 1] = -f * sub[i];
            } else {
                sub[i] = 0.0;
            }
            super[i] = temp;
            const glm::dvec2 b = rhs[i];
            rhs[i] = rhs[i + 1];
            rhs[i + 1] = b - f * rhs[i + 1];
        }
    }
    if (diag[n - 1] == 0.0)
        return false;
    rhs[n - 1] /= diag[n - 1];
    if (n > 1)
        rhs[n - 2] = (rhs[n - 2] - super[n - 2] * rhs[n - 1]) / diag[n - 2];
    for (std::size_t i = n - 2; i-- > 0;)
        rhs[i] = (rhs[i] - super[i] * rhs[i + 1] - sub[i] * rhs[i + 2]) / diag[i];
    for (const glm::dvec2 &v : rhs) {
        if (!finiteFit(v))
            return false;
    }
    return true;
}

double splineRecord(const dimeSpline *e, int code, double fallback)
{
    dimeParam param;
    if (!e->getRecord(code, param, 0))
        return fallback;
    return param.double_data;
}

// The tangent direction of codes 12/22 or 13/23; zero when absent or unusable.
glm::dvec2 tangentRecord(const dimeSpline *e, int xCode)
{
    const glm::dvec2 t(splineRecord(e, xCode, 0.0), splineRecord(e, xCode + 10, 0.0));
    const double length = glm::length(t);
    if (!std::isfinite(length) || !(length > 1e-12))
        return glm::dvec2(0.0);
    return t / length;
}

} // namespace

bool interpolateFitPoints(std::vector<glm::dvec2> fit, glm::dvec2 startTangent,
                          glm::dvec2 endTangent, bool closed, std::vector<glm::dvec2> &control,
                          std::vector<double> &knots)
{
    // Repeated points would give spans of no length.
    fit.erase(std::unique(fit.begin(), fit.end()), fit.end());
    if (closed && fit.size() > 2 && fit.front() != fit.back())
        fit.push_back(fit.front());
    if (fit.size() < 2)
        return false;
    const std::size_t n = fit.size() - 1;
    // Chord-length parameters on [0, 1].
    std::vector<double> u(n + 1, 0.0);
    for (std::size_t k = 1; k <= n; ++k)
        u[k] = u[k - 1] + glm::length(fit[k] - fit[k - 1]);
    const double total = u[n];
    if (!std::isfinite(total) || !(total > 0.0))
        return false;
    for (std::size_t k = 1; k < n; ++k)
        u[k] /= total;
    u[n] = 1.0;
    for (std::size_t k = 1; k <= n; ++k) {
        if (!(u[k] > u[k - 1]))
            return false;
    }
    // A closed curve without tangents turns smoothly through its start.
    if (closed && fit.size() > 3 && fit.front() == fit.back() && startTangent == glm::dvec2(0.0) &&
        endTangent == glm::dvec2(0.0)) {
        const glm::dvec2 t = fit[1] - fit[n - 1];
        if (glm::length(t) > 0.0)
            startTangent = endTangent = glm::normalize(t);
    }

    knots.assign(n + 7, 0.0);
    for (std::size_t k = 1; k < n; ++k)
        knots[k + 3] = u[k];
    for (std::size_t k = n + 3; k < n + 7; ++k)
        knots[k] = 1.0;

    // Rows: the start point, the start condition, the inner fit points, the
    // end condition, the end point; each touches three neighbouring unknowns.
    const std::size_t m = n + 3;
    std::vector<double> sub(m - 1, 0.0), diag(m, 0.0), super(m - 1, 0.0);
    std::vector<glm::dvec2> rhs(m, glm::dvec2(0.0));
    diag[0] = 1.0;
    rhs[0] = fit[0];
    diag[m - 1] = 1.0;
    rhs[m - 1] = fit[n];
    // Unit tangents are scaled to the parameter's speed, the curve's length.
    const double a4 = knots[4];
    const double a5 = knots[5];
    if (startTangent != glm::dvec2(0.0)) {
        sub[0] = -1.0;
        diag[1] = 1.0;
        rhs[1] = startTangent * (total * a4 / kDegree);
    } else {
        // Natural end: no curvature at the start.
        sub[0] = 1.0 / a4;
        diag[1] = -(1.0 / a4 + 1.0 / a5);
        super[1] = 1.0 / a5;
    }
    const double e4 = 1.0 - knots[n + 2];
    const double e5 = 1.0 - knots[n + 1];
    if (endTangent != glm::dvec2(0.0)) {
        diag[m - 2] = -1.0;
        super[m - 2] = 1.0;
        rhs[m - 2] = endTangent * (total * e4 / kDegree);
    } else {
        sub[m - 3] = 1.0 / e5;
        diag[m - 2] = -(1.0 / e4 + 1.0 / e5);
        super[m - 2] = 1.0 / e4;
    }
    for (std::size_t k = 1; k < n; ++k) {
        // At its own knot the span's last basis function is zero.
        const std::array<double, 4> b = cubicBasis(k + 3, u[k], knots);
        const std::size_t row = k + 1;
        sub[row - 1] = b[0];
        diag[row] = b[1];
        super[row] = b[2];
        rhs[row] = fit[k];
    }
    if (!solveTridiagonal(std::move(sub), std::move(diag), std::move(super), rhs))
        return false;
    control = std::move(rhs);
    return true;
}

void DxfReader::readFitSpline(const dimeSpline *e, bool inBlock)
{
    const int count = e->getNumFitPoints();
    if (count < 2) {
        refuse();
        return;
    }
    if (!budgetLeft(static_cast<std::size_t>(count))) {
        report.limitReached = true;
        return;
    }
    std::vector<glm::dvec2> fit;
    fit.reserve(static_cast<std::size_t>(count));
    glm::dvec2 lo(0.0), hi(0.0);
    for (int i = 0; i < count; ++i) {
        const dimeVec3f &f = e->getFitPoint(i);
        const glm::dvec2 q(f.x, f.y);
        if (!finiteFit(q)) {
            refuse();
            return;
        }
        lo = i == 0 ? q : glm::min(lo, q);
        hi = i == 0 ? q : glm::max(hi, q);
        fit.push_back(q);
    }
    std::vector<glm::dvec2> control;
    std::vector<double> knots;
    if (!interpolateFitPoints(std::move(fit), tangentRecord(e, 12), tangentRecord(e, 13),
                              (e->getFlags() & dimeSpline::CLOSED) != 0, control, knots)) {
        refuse();
        return;
    }
    // Chords stay this close to the curve: a micrometre on a millimetre
    // drawing, relaxed where single precision cannot hold it.
    const double extent = std::max(hi.x - lo.x, hi.y - lo.y);
    const double tolerance = std::max(kFitSplineTolerance, extent * 1e-6);

    const long long room = std::min(kMaxFitSplineSamples, (kMaxDxfPoints - pointCount) / 2);
    std::vector<glm::dvec2> samples;
    bool full = false;
    const auto add = [&](const glm::dvec2 &q) {
        if (static_cast<long long>(samples.size()) >= room)
            full = true;
        else
            samples.push_back(q);
    };
    struct Step
    {
        double t0, t1;
        glm::dvec2 p0, p1;
        int depth;
    };
    std::vector<Step> pending;
    const std::size_t spans = control.size() - kDegree;
    add(control.front());
    for (std::size_t s = kDegree; s < kDegree + spans && !full; ++s) {
        const double k0 = knots[s];
        const double k1 = knots[s + 1];
        const double step = (k1 - k0) / kStepsPerSpan;
        glm::dvec2 previous = evaluate(s, k0, control, knots);
        for (int j = 1; j <= kStepsPerSpan && !full; ++j) {
            const double t1 = j == kStepsPerSpan ? k1 : k0 + j * step;
            const glm::dvec2 next = evaluate(s, t1, control, knots);
            // Depth first, in curve order: the later half waits on the stack.
            pending.push_back({k0 + (j - 1) * step, t1, previous, next, 0});
            while (!pending.empty() && !full) {
                const Step c = pending.back();
                pending.pop_back();
                const double tm = 0.5 * (c.t0 + c.t1);
                const glm::dvec2 mid = evaluate(s, tm, control, knots);
                const glm::dvec2 chord = c.p1 - c.p0;
                const double length = glm::length(chord);
                const double off =
                    length > 0.0
                        ? std::fabs(chord.x * (mid.y - c.p0.y) - chord.y * (mid.x - c.p0.x)) /
                              length
                        : glm::length(mid - c.p0);
                if (off > tolerance && c.depth < kMaxRefineDepth) {
                    pending.push_back({tm, c.t1, mid, c.p1, c.depth + 1});
                    pending.push_back({c.t0, tm, c.p0, mid, c.depth + 1});
                } else {
                    add(c.p1);
                }
            }
            previous = next;
        }
    }
    if (full) {
        report.limitReached = true;
        return;
    }
    // As with control-point splines, the samples go out as segment pairs.
    std::vector<glm::vec2> points;
    points.reserve(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const glm::vec2 v(static_cast<float>(samples[i].x), static_cast<float>(samples[i].y));
        points.push_back(v);
        if (i > 0 && i + 1 < samples.size())
            points.push_back(v);
    }
    ++report.fitSplines;
    const char *layer = e->getLayerName();
    output(std::make_unique<LineList>(points, layer ? layer : ""), inBlock);
}

} // namespace dxfwrap
