/*
 * Finds edges in a grey image to a fraction of a pixel and joins them into ordered chains.
 * detectEdgeChains runs the stages in the order they depend on each other: gradient, edge points,
 * links, removal of zigzags, and the final list. They share flat arrays of X * Y entries, pixel
 * (x, y) at x + y * X, where -1 means no edge point or no link. next and prev must mirror each
 * other: next[a] is b exactly when prev[b] is a. Smoothing with gaussian_filter is a separate step
 * that detectEdgeChains does not take.
 */
#include "trace/EdgeChains.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>

namespace {

// 1000 times the double epsilon: maxima must stand out by more than rounding.
constexpr double kEdgeTolerance = 2.220446049250313e-13;
constexpr double kEdgePi = 3.14159265358979323846;

bool edgeExceeds(double a, double b)
{
    // Values that differ by less than the tolerance count as equal, so neither exceeds the other.
    return a > b && a - b >= kEdgeTolerance;
}

// Reflects with the border sample repeated: for length 5, -1 gives 0, -2 gives 1 and 5 gives 4.
// The remainder lets an index lie several lengths outside, as happens when the kernel is wider
// than the image.
int mirrorIndex(int g, int length)
{
    const int period = 2 * length;
    g %= period;
    if (g < 0)
        g += period;
    return g < length ? g : period - 1 - g;
}

// An angle brought into (-pi, pi].
double wrapAngle(double a)
{
    while (a <= -kEdgePi)
        a += 2.0 * kEdgePi;
    while (a > kEdgePi)
        a -= 2.0 * kEdgePi;
    return a;
}

double edgeDirection(int p, int q, const double *Ex, const double *Ey)
{
    return std::atan2(Ey[q] - Ey[p], Ex[q] - Ex[p]);
}

// Pixel indices are int throughout, so the count must fit one: 50000 x 50000 is refused. The
// product is formed in long long to make the test itself free of overflow. Zero passes here, but
// xmalloc refuses it.
long long pixelCount(int X, int Y)
{
    if (X < 0 || Y < 0 || static_cast<long long>(X) * Y > INT_MAX)
        fatalError("image size out of range");
    return static_cast<long long>(X) * Y;
}

} // namespace

void fatalError(const char *message)
{
    // Does not return, which the checks rely on: no caller has a path of its own after a failure.
    throw EdgeDetectionError(std::string("error: ") + message);
}

template <typename T>
std::vector<T> xmalloc(long long n)
{
    if (n <= 0)
        fatalError("xmalloc: zero size");
    try {
        // Entries start at zero. compute_gradient counts on it, as it never writes the image's
        // outer border.
        return std::vector<T>(static_cast<std::size_t>(n), T());
    } catch (const std::bad_alloc &) {
        fatalError("xmalloc: out of memory");
    } catch (const std::length_error &) {
        fatalError("xmalloc: out of memory");
    }
}

// The template's body is visible only in this source file, so other sources can link just the
// instantiations named here.
template std::vector<double> xmalloc<double>(long long);
template std::vector<int> xmalloc<int>(long long);

void gaussian_kernel(double *kernel, int n, double sigma, double mean)
{
    if (!kernel)
        fatalError("gaussian_kernel: kernel not allocated");
    if (sigma <= 0.0)
        fatalError("gaussian_kernel: sigma must be positive");
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = (i - mean) / sigma;
        kernel[i] = std::exp(-0.5 * v * v);
        sum += kernel[i];
    }
    // Weights that add up to 1 keep a flat image at its level. The test avoids dividing by zero
    // when every weight has underflowed.
    if (sum > 0.0)
        for (int i = 0; i < n; ++i)
            kernel[i] /= sum;
}

