#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace cv {
class Mat;
}

// A cubic Bézier piece: p0 and p3 on the fitted polyline, p1 and p2 its inner control points.
struct CubicSegment
{
    glm::dvec2 p0{0.0}, p1{0.0}, p2{0.0}, p3{0.0};

    glm::dvec2 at(double t) const;
};

// Fits a polyline with a chain of cubic Bézier pieces whose samples stay within a squared
// distance of the points: spans between split points are fitted by least squares with their
// ends fixed, and a span whose worst point is too far is split there. A value; any thread.
class BezierFitter
{
public:
    // Replaces the points. An open fitter takes at least 2, a closed one at least 3 and
    // repeats the first at the end; fewer leave the fitter without points.
    void setPoints(const std::vector<glm::ivec2> &points);
    void setPoints(const std::vector<glm::dvec2> &points);
    // Fits anew with the squared-distance tolerance, in the points' units squared; nothing for
    // a tolerance that is not a positive number. Too few points give no curves.
    void fit(double tolerance);
    void reset();
    // Paints the samples of each span into an 8-bit matrix of three or more channels,
    // alternating the colours (first bytes of a pixel) from span to span; a span stops at its
    // first sample outside the matrix.
    void drawSamples(cv::Mat &image, const std::array<std::uint8_t, 3> &colourA,
                     const std::array<std::uint8_t, 3> &colourB) const;

    const std::vector<glm::dvec2> &points() const { return pointList; }
    // Sample k is the fitted curve at point k's parameter.
    const std::vector<glm::dvec2> &samples() const { return sampleList; }
    // One piece per span, in order.
    const std::vector<CubicSegment> &curves() const { return curveList; }
    // The point indices of the split points, in increasing order.
    std::vector<int> splitIndices() const;
    int splitCount() const { return static_cast<int>(nodes.size()); }
    double tolerance() const { return squaredTolerance; }

    bool closed = true;

private:
    // Split points as a list linked by position in one array: inserting one moves nothing.
    struct SplitNode
    {
        int next = -1;
        bool done = false;
        int index = 0;
        CubicSegment segment;
    };

    void setPointList(std::vector<glm::dvec2> points);
    CubicSegment fitSegment(int i0, int i1) const;
    void sampleSegment(const CubicSegment &segment, int i0, int i1);
    // The index of the farthest point from its sample over i0..i1, the first on ties.
    int worstPoint(int i0, int i1, double &squaredDistance) const;

    std::vector<glm::dvec2> pointList;
    std::vector<glm::dvec2> sampleList;
    std::vector<SplitNode> nodes;
    int head = -1;
    std::vector<CubicSegment> curveList;
    double squaredTolerance = 0.0;
};
