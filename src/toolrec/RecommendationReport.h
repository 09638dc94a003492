#pragma once

// Telling the user that a recommendation failed: one warning box per result, or the
// failures of a batch gathered, de-duplicated and merged into one box. Trigger codes 2 and 3
// never report. The box goes through a replaceable function so tests never block.

#include "RecommendationTypes.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

using RecommendationWarningFn =
    std::function<void(QWidget *parent, const QString &title, const QString &text)>;

// Installs the box the program shows (toolrecui installs a warning box at start-up).
void setRecommendationWarning(RecommendationWarningFn warning);

RecommendationError forPartialResult(const RecommendationResult &result);
QString groupDisplayText(const QList<RecommendationError> &errors);

void showRecommendationFailure(QWidget *parent, const RecommendationResult &result,
                               unsigned trigger);

struct RecommendationErrorCollector
{
    QList<RecommendationError> errors;
    QSet<QString> keys;

    void add(const RecommendationResult &result, unsigned trigger);
};

// Shows the gathered failures in one box when `show` is set, and empties the collector.
void showRecommendationErrors(RecommendationErrorCollector &collector, QWidget *parent, bool show);
