#include "trace/internal/PixelOutlines.h"

#include "trace/BitmapTracer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace PixelOutlines {

namespace {

struct Step
{
    int x = 0;
    int y = 0;
};

// A straight run may not span more path points than this. The polygon search looks back over
// one run per point, so the bound keeps it linear; a longer straight edge gets a vertex on the
// line every so often, which the smoothing leaves straight.
constexpr int kMaxRun = 128;

int signOf(int v)
{
    return (v > 0) - (v < 0);
}

double signOf(double v)
{
    return (v > 0.0) - (v < 0.0);
}

std::int64_t cross(const Step &a, const Step &b)
{
    return std::int64_t(a.x) * b.y - std::int64_t(a.y) * b.x;
}

// a <= b < c on the cycle.
bool cyclic(int a, int b, int c)
{
    return a <= c ? (a <= b && b < c) : (a <= b || b < c);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t n)
{
    return a >= 0 ? a / n : -1 - (-1 - a) / n;
}

int wrap(int i, int n)
{
    i %= n;
    return i < 0 ? i + n : i;
}

// The packed picture, clear outside its bounds.
class Pixels
{
public:
    explicit Pixels(const TraceBitmap &bitmap) : bitmap_(bitmap) {}

    bool at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= bitmap_.width || y >= bitmap_.height)
            return false;
        const unsigned long word =
            bitmap_.words[static_cast<std::size_t>(y) * bitmap_.wordsPerLine +
                          static_cast<std::size_t>(x / kWordBits)];
        return ((word >> (kWordBits - 1 - x % kWordBits)) & 1ul) != 0;
    }
    int width() const { return bitmap_.width; }
    int height() const { return bitmap_.height; }

private:
    static constexpr int kWordBits = static_cast<int>(sizeof(unsigned long) * 8);

    const TraceBitmap &bitmap_;
};

// At a lattice point where two set pixels touch only diagonally, whether they join: when set
// pixels are the minority in the nearest square ring around it that is not balanced, so thin
// dark lines stay whole and thin light gaps stay open; balanced throughout, they join.
bool joinSetPixels(const Pixels &pixels, int x, int y)
{
    for (int r = 2; r <= 4; ++r) {
        int balance = 0;
        for (int a = -r + 1; a <= r - 1; ++a) {
            balance += pixels.at(x + a, y + r - 1) ? 1 : -1;
            balance += pixels.at(x + r - 1, y + a - 1) ? 1 : -1;
            balance += pixels.at(x + a - 1, y - r) ? 1 : -1;
            balance += pixels.at(x - r, y + a) ? 1 : -1;
        }
        if (balance != 0)
            return balance < 0;
    }
    return true;
}

// The pixel of the unit square with corners p, p + a and p + b (a, b unit steps at right
// angles).
bool squareAt(const Pixels &pixels, const Step &p, const Step &a, const Step &b)
{
    return pixels.at(p.x + std::min(0, a.x + b.x), p.y + std::min(0, a.y + b.y));
}

struct Sums
{
    double x = 0.0, y = 0.0, xy = 0.0, x2 = 0.0, y2 = 0.0;
};

// One boundary path and the work arrays of its polygon, reused from path to path.
// A line as the quadratic form of the squared distance from it.
struct Form
{
    double q[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};

class PathFitter
{
public:
    PathFitter(const Options &options, const Progress &progress)
        : options_(options), progress_(progress)
    {
    }

    // The fraction reported while a long path is fitted, so that a cancel reaches it too.
    void setFraction(double fraction) { fraction_ = fraction; }

    std::vector<Segment> fit(const std::vector<Step> &points)
    {
        pt_ = &points;
        n_ = static_cast<int>(points.size());
        computeSums();
        computeLongestRuns();
        bestPolygon();
        adjustVertices();
        return smooth();
    }

private:
    const Step &pt(int i) const { return (*pt_)[static_cast<std::size_t>(i)]; }

    void poll(int i) const
    {
        if ((i & 0xFFFF) == 0 && progress_)
            progress_(fraction_);
    }