std::vector<double> gaussian_filter(const double *image, int X, int Y, double sigma)
{
    if (sigma <= 0.0)
        fatalError("gaussian_filter: sigma must be positive");
    if (!image || X < 1 || Y < 1)
        fatalError("gaussian_filter: invalid image");
    // Samples out to where the Gaussian falls below 1e-2 of its peak squared.
    const double reach = std::ceil(sigma * std::sqrt(4.0 * std::log(10.0)));
    // Written as a negation so that a NaN sigma fails too. The bound also keeps the cast to int
    // and 2 * h + 1 in range.
    if (!(reach < 1e6))
        fatalError("gaussian_filter: sigma must be positive");
    // Sigma 0.8 gives ceil(2.43) = 3: a kernel of 7 samples with its peak at index 3.
    const int h = static_cast<int>(reach);
    const int n = 2 * h + 1;
    std::vector<double> kernel = xmalloc<double>(n);
    gaussian_kernel(kernel.data(), n, sigma, h);
    const long long count = pixelCount(X, Y);
    std::vector<double> tmp = xmalloc<double>(count);
    std::vector<double> out = xmalloc<double>(count);
    // A Gaussian is separable, so a pass along the rows into tmp and one down the columns equal
    // the full square kernel, at 2n products per pixel instead of n * n.
    for (int x = 0; x < X; ++x)
        for (int y = 0; y < Y; ++y) {
            double v = 0.0;
            for (int j = 0; j < n; ++j)
                v += image[mirrorIndex(x - h + j, X) + y * X] * kernel[j];
            tmp[x + y * X] = v;
        }
    for (int x = 0; x < X; ++x)
        for (int y = 0; y < Y; ++y) {
            double v = 0.0;
            for (int j = 0; j < n; ++j)
                v += tmp[x + mirrorIndex(y - h + j, Y) * X] * kernel[j];
            out[x + y * X] = v;
        }
    return out;
}

void compute_gradient(double *Gx, double *Gy, double *modG, const double *image, int X, int Y)
{
    if (!Gx || !Gy || !modG || !image)
        fatalError("compute_gradient: invalid input");
    for (int x = 1; x < X - 1; ++x)
        for (int y = 1; y < Y - 1; ++y) {
            const int i = x + y * X;
            // Differences across two pixels, not halved, so modG is twice the slope per pixel.
            Gx[i] = image[i + 1] - image[i - 1];
            Gy[i] = image[i + X] - image[i - X];
            modG[i] = std::sqrt(Gx[i] * Gx[i] + Gy[i] * Gy[i]);
        }
}

void compute_edge_points(double *Ex, double *Ey, const double *modG, const double *Gx,
                         const double *Gy, int X, int Y)
{
    if (!Ex || !Ey || !modG || !Gx || !Gy)
        fatalError("compute_edge_points: invalid input");
    const long long count = pixelCount(X, Y);
    // -1 can mark "no edge point" because real ones start two pixels inside the image and move by
    // about half a pixel at most.
    std::fill(Ex, Ex + count, -1.0);
    std::fill(Ey, Ey + count, -1.0);
    // Two pixels are left out on each side, since the neighbours' modG is needed and the outermost
    // pixels have none. An image under 5 pixels either way gets no edge points.
    for (int x = 2; x < X - 2; ++x)
        for (int y = 2; y < Y - 2; ++y) {
            const int i = x + y * X;
            const double m = modG[i];
            const double L = modG[i - 1], R = modG[i + 1], D = modG[i - X], U = modG[i + X];
            // Strict on one side only, so a plateau of two yields one point. Across 1, 5, 5, 1 the
            // first 5 qualifies and the second does not.
            const bool horizontal = edgeExceeds(m, L) && !edgeExceeds(R, m);
            const bool vertical = edgeExceeds(m, D) && !edgeExceeds(U, m);
            int dx = 0, dy = 0;
            if (horizontal && vertical) {
                // A maximum both ways is refined along the axis with the lowest neighbour, where
                // the ridge falls off most.
                if (std::min(U, D) <= std::min(L, R))
                    dy = 1;
                else
                    dx = 1;
            } else if (horizontal) {
                // A maximum along x counts only if the gradient points mainly along x; otherwise
                // the pixel gets no edge point.
                if (std::fabs(Gx[i]) >= std::fabs(Gy[i]))
                    dx = 1;
            } else if (vertical) {
                if (std::fabs(Gy[i]) >= std::fabs(Gx[i]))
                    dy = 1;
            }
            if (dx == 0 && dy == 0)
                continue;
            const double a = modG[i - dx - dy * X], c = modG[i + dx + dy * X];
            // The top of the parabola through the three values: 2, 5, 4 give 0.5 * -2 / -4 = 0.25,
            // a quarter pixel towards the 4. The denominator is negative, because m exceeds a by
            // at least the tolerance and c exceeds m by less.
            const double eta = 0.5 * (a - c) / (a - 2.0 * m + c);
            Ex[i] = x + eta * dx;
            Ey[i] = y + eta * dy;
        }
}

