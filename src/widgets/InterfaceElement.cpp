#include "InterfaceElement.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

const char kKeyId[] = "id";
const char kKeyType[] = "type";
const char kKeyDescription[] = "description";
const char kKeyValue[] = "value";
const char kKeyValueType[] = "valuetype";
const char kKeyDisabled[] = "disabled";
const char kKeyIcon[] = "icon";
const char kKeyDefaultValue[] = "default_value";
const char kKeyMinValue[] = "min_value";
const char kKeyMaxValue[] = "max_value";
const char kKeyStep[] = "step";
const char kKeyUnit[] = "unit";
const char kKeyFormat[] = "format";
const char kKeyPossibleStates[] = "possible_states";
const char kKeyCmdOn[] = "cmd_on";
const char kKeyCmdOff[] = "cmd_off";
const char kKeyCmd[] = "cmd";
const char kKeyCmdEnable[] = "cmd_enable";
const char kKeyMachine[] = "machine";
const char kKeySection[] = "section";

const char kTypeBool[] = "bool";
const char kTypeInt[] = "int";
const char kTypeFloat[] = "float";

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
    e.id = textOf(object, kKeyId);
    e.type = textOf(object, kKeyType);
    e.title = e.id;
    e.description = textOf(object, kKeyDescription);
    splitFieldReference(textOf(object, kKeyValue), e.valueKey, e.valueIndex);
    e.valueType = textOf(object, kKeyValueType);

    QString disabled = textOf(object, kKeyDisabled);
    if (disabled.endsWith(QLatin1Char('!'))) {
        e.disabledNegated = true;
        disabled.chop(1);
    }
    splitFieldReference(disabled, e.disabledKey, e.disabledIndex);

    e.icon = textOf(object, kKeyIcon);
    const QJsonValue defaultValue = object.value(QLatin1String(kKeyDefaultValue));
    if (!defaultValue.isUndefined())
        e.defaultValue = defaultValue.toVariant();
    e.minValue = numberOf(object, kKeyMinValue, e.minValue);
    e.maxValue = numberOf(object, kKeyMaxValue, e.maxValue);
    e.step = numberOf(object, kKeyStep, e.step);
    e.unit = textOf(object, kKeyUnit);
    e.format = textOf(object, kKeyFormat);
    const QJsonArray states = object.value(QLatin1String(kKeyPossibleStates)).toArray();
    for (const QJsonValue &state : states) {
        if (state.isString())
            e.possibleStates << state.toString();
    }
    e.cmdOn = textOf(object, kKeyCmdOn);
    e.cmdOff = textOf(object, kKeyCmdOff);
    e.cmd = textOf(object, kKeyCmd);
    const QString enable = textOf(object, kKeyCmdEnable);
    const int dot = enable.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        e.enableGroup = enable.left(dot);
    e.machine = textOf(object, kKeyMachine);
    e.section = textOf(object, kKeySection);
    return e;
}

QVariant readStatusValue(const JsonStatusMap &status, const QString &key, int index,
                         const QString &valueType)
{
    const auto it = status.constFind(key);
    if (it == status.constEnd() || index < 0 || index >= it->size())
        return QVariant();

    const QString &field = it->at(index);
    if (valueType == QLatin1String(kTypeBool)) {
        bool isNumber = false;
        const int number = field.toInt(&isNumber, 10);
        if (isNumber)
            return QVariant(number != 0);
        return QVariant(field.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
    if (valueType == QLatin1String(kTypeInt))
        return QVariant(field.toInt());
    if (valueType == QLatin1String(kTypeFloat))
        return QVariant(field.toFloat());
    return QVariant(field);
}