    void computeSums()
    {
        const Step &origin = pt(0);
        sums_.assign(static_cast<std::size_t>(n_) + 1, Sums());
        for (int i = 0; i < n_; ++i) {
            const double x = pt(i).x - origin.x;
            const double y = pt(i).y - origin.y;
            Sums s = sums_[static_cast<std::size_t>(i)];
            s.x += x;
            s.y += y;
            s.x2 += x * x;
            s.xy += x * y;
            s.y2 += y * y;
            sums_[static_cast<std::size_t>(i) + 1] = s;
        }
    }

    // Sums over points i..j inclusive, j < i + n, either possibly past the end.
    Sums rangeSums(int i, int j, int &count) const
    {
        int r = 0;
        while (j >= n_) {
            j -= n_;
            ++r;
        }
        while (i >= n_) {
            i -= n_;
            --r;
        }
        while (j < 0) {
            j += n_;
            --r;
        }
        while (i < 0) {
            i += n_;
            ++r;
        }
        const Sums &a = sums_[static_cast<std::size_t>(i)];
        const Sums &b = sums_[static_cast<std::size_t>(j) + 1];
        const Sums &all = sums_[static_cast<std::size_t>(n_)];
        Sums s;
        s.x = b.x - a.x + r * all.x;
        s.y = b.y - a.y + r * all.y;
        s.x2 = b.x2 - a.x2 + r * all.x2;
        s.xy = b.xy - a.xy + r * all.xy;
        s.y2 = b.y2 - a.y2 + r * all.y2;
        count = j + 1 - i + r * n_;
        return s;
    }

    // longest_[i]: the farthest point a straight segment from point i may reach, where
    // straight means within half a pixel of every point between and not using all four
    // directions. Each point looks ahead at most kMaxRun points.
    void computeLongestRuns()
    {
        const int n = n_;
        nextCorner_.assign(static_cast<std::size_t>(n), 0);
        std::vector<int> &pivot = pivot_;
        pivot.assign(static_cast<std::size_t>(n), 0);
        longest_.assign(static_cast<std::size_t>(n), 0);

        int k = 0;
        for (int i = n - 1; i >= 0; --i) {
            if (pt(i).x != pt(k).x && pt(i).y != pt(k).y)
                k = i + 1;
            nextCorner_[static_cast<std::size_t>(i)] = k % n;
        }

        for (int i = n - 1; i >= 0; --i) {
            poll(i);
            int directions[4] = {0, 0, 0, 0};
            const Step &next = pt((i + 1) % n);
            ++directions[(3 + 3 * (next.x - pt(i).x) + (next.y - pt(i).y)) / 2];
            Step bound0;
            Step bound1;
            int k1 = i;
            int kk = nextCorner_[static_cast<std::size_t>(i)];
            bool settled = false;
            bool capped = false;
            for (;;) {
                const int dir =
                    (3 + 3 * signOf(pt(kk).x - pt(k1).x) + signOf(pt(kk).y - pt(k1).y)) / 2;
                ++directions[dir];
                if (directions[0] && directions[1] && directions[2] && directions[3]) {
                    pivot[static_cast<std::size_t>(i)] = k1;
                    settled = true;
                    break;
                }
                if (wrap(kk - i, n) > kMaxRun) {
                    capped = true;
                    break;
                }
                const Step cur{pt(kk).x - pt(i).x, pt(kk).y - pt(i).y};
                if (cross(bound0, cur) < 0 || cross(bound1, cur) > 0)
                    break;
                if (std::abs(cur.x) > 1 || std::abs(cur.y) > 1) {
                    Step off{cur.x + ((cur.y >= 0 && (cur.y > 0 || cur.x < 0)) ? 1 : -1),
                             cur.y + ((cur.x <= 0 && (cur.x < 0 || cur.y < 0)) ? 1 : -1)};
                    if (cross(bound0, off) >= 0)
                        bound0 = off;
                    off = Step{cur.x + ((cur.y <= 0 && (cur.y < 0 || cur.x < 0)) ? 1 : -1),
                               cur.y + ((cur.x >= 0 && (cur.x > 0 || cur.y < 0)) ? 1 : -1)};
                    if (cross(bound1, off) <= 0)
                        bound1 = off;
                }
                k1 = kk;
                kk = nextCorner_[static_cast<std::size_t>(k1)];
                if (!cyclic(kk, i, k1))
                    break;
            }
            if (settled)
                continue;
            // The last point on the run k1..kk that still meets both bounds.
            const Step dk{signOf(pt(kk).x - pt(k1).x), signOf(pt(kk).y - pt(k1).y)};
            const Step cur{pt(k1).x - pt(i).x, pt(k1).y - pt(i).y};
            const std::int64_t a = cross(bound0, cur);
            const std::int64_t b = cross(bound0, dk);
            const std::int64_t c = cross(bound1, cur);
            const std::int64_t d = cross(bound1, dk);
            std::int64_t j = std::numeric_limits<std::int32_t>::max();
            if (b < 0)
                j = floorDiv(a, -b);
            if (d > 0)
                j = std::min(j, floorDiv(-c, d));
            if (capped)
                j = std::min<std::int64_t>(j, kMaxRun - wrap(k1 - i, n));
            j = std::max<std::int64_t>(j, k1 == i ? 1 : 0);
            pivot[static_cast<std::size_t>(i)] = wrap(k1 + static_cast<int>(j), n);
        }

        // longest_[i]: the largest k such that every i' in [i, k) reaches k.
        int j = pivot[static_cast<std::size_t>(n - 1)];
        longest_[static_cast<std::size_t>(n - 1)] = j;
        for (int i = n - 2; i >= 0; --i) {
            if (cyclic(i + 1, pivot[static_cast<std::size_t>(i)], j))
                j = pivot[static_cast<std::size_t>(i)];
            longest_[static_cast<std::size_t>(i)] = j;
        }
        for (int i = n - 1; i >= 0 && cyclic((i + 1) % n, j, longest_[static_cast<std::size_t>(i)]);
             --i)
            longest_[static_cast<std::size_t>(i)] = j;
    }

