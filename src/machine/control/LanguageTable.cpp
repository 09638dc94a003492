#include "LanguageTable.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

void loadTranslationTable(LanguageTable &table, const QString &path)
{
    table.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Language file not found or not needed:" << path;
        return;
    }
    if (file.size() > kMaxLanguageFileSize)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxLanguageFileSize));
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        table.insert(it.key(), it.value().toString());
    qDebug() << "Loaded" << table.size() << "translation entries.";
}

QString translatedText(const LanguageTable &table, const QString &text)
{
    const auto it = table.constFind(text);
    return it == table.constEnd() ? text : it.value();
}
