#pragma once

// The tools of a thread operation: the thread tool by the selected holes, the pilot drill by
// the thread tool's drill diameter, and the milling opening tool narrowed to fit inside the
// pilot hole. Stateless; GUI thread.

#include "RecommendationTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ThreadToolRequest
{
    QString name;
    QString materialId;
    QList<double> chuckDiameters;
    bool internalThread = true;
    bool internalThreadMinor = true; // selects the minor-diameter rule
    bool pilotPathOn = false;
    bool millingOpening = false;
    double selectedHoleDiameter = 0.0;
    QList<double> holeDiameters;
    bool mixedSpecifications = false;
    float selectionMeasureA = -1.0f;
    float selectionMeasureB = -1.0f;
    double pilotDiameter = 0.0;
    double machiningDepth = 0.0;
};

namespace ThreadToolChoice {

bool isValidThreadTool(const Tool &tool);
bool threadToolLess(const Tool &a, const Tool &b);
QList<Tool> sortThreadTools(QList<Tool> tools);
QList<Tool> matchPilotDiameter(const QList<Tool> &drills, double pilotDiameter);
QList<Tool> matchHoleDiameters(const QList<Tool> &threadTools, const QList<double> &holes,
                               bool internal);
QList<Tool> entryTools(const RecommendedTool &entry);

RecommendationResult failedResult(int status, const QString &name, int libraryCount,
                                  const QStringList &reasons, const QString &message = QString());
RecommendationResult chosenResult(const Tool &chosen, const QList<Tool> &tools);

RecommendationResult recommendPilotDrill(const ThreadToolRequest &request);
RecommendationResult recommendThreadTool(const ThreadToolRequest &request);
RecommendationResult restrictMillingOpeningTool(const RecommendationResult &result,
                                                const ThreadToolRequest &request);

} // namespace ThreadToolChoice
