#pragma once

// One rule set and its evaluation over the user's library tools: pre-filter rules reject,
// score rules add, the ranking filters, orders and cuts. Rule sets, requests and answers are
// JSON objects; the condition language is documented with evaluateConditions. GUI thread:
// recommend() rewrites the candidate library, so one engine serves one call at a time.

#include <project/Tool.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

class ToolRuleEngine
{
public:
    // Conditions nest at most this deep; deeper ones fail rather than exhaust the stack.
    static constexpr int kMaxConditionDepth = 64;

    // Starts empty and loads the rules resource at `path`; a failure leaves it not loaded.
    explicit ToolRuleEngine(const QString &rulesPath = QString());

    // True when the rule set is not empty and has an "id".
    bool isLoaded() const;
    const QJsonObject &ruleSet() const { return m_rules; }
    // Why the last load failed; empty after a successful one.
    QString lastLoadError() const { return m_loadError; }

    // Replaces the rule set by the one in `blob` (a rules envelope) or `rules` (a rule set
    // object). A blob that fails its check, or a set without "id", is refused with the reason
    // in lastLoadError() and the rules in force stay as they were.
    bool loadRulesBlob(const QByteArray &blob);
    bool setRuleSet(const QJsonObject &rules);

    // The indented JSON text of the answer array, one element per entry of "toolpaths".
    QByteArray recommend(const QJsonObject &request, const QList<Tool> &tools);

    QJsonObject evaluateToolpath(const QJsonObject &request, const QJsonObject &operation) const;
    QJsonObject evaluateRuleSet(const QJsonObject &context) const;
    static QJsonArray rankCandidates(const QJsonObject &rules, const QJsonArray &accepted);
    static QJsonObject compactResult(const QJsonObject &operation, const QJsonObject &full);

    // Condition language.
    static bool evaluateConditions(const QJsonValue &conditions, const QJsonObject &scope,
                                   int depth = 0);
    static bool evaluateLogical(const QString &key, const QJsonValue &value,
                                const QJsonObject &scope, int depth = 0);
    static bool evaluateFieldTest(const QString &path, const QJsonValue &test,
                                  const QJsonObject &scope);
    static bool evaluateOperator(const QJsonValue &field, const QString &op,
                                 const QJsonValue &operand, const QJsonObject &scope);
    static bool compareValues(const QJsonValue &a, const QJsonValue &b, const QString &op);
    // Undefined when the path leads nowhere.
    static QJsonValue resolvePath(const QJsonObject &scope, const QString &path);
    static QJsonValue resolveValue(const QJsonObject &scope, const QJsonValue &operand,
                                   int depth = 0);

    // Context and candidate records.
    static QJsonObject buildContext(const QJsonObject &request, const QJsonObject &operation);
    static QJsonArray toolRecords(const QList<Tool> &tools);
    static QString toolLabel(const QJsonObject &record);
    static QString formatNumber(double value);
    static QString materialClass(const QJsonObject &material);
    static QJsonObject enrichBlank(QJsonObject blank);
    static QJsonObject enrichModel(QJsonObject model);
    static QJsonObject jobSummary(const QJsonObject &request);
    static QJsonObject dimensionSummary(const QJsonObject &object);

private:
    QJsonObject m_rules;
    QJsonArray m_library;
    QString m_loadError;
};