    // Root mean square distance of points i..j from the segment between them, j <= n.
    double penalty(int i, int j) const
    {
        int count = 0;
        const Sums s = rangeSums(i, j, count);
        const int jj = j >= n_ ? j - n_ : j;
        const Step &origin = pt(0);
        const double px = (pt(i).x + pt(jj).x) / 2.0 - origin.x;
        const double py = (pt(i).y + pt(jj).y) / 2.0 - origin.y;
        const double ey = pt(jj).x - pt(i).x;
        const double ex = -(pt(jj).y - pt(i).y);
        const double a = (s.x2 - 2 * s.x * px) / count + px * px;
        const double b = (s.xy - s.x * py - s.y * px) / count + px * py;
        const double c = (s.y2 - 2 * s.y * py) / count + py * py;
        return std::sqrt(std::max(0.0, ex * ex * a + 2 * ex * ey * b + ey * ey * c));
    }

    // The polygon through point 0 with the fewest segments, the closest fit among those.
    void bestPolygon()
    {
        const int n = n_;
        std::vector<int> &clip0 = clip0_;
        std::vector<int> &clip1 = clip1_;
        clip0.assign(static_cast<std::size_t>(n), 0);
        clip1.assign(static_cast<std::size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i) {
            int c = wrap(longest_[static_cast<std::size_t>(wrap(i - 1, n))] - 1, n);
            if (c == i)
                c = (i + 1) % n;
            clip0[static_cast<std::size_t>(i)] = c < i ? n : c;
        }
        int j = 1;
        for (int i = 0; i < n; ++i)
            for (; j <= clip0[static_cast<std::size_t>(i)]; ++j)
                clip1[static_cast<std::size_t>(j)] = i;

        std::vector<int> &seg0 = seg0_;
        seg0.clear();
        int i = 0;
        for (; i < n; i = clip0[static_cast<std::size_t>(i)])
            seg0.push_back(i);
        seg0.push_back(n);
        const int m = static_cast<int>(seg0.size()) - 1;
        std::vector<int> &seg1 = seg1_;
        seg1.assign(static_cast<std::size_t>(m) + 1, 0);
        i = n;
        for (j = m; j > 0; --j) {
            seg1[static_cast<std::size_t>(j)] = i;
            i = clip1[static_cast<std::size_t>(i)];
        }

        std::vector<double> &pen = pen_;
        std::vector<int> &prev = prev_;
        pen.assign(static_cast<std::size_t>(n) + 1, 0.0);
        prev.assign(static_cast<std::size_t>(n) + 1, 0);
        for (j = 1; j <= m; ++j) {
            for (i = seg1[static_cast<std::size_t>(j)]; i <= seg0[static_cast<std::size_t>(j)];
                 ++i) {
                poll(i);
                double best = -1.0;
                for (int k = seg0[static_cast<std::size_t>(j) - 1];
                     k >= clip1[static_cast<std::size_t>(i)]; --k) {
                    const double candidate = penalty(k, i) + pen[static_cast<std::size_t>(k)];
                    if (best < 0.0 || candidate < best) {
                        prev[static_cast<std::size_t>(i)] = k;
                        best = candidate;
                    }
                }
                pen[static_cast<std::size_t>(i)] = best;
            }
        }
        polygon_.assign(static_cast<std::size_t>(m), 0);
        for (i = n, j = m - 1; i > 0 && j >= 0; --j) {
            i = prev[static_cast<std::size_t>(i)];
            polygon_[static_cast<std::size_t>(j)] = i;
        }
    }

