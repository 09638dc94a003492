#pragma once

// The finishing tools of relief work by fixed rules over the library candidates: for metal
// stock an engraving tip of 0.5 mm (ball noses up to 2 mm as alternatives) and one of 0.3 mm;
// for other stock one 0.3 mm tip. Stateless; create on the stack; GUI thread.

#include "RecommendationTypes.h"

#include <QList>
#include <QObject>

class ReliefFinishingToolStrategy : public QObject
{
    Q_OBJECT

public:
    explicit ReliefFinishingToolStrategy(QObject *parent = nullptr) : QObject(parent) {}

    // One entry for non-metal stock, two for metal; never empty.
    QList<RecommendedTool> recommendFinishingTools(const QList<double> &chuckDiameters) const;
    // The same with the open project's chucks (its list, else its chuck codes), so every
    // caller sees the chucks the recommendation sees.
    QList<RecommendedTool> recommendFinishingTools() const;

    static Tool engravingToolByTip(const QList<Tool> &library, double tip);
    static QList<Tool> ballNoseTools(const QList<Tool> &library, double limit);
    static QList<Tool> engravingTools(const QList<Tool> &library, double limit);
    static RecommendedTool metalPrimaryChoice(const QList<Tool> &library);
    static RecommendedTool metalSecondaryChoice(const QList<Tool> &library);
    static RecommendedTool nonMetalChoice(const QList<Tool> &library);
};
