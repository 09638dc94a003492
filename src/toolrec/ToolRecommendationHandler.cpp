/*
 * Turns the JSON answer of a tool recommendation into typed results, with the tools themselves
 * taken from the library by id. Text enters through loadFromFile or directly through parse, which
 * walks the root array and hands each role or toolpath entry to readFields. Two lists come out:
 * m_results takes every entry read, refused ones included, while m_recommendations takes just the
 * successful ones, so an index into one does not fit the other. The library service has to be in
 * place before parsing, since an entry whose recommended tool cannot be loaded counts as
 * unsuccessful.
 */
#include "internal/ToolRecommendationHandler.h"

#include "RecommendationServices.h"
#include "internal/Log.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// The answer is ours, but it is still bounded: a tool list in the thousands at most.
constexpr qint64 kMaxAnswerBytes = 64 << 20;

// Gives 0 for whatever is not a whole number: 12.0 reads as 12, while 12.5, "12" and a missing key
// read as 0. The 2e9 bound keeps the cast inside the range of a 32-bit int.
int wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return std::floor(d) == d && std::abs(d) < 2e9 ? int(d) : 0;
}

// Fills r from one entry and decides r.success. Toolpath name, stage and a fallback cut depth must
// be set by the caller beforehand, as this leaves the first two alone and replaces the depth only
// if the entry has its own. Counts and reject reasons are read before the first early return, so a
// refused entry still says why.
void readFields(const QJsonObject &o, RoleResult &r)
{
    r.engineStatus = o.value(QLatin1String("engineStatus")).toString();
    r.libraryCount = wholeNumber(o.value(QLatin1String("libraryCount")));
    r.rejectedCount = wholeNumber(o.value(QLatin1String("rejectedCount")));
    for (const QJsonValue &v : o.value(QLatin1String("topRejectReasons")).toArray()) {
        const QString s = v.toString();
        if (!s.isEmpty())
            r.topRejectReasons.append(s);
    }
    for (const QJsonValue &v : o.value(QLatin1String("topRejectDetails")).toArray()) {
        const QJsonObject d = v.toObject();
        RuleRejection rejection;
        rejection.reason = d.value(QLatin1String("reason")).toString();
        // QJsonObject iterates in key order, so the figures come out sorted by name and not as the
        // answer wrote them; figures that are not numbers are dropped.
        const QJsonObject figures = d.value(QLatin1String("figures")).toObject();
        for (auto it = figures.begin(); it != figures.end(); ++it)
            if (it.value().isDouble())
                rejection.figures.append({it.key(), it.value().toDouble()});
        if (!rejection.reason.isEmpty())
            r.topRejections.append(rejection);
    }
    RoleRecommendation &rec = r.recommendation;
    rec.role = o.value(QLatin1String("role")).toString();
    rec.operation = o.value(QLatin1String("operation")).toString();
    // A key that is present but not a number sets the depth to 0; just a missing key keeps the
    // caller's value.
    if (o.contains(QLatin1String("effectiveCutDepth"))) {
        const QJsonValue d = o.value(QLatin1String("effectiveCutDepth"));
        rec.effectiveCutDepth = d.isDouble() ? d.toDouble() : 0.0;
    }
    const QJsonValue recommended = o.value(QLatin1String("recommendedTool"));
    r.success = false;
    if (!recommended.isObject())
        return;
    const QString id = recommended.toObject().value(QLatin1String("toolId")).toString();
    if (id.isEmpty() || !ToolRecommendationHandler::findLibraryTool(id, &rec.recommendedTool))
        return;
    rec.candidates.clear();
    // Candidates the library cannot load are skipped, so this list may be shorter than the
    // engine's, and even empty on a success.
    for (const QJsonValue &v : o.value(QLatin1String("candidates")).toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject c = v.toObject();
        RecommendationCandidate cand;
        if (!ToolRecommendationHandler::findLibraryTool(c.value(QLatin1String("toolId")).toString(),
                                                        &cand.tool))
            continue;
        const QJsonValue s = c.value(QLatin1String("score"));
        cand.score = s.isDouble() ? s.toDouble() : 0.0;
        rec.candidates.push_back(cand);
    }
    // The engine's ranking stands: its order is kept, not re-sorted here.
    r.success = true;
}

} // namespace

