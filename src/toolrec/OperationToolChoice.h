#pragma once

// Tool choices of single operations: the 2D chamfer and drill by fixed filters over the
// library candidates, the 2D contour, pocket and thread opening through the 2D rules, and
// the tool order and result helpers the other choices share. Stateless; GUI thread.

#include "RecommendationTypes.h"

#include <QList>
#include <QString>

struct ChamferToolRequest
{
    QString materialId;
    QList<double> chuckDiameters;
    double machiningDepth = 0.0; // mm

    // Material and chucks of the open project (chuck list, else its codes).
    static ChamferToolRequest fromProject(double machiningDepth);
};

struct DrillToolRequest
{
    QString name;
    QString materialId;
    QList<double> chuckDiameters;
    int machiningModel = 0;       // 0 drilling, 1 milling
    double minHoleDiameter = 0.0; // mm; 0 or less: no hole selected
    double machiningDepth = 0.0;

    static DrillToolRequest fromProject(const QString &name, int machiningModel,
                                        double minHoleDiameter, double machiningDepth);
};

namespace OperationToolChoice {

// A drill makes the hole it is chosen for: its diameter may lie this far below the hole
// and this far above it (a rounded match would let a 3.14 mm drill into a 3.05 mm hole).
inline constexpr double kDrillUndersize = 0.05;
inline constexpr double kDrillOversize = 0.01;

QList<Tool> keepToolType(const QList<Tool> &tools, int toolType);
// Tools whose flute is strictly longer than the depth; every tool for a depth of 0 or less.
QList<Tool> keepLongerFlutes(const QList<Tool> &tools, double depth);
QList<Tool> toolsBelowDiameter(const QList<Tool> &tools, double limit);
QList<Tool> toolsMatchingDiameter(const QList<Tool> &tools, double holeDiameter);

// Shorter flute, then larger shank, then name ignoring case, then id.
bool toolLess(const Tool &a, const Tool &b);
void appendToolIfNew(QList<Tool> &list, const Tool &tool);
// zReserveThickness of a 3D request: 0.1 mm in metal, 0.4 mm otherwise, for roughing only.
double roughingReserveFor(const QString &operation);

RecommendationResult chosenResult(const Tool &chosen, const QList<Tool> &candidates);

RecommendationResult recommendChamfer2D(const ChamferToolRequest &request);
RecommendationResult recommendDrill2D(const DrillToolRequest &request);
RecommendationResult recommendContour2D(const Recommendation2DRequest &request);
RecommendationResult recommendPocket2D(const Recommendation2DRequest &request);
RecommendationResult recommendThreadOpening2D(const Recommendation2DRequest &request);

// A failure with code, the request's name, the stage and the given message (when not empty).
RecommendationResult failureWithMessage(int code, const RecommendationRequest &request,
                                        const QString &stage, int libraryCount,
                                        const QString &message, const QStringList &reasons = {});

// The 3D operations. Each completes a copy of the item's request, derives depth, corner
// radius, operation key and floor reserve, writes those back into `request` once its checks
// pass, and asks the 3D rules.
RecommendationResult recommendContour3D(RecommendationRequest &request);
RecommendationResult recommendHoleMilling3D(RecommendationRequest &request);
RecommendationResult recommendPocket3D(RecommendationRequest &request);

} // namespace OperationToolChoice
