/*
 * Picks tools from a library for the operations of a request by running a JSON rule set over them,
 * and returns the rankings as JSON. recommend first turns the tools into records in m_library,
 * which evaluateRuleSet reads, so the records must be in place before a toolpath is evaluated. For
 * an operation, or for each of its roles, a context is built, pre-filter rules reject tools,
 * scoring rules rate the rest, rankCandidates orders them and compactResult trims the outcome. The
 * rules live in m_rules, which is replaced only by a set with an id, so a failed load leaves the
 * previous rules in force.
 */
#include "internal/ToolRuleEngine.h"

#include "internal/CompiledConditions.h"
#include "internal/RulesLoading.h"
#include "internal/JsonRead.h"
#include "internal/Log.h"

#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>

using toolrec::asArray;
using toolrec::asNumber;
using toolrec::asObject;

namespace {

// The "$." references of a rule's conditions with their values in the job, so a refusal can
// say which figure the tools failed against.
void collectFigures(const QJsonValue &conditions, const QJsonObject &context, QJsonObject &out,
                    int depth)
{
    // Bounds the recursion on deeply nested rules. References below the limit are simply absent
    // from the figures.
    if (depth > ToolRuleEngine::kMaxConditionDepth)
        return;
    if (conditions.isString()) {
        const QString s = conditions.toString();
        if (!s.startsWith(QLatin1String("$.")))
            return;
        // The "$." prefix is cut off for both the lookup and the output key, so
        // "$.strategy.effectiveCutDepth" is reported as "strategy.effectiveCutDepth". Paths that
        // lead to nothing or to null are left out.
        const QJsonValue v = ToolRuleEngine::resolvePath(context, s.mid(2));
        if (!v.isUndefined() && !v.isNull())
            out.insert(s.mid(2), v);
    } else if (conditions.isArray()) {
        for (const QJsonValue &e : conditions.toArray())
            collectFigures(e, context, out, depth + 1);
    } else if (conditions.isObject()) {
        // Only the values are searched; the keys of a condition object are never taken as
        // references.
        const QJsonObject o = conditions.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            collectFigures(it.value(), context, out, depth + 1);
    }
}

QJsonObject referencedFigures(const QJsonValue &conditions, const QJsonObject &context)
{
    QJsonObject out;
    collectFigures(conditions, context, out, 0);
    return out;
}

} // namespace

// An empty path leaves the engine without rules until setRuleSet or loadRulesBlob supplies some.
// If the file can't be loaded, the && stops before setRuleSet, so the warning here covers only a
// file that loaded but has no id.
ToolRuleEngine::ToolRuleEngine(const QString &rulesPath)
{
    if (!rulesPath.isEmpty()) {
        QJsonObject rules;
        if (loadRulesFile(rules, rulesPath, &m_loadError) && !setRuleSet(rules))
            qCWarning(lcToolrec) << "Rules without an id refused:" << rulesPath;
    }
}

bool ToolRuleEngine::isLoaded() const
{
    return !m_rules.isEmpty() && m_rules.contains(QLatin1String("id"));
}

// The id is checked before m_rules is touched, and a successful call also clears the error of an
// earlier failure. Only the presence of the key is tested, not its value.
bool ToolRuleEngine::setRuleSet(const QJsonObject &rules)
{
    if (!rules.contains(QLatin1String("id"))) {
        m_loadError = QStringLiteral("Rule set has no id");
        return false;
    }
    m_rules = rules;
    m_loadError.clear();
    return true;
}

// Reads into a local object, so a refused blob can't leave m_rules half replaced.
bool ToolRuleEngine::loadRulesBlob(const QByteArray &blob)
{
    QJsonObject rules;
    QString error;
    // The qualifier is needed: inside this method the bare name would find the member function
    // itself.
    if (!RulesLoading::loadRulesBlob(rules, blob, &error)) {
        m_loadError = error;
        qCWarning(lcToolrec) << "Rules refused, previous rules stay:" << error;
        return false;
    }
    return setRuleSet(rules);
}

