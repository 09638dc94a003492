#pragma once

#include <cstdint>
#include <vector>

// A circle fitted to points in the plane, with the fit's error figure and
// counters and where the fitted points begin and end. A plain value.
struct FitCircle
{
    FitCircle() = default;
    FitCircle(double x, double y, double r) : centerX(x), centerY(y), radius(r) {}

    double centerX = 0.0;
    double centerY = 0.0;
    double radius = 1.0;
    // Largest radial deviation of the points and of their midpoints;
    // 10000.0 marks a failed fit.
    double sigma = 0.0;
    std::int32_t iter = 0;
    std::int32_t inner = 0;
    // atan2(y - centerY, x - centerX) of the first and the last point.
    double startAngle = -1.0;
    double endAngle = -1.0;
    bool counterClockwise = true;
};

// Points to fit a circle to, as two parallel coordinate arrays it owns.
class FitData
{
public:
    FitData() = default;
    // count points at (0, 0); a negative count throws std::length_error.
    explicit FitData(std::int32_t n);
    // Copies count values from each array (the caller keeps them).
    FitData(std::int32_t n, const double *xs, const double *ys);
    FitData(const FitData &) = delete;
    FitData &operator=(const FitData &) = delete;

    // Means of the coordinates (not a number for no points).
    void computeMeans();
    // Moves the points so that their means lie at the origin; the stored
    // means become exactly 0.
    void centerOnMeans();

    std::int32_t count = 0;
    std::vector<double> x;
    std::vector<double> y;
    double meanX = 0.0;
    double meanY = 0.0;
};
