#pragma once

#include <QJsonObject>
#include <QString>

// Largest JSON file loadJsonFile reads into memory.
inline constexpr qint64 kMaxJsonFileBytes = qint64(256) << 20;

// Reads a UTF-8 JSON file into `obj`. False, `obj` unchanged, when the file cannot be
// opened, is larger than kMaxJsonFileBytes, does not parse or is not an object: a corrupt
// file never passes for a loaded one.
bool loadJsonFile(const QString &path, QJsonObject &obj);

// Writes `obj` as indented JSON readable by its owner only, through writeFileWhole: false,
// with the previous file kept, when the write fails.
bool saveJsonFile(const QJsonObject &obj, const QString &path);

// Strict parse of a whole document: true only for valid JSON whose top level
// is an object. `error` gets the parser's text on failure.
bool parseJsonObject(const QByteArray &data, QJsonObject &obj, QString *error = nullptr);

// Writes `obj` as indented UTF-8 JSON to `path` through a temporary file that
// replaces the target only once it is complete, so a failed write keeps the
// previous file. `error` gets the file error text on failure.
bool writeJsonFileAtomic(const QString &path, const QJsonObject &obj, QString *error = nullptr);
