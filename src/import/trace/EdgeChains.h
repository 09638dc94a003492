#pragma once

// Sub-pixel edge points of a grey image linked into chains (Canny with
// Devernay's sub-pixel correction, no hysteresis). Images and per-pixel
// fields are row-major arrays of X * Y values, pixel (x, y) at x + y * X;
// the caller allocates the fields. Any thread.

#include <stdexcept>
#include <vector>

// A programming error or exhausted memory in the edge code; the text is the
// one the detectors print.
class EdgeDetectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Chains one after the other: chain k is points limits[k] .. limits[k + 1] - 1.
// A closed chain lists its first point again at its end.
struct EdgeChainList
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<int> limits;

    int pointCount() const { return static_cast<int>(x.size()); }
    int chainCount() const { return limits.empty() ? 0 : static_cast<int>(limits.size()) - 1; }
};

// Throws EdgeDetectionError with "error: <message>".
[[noreturn]] void fatalError(const char *message);

// n samples of a Gaussian around mean, normalised to sum 1.
void gaussian_kernel(double *kernel, int n, double sigma, double mean);
// The image smoothed by a separable Gaussian with mirrored borders.
std::vector<double> gaussian_filter(const double *image, int X, int Y, double sigma);
// Central differences; border pixels are left alone.
void compute_gradient(double *Gx, double *Gy, double *modG, const double *image, int X, int Y);
// Sub-pixel maxima of the gradient along x or y; -1 where a pixel has none.
void compute_edge_points(double *Ex, double *Ey, const double *modG, const double *Gx,
                         const double *Gy, int X, int Y);
// Positive 1/distance for a forward link, negative for a backward one, 0 when
// the gradients disagree.
double chain(int from, int to, const double *Ex, const double *Ey, const double *Gx,
             const double *Gy, int X, int Y);
void chain_edge_points(int *next, int *prev, const double *Ex, const double *Ey, const double *Gx,
                       const double *Gy, int X, int Y);
// Drops the middle point of zigzags that turn more than the chain around them.
void simplify_chains(int *next, int *prev, const double *Ex, const double *Ey, int X, int Y);
// Lists the chains, clearing the links it follows.
EdgeChainList listChains(int *next, int *prev, const double *Ex, const double *Ey, int X, int Y);
// Gradient, edge points, chaining, simplification and listing on the image
// as given (no smoothing of its own).
EdgeChainList detectEdgeChains(const double *image, int X, int Y);

// A zero-filled work array of n values; "xmalloc: zero size" for none,
// "xmalloc: out of memory" when it cannot be had.
template <typename T>
std::vector<T> xmalloc(long long n);
