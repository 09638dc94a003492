#pragma once

// Shapes and checks shared by the polyline and island offset tests.

#include <toolpath/core/PackedBoxIndex.h>
#include <toolpath/core/Polyline.h>

#include <geometry/ClipTypes.h>

#include <string>
#include <vector>

namespace toolpathtest {

cavc::Path3d closedPath(const std::vector<cavc::Vector2<double>> &points);
cavc::Path3d openPath(const std::vector<cavc::Vector2<double>> &points);
// Counter-clockwise axis-aligned square.
cavc::Path3d square(double x0, double y0, double side);

// Points along the polyline, arcs sampled every `step` millimetres.
std::vector<cavc::Vector2<double>> samplePolyline(const cavc::Path3d &pline, double step);
// Distance from p to the nearest segment of pline (lines and arcs).
double distanceToPolyline(const cavc::Path3d &pline, const cavc::Vector2<double> &p);
// Distance to a large polyline through its segment index; exact below `reach`, else `reach`.
class NearDistance
{
public:
    explicit NearDistance(const cavc::Path3d &pline);
    double operator()(const cavc::Vector2<double> &p, double reach) const;

private:
    const cavc::Path3d &m_pline;
    cavc::PackedBoxIndex<double> m_index;
};

Clip::PathD toClipPath(const cavc::Path3d &pline, double step);

struct OffsetShape
{
    std::string name;
    cavc::Path3d pline;
};

// Convex, concave, spiky, self-touching and tiny-segment outlines, all counter-clockwise.
std::vector<OffsetShape> offsetShapes();

} // namespace toolpathtest
