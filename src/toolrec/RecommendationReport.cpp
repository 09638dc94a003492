/*
 * Turns recommendation results into warning text and hands it to the installed warning function. A
 * single result goes straight to a box. A batch is gathered first: add() drops repeats and results
 * that need no report, then showRecommendationErrors() groups the rest by cause, joins the groups
 * into one text and empties the collector. Both paths pass a partial result through
 * forPartialResult(), so the roles left without a tool are named.
 */
#include "RecommendationReport.h"

#include "internal/ToolrecTexts.h"

#include <map>

using namespace ToolrecText;

namespace {

RecommendationWarningFn &warningFn()
{
    // Built on first use, so it can be set even during static initialisation elsewhere. Until a
    // function is set it stays empty and showWarning() does nothing.
    static RecommendationWarningFn fn;
    return fn;
}

bool triggerSilent(unsigned trigger)
{
    return trigger == 2 || trigger == 3;
}

void showWarning(QWidget *parent, const QString &text)
{
    if (warningFn())
        warningFn()(parent, general(kBoxTitle), text);
}

} // namespace

void setRecommendationWarning(RecommendationWarningFn warning)
{
    warningFn() = std::move(warning);
}

RecommendationError forPartialResult(const RecommendationResult &result)
{
    RecommendationError e = result.error;
    if (e.message.isEmpty())
        e.message = general(kSomeRolesFailed);
    QStringList missing;
    for (const RecommendedTool &t : result.tools) {
        if (!t.tool.getId().isEmpty())
            continue;
        // An entry without a role is named by its operation, and each name is listed once.
        const QString role = t.role.isEmpty() ? t.operation : t.role;
        if (!role.isEmpty() && !missing.contains(role))
            missing.append(role);
    }
    if (!missing.isEmpty())
        e.message += general(kMissingRoles).arg(missing.join(QStringLiteral(", ")));
    return e;
}

QString groupDisplayText(const QList<RecommendationError> &errors)
{
    if (errors.isEmpty())
        return {};
    if (errors.size() == 1)
        return errors.first().displayText();
    QStringList names;
    for (const RecommendationError &e : errors)
        if (!e.toolpathName.isEmpty() && !names.contains(e.toolpathName))
            names.append(e.toolpathName);
    // The first error supplies the text and only its name is replaced: toolpaths "A" and "B"
    // failing with "m" read "[A, B] m".
    RecommendationError first = errors.first();
    first.toolpathName = names.join(QStringLiteral(", "));
    return first.displayText();
}

void showRecommendationFailure(QWidget *parent, const RecommendationResult &result,
                               unsigned trigger)
{
    if (!result.needsReport() || triggerSilent(trigger))
        return;
    RecommendationError e = result.error;
    // Reasons alone are enough, since displayText() falls back to the first of them. The general
    // text serves an error with neither message nor reasons.
    if (result.isPartial())
        e = forPartialResult(result);
    else if (e.message.isEmpty() && e.reasons.isEmpty())
        e.message = general(kGeneralFailed);
    const QString text = e.displayText();
    if (!text.isEmpty())
        showWarning(parent, text);
}

void RecommendationErrorCollector::add(const RecommendationResult &result, unsigned trigger)
{
    if (!result.needsReport() || triggerSilent(trigger))
        return;
    const RecommendationError e = result.isPartial() ? forPartialResult(result) : result.error;
    // The toolpath name is part of this key, so the same failure on two toolpaths is kept twice
    // and merged only when shown.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(QString::number(e.code), e.toolpathName, e.stage, e.message);
    if (keys.contains(key))
        return;
    keys.insert(key);
    errors.append(e);
}

void showRecommendationErrors(RecommendationErrorCollector &collector, QWidget *parent, bool show)
{
    if (collector.errors.isEmpty())
        return;
    std::map<QString, QList<RecommendationError>> groups;
    for (const RecommendationError &e : collector.errors) {
        // The toolpath name is left out here, which brings the same failure on several toolpaths
        // into one group. The map sorts by key, so paragraphs follow key order, not order of
        // arrival.
        QString key = QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(QString::number(e.code), e.stage, e.message,
                               QString::number(e.libraryCount), QString::number(e.rejectedCount));
        for (const QString &why : e.reasons)
            key += QLatin1Char('|') + why;
        groups[key].append(e);
    }
    QStringList paragraphs;
    for (const auto &g : groups)
        paragraphs << groupDisplayText(g.second);
    const QString text = paragraphs.join(QStringLiteral("\n\n"));
    if (!text.isEmpty() && show)
        showWarning(parent, text);
    // Both are emptied even when nothing is shown. Keys left behind would make add() drop the next
    // batch's failures as repeats.
    collector.errors.clear();
    collector.keys.clear();
}
