/*
 * Turns JSON files into objects and back, leaving whole-file replacement to writeFileWhole.
 * Loading reads a bounded amount and hands it to the same strict parser that callers can use on
 * bytes in memory. Of the two writers, one logs its failure, the other only returns the text.
 */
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
    // The size is checked on what is read, not on what the file claimed before.
    const QByteArray data = file.size() > kMaxJsonFileBytes ? QByteArray() : file.read(kMaxJsonFileBytes + 1);
    // An empty buffer from a non-empty file means the read was skipped or failed. A zero-byte file
    // passes here and is refused by the parser.
    if (data.size() > kMaxJsonFileBytes || (data.isEmpty() && file.size() > 0)) {
        qCWarning(lcPlatformFiles) << "JSON file too large:" << path << file.size();
        return false;
    }
    QString error;
    if (!parseJsonObject(data, obj, &error)) {
        qCWarning(lcPlatformFiles) << "JSON file not loaded:" << path << error;
        return false;
    }
    return true;
}

bool saveJsonFile(const QJsonObject &obj, const QString &path)
{
    QString error;
    if (!writeFileWhole(path, QJsonDocument(obj).toJson(QJsonDocument::Indented), &error, kOwnerOnly)) {
        qCWarning(lcPlatformFiles) << "JSON file not saved:" << path << error;
        return false;
    }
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
    // Valid JSON such as [1, 2] gets this far.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("the document is not a JSON object");
        return false;
    }
    // Assigned only after both checks, so loadJsonFile can pass its caller's object straight in.
    obj = doc.object();
    return true;
}

bool writeJsonFileAtomic(const QString &path, const QJsonObject &obj, QString *error)
{
    // No permissions are passed, so unlike saveJsonFile this does not restrict the file to its
    // owner.
    return writeFileWhole(path, QJsonDocument(obj).toJson(QJsonDocument::Indented), error);
}