// Returns an array with one result per toolpath, in request order, and an empty array when there
// are none. m_library is replaced on each call, so two calls on the same engine must not overlap.
QByteArray ToolRuleEngine::recommend(const QJsonObject &request, const QList<Tool> &tools)
{
    m_library = toolRecords(tools);
    QJsonArray out;
    for (const QJsonValue &tp : asArray(request.value(QLatin1String("toolpaths"))))
        out.append(evaluateToolpath(request, asObject(tp)));
    return QJsonDocument(out).toJson(QJsonDocument::Indented);
}

// The shape of the result depends on toolRoles. When it is an array, each role is evaluated
// separately and the answer holds roleResults and recommendedTools; otherwise the compact result
// itself is the answer, with job and toolpath added.
QJsonObject ToolRuleEngine::evaluateToolpath(const QJsonObject &request,
                                             const QJsonObject &operation) const
{
    const QString kRoles = QStringLiteral("toolRoles");
    const QString kEffective = QStringLiteral("effectiveCutDepth");
    const QString kStrategy = QStringLiteral("strategy");
    if (operation.value(kRoles).isArray()) {
        QJsonObject base = operation;
        base.remove(kRoles);
        QJsonArray roleResults, recommended;
        for (const QJsonValue &r : operation.value(kRoles).toArray()) {
            QJsonObject roleOp = base;
            const QJsonObject role = asObject(r);
            // The role's fields are laid over those of the operation, so a role inherits what it
            // doesn't set. An operation "pocket" with a role whose operation is "finish" is
            // evaluated as "finish", with "pocket" kept as parentOperation.
            for (auto it = role.begin(); it != role.end(); ++it)
                roleOp.insert(it.key(), it.value());
            if (operation.contains(QLatin1String("operation")))
                roleOp.insert(QStringLiteral("parentOperation"),
                              operation.value(QLatin1String("operation")));
            const QJsonObject context = buildContext(request, roleOp);
            // Copied back into the operation because compactResult takes the depth it reports from
            // there, not from the context.
            roleOp.insert(kEffective, context.value(kStrategy).toObject().value(kEffective));
            const QJsonObject result = compactResult(roleOp, evaluateRuleSet(context));
            // A role without a suitable tool adds null, which keeps the positions in
            // recommendedTools in step with roleResults.
            recommended.append(result.value(QLatin1String("recommendedTool")));
            roleResults.append(result);
        }
        // This context serves only to get the effective depth of the operation without its roles;
        // no rules are run on it.
        const QJsonObject context = buildContext(request, base);
        base.insert(kEffective, context.value(kStrategy).toObject().value(kEffective));
        QJsonObject out;
        out.insert(QStringLiteral("job"), jobSummary(request));
        out.insert(QStringLiteral("toolpath"), base);
        out.insert(QStringLiteral("recommendedTools"), recommended);
        out.insert(QStringLiteral("roleResults"), roleResults);
        return out;
    }
    const QJsonObject context = buildContext(request, operation);
    QJsonObject outOp = operation;
    outOp.insert(kEffective, context.value(kStrategy).toObject().value(kEffective));
    QJsonObject out = compactResult(outOp, evaluateRuleSet(context));
    out.insert(QStringLiteral("job"), jobSummary(request));
    out.insert(QStringLiteral("toolpath"), outOp);
    return out;
}