// Scores a link: positive if it runs forward along the edge, negative if backward, 0 if not
// allowed, and larger in size the closer the points. Swapping from and to only flips the sign.
double chain(int from, int to, const double *Ex, const double *Ey, const double *Gx,
             const double *Gy, int X, int Y)
{
    if (!Ex || !Ey || !Gx || !Gy)
        fatalError("chain: invalid input");
    const long long count = pixelCount(X, Y);
    if (from < 0 || to < 0 || from >= count || to >= count)
        fatalError("chain: one of the points is out the image");
    if (from == to || Ex[from] < 0.0 || Ey[from] < 0.0 || Ex[to] < 0.0 || Ey[to] < 0.0)
        return 0.0;
    const double dx = Ex[to] - Ex[from], dy = Ey[to] - Ey[from];
    // The offset measured along the gradient turned by a right angle. With gradient (0, 1) at both
    // points, a step of (2, 0) gives 2 and a score of 0.5.
    const double sFrom = Gy[from] * dx - Gx[from] * dy;
    const double sTo = Gy[to] * dx - Gx[to] * dy;
    // Both gradients must agree on the direction, which keeps edges of opposite contrast apart.
    // Two points at one position give 0 as well, so the distance below is never 0.
    if (sFrom * sTo <= 0.0)
        return 0.0;
    const double distance = std::hypot(dx, dy);
    return sFrom >= 0.0 ? 1.0 / distance : -1.0 / distance;
}

void chain_edge_points(int *next, int *prev, const double *Ex, const double *Ey, const double *Gx,
                       const double *Gy, int X, int Y)
{
    if (!next || !prev || !Ex || !Ey || !Gx || !Gy)
        fatalError("chain_edge_points: invalid input");
    const long long count = pixelCount(X, Y);
    std::fill(next, next + count, -1);
    std::fill(prev, prev + count, -1);
    for (int x = 2; x < X - 2; ++x)
        for (int y = 2; y < Y - 2; ++y) {
            const int from = x + y * X;
            if (Ex[from] < 0.0 || Ey[from] < 0.0)
                continue;
            int fwd = -1, bck = -1;
            double fwdScore = 0.0, bckScore = 0.0;
            // The search covers 5 x 5 pixels, which stays inside the image because the outer loops
            // keep two pixels off the border.
            for (int i = -2; i <= 2; ++i)
                for (int j = -2; j <= 2; ++j) {
                    const int to = x + i + (y + j) * X;
                    const double s = chain(from, to, Ex, Ey, Gx, Gy, X, Y);
                    if (s > fwdScore) {
                        fwdScore = s;
                        fwd = to;
                    }
                    if (s < bckScore) {
                        bckScore = s;
                        bck = to;
                    }
                }
            if (fwd >= 0 && next[from] != fwd) {
                const int alt = prev[fwd];
                // A point has one predecessor at most. An existing one gives way only to a
                // strictly closer link, so on a tie the older link stays.
                if (alt < 0 || chain(alt, fwd, Ex, Ey, Gx, Gy, X, Y) < fwdScore) {
                    // The old partners on both sides are released before their entries are
                    // overwritten; otherwise next and prev would stop mirroring each other.
                    if (next[from] >= 0)
                        prev[next[from]] = -1;
                    next[from] = fwd;
                    if (alt >= 0)
                        next[alt] = -1;
                    prev[fwd] = from;
                }
            }
            if (bck >= 0 && prev[from] != bck) {
                const int alt = next[bck];
                // The mirrored case: backward scores are negative, so the greater one is the
                // weaker link.
                if (alt < 0 || chain(alt, bck, Ex, Ey, Gx, Gy, X, Y) > bckScore) {
                    if (alt >= 0)
                        prev[alt] = -1;
                    next[bck] = from;
                    if (prev[from] >= 0)
                        next[prev[from]] = -1;
                    prev[from] = bck;
                }
            }
        }
}

