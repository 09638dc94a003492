#pragma once

// The tools of a 3D pocket roughing step: the Main Tool and the Small Hole Tool through the
// 3D rules, sized by the pocket's hole summary, and the Top Clearance Tool by fixed filters.
// Stateless; GUI thread.

#include "HoleFeatureAnalysis.h"
#include "RecommendationTypes.h"

#include <QList>
#include <QString>

namespace PocketToolChoice {

QString roleTitle(const QString &name, const QString &roleKey);
RecommendationResult failedResult(int status, const RecommendationRequest &request,
                                  const QString &roleKey, int libraryCount,
                                  const QString &message);
RecommendationResult chosenResult(const Tool &chosen, const QList<Tool> &tools,
                                  const QString &role, const QString &operation);
Tool takeFirstTool(QList<Tool> &tools);

// Writes the completed request back into `request` once its checks pass.
RecommendationResult recommendMainTool(RecommendationRequest &request,
                                       const PocketHoleSummary &summary);
// Narrows a Main Tool result to the tools within 0.001 mm of an admissible diameter.
RecommendationResult restrictMainTool(const RecommendationResult &result,
                                      const QList<float> &diameters, bool diametersValid,
                                      const RecommendationRequest &request);
// The values of `a`, in its order and each once per occurrence, that are finite, positive and
// within 0.001 mm of a finite value of `b`: the diameters that fit two meshes.
QList<float> intersectFitDiameters(const QList<float> &a, const QList<float> &b);
RecommendationResult recommendSmallHoleTool(const RecommendationRequest &request,
                                            const PocketHoleSummary &summary);
RecommendationResult recommendTopClearanceTool(const RecommendationRequest &request,
                                               double clearanceDepth);

} // namespace PocketToolChoice