// Walks the library once. A tool is either rejected by a pre-filter rule or given a score, and the
// accepted ones are then ranked. The result still holds full tool records and the whole list of
// rejections, which compactResult reduces.
QJsonObject ToolRuleEngine::evaluateRuleSet(const QJsonObject &context) const
{
    const double defaultScore = asNumber(m_rules.value(QLatin1String("defaultScore")));
    const QJsonArray preFilter = asArray(m_rules.value(QLatin1String("preFilterRules")));
    const QJsonArray scoreRules = asArray(m_rules.value(QLatin1String("scoreRules")));
    const QString kConditions = QStringLiteral("conditions");

    // The rules are read out of their JSON and compiled against the context once per
    // evaluation, not once per candidate.
    CompiledConditions::Fields fields;
    // figures is filled only for pre-filter rules and score only for scoring rules.
    struct Rule
    {
        QJsonValue id;
        CompiledConditions conditions;
        double score = 0.0;
        bool hasReason = false;
        QJsonValue reason;
        QJsonObject figures; // the job's values the rule compares with, by path
    };
    auto readRules = [&](const QJsonArray &list, bool isPreFilter) {
        std::vector<Rule> rules;
        rules.reserve(size_t(list.size()));
        for (const QJsonValue &rv : list) {
            const QJsonObject rule = asObject(rv);
            Rule r;
            r.id = rule.value(QLatin1String("id"));
            r.conditions = CompiledConditions::compile(rule.value(kConditions), context, fields);
            if (isPreFilter) {
                r.figures = referencedFigures(rule.value(kConditions), context);
                const QJsonObject onFail = asObject(rule.value(QLatin1String("onFail")));
                // A pre-filter rule always has a reason, with a stock text when onFail gives none,
                // because the summary of rejections below is built from these texts.
                r.hasReason = true;
                r.reason = onFail.contains(QLatin1String("reason"))
                               ? onFail.value(QLatin1String("reason"))
                               : QJsonValue(QStringLiteral("Rejected by pre-filter rule"));
            } else {
                r.score = asNumber(rule.value(QLatin1String("score")));
                r.hasReason = rule.contains(QLatin1String("reason"));
                r.reason = rule.value(QLatin1String("reason"));
            }
            rules.push_back(std::move(r));
        }
        return rules;
    };
    // Both lists are compiled with the same fields object before the loop below uses it to read
    // the records. Keep that order when adding another list of rules.
    const std::vector<Rule> pre = readRules(preFilter, true);
    const std::vector<Rule> scoring = readRules(scoreRules, false);

    // Accepted candidates stay light until ranked: only the ones the ranking keeps are
    // written out with their tool record and matched rules.
    struct Accepted
    {
        // Index into m_library, just as matched holds indices into scoring. Neither list may be
        // reordered before entryOf has resolved them.
        int library = 0;
        double score = 0.0;
        std::vector<int> matched;
    };
    std::vector<Accepted> accepted;
    QJsonArray rejected;
    for (int k = 0; k < m_library.size(); ++k) {
        const QJsonObject record = m_library.at(k).toObject();
        const CompiledConditions::Candidate candidate(context, record, fields.read(record));

        // Stops at the first rule that fails, so the order of preFilterRules decides which reason
        // is reported for a tool that breaks several. With no pre-filter rules, every tool passes.
        const auto failing = std::find_if(pre.begin(), pre.end(), [&](const Rule &r) {
            return !r.conditions.evaluate(candidate);
        });
        if (failing != pre.end()) {
            QJsonObject rej;
            rej.insert(QStringLiteral("toolId"), record.value(QLatin1String("id")));
            rej.insert(QStringLiteral("toolName"), record.value(QLatin1String("name")));
            rej.insert(QStringLiteral("ruleId"), failing->id);
            rej.insert(QStringLiteral("reason"), failing->reason);
            rej.insert(QStringLiteral("figures"), failing->figures);
            rejected.append(rej);
            continue;
        }

        Accepted a;
        a.library = k;
        // Each matching rule adds its score to the default: a default of 50 with matches worth 10
        // and -5 gives 55. A rule that doesn't match changes nothing.
        a.score = defaultScore;
        for (int r = 0; r < int(scoring.size()); ++r) {
            if (!scoring[std::size_t(r)].conditions.evaluate(candidate))
                continue;
            a.score += scoring[std::size_t(r)].score;
            a.matched.push_back(r);
        }
        accepted.push_back(std::move(a));
    }
    const auto entryOf = [&](const Accepted &a) {
        const QJsonObject record = m_library.at(a.library).toObject();
        QJsonArray matched, reasons;
        for (int r : a.matched) {
            const Rule &rule = scoring[std::size_t(r)];
            matched.append(rule.id);
            // Rules without a reason add no entry, so reasons can be shorter than matchedRules and
            // the two must not be read in parallel.
            if (rule.hasReason)
                reasons.append(rule.reason);
        }
        QJsonObject entry;
        entry.insert(QStringLiteral("toolId"), record.value(QLatin1String("id")));
        entry.insert(QStringLiteral("toolName"), record.value(QLatin1String("name")));
        entry.insert(QStringLiteral("score"), a.score);
        entry.insert(QStringLiteral("matchedRules"), matched);
        entry.insert(QStringLiteral("reasons"), reasons);
        entry.insert(QStringLiteral("tool"), record);
        return entry;
    };

    const QJsonObject ranking = asObject(m_rules.value(QLatin1String("ranking")));
    // Ranking by score needs nothing but the number. Any other sortBy may name a different field
    // of the entry, so in that case all entries are written out first.
    const bool byScore =
        !ranking.contains(QLatin1String("sortBy")) ||
        ranking.value(QLatin1String("sortBy")).toVariant().toString() == QLatin1String("score");
    QJsonArray ranked;
    if (byScore) {
        // The same ranking over stand-ins that carry the score and the candidate's place.
        const QString kPlace = QStringLiteral("place");
        QJsonArray standIns;
        for (int k = 0; k < int(accepted.size()); ++k)
            standIns.append(QJsonObject{{QStringLiteral("score"), accepted[std::size_t(k)].score},
                                        {kPlace, k}});
        for (const QJsonValue &v : rankCandidates(m_rules, standIns))
            ranked.append(entryOf(accepted[std::size_t(v.toObject().value(kPlace).toInt())]));
    } else {
        QJsonArray entries;
        for (const Accepted &a : accepted)
            entries.append(entryOf(a));
        ranked = rankCandidates(m_rules, entries);
    }
    // The cases are tested in order: no tools at all, then nothing past the pre-filter, then tools
    // accepted but none kept by the ranking.
    QString status = QStringLiteral("ok");
    if (m_library.isEmpty())
        status = QStringLiteral("empty_library");
    else if (ranked.isEmpty())
        status =
            accepted.empty() ? QStringLiteral("all_rejected") : QStringLiteral("below_min_score");

    QJsonArray topReasons, topDetails;
    QSet<QString> seen;
    // Collects up to three different texts in the order they first occur, not by how often:
    // rejections A, A, B, A, C give A, B, C. If two rules share a text, the figures shown are
    // those of the first one met.
    for (const QJsonValue &r : rejected) {
        const QString text = r.toObject().value(QLatin1String("reason")).toVariant().toString();
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        topReasons.append(text);
        topDetails.append(QJsonObject{{QStringLiteral("reason"), text},
                                      {QStringLiteral("figures"),
                                       r.toObject().value(QLatin1String("figures"))}});
        if (topReasons.size() == 3)
            break;
    }
    // This entry is added to the details alone, so topRejectDetails can be one longer than
    // topRejectReasons.
    if (status == QLatin1String("below_min_score"))
        topDetails.append(QJsonObject{
            {QStringLiteral("reason"), QStringLiteral("Below the minimum score")},
            {QStringLiteral("figures"),
             QJsonObject{{QStringLiteral("ranking.minScore"),
                          ranking.value(QLatin1String("minScore"))}}}});

    QJsonObject full;
    full.insert(QStringLiteral("ruleSetId"), m_rules.value(QLatin1String("id")));
    full.insert(QStringLiteral("recommendedTool"),
                ranked.isEmpty() ? QJsonValue(QJsonValue::Null) : ranked.first());
    full.insert(QStringLiteral("candidates"), ranked);
    full.insert(QStringLiteral("rejectedTools"), rejected);
    full.insert(QStringLiteral("engineStatus"), status);
    full.insert(QStringLiteral("libraryCount"), m_library.size());
    full.insert(QStringLiteral("topRejectReasons"), topReasons);
    full.insert(QStringLiteral("topRejectDetails"), topDetails);
    return full;
}

