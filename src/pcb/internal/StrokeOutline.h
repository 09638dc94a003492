#pragma once

// The shapes of a layer on their way into its merge: strokes outlined as rings, contours
// oriented, a negative image inverted, a board outline's loose segments chained.

#include "../GerberGeometryBuilder.h"
#include "../PcbFabricationFile.h"

#include <geometry/ClipTypes.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pcbmerge {

// Boolean operations work to 0.1 um.
constexpr int kUnionPrecision = 4;
// Drops only collinear points: arcs already follow the chord tolerance.
constexpr double kSimplifyEpsilon = 1e-4;
constexpr double kHalfTurn = 3.14159265358979323846;
// A 100 mm wide stroke takes about 11,000 steps at the chord tolerance.
constexpr double kMaxHalfCircleSteps = 65536.0;

// The ring as a closed shape; with like, of like's polarity, flash, name and width.
FabricationShape outlineShape(const Clip::PathD &path, const FabricationShape *like);

// A shape on its way to the merge. Stroke outlines come from the clipper already oriented
// (holes of a stroke that closes on itself run clockwise); every other contour is a filled
// area whatever direction the file drew it in. An outline's ring is held in doubles (the
// shape then holds only its polarity, flash, name and width): rounded to floats first, the
// sides of two strokes that meet in the file came a float step apart, either side of a
// step of the boolean grid, and merged as two rings one step apart.
struct MergeItem
{
    FabricationShape shape;
    bool oriented = false;
    Clip::PathD ring;
};

// A contour on its way into a polarity run: filled areas run counter-clockwise, holes of a
// stroke clockwise. Paths of fewer than three points still hold their place in file order,
// where they end a run of the other polarity, and are dropped there.
struct MergePath
{
    bool clear = false;
    Clip::PathD path;
};

MergePath mergePath(const FabricationShape &shape, bool oriented);

MergePath mergePath(MergeItem &&item);

// The item as a shape of its own (its ring in floats).
FabricationShape itemShape(MergeItem &&item);

// Half a circle of radius r from -90 to +90 degrees in the steps the clipper's round offset
// takes for the chord tolerance (a quarter of the radius at most), so a straight stroke is
// outlined as the offset would outline it. The last radius asked for is kept: strokes mostly
// share a width. A radius that would take more steps than any real stroke (a width from a
// damaged file) gives no points: the caller outlines it through the offset, which checks
// its coordinates.
class HalfCircle
{
public:
    const std::vector<Clip::PointD> &of(double r)
    {
        if (r != radius_) {
            radius_ = r;
            points_.clear();
            const double tolerance = std::min(GerberGeometryBuilder::kChordTolerance, 0.25 * r);
            const double circle = kHalfTurn / std::acos(1.0 - tolerance / r);
            if (!(r > 0.0) || !(circle / 2.0 <= kMaxHalfCircleSteps))
                return points_;
            const int steps = std::max(2, static_cast<int>(std::lround(circle / 2.0)));
            points_.resize(static_cast<std::size_t>(steps) + 1);
            for (int k = 0; k <= steps; ++k) {
                const double a = -kHalfTurn / 2.0 + kHalfTurn * k / steps;
                points_[static_cast<std::size_t>(k)] = {r * std::cos(a), r * std::sin(a)};
            }
        }
        return points_;
    }

private:
    double radius_ = -1.0;
    std::vector<Clip::PointD> points_;
};

// The outline of a stroke of total width t (mm) with round joins and ends.
void outlineStroke(const FabricationShape &stroke, double t, HalfCircle &half,
                   std::vector<MergeItem> &out);

// A negative image as other viewers draw it: a dark field over the bounding box of what
// the file draws dark (clear objects do not widen it), then every object with its polarity
// inverted, in file order. Without dark objects there is no field.
void invertImage(std::vector<MergePath> &items);

// Joins the loose segments of a board outline into chains, in any order and direction.
std::vector<FabricationShape> chainOutline(const std::vector<FabricationShape> &shapes);

} // namespace pcbmerge
