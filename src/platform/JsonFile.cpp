#include "JsonFile.h"

#include "FileUtil.h"
#include "internal/Log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

bool loadJsonFile(const QString &path, QJsonObject &obj)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(lcPlatformFiles) << "文件打开失败:" << file.errorString();
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (doc.isObject())
        obj = doc.object();
    return true;
}

bool parseJsonObject(const QByteArray &data, QJsonObject &obj, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return false;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("the document is not a JSON object");
        return false;
    }
    obj = doc.object();
    return true;
}

bool writeJsonFileAtomic(const QString &path, const QJsonObject &obj, QString *error)
{
    return writeFileWhole(path, QJsonDocument(obj).toJson(QJsonDocument::Indented), error);
}