// Filters by minScore, sorts, then cuts to topN. The cut has to come after the sort: scores 40, 70
// and 55 with minScore 50 and topN 1 leave 70. A score equal to minScore stays.
QJsonArray ToolRuleEngine::rankCandidates(const QJsonObject &rules, const QJsonArray &accepted)
{
    const QJsonObject ranking = asObject(rules.value(QLatin1String("ranking")));
    std::vector<QJsonObject> list;
    list.reserve(size_t(accepted.size()));
    const bool hasMin = ranking.contains(QLatin1String("minScore"));
    const double minScore = asNumber(ranking.value(QLatin1String("minScore")));
    for (const QJsonValue &v : accepted) {
        const QJsonObject c = v.toObject();
        if (hasMin && asNumber(c.value(QLatin1String("score"))) < minScore)
            continue;
        list.push_back(c);
    }
    const QJsonValue sortByValue = ranking.value(QLatin1String("sortBy"));
    const QString sortBy = ranking.contains(QLatin1String("sortBy"))
                               ? sortByValue.toVariant().toString()
                               : QStringLiteral("score");
    const QJsonValue orderValue = ranking.value(QLatin1String("order"));
    // Without an order the highest value comes first. "desc" is accepted in any case, and any
    // other text sorts ascending.
    const bool descending =
        !ranking.contains(QLatin1String("order")) ||
        orderValue.toVariant().toString().compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
    // Stable: equal keys keep library order, so ties pick the same tool on every run.
    std::stable_sort(list.begin(), list.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        const double ka = asNumber(a.value(sortBy));
        const double kb = asNumber(b.value(sortBy));
        // The comparison must stay strict: with >= or <= equal keys would break the ordering that
        // std::stable_sort requires.
        return descending ? ka > kb : ka < kb;
    });
    if (ranking.contains(QLatin1String("topN"))) {
        const QJsonValue t = ranking.value(QLatin1String("topN"));
        const double topN = t.isDouble() ? t.toDouble() : -1.0;
        // Only a whole number from 0 up to less than the list size cuts the list. 2.5, -1 or the
        // text "3" leave it whole, and 0 empties it.
        if (topN >= 0 && std::floor(topN) == topN && topN < double(list.size()))
            list.resize(size_t(topN));
    }
    QJsonArray out;
    for (const QJsonObject &c : list)
        out.append(c);
    return out;
}

