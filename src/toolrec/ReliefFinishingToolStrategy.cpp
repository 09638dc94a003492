/*
 * Picks relief finishing tools by type and diameter from the library tools that fit the chucks and
 * material. recommendFinishingTools() fetches that list, the project's metal duty selects the two
 * metal choices or the single other one, and each choice pairs one engraving tool with
 * alternatives. The filters keep library order, so the earliest match wins.
 */
#include "ReliefFinishingToolStrategy.h"

#include "RecommendationServices.h"

#include <cmath>

namespace {

constexpr int kBallNose = 0;
constexpr int kEngraving = 3;

} // namespace

Tool ReliefFinishingToolStrategy::engravingToolByTip(const QList<Tool> &library, double tip)
{
    // The tolerance absorbs small differences in stored tips: 0.495 matches 0.5, while 0.52 does
    // not.
    for (const Tool &t : library)
        if (t.getToolType() == kEngraving && std::abs(t.getTipDiameter() - tip) < 0.01)
            return t;
    return noTool();
}

QList<Tool> ReliefFinishingToolStrategy::ballNoseTools(const QList<Tool> &library, double limit)
{
    QList<Tool> out;
    // A limit of zero or less means no limit. The bound is inclusive, so a 2.0 mm ball nose passes
    // a limit of 2.0.
    for (const Tool &t : library)
        if (t.getToolType() == kBallNose && (limit <= 0 || t.getDiameter() <= limit))
            out.append(t);
    return out;
}

QList<Tool> ReliefFinishingToolStrategy::engravingTools(const QList<Tool> &library, double limit)
{
    QList<Tool> out;
    // Unlike the ball noses the bound is exclusive: with a limit of 0.5, a tip of exactly 0.5 is
    // left out.
    for (const Tool &t : library)
        if (t.getToolType() == kEngraving && (limit <= 0 || t.getTipDiameter() < limit))
            out.append(t);
    return out;
}

RecommendedTool ReliefFinishingToolStrategy::metalPrimaryChoice(const QList<Tool> &library)
{
    RecommendedTool e;
    e.tool = engravingToolByTip(library, 0.5);
    e.candidates = ballNoseTools(library, 2.0);
    return e;
}

RecommendedTool ReliefFinishingToolStrategy::metalSecondaryChoice(const QList<Tool> &library)
{
    RecommendedTool e;
    e.tool = engravingToolByTip(library, 0.3);
    e.candidates = engravingTools(library, 0.5);
    // Of the ball noses only those close to 1.0 or 1.5 mm join, placed after the engraving tools.
    for (const Tool &t : ballNoseTools(library, -1))
        if (std::abs(t.getDiameter() - 1.5) < 0.01 || std::abs(t.getDiameter() - 1.0) < 0.01)
            e.candidates.append(t);
    return e;
}

RecommendedTool ReliefFinishingToolStrategy::nonMetalChoice(const QList<Tool> &library)
{
    RecommendedTool e;
    e.tool = engravingToolByTip(library, 0.3);
    // Nothing is limited here, so the chosen tool also appears among its own candidates.
    e.candidates = ballNoseTools(library, -1) + engravingTools(library, -1);
    return e;
}

QList<RecommendedTool>
ReliefFinishingToolStrategy::recommendFinishingTools(const QList<double> &chuckDiameters) const
{
    const ProjectFacts facts = RecommendationServices::project()->facts();
    RecommendationLibrary *lib = RecommendationServices::library();
    // Without a library, chucks or material the list is empty. The entries are still returned,
    // with empty tool ids, so their number depends on metal duty alone.
    const QList<Tool> library = lib && !chuckDiameters.isEmpty() && !facts.materialId.isEmpty()
                                    ? lib->toolsForChucks(chuckDiameters, facts.materialId)
                                    : QList<Tool>();
    if (facts.materialMetalDuty == 1)
        return {metalPrimaryChoice(library), metalSecondaryChoice(library)};
    return {nonMetalChoice(library)};
}

QList<RecommendedTool> ReliefFinishingToolStrategy::recommendFinishingTools() const
{
    return recommendFinishingTools(
        RecommendationServices::projectChuckDiameters(RecommendationServices::project()->facts()));
}
