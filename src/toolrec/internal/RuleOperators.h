#pragma once

// The field-test operators of the condition language, parsed once so a rule evaluated for
// every candidate tool does not compare operator names each time.

#include <QJsonValue>
#include <QString>

namespace toolrec {

enum class RuleOp
{
    Unknown,
    Exists,
    NotExists,
    IsNull,
    NotNull,
    Equal,
    NotEqual,
    Greater,
    GreaterOrEqual,
    Less,
    LessOrEqual,
    Between,
    NotBetween,
    In,
    NotIn,
    Contains,
    NotContains,
    ContainsAny,
    ContainsAll,
};

RuleOp parseRuleOp(const QString &op);
// `x` is the operand with its references already resolved.
bool applyRuleOp(RuleOp op, const QJsonValue &v, const QJsonValue &x);
// The comparison operators only; any other is false.
bool compareRuleValues(const QJsonValue &a, const QJsonValue &b, RuleOp op);

} // namespace toolrec