    // Each vertex moves to the point nearest the two lines fitted to its segments, within the
    // unit square around it.
    void adjustVertices()
    {
        const int m = static_cast<int>(polygon_.size());
        const Step &origin = pt(0);
        std::vector<Form> &forms = forms_;
        forms.assign(static_cast<std::size_t>(m), Form());
        for (int i = 0; i < m; ++i) {
            const int from = polygon_[static_cast<std::size_t>(i)];
            const int to = wrap(polygon_[static_cast<std::size_t>((i + 1) % m)] - from, n_) + from;
            int count = 0;
            const Sums s = rangeSums(from, to, count);
            const double cx = s.x / count;
            const double cy = s.y / count;
            double a = (s.x2 - s.x * s.x / count) / count;
            const double b = (s.xy - s.x * s.y / count) / count;
            double c = (s.y2 - s.y * s.y / count) / count;
            const double lambda = (a + c + std::sqrt((a - c) * (a - c) + 4 * b * b)) / 2;
            a -= lambda;
            c -= lambda;
            double dx = 0.0;
            double dy = 0.0;
            if (std::fabs(a) >= std::fabs(c)) {
                const double l = std::sqrt(a * a + b * b);
                if (l != 0.0) {
                    dx = -b / l;
                    dy = a / l;
                }
            } else {
                const double l = std::sqrt(c * c + b * b);
                if (l != 0.0) {
                    dx = -c / l;
                    dy = b / l;
                }
            }
            const double d = dx * dx + dy * dy;
            if (d == 0.0)
                continue;
            const double v[3] = {dy, -dx, dx * cy - dy * cx};
            for (int l = 0; l < 3; ++l)
                for (int k = 0; k < 3; ++k)
                    forms[static_cast<std::size_t>(i)].q[l][k] = v[l] * v[k] / d;
        }

        vertices_.assign(static_cast<std::size_t>(m), Point());
        for (int i = 0; i < m; ++i) {
            const Step &vertex = pt(polygon_[static_cast<std::size_t>(i)]);
            const Point s{double(vertex.x - origin.x), double(vertex.y - origin.y)};
            double q[3][3];
            const Form &f0 = forms[static_cast<std::size_t>(wrap(i - 1, m))];
            const Form &f1 = forms[static_cast<std::size_t>(i)];
            for (int l = 0; l < 3; ++l)
                for (int k = 0; k < 3; ++k)
                    q[l][k] = f0.q[l][k] + f1.q[l][k];
            Point w;
            for (;;) {
                const double det = q[0][0] * q[1][1] - q[0][1] * q[1][0];
                if (det != 0.0) {
                    w.x = (-q[0][2] * q[1][1] + q[1][2] * q[0][1]) / det;
                    w.y = (q[0][2] * q[1][0] - q[1][2] * q[0][0]) / det;
                    break;
                }
                // Parallel lines: add the line across them through the vertex.
                double v[3];
                if (q[0][0] > q[1][1]) {
                    v[0] = -q[0][1];
                    v[1] = q[0][0];
                } else if (q[1][1] != 0.0) {
                    v[0] = -q[1][1];
                    v[1] = q[1][0];
                } else {
                    v[0] = 1;
                    v[1] = 0;
                }
                const double d = v[0] * v[0] + v[1] * v[1];
                v[2] = -v[1] * s.y - v[0] * s.x;
                for (int l = 0; l < 3; ++l)
                    for (int k = 0; k < 3; ++k)
                        q[l][k] += v[l] * v[k] / d;
            }
            if (std::fabs(w.x - s.x) > 0.5 || std::fabs(w.y - s.y) > 0.5)
                w = minimumOnSquare(q, s);
            vertices_[static_cast<std::size_t>(i)] = Point{w.x + origin.x, w.y + origin.y};
        }
    }

