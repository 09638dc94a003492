#pragma once

// Reads the rule engine's answer (a JSON array, one result per toolpath, flat or with
// "roleResults") into one RoleResult per tool role, the tools loaded from the library by id.
// GUI thread.

#include "../RecommendationTypes.h"

#include <project/Tool.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

struct RecommendationCandidate
{
    Tool tool;
    double score = 0.0; // as the engine gave it, fractions kept
};

struct RoleRecommendation
{
    QString toolpathName;
    QString stage;
    double effectiveCutDepth = 0.0;
    QString role;
    QString operation;
    Tool recommendedTool = noTool(); // empty id when the role failed
    std::vector<RecommendationCandidate> candidates; // engine order, highest score first
};

struct RoleResult
{
    bool success = false;
    QString engineStatus;
    int libraryCount = 0;
    int rejectedCount = 0;
    QStringList topRejectReasons;
    QList<RuleRejection> topRejections;
    RoleRecommendation recommendation;
};

class ToolRecommendationHandler : public QObject
{
    Q_OBJECT

public:
    explicit ToolRecommendationHandler(QObject *parent = nullptr);

    // False on a syntax error (contents kept) or a root that is not an array (emptied).
    bool parse(const QByteArray &json);
    bool loadFromFile(const QString &path);

    std::vector<RoleResult> roleResults() const { return m_results; }
    std::vector<RoleRecommendation> recommendations() const { return m_recommendations; }
    int recommendationCount() const { return int(m_recommendations.size()); }
    RoleRecommendation recommendationAt(int index) const;

    // Looks the id up in the installed tool library.
    static bool findLibraryTool(const QString &id, Tool *out);

signals:
    void recommendationLoaded();

private:
    std::vector<RoleRecommendation> m_recommendations;
    std::vector<RoleResult> m_results;
};
