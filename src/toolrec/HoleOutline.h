#pragma once

// The closed outlines that a model's projected top-view contour shows at its holes, and the
// plane geometry the hole analysis reads them with. Millimetres in work coordinates.

#include <QPointF>
#include <QString>

#include <array>
#include <vector>

class Mesh;

using OutlinePoints = std::vector<QPointF>;

struct HoleOutline
{
    QString objectName;    // model id of the root model
    int outlineIndex = -1; // in the model's projected contour; stands in for a face id
    int optional = 1;      // 0: the outline must match exactly one circular through hole
    QString featureName;   // mesh of the matched recognised feature
    int featureId = -1;
    bool ambiguous = false;
    bool throughCandidate = false;                 // the box holds at least one finite point
    std::array<double, 4> box{0.0, 0.0, 0.0, 0.0}; // min x, max x, min y, max y
    double diameter = 0.0;                         // the smaller side of the box
    OutlinePoints outline;
    bool levelKnown = false;
    double level = 0.0;          // bottom of the hole, world Z
    Mesh *displayMesh = nullptr; // in the scene, not owned
    bool selected = false;
};

// A recognised through hole's boundary, to be matched with the contour's outlines.
struct RecognisedOutline
{
    QString meshName;
    int featureId = -1;
    bool claimed = false;
    bool levelValid = false;
    double level = 0.0;
    bool boxValid = false;
    std::array<double, 4> box{0.0, 0.0, 0.0, 0.0};
};

namespace HoleOutlines {

// Outlines match recognised holes when box centres and sides agree this closely.
constexpr double kMatchTolerance = 0.02;

// Inside or on the closed outline (within 1e-6 of an edge's length); false for fewer than
// three points or a point that is not finite.
bool outlineContains(const OutlinePoints &outline, double x, double y);
// Symmetric Hausdorff distance of two closed outlines; infinite when one is empty or the
// other has fewer than two points.
double outlineDistance(const OutlinePoints &a, const OutlinePoints &b);

// The box of the finite points; false when there is none.
bool outlineBox(const OutlinePoints &outline, std::array<double, 4> &box);
RecognisedOutline recognisedOutline(const QString &meshName, int featureId, bool claimed,
                                    const OutlinePoints &boundary);

// Fills box, diameter, throughCandidate and, from the recognised holes, the matched feature:
// a single match within the tolerance gives its name, id, level and claimed flag (through
// `claimed`); a second one makes the outline ambiguous and assigns none.
void describeOutline(HoleOutline &outline, const std::vector<RecognisedOutline> &recognised,
                     bool &claimed, double tolerance = kMatchTolerance);
// Without a filter the walk selects the large holes that no other operation claims.
bool selectsWithoutFilter(const HoleOutline &outline, bool claimed);

} // namespace HoleOutlines
