/*
 * Compares two JSON values and, on a mismatch, reports where the first difference lies and what it
 * is. jsonEqual starts diff at an empty path; diff walks objects and arrays side by side,
 * extending the path on the way down, and stops at the first difference, which leaves its message
 * in where.
 */
#include "support/JsonCompare.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace fenrik::test {

namespace {

QString show(const QJsonValue &v)
{
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isUndefined())
        return QStringLiteral("<missing>");
    // QJsonDocument takes an object or array at the top, so a scalar is wrapped in an array and
    // the brackets cut off: ["a"] gives "a".
    QJsonArray wrap{v};
    QString text = QString::fromUtf8(QJsonDocument(wrap).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

bool diff(const QJsonValue &a, const QJsonValue &b, const QString &at, const QStringList &ignore,
          QString &where)
{
    // A key absent on one side arrives as undefined, so it differs here from an explicit null.
    if (a.type() != b.type()) {
        where = at + QStringLiteral(": ") + show(a) + QStringLiteral(" != ") + show(b);
        return true;
    }
    if (a.isObject()) {
        const QJsonObject oa = a.toObject();
        const QJsonObject ob = b.toObject();
        // Keys of both sides, so an extra key on either is found; sorting fixes which difference
        // is reported first.
        QStringList keys = oa.keys() + ob.keys();
        keys.removeDuplicates();
        keys.sort();
        for (const QString &key : keys) {
            // Matches the bare key name at any depth, not the path.
            if (ignore.contains(key))
                continue;
            const QString sub = at.isEmpty() ? key : at + QLatin1Char('.') + key;
            if (diff(oa.value(key), ob.value(key), sub, ignore, where))
                return true;
        }
        return false;
    }
    if (a.isArray()) {
        const QJsonArray aa = a.toArray();
        const QJsonArray ab = b.toArray();
        // Equal sizes make at(i) valid on both sides below.
        if (aa.size() != ab.size()) {
            where = at + QStringLiteral(": array of ") + QString::number(aa.size())
                    + QStringLiteral(" != ") + QString::number(ab.size()) + QStringLiteral(" elements");
            return true;
        }
        for (int i = 0; i < aa.size(); ++i) {
            // Builds paths such as items[2].name.
            if (diff(aa.at(i), ab.at(i), at + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'),
                     ignore, where))
                return true;
        }
        return false;
    }
    if (a != b) {
        where = at + QStringLiteral(": ") + show(a) + QStringLiteral(" != ") + show(b);
        return true;
    }
    return false;
}

} // namespace

::testing::AssertionResult jsonEqual(const QJsonValue &expected, const QJsonValue &actual,
                                     const QStringList &ignore)
{
    QString where;
    if (diff(expected, actual, QString(), ignore, where))
        return ::testing::AssertionFailure() << where.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace fenrik::test