ToolRecommendationHandler::ToolRecommendationHandler(QObject *parent) : QObject(parent) {}

bool ToolRecommendationHandler::findLibraryTool(const QString &id, Tool *out)
{
    RecommendationLibrary *library = RecommendationServices::library();
    return library && out && library->loadToolById(id, *out);
}

// An index out of range yields a default-constructed recommendation, so callers need no check of
// their own.
RoleRecommendation ToolRecommendationHandler::recommendationAt(int index) const
{
    if (index < 0 || index >= recommendationCount())
        return {};
    return m_recommendations[size_t(index)];
}

bool ToolRecommendationHandler::loadFromFile(const QString &path)
{
    QFile file(path);
    // The size is tested before opening so that an oversized file is not read into memory. A
    // missing file has size 0 and fails at open instead.
    if (file.size() > kMaxAnswerBytes || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcToolrec) << "Failed to open file:" << path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return parse(bytes);
}

bool ToolRecommendationHandler::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcToolrec) << "JSON parse error:" << error.errorString();
        return false;
    }
    // Cleared only once the text is valid JSON: a syntax error keeps the earlier results, whereas
    // a valid document whose root is not an array leaves both lists empty.
    m_recommendations.clear();
    m_results.clear();
    if (!doc.isArray()) {
        qCDebug(lcToolrec) << "JSON root is not an array";
        return false;
    }
    auto append = [this](const RoleResult &r) {
        m_results.push_back(r);
        if (r.success)
            m_recommendations.push_back(r.recommendation);
    };
    for (const QJsonValue &element : doc.array()) {
        if (!element.isObject())
            continue;
        const QJsonObject t = element.toObject();
        const bool hasToolpath = t.contains(QLatin1String("toolpath"));
        const QJsonObject toolpath = t.value(QLatin1String("toolpath")).toObject();
        // An entry with a roleResults array yields one result per object in it and is not read in
        // the single form below, even if the array is empty.
        if (t.value(QLatin1String("roleResults")).isArray()) {
            for (const QJsonValue &rv : t.value(QLatin1String("roleResults")).toArray()) {
                if (!rv.isObject())
                    continue;
                const QJsonObject role = rv.toObject();
                RoleResult r;
                if (hasToolpath) {
                    r.recommendation.toolpathName = toolpath.value(QLatin1String("name")).toString();
                    r.recommendation.stage = toolpath.value(QLatin1String("stage")).toString();
                    if (!role.contains(QLatin1String("effectiveCutDepth"))) {
                        const QJsonValue d = toolpath.value(QLatin1String("effectiveCutDepth"));
                        r.recommendation.effectiveCutDepth = d.isDouble() ? d.toDouble() : 0.0;
                    }
                }
                readFields(role, r);
                append(r);
            }
            continue;
        }
        if (!hasToolpath)
            continue;
        RoleResult r;
        r.recommendation.toolpathName = toolpath.value(QLatin1String("name")).toString();
        r.recommendation.stage = toolpath.value(QLatin1String("stage")).toString();
        const QJsonValue eff = toolpath.value(QLatin1String("effectiveCutDepth"));
        const QJsonValue req = toolpath.value(QLatin1String("requiredCutDepth"));
        // The effective depth wins over the required one: with no effective depth and a required
        // 12.5, the result starts at 12.5. An effectiveCutDepth on the entry itself still
        // overrides this in readFields.
        r.recommendation.effectiveCutDepth = eff.isDouble()   ? eff.toDouble()
                                             : req.isDouble() ? req.toDouble()
                                                              : 0.0;
        readFields(t, r);
        append(r);
    }
    // Emitted after both lists are complete, and for an empty array too; the failure returns above
    // emit nothing.
    emit recommendationLoaded();
    return true;
}