    static double quadraticForm(const double q[3][3], const Point &w)
    {
        const double v[3] = {w.x, w.y, 1.0};
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                sum += v[i] * q[i][j] * v[j];
        return sum;
    }

    static Point minimumOnSquare(const double q[3][3], const Point &s)
    {
        Point best = s;
        double min = quadraticForm(q, s);
        const auto consider = [&](const Point &w) {
            const double value = quadraticForm(q, w);
            if (value < min) {
                min = value;
                best = w;
            }
        };
        if (q[0][0] != 0.0) {
            for (int z = 0; z < 2; ++z) {
                Point w;
                w.y = s.y - 0.5 + z;
                w.x = -(q[0][1] * w.y + q[0][2]) / q[0][0];
                if (std::fabs(w.x - s.x) <= 0.5)
                    consider(w);
            }
        }
        if (q[1][1] != 0.0) {
            for (int z = 0; z < 2; ++z) {
                Point w;
                w.x = s.x - 0.5 + z;
                w.y = -(q[1][0] * w.x + q[1][2]) / q[1][1];
                if (std::fabs(w.y - s.y) <= 0.5)
                    consider(w);
            }
        }
        for (int l = 0; l < 2; ++l)
            for (int k = 0; k < 2; ++k)
                consider(Point{s.x - 0.5 + l, s.y - 0.5 + k});
        return best;
    }

    // Segment j runs from the middle of the edge before vertex j to the middle of the edge
    // after it: a sharp corner at the vertex, or a Bézier whose handles reach towards it the
    // more, the flatter the corner.
    std::vector<Segment> smooth() const
    {
        const int m = static_cast<int>(vertices_.size());
        std::vector<Segment> segments(static_cast<std::size_t>(m));
        const auto between = [](double t, const Point &a, const Point &b) {
            return Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        };
        for (int j = 0; j < m; ++j) {
            const Point &pi = vertices_[static_cast<std::size_t>(wrap(j - 1, m))];
            const Point &pj = vertices_[static_cast<std::size_t>(j)];
            const Point &pk = vertices_[static_cast<std::size_t>((j + 1) % m)];
            const Point end = between(0.5, pk, pj);
            // Distance of the vertex from the chord, over the chord's length in the maximum
            // norm: 4/3 for a right angle on the grid, 0 for a straight line.
            const double ry = signOf(pk.x - pi.x);
            const double rx = -signOf(pk.y - pi.y);
            const double denominator = ry * (pk.x - pi.x) - rx * (pk.y - pi.y);
            double alpha = 4.0 / 3.0;
            if (denominator != 0.0) {
                const double dd = std::fabs(
                    ((pj.x - pi.x) * (pk.y - pi.y) - (pk.x - pi.x) * (pj.y - pi.y)) / denominator);
                alpha = (dd > 1.0 ? 1.0 - 1.0 / dd : 0.0) / 0.75;
            }
            Segment &segment = segments[static_cast<std::size_t>(j)];
            segment.c[2] = end;
            if (alpha >= options_.alphaMax) {
                segment.corner = true;
                segment.c[1] = pj;
                continue;
            }
            alpha = std::clamp(alpha, 0.55, 1.0);
            segment.c[0] = between(0.5 + 0.5 * alpha, pi, pj);
            segment.c[1] = between(0.5 + 0.5 * alpha, pk, pj);
        }
        return segments;
    }

