// The condition language of rule sets: logical entries, field tests with their operators,
// "$." references inside operands, and the numeric comparison with its tolerance.

#include "internal/ToolRuleEngine.h"

#include "internal/JsonRead.h"
#include "internal/RuleOperators.h"

#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {

// A JSON null counts as present here; undefined is what resolvePath gives when a path leads
// nowhere.
bool isPresent(const QJsonValue &v)
{
    return !v.isUndefined();
}

// Reads the operand of a presence test. Empty text, "0" and "false" in any case are false, other
// text is true; null, undefined, arrays and objects are false.
bool readsTrue(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0.0;
    if (v.isString()) {
        const QString s = v.toString();
        return !s.isEmpty() && s != QLatin1String("0") &&
               s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return false;
}

// Text is trimmed and parsed, so " 6.5 " gives 6.5; text that is no number, null, arrays and
// objects give 0.
double readNumber(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

// Scales the tolerance with the smaller magnitude: 1000 and 1000.0000000005 differ by 5e-10, times
// 1e12 is 500, which is within 1000. Against 0 just an exact 0 passes, which is why
// compareRuleValues adds an absolute tolerance.
bool relativelyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

using toolrec::asArray;

// All entries of the object must hold, so an empty object holds. A value that is not an object
// sets no condition and holds as well. Each logical level adds one to depth, and past the limit
// the answer is false, which bounds the recursion through evaluateLogical.
bool ToolRuleEngine::evaluateConditions(const QJsonValue &conditions, const QJsonObject &scope,
                                        int depth)
{
    if (!conditions.isObject())
        return true;
    if (depth > kMaxConditionDepth)
        return false;
    static const QStringList kLogical{QStringLiteral("and"),  QStringLiteral("or"),
                                      QStringLiteral("not"),  QStringLiteral("xor"),
                                      QStringLiteral("nand"), QStringLiteral("nor")};
    const QJsonObject object = conditions.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool holds = kLogical.contains(it.key())
                               ? evaluateLogical(it.key(), it.value(), scope, depth + 1)
                               : evaluateFieldTest(it.key(), it.value(), scope);
        if (!holds)
            return false;
    }
    return true;
}

bool ToolRuleEngine::evaluateLogical(const QString &key, const QJsonValue &value,
                                     const QJsonObject &scope, int depth)
{
    if (depth > kMaxConditionDepth)
        return false;
    // Negates one condition object, unlike the other keys, which take a list. A list given here
    // holds as a non-object in evaluateConditions, so its negation is false.
    if (key == QLatin1String("not"))
        return !evaluateConditions(value, scope, depth);
    const QJsonArray items = asArray(value);
    if (key == QLatin1String("and")) {
        for (const QJsonValue &e : items)
            if (!evaluateConditions(e, scope, depth))
                return false;
        return true;
    }
    if (key == QLatin1String("or")) {
        for (const QJsonValue &e : items)
            if (evaluateConditions(e, scope, depth))
                return true;
        return false;
    }
    // These three need the full count, so there is no early exit. xor means exactly one holds, not
    // an odd number: three holding entries give false. For an empty list nand is false and nor is
    // true, matching the negated "and" and "or".
    int holding = 0;
    for (const QJsonValue &e : items)
        if (evaluateConditions(e, scope, depth))
            ++holding;
    if (key == QLatin1String("xor"))
        return holding == 1;
    if (key == QLatin1String("nand"))
        return holding < items.size();
    if (key == QLatin1String("nor"))
        return holding == 0;
    return false;
}

// A plain value is shorthand for equality and fails on a missing or null field. An object maps
// operators to operands that must all hold, so {">=": 3, "<": 8} accepts 3 up to but not including
// 8. There a missing field still reaches the operators, since exists and isNull have to see it.
bool ToolRuleEngine::evaluateFieldTest(const QString &path, const QJsonValue &test,
                                       const QJsonObject &scope)
{
    const QJsonValue field = resolvePath(scope, path);
    if (!test.isObject()) {
        if (!isPresent(field) || field.isNull())
            return false;
        return compareValues(field, resolveValue(scope, test), QStringLiteral("="));
    }
    const QJsonObject ops = test.toObject();
    // References are resolved here, so applyRuleOp and the comparisons below it work on plain
    // values.
    for (auto it = ops.begin(); it != ops.end(); ++it)
        if (!evaluateOperator(field, it.key(), resolveValue(scope, it.value()), scope))
            return false;
    return true;
}

bool ToolRuleEngine::evaluateOperator(const QJsonValue &v, const QString &op, const QJsonValue &x,
                                      const QJsonObject &scope)
{
    Q_UNUSED(scope);
    return toolrec::applyRuleOp(toolrec::parseRuleOp(op), v, x);
}

bool ToolRuleEngine::compareValues(const QJsonValue &a, const QJsonValue &b, const QString &op)
{
    return toolrec::compareRuleValues(a, b, toolrec::parseRuleOp(op));
}

namespace toolrec {

// Names match exactly, case included. An unlisted name becomes Unknown, for which applyRuleOp
// returns false whether the field is present or not.
RuleOp parseRuleOp(const QString &op)
{
    static const struct
    {
        const char *name;
        RuleOp op;
    } kOps[] = {
        {"exists", RuleOp::Exists},
        {"notExists", RuleOp::NotExists},
        {"isNull", RuleOp::IsNull},
        {"notNull", RuleOp::NotNull},
        {"=", RuleOp::Equal},
        {"!=", RuleOp::NotEqual},
        {">", RuleOp::Greater},
        {">=", RuleOp::GreaterOrEqual},
        {"<", RuleOp::Less},
        {"<=", RuleOp::LessOrEqual},
        {"between", RuleOp::Between},
        {"notBetween", RuleOp::NotBetween},
        {"in", RuleOp::In},
        {"notIn", RuleOp::NotIn},
        {"contains", RuleOp::Contains},
        {"notContains", RuleOp::NotContains},
        {"containsAny", RuleOp::ContainsAny},
        {"containsAll", RuleOp::ContainsAll},
    };
    for (const auto &entry : kOps)
        if (op == QLatin1String(entry.name))
            return entry.op;
    return RuleOp::Unknown;
}

bool applyRuleOp(RuleOp op, const QJsonValue &v, const QJsonValue &x)
{
    const bool present = isPresent(v);
    // Read only by the presence tests: the text reads allocate, and rules run per candidate.
    const auto sense = [&] { return readsTrue(x); };
    // Wider than absence: a null or empty text is nullish yet still passes exists.
    const auto isNullish = [&] {
        return !present || v.isNull() || (v.isString() && v.toString().isEmpty());
    };
    switch (op) {
    case RuleOp::Exists:
        // The operand gives the expected sense, so {"exists": false} holds for a missing field
        // just as {"notExists": true} does.
        return present == sense();
    case RuleOp::NotExists:
        return !present == sense();
    case RuleOp::IsNull:
        return isNullish() == sense();
    case RuleOp::NotNull:
        return !isNullish() == sense();
    default:
        break;
    }

    // The presence tests must come first, as this settles every other operator for a missing or
    // null field. Only the negated membership and equality tests hold; notBetween does not.
    if (!present || v.isNull())
        return op == RuleOp::NotIn || op == RuleOp::NotContains || op == RuleOp::NotEqual;

    switch (op) {
    case RuleOp::Equal:
    case RuleOp::NotEqual:
    case RuleOp::Greater:
    case RuleOp::GreaterOrEqual:
    case RuleOp::Less:
    case RuleOp::LessOrEqual:
        return compareRuleValues(v, x, op);
    case RuleOp::Between:
    case RuleOp::NotBetween: {
        // Without exactly two bounds both operators fail, so notBetween is not a plain negation of
        // between here.
        if (!x.isArray() || x.toArray().size() != 2)
            return false;
        const double value = readNumber(v);
        // Both ends are included and no tolerance applies. Bounds in descending order contain
        // nothing: for [8, 3] between is false and notBetween true for any number.
        const bool inside =
            readNumber(x.toArray().at(0)) <= value && value <= readNumber(x.toArray().at(1));
        return op == RuleOp::Between ? inside : !inside;
    }
    case RuleOp::In:
    case RuleOp::NotIn: {
        bool found = false;
        for (const QJsonValue &e : asArray(x))
            if (compareRuleValues(v, e, RuleOp::Equal)) {
                found = true;
                break;
            }
        return op == RuleOp::In ? found : !found;
    }
    case RuleOp::Contains:
    case RuleOp::NotContains: {
        bool found = false;
        if (v.isArray()) {
            for (const QJsonValue &y : v.toArray())
                if (compareRuleValues(y, x, RuleOp::Equal)) {
                    found = true;
                    break;
                }
        } else if (v.isString()) {
            // Text is searched as a substring, with the operand turned into text first: "D6"
            // contains the number 6. A field that is neither array nor text contains nothing, so
            // notContains holds for it.
            found = v.toString().contains(x.toVariant().toString(), Qt::CaseSensitive);
        }
        return op == RuleOp::Contains ? found : !found;
    }
    case RuleOp::ContainsAny:
    case RuleOp::ContainsAll: {
        const QJsonArray have = asArray(v);
        const QJsonArray want = asArray(x);
        const bool all = op == RuleOp::ContainsAll;
        for (const QJsonValue &e : want) {
            bool found = false;
            for (const QJsonValue &y : have)
                if (compareRuleValues(y, e, RuleOp::Equal)) {
                    found = true;
                    break;
                }
            // containsAny is decided by the first hit and containsAll by the first miss. If the
            // loop runs out, there was no hit or no miss, so the result equals `all`; an empty
            // wanted list thus gives true for containsAll and false for containsAny.
            if (found && !all)
                return true;
            if (!found && all)
                return false;
        }
        return all;
    }
    default:
        return false;
    }
}

// Two numbers compare with tolerance, two texts only for equality, and mixed types by conversion;
// an ordering operator on anything but two numbers is false.
bool compareRuleValues(const QJsonValue &a, const QJsonValue &b, RuleOp op)
{
    if (a.isDouble() && b.isDouble()) {
        const double x = a.toDouble(), y = b.toDouble();
        const bool relEqual = relativelyEqual(x, y);
        // The absolute part serves values near 0, where the relative test is too strict: 0 and
        // 5e-10 are equal here. Only the relative part holds back > and <, while >= and <= accept
        // either.
        const bool equal = relEqual || std::abs(x - y) < 1e-9;
        switch (op) {
        case RuleOp::Equal:
            return equal;
        case RuleOp::NotEqual:
            return !equal;
        case RuleOp::Greater:
            return x > y && !relEqual;
        case RuleOp::Less:
            return x < y && !relEqual;
        case RuleOp::GreaterOrEqual:
            return x >= y || equal;
        case RuleOp::LessOrEqual:
            return x <= y || equal;
        default:
            return false;
        }
    }
    if (a.isString() && b.isString()) {
        if (op == RuleOp::Equal)
            return a.toString() == b.toString();
        if (op == RuleOp::NotEqual)
            return a.toString() != b.toString();
        return false;
    }
    if (op == RuleOp::Equal || op == RuleOp::NotEqual) {
        const QVariant va = a.toVariant();
        QVariant vb = b.toVariant();
        // b is converted in place to the type of a before the comparison, so the order of the two
        // conditions matters: for 6 against "6" the text becomes a number first. If the conversion
        // fails or a side is undefined the values count as different, and != holds.
        const bool equal =
            !a.isUndefined() && !b.isUndefined() && vb.convert(va.userType()) && va == vb;
        return op == RuleOp::Equal ? equal : !equal;
    }
    return false;
}

} // namespace toolrec

// For "job.depth" the first pass takes "job" and moves start to 4, the second finds no further dot
// and returns the value of "depth". Undefined comes back for a missing key and for a step into
// something that is not an object, arrays included; a stored null is returned as null.
QJsonValue ToolRuleEngine::resolvePath(const QJsonObject &scope, const QString &path)
{
    // Walks the path in place: rules resolve paths for every candidate, so no split lists.
    QJsonValue current(scope);
    int start = 0;
    while (true) {
        const int dot = path.indexOf(QLatin1Char('.'), start);
        const QStringView key = QStringView(path).mid(start, dot < 0 ? -1 : dot - start);
        if (!current.isObject())
            return QJsonValue(QJsonValue::Undefined);
        const QJsonObject o = current.toObject();
        auto it = o.constFind(key);
        if (it == o.constEnd())
            return QJsonValue(QJsonValue::Undefined);
        current = it.value();
        if (dot < 0)
            return current;
        start = dot + 1;
    }
}

// Replaces "$." references at any level of an operand: "$.job.depth" looks up "job.depth" in the
// scope. A looked-up value is returned as it is, without a second pass, so references cannot loop.
// Past the depth limit the operand stays unresolved.
QJsonValue ToolRuleEngine::resolveValue(const QJsonObject &scope, const QJsonValue &operand,
                                        int depth)
{
    if (depth > kMaxConditionDepth)
        return operand;
    if (operand.isString()) {
        const QString s = operand.toString();
        if (s.startsWith(QLatin1String("$.")))
            return resolvePath(scope, s.mid(2));
        return operand;
    }
    if (operand.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : operand.toArray()) {
            const QJsonValue r = resolveValue(scope, e, depth + 1);
            // An array cannot hold an absent value; null stands for it there.
            out.append(r.isUndefined() ? QJsonValue(QJsonValue::Null) : r);
        }
        return out;
    }
    if (operand.isObject()) {
        QJsonObject out;
        const QJsonObject o = operand.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QJsonValue r = resolveValue(scope, it.value(), depth + 1);
            // An object, unlike an array, can simply lack the key, so a reference that leads
            // nowhere drops its entry.
            if (!r.isUndefined())
                out.insert(it.key(), r);
        }
        return out;
    }
    return operand;
}
