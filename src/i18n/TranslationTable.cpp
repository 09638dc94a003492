/*
 * Replaces a text table with the members of one JSON object, clearing it first so a failed load
 * leaves no texts of an earlier language.
 */
#include "TranslationTable.h"

#include "internal/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

void loadTranslationTable(TranslationTable &table, const QString &strFilePath)
{
    table.clear();

    QFile file(strFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // English has no table of its own, so this is the normal case there.
        qCDebug(lcAppLang).noquote() << "Language file not found or not needed:" << strFilePath;
        return;
    }

    // Malformed JSON gives a null document, which also fails the object test below.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return;

    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        table.insert(it.key(), it.value().toVariant().toString());
    // The count can be lower than the number of members written in the file, as a repeated key
    // keeps one entry.
    qCDebug(lcAppLang) << "Loaded" << table.size() << "translation entries.";
}