    const Options &options_;
    const Progress &progress_;
    double fraction_ = 0.0;
    const std::vector<Step> *pt_ = nullptr;
    int n_ = 0;
    std::vector<Sums> sums_;
    std::vector<int> nextCorner_;
    std::vector<int> longest_;
    std::vector<int> polygon_;
    std::vector<Point> vertices_;
    // Work arrays, kept to spare an allocation per path.
    std::vector<int> pivot_, clip0_, clip1_, seg0_, seg1_, prev_;
    std::vector<double> pen_;
    std::vector<Form> forms_;
};

// The path owning each vertical pixel edge that is a boundary (its two pixels differ), 0 for
// none yet; ids count from 1. Only boundary edges take room: they are numbered in raster
// order through per-word counts of a bit per edge.
class EdgeOwners
{
public:
    explicit EdgeOwners(const Pixels &pixels)
        : wordsPerRow_((pixels.width() + 1 + 63) / 64),
          changes_(static_cast<std::size_t>(wordsPerRow_) * pixels.height(), 0),
          before_(changes_.size(), 0)
    {
        std::int64_t count = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            bool left = false;
            for (int x = 0; x <= pixels.width(); ++x) {
                const bool right = x < pixels.width() && pixels.at(x, y);
                if (left != right)
                    changes_[word(x, y)] |= std::uint64_t(1) << (x % 64);
                left = right;
            }
            for (int w = 0; w < wordsPerRow_; ++w) {
                const std::size_t k = static_cast<std::size_t>(y) * wordsPerRow_ + w;
                before_[k] = count;
                count += __builtin_popcountll(changes_[k]);
            }
        }
        owners_.assign(static_cast<std::size_t>(count), 0);
    }

    // The edge from lattice point (x, y) to (x, y + 1); it must be a boundary.
    std::int32_t &at(int x, int y)
    {
        const std::size_t k = word(x, y);
        const std::uint64_t below = (std::uint64_t(1) << (x % 64)) - 1;
        return owners_[static_cast<std::size_t>(before_[k] +
                                                __builtin_popcountll(changes_[k] & below))];
    }

private:
    std::size_t word(int x, int y) const
    {
        return static_cast<std::size_t>(y) * wordsPerRow_ + static_cast<std::size_t>(x / 64);
    }

    int wordsPerRow_;
    std::vector<std::uint64_t> changes_;
    std::vector<std::int64_t> before_;
    std::vector<std::int32_t> owners_;
};

