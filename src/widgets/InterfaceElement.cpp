#include "InterfaceElement.h"

#include "internal/JsonKeys.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

double numberOf(const QJsonObject &object, const char *key, double missing)
{
    return object.value(QLatin1String(key)).toDouble(missing);
}

// "key:index": a text without ':' gives no key and index 0; an index that is no integer is 0.
void splitFieldReference(const QString &text, QString &key, int &index)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        key.clear();
        index = 0;
        return;
    }
    key = parts.at(0);
    index = parts.at(1).toInt();
}

} // namespace

InterfaceElement InterfaceElement::fromJson(const QJsonObject &object)
{
    InterfaceElement e;
    e.id = textOf(object, JsonKeys::kId);
    e.type = textOf(object, JsonKeys::kType);
    e.title = e.id;
    e.description = textOf(object, JsonKeys::kDescription);
    splitFieldReference(textOf(object, JsonKeys::kValue), e.valueKey, e.valueIndex);
    e.valueType = textOf(object, JsonKeys::kValueType);

    QString disabled = textOf(object, JsonKeys::kDisabled);
    if (disabled.endsWith(QLatin1Char('!'))) {
        e.disabledNegated = true;
        disabled.chop(1);
    }
    splitFieldReference(disabled, e.disabledKey, e.disabledIndex);

    e.icon = textOf(object, JsonKeys::kIcon);
    const QJsonValue defaultValue = object.value(QLatin1String(JsonKeys::kDefaultValue));
    if (!defaultValue.isUndefined())
        e.defaultValue = defaultValue.toVariant();
    e.minValue = numberOf(object, JsonKeys::kMinValue, e.minValue);
    e.maxValue = numberOf(object, JsonKeys::kMaxValue, e.maxValue);
    e.step = numberOf(object, JsonKeys::kStep, e.step);
    e.unit = textOf(object, JsonKeys::kUnit);
    e.format = textOf(object, JsonKeys::kFormat);
    const QJsonArray states = object.value(QLatin1String(JsonKeys::kPossibleStates)).toArray();
    for (const QJsonValue &state : states) {
        if (state.isString())
            e.possibleStates << state.toString();
    }
    e.cmdOn = textOf(object, JsonKeys::kCmdOn);
    e.cmdOff = textOf(object, JsonKeys::kCmdOff);
    e.cmd = textOf(object, JsonKeys::kCmd);
    const QString enable = textOf(object, JsonKeys::kCmdEnable);
    const int dot = enable.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        e.enableGroup = enable.left(dot);
    e.machine = textOf(object, JsonKeys::kMachine);
    e.section = textOf(object, JsonKeys::kSection);
    return e;
}

QVariant readStatusValue(const JsonStatusMap &status, const QString &key, int index,
                         const QString &valueType)
{
    const auto it = status.constFind(key);
    if (it == status.constEnd() || index < 0 || index >= it->size())
        return QVariant();

    const QString &field = it->at(index);
    if (valueType == QLatin1String(JsonKeys::kValueTypeBool)) {
        bool isNumber = false;
        const int number = field.toInt(&isNumber, 10);
        if (isNumber)
            return QVariant(number != 0);
        return QVariant(field.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
    if (valueType == QLatin1String(JsonKeys::kValueTypeInt))
        return QVariant(field.toInt());
    if (valueType == QLatin1String(JsonKeys::kValueTypeFloat))
        return QVariant(field.toFloat());
    return QVariant(field);
}
