#include "SettingDescription.h"

#include "internal/JsonKeys.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

const char *const kTypeNames[] = {"title", "numeric", "bool", "string", "options"};

int typeFromText(const QString &text)
{
    for (int i = 0; i < SettingDescription::Unknown; ++i) {
        if (text == QLatin1String(kTypeNames[i]))
            return i;
    }
    return SettingDescription::Unknown;
}

} // namespace

SettingDescription SettingDescription::fromJson(const QJsonObject &object)
{
    SettingDescription d;
    d.type = typeFromText(object.value(QLatin1String(JsonKeys::kType)).toString());
    d.title = object.value(QLatin1String(JsonKeys::kTitle)).toString();
    d.description = object.value(QLatin1String(JsonKeys::kDesc)).toString();
    d.section = object.value(QLatin1String(JsonKeys::kSection)).toString();
    d.key = object.value(QLatin1String(JsonKeys::kKey)).toString();
    const QJsonValue defaultValue = object.value(QLatin1String(JsonKeys::kDefault));
    if (!defaultValue.isUndefined())
        d.defaultValue = defaultValue.toVariant();
    if (d.type == Options) {
        const QJsonArray options = object.value(QLatin1String(JsonKeys::kOptions)).toArray();
        for (const QJsonValue &option : options) {
            if (option.isString())
                d.options << option.toString();
        }
    }
    return d;
}
