#pragma once

// The entry to the tool recommendation: completes a request from the open project, builds
// the query, runs the rule set of its kind over the library candidates and returns the
// outcome with a translated failure text. Never instantiated; GUI thread only.

#include "RecommendationTypes.h"

#include <QJsonObject>
#include <QObject>

class ToolRuleEngine;

struct SelectionExtent
{
    bool valid = false;
    double length = 0.0; // X extent, mm
    double width = 0.0;  // Y
    double height = 0.0; // Z
};

// How far a proposal falls short of the job's depth, in mm; both 0 when it does not.
struct ReachShortfall
{
    double depth = 0.0; // the depth the job asks for, less the reserve
    double reach = 0.0; // the longest flutes among the tools the chucks hold
};

class ToolRecommendationAPI : public QObject
{
    Q_OBJECT

public:
    ToolRecommendationAPI() = delete;

    static RecommendationResult recommend3D(const RecommendationRequest &request);
    static RecommendationResult recommend2D(const Recommendation2DRequest &request);
    static RecommendationResult recommendForProject(const QString &name, const QString &stage,
                                                    const QString &operation);
    static QList<RecommendedTool> recommendedToolsForProject(const QString &name,
                                                             const QString &stage);
    // As recommendForProject, for a job deeper than any flutes the chucks hold reach (a bar
    // carved round its axis): when the rules refuse every tool, they rank the tools again at
    // the longest reach among them and `shortfall` names the figures.
    static RecommendationResult recommendWithinReach(const QString &name, const QString &stage,
                                                     ReachShortfall *shortfall);

    // 2 no library tool, 0 "ok", 1 anything else.
    static int statusFromEngine(const QString &engineStatus, int libraryCount);

    // Replaces the rules of the entry point that reads `rulesPath` by the rules envelope
    // `blob`. A blob that fails its check is refused with the reason in `error`; the rules in
    // force stay. Returns whether the new rules are in force.
    static bool installRules(const QString &rulesPath, const QByteArray &blob,
                             QString *error = nullptr);
    // The engine of a rules resource, made at first use and kept.
    static ToolRuleEngine &engineFor(const QString &rulesPath);
    // Forgets every engine, so the next call reads the resources again (tests).
    static void resetEngines();

    // The queries, exposed for their tests.
    static QJsonObject query3D(const RecommendationRequest &request);
    static QJsonObject query2D(const Recommendation2DRequest &request);
    static QJsonObject queryForProject(const QString &name, const QString &stage,
                                       const QString &operation);

private:
    // cutDepth >= 0 replaces the project's required cut depth in the query.
    static RecommendationResult projectOutcome(const QString &name, const QString &stage,
                                               const QString &operation, double cutDepth);
};

bool meshesBoundingBox(const QList<QByteArray> &ids, double min[3], double max[3]);
SelectionExtent selectionExtent(const QList<QByteArray> &ids);
