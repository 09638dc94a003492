#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// One setting of the machine's settings description, read from one setting object. Value
// type.
struct SettingDescription
{
    // Row kinds by their "type" text.
    enum Type
    {
        Title = 0,   // "title"
        Numeric = 1, // "numeric"
        Bool = 2,    // "bool"
        String = 3,  // "string"
        Options = 4, // "options"
        Unknown = 5  // any other text; no row is built
    };

    int type = Unknown;
    // Shown title; the parameter page puts its translation here.
    QString title;
    // Explanation under the title; may be empty.
    QString description;
    QString section;
    // Machine configuration key; "restore" and "default" name actions, not values.
    QString key;
    // Shown when the machine's configuration lacks the key.
    QVariant defaultValue;
    // Choices of an options row.
    QStringList options;

    static SettingDescription fromJson(const QJsonObject &object);
};