// Reduces the full result to what the answer carries: selected fields of each candidate instead of
// its tool record, and a count instead of the list of rejected tools.
QJsonObject ToolRuleEngine::compactResult(const QJsonObject &operation, const QJsonObject &full)
{
    static const char *const kFromRecord[] = {
        "cutterCategoryId", "categoryName",   "categoryDisplayName", "materialDuty",
        "materialDutyName", "cutterDiameter", "cutterDiameterValue", "cuttingDiameter",
        "tipDiameter",      "fluteLength"};
    QJsonArray compact;
    for (const QJsonValue &v : asArray(full.value(QLatin1String("candidates")))) {
        const QJsonObject c = v.toObject();
        const QJsonObject record = c.value(QLatin1String("tool")).toObject();
        QJsonObject e;
        for (const char *key : {"toolId", "toolName", "score", "matchedRules", "reasons"})
            e.insert(QLatin1String(key), c.value(QLatin1String(key)));
        // toolName holds the composed label, so the library's own name is passed on separately.
        e.insert(QStringLiteral("rawToolName"), record.value(QLatin1String("rawName")));
        // Inserting an undefined QJsonValue removes the key, so a field missing from the record is
        // missing here too.
        for (const char *key : kFromRecord)
            e.insert(QLatin1String(key), record.value(QLatin1String(key)));
        compact.append(e);
    }
    QJsonObject out;
    out.insert(QStringLiteral("recommendedTool"),
               compact.isEmpty() ? QJsonValue(QJsonValue::Null) : compact.first());
    out.insert(QStringLiteral("candidates"), compact);
    out.insert(QStringLiteral("rejectedCount"),
               asArray(full.value(QLatin1String("rejectedTools"))).size());
    const QJsonValue status = full.value(QLatin1String("engineStatus"));
    out.insert(QStringLiteral("engineStatus"),
               status.isString() ? status : QJsonValue(QStringLiteral("no_candidate")));
    out.insert(QStringLiteral("libraryCount"), full.value(QLatin1String("libraryCount")));
    out.insert(QStringLiteral("topRejectReasons"), full.value(QLatin1String("topRejectReasons")));
    out.insert(QStringLiteral("topRejectDetails"), full.value(QLatin1String("topRejectDetails")));
    // These come from the operation passed in, which is why evaluateToolpath adds
    // effectiveCutDepth to it before calling.
    for (const char *key : {"role", "operation", "effectiveCutDepth"})
        if (operation.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), operation.value(QLatin1String(key)));
    return out;
}