// Looks at runs i, a, b, c, d and drops b where it is a spike. Through (0,0), (1,0), (1,1), (2,0),
// (3,0) the turns at a and c are 90 and 45 degrees while the run as a whole turns 0, so a is
// linked straight to c. The two points at each end of an open chain are never b.
void simplify_chains(int *next, int *prev, const double *Ex, const double *Ey, int X, int Y)
{
    if (!next || !prev || !Ex || !Ey)
        fatalError("simplify_chains: invalid input");
    const long long count = pixelCount(X, Y);
    for (int i = 0; i < count; ++i) {
        const int a = next[i];
        if (a < 0)
            continue;
        const int b = next[a];
        if (b < 0)
            continue;
        const int c = next[b];
        if (c < 0)
            continue;
        const int d = next[c];
        if (d < 0)
            continue;
        if (std::hypot(Ex[c] - Ex[a], Ey[c] - Ey[a]) >= 2.0)
            continue;
        const double intoA = edgeDirection(i, a, Ex, Ey), outOfC = edgeDirection(c, d, Ex, Ey);
        const double turnA = std::fabs(wrapAngle(intoA - edgeDirection(a, b, Ex, Ey)));
        const double turnC = std::fabs(wrapAngle(edgeDirection(b, c, Ex, Ey) - outOfC));
        const double overall = std::fabs(wrapAngle(intoA - outOfC));
        if (std::min(turnA, turnC) > overall) {
            next[a] = c;
            prev[c] = a;
            // b keeps its coordinates but loses both links, which makes listChains pass over it.
            next[b] = -1;
            prev[b] = -1;
        }
    }
}

// Uses up the links: both arrays are cleared along each chain, so no chain is listed twice and the
// arrays cannot be listed again.
EdgeChainList listChains(int *next, int *prev, const double *Ex, const double *Ey, int X, int Y)
{
    const long long count = pixelCount(X, Y);
    EdgeChainList list;
    for (int i = 0; i < count; ++i) {
        if (next[i] < 0 && prev[i] < 0)
            continue;
        // Chain j covers the points from limits[j] up to, not including, limits[j + 1]. Chains of
        // 4 and 3 points give 0, 4, 7; no chains give a single 0.
        list.limits.push_back(list.pointCount());
        // Back to the chain's start, or once round a closed chain; the step
        // bound keeps damaged links from looping.
        int k = i;
        for (long long steps = 0; prev[k] >= 0 && prev[k] != i && steps < count; ++steps)
            k = prev[k];
        // A closed chain ends by repeating its first point. In the ring 5, 6, 7 the search from 5
        // stops at 6, and the walk lists 6, 7, 5, 6: the link from 5 is still there, but the one
        // from 6 has been cleared.
        while (k >= 0) {
            list.x.push_back(Ex[k]);
            list.y.push_back(Ey[k]);
            const int n = next[k];
            next[k] = -1;
            prev[k] = -1;
            k = n;
        }
    }
    list.limits.push_back(list.pointCount());
    return list;
}

EdgeChainList detectEdgeChains(const double *image, int X, int Y)
{
    const long long count = pixelCount(X, Y);
    std::vector<double> Gx = xmalloc<double>(count), Gy = xmalloc<double>(count),
                        modG = xmalloc<double>(count), Ex = xmalloc<double>(count),
                        Ey = xmalloc<double>(count);
    std::vector<int> next = xmalloc<int>(count), prev = xmalloc<int>(count);
    compute_gradient(Gx.data(), Gy.data(), modG.data(), image, X, Y);
    compute_edge_points(Ex.data(), Ey.data(), modG.data(), Gx.data(), Gy.data(), X, Y);
    chain_edge_points(next.data(), prev.data(), Ex.data(), Ey.data(), Gx.data(), Gy.data(), X, Y);
    simplify_chains(next.data(), prev.data(), Ex.data(), Ey.data(), X, Y);
    return listChains(next.data(), prev.data(), Ex.data(), Ey.data(), X, Y);
}