// Follows the boundary from a start point and direction with set pixels on the right-hand
// side of the step direction rotated a quarter turn (n = (-dy, dx)), marking its vertical
// edges with id. Returns twice the signed enclosed area: positive around set pixels.
std::int64_t followBoundary(const Pixels &pixels, Step start, Step d0, int id, EdgeOwners &owners,
                            std::vector<Step> &points)
{
    points.clear();
    Step p = start;
    Step d = d0;
    std::int64_t twiceArea = 0;
    for (;;) {
        points.push_back(p);
        const Step q{p.x + d.x, p.y + d.y};
        twiceArea += std::int64_t(p.x) * q.y - std::int64_t(q.x) * p.y;
        if (d.x == 0)
            owners.at(p.x, std::min(p.y, q.y)) = id;
        const Step n{-d.y, d.x};
        const Step back{-n.x, -n.y};
        const bool ahead = squareAt(pixels, q, d, n);
        const bool aheadOther = squareAt(pixels, q, d, back);
        if (ahead && !aheadOther) {
            // straight on
        } else if (!ahead && !aheadOther) {
            d = n;
        } else if (ahead && aheadOther) {
            d = back;
        } else {
            d = joinSetPixels(pixels, q.x, q.y) ? back : n;
        }
        p = q;
        if (p.x == start.x && p.y == start.y && d.x == d0.x && d.y == d0.y)
            return twiceArea;
    }
}

} // namespace

std::vector<Outline> traceOutlines(const TraceBitmap &bitmap, const Options &options,
                                   const Progress &progress)
{
    std::vector<Outline> outlines;
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return outlines;
    const Pixels pixels(bitmap);
    const int width = pixels.width();
    const int height = pixels.height();
    EdgeOwners owners(pixels);
    // Per path id: its outline index, or -1 when dropped.
    std::vector<int> outlineOf(1, -1);
    std::vector<int> enclosing;
    std::vector<Step> points;
    PathFitter fitter(options, progress);

    // Boundaries cross a row at its vertical edges properly nested, so one stack per row
    // tells which path a new one lies directly inside. Progress goes by rows, at most once
    // per million pixels and path points.
    std::int64_t done = 0;
    std::int64_t reported = 0;
    for (int y = 0; y < height; ++y) {
        enclosing.clear();
        bool left = false;
        for (int x = 0; x <= width; ++x) {
            const bool right = x < width && pixels.at(x, y);
            if (left == right)
                continue;
            std::int32_t &owner = owners.at(x, y);
            if (owner == 0) {
                const int id = static_cast<int>(outlineOf.size());
                // Set pixels on the right-hand side: up along an outer edge, down along a hole.
                const Step start = right ? Step{x, y + 1} : Step{x, y};
                const Step d0 = right ? Step{0, -1} : Step{0, 1};
                const std::int64_t twiceArea =
                    followBoundary(pixels, start, d0, id, owners, points);
                done += static_cast<std::int64_t>(points.size());
                int index = -1;
                if (std::llabs(twiceArea) > 2 * std::int64_t(options.turdSize)) {
                    // Start at the top left corner, which every polygon keeps.
                    if (right)
                        std::rotate(points.begin(), points.begin() + 1, points.end());
                    Outline outline;
                    outline.hole = twiceArea < 0;
                    if (outline.hole && !enclosing.empty())
                        outline.parent = outlineOf[static_cast<std::size_t>(enclosing.back())];
                    fitter.setFraction(double(y) / height);
                    outline.segments = fitter.fit(points);
                    index = static_cast<int>(outlines.size());
                    outlines.push_back(std::move(outline));
                }
                outlineOf.push_back(index);
                enclosing.push_back(id);
            } else if (!enclosing.empty() && enclosing.back() == owner) {
                enclosing.pop_back();
            } else {
                enclosing.push_back(owner);
            }
            left = right;
        }
        done += width;
        if (progress && done - reported > (std::int64_t(1) << 20)) {
            reported = done;
            progress(double(y + 1) / height);
        }
    }
    // A hole whose outline was dropped (it cannot hold one, but stay safe) is dropped too.
    std::vector<Outline> kept;
    kept.reserve(outlines.size());
    std::vector<int> keptIndex(outlines.size(), -1);
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        if (outlines[k].hole && outlines[k].parent < 0)
            continue;
        if (outlines[k].hole)
            outlines[k].parent = keptIndex[static_cast<std::size_t>(outlines[k].parent)];
        keptIndex[k] = static_cast<int>(kept.size());
        kept.push_back(std::move(outlines[k]));
    }
    return kept;
}

} // namespace PixelOutlines
