#include "SettingDescription.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

const char kKeyType[] = "type";
const char kKeyTitle[] = "title";
const char kKeyDesc[] = "desc";
const char kKeySection[] = "section";
const char kKeyKey[] = "key";
const char kKeyDefault[] = "default";
const char kKeyOptions[] = "options";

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
    d.type = typeFromText(object.value(QLatin1String(kKeyType)).toString());
    d.title = object.value(QLatin1String(kKeyTitle)).toString();
    d.description = object.value(QLatin1String(kKeyDesc)).toString();
    d.section = object.value(QLatin1String(kKeySection)).toString();
    d.key = object.value(QLatin1String(kKeyKey)).toString();
    const QJsonValue defaultValue = object.value(QLatin1String(kKeyDefault));
    if (!defaultValue.isUndefined())
        d.defaultValue = defaultValue.toVariant();
    if (d.type == Options) {
        const QJsonArray options = object.value(QLatin1String(kKeyOptions)).toArray();
        for (const QJsonValue &option : options) {
            if (option.isString())
                d.options << option.toString();
        }
    }
    return d;
}
