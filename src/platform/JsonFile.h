#pragma once

#include <QJsonObject>
#include <QString>

// Reads a JSON file leniently: false only when the file cannot be opened; an
// object document is stored in `obj`, anything else leaves `obj` unchanged.
bool loadJsonFile(const QString &path, QJsonObject &obj);

// Strict parse of a whole document: true only for valid JSON whose top level
// is an object. `error` gets the parser's text on failure.
bool parseJsonObject(const QByteArray &data, QJsonObject &obj, QString *error = nullptr);

// Writes `obj` as indented UTF-8 JSON to `path` through a temporary file that
// replaces the target only once it is complete, so a failed write keeps the
// previous file. `error` gets the file error text on failure.
bool writeJsonFileAtomic(const QString &path, const QJsonObject &obj, QString *error = nullptr);
