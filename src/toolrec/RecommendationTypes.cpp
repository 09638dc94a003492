/*
 * Gives the request, result and error types their behaviour. Failure codes and rule rejections
 * become translated text, results are judged by which of their tools carry an id, and requests
 * take material and chucks from the installed project. RuleRejection::describe() supplies lines
 * for RecommendationError::displayText(), and needsReport() leans on isPartial().
 */
#include "RecommendationTypes.h"

#include "RecommendationServices.h"
#include "internal/ToolRuleEngine.h"
#include "internal/ToolrecTexts.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>

namespace ToolrecText {

// The lookup happens at each call and yields the source text when no installed translator knows
// it.
QString api(const char *text)
{
    return QCoreApplication::translate(kApiContext, text);
}

QString general(const char *text)
{
    return QCoreApplication::translate(kGeneralContext, text);
}

} // namespace ToolrecText

QString RecommendationError::messageForCode(int code)
{
    using namespace ToolrecText;
    switch (code) {
    case 0: return {};
    case 1: return api(kNoneSatisfy);
    case 2: return api(kNoToolsForChuck);
    case 3: return api(kRulesMissing);
    case 4: return api(kParseFailed);
    case 5: return api(kProjectIncomplete);
    default: return api(kFailed);
    }
}

// The message is fixed here, so changing `code` afterwards leaves the old text in place.
RecommendationError::RecommendationError(int c, const QString &name, const QString &st,
                                         int libCount, int rejCount, const QStringList &why)
    : toolpathName(name), stage(st), code(c), message(messageForCode(c)), reasons(why),
      libraryCount(libCount), rejectedCount(rejCount)
{
}

QString RuleRejection::describe() const
{
    using namespace ToolrecText;
    // Labels are filled through arg(), so each translation must keep its place marker for the
    // value.
    static const std::pair<const char *, const char *> kLabels[] = {
        {"model.minXY", kFigureMinXY},
        {"model.minCornerDiameter", kFigureCorner},
        {"strategy.effectiveCutDepth", kFigureDepth},
        {"model.minFeatureWidth", kFigureGap},
        {"ranking.minScore", kFigureMinScore},
    };
    QStringList shown;
    for (const auto &figure : figures) {
        const QString value = ToolRuleEngine::formatNumber(figure.second);
        const auto known = std::find_if(std::begin(kLabels), std::end(kLabels), [&](const auto &l) {
            return figure.first == QLatin1String(l.first);
        });
        // A figure the table does not know is shown by its path: "model.depth" with the value 3
        // reads "model.depth 3".
        shown << (known != std::end(kLabels) ? api(known->second).arg(value)
                                             : QStringLiteral("%1 %2").arg(figure.first, value));
    }
    // The reason text itself is the translation key, so rewording a rule's reason loses its
    // translation until the tables follow.
    QString text = QCoreApplication::translate(kRuleReasonContext, reason.toUtf8().constData());
    if (!shown.isEmpty())
        text += QStringLiteral(" (%1)").arg(shown.join(QStringLiteral(", ")));
    return text;
}

QString RecommendationError::displayText() const
{
    QString text = message;
    if (text.isEmpty() && !reasons.isEmpty())
        text = reasons.first();
    if (!toolpathName.isEmpty())
        text = QStringLiteral("[%1] %2").arg(toolpathName, text);
    // Trimmed before the extra lines are added: a name without any message gives "[Pocket] ",
    // which loses its trailing space.
    text = text.trimmed();
    for (const RuleRejection &r : rejections)
        text += QLatin1Char('\n') + ToolrecText::api(ToolrecText::kRuleNotMet).arg(r.describe());
    for (const QString &detail : details)
        text += QLatin1Char('\n') + detail;
    return text;
}

bool RecommendationResult::hasTool() const
{
    for (const RecommendedTool &t : tools)
        if (!t.tool.getId().isEmpty())
            return true;
    return false;
}

void RecommendationResult::dropUnidentifiedTools()
{
    // Stricter than hasTool(), as a name is required too, so a result that had a tool can end up
    // empty.
    QList<RecommendedTool> kept;
    for (const RecommendedTool &t : tools)
        if (!t.tool.getId().isEmpty() && !t.tool.getToolName().isEmpty())
            kept.append(t);
    tools = kept;
}

void RecommendationResult::keepFirstTool()
{
    // An empty list must not reach first(), and a single entry needs no change.
    if (tools.size() >= 2)
        tools = {tools.first()};
}

bool RecommendationResult::needsReport() const
{
    if (status != 0)
        return true;
    // The first tool with an id settles the answer through isPartial(). Ids "A" and "" are
    // reported, "A" and "B" are not, and an empty list falls through to true.
    for (const RecommendedTool &t : tools)
        if (!t.tool.getId().isEmpty())
            return isPartial();
    return true;
}

bool RecommendationResult::isPartial() const
{
    if (status != 0 || tools.size() < 2)
        return false;
    int withId = 0;
    for (const RecommendedTool &t : tools)
        if (!t.tool.getId().isEmpty())
            ++withId;
    // Strictly between none and all: two of three is partial, while none of three is a plain
    // failure that needsReport() catches itself.
    return withId > 0 && withId < tools.size();
}

namespace {

// Overwrites whatever the caller had set, with empty values too when the project has no settings.
void completeFields(QString &materialId, QString &materialName, QList<double> &chucks)
{
    const ProjectFacts facts = RecommendationServices::project()->facts();
    materialId = facts.materialId;
    materialName = facts.materialName;
    chucks = RecommendationServices::projectChuckDiameters(facts);
}

} // namespace

void RecommendationRequest::completeFromProject()
{
    completeFields(materialId, materialName, chuckDiameters);
}

void Recommendation2DRequest::completeFromProject()
{
    completeFields(materialId, materialName, chuckDiameters);
}

QList<QByteArray> RecommendationRequest::machiningObjectIds() const
{
    // The sources are alternatives in order of preference, never merged. Ids taken from the face
    // selection come in the map's key order.
    if (!modelMeshIds.isEmpty())
        return modelMeshIds;
    if (!meshIds.isEmpty())
        return meshIds;
    QList<QByteArray> ids;
    for (auto it = faceSelection.begin(); it != faceSelection.end(); ++it)
        if (!it.key().isEmpty())
            ids.append(it.key());
    return ids;
}
