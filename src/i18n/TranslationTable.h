#pragma once

#include <QHash>
#include <QString>

// Texts looked up by key, for texts that come from data files rather than from the code
// (the machine's JSON page descriptions).
using TranslationTable = QHash<QString, QString>;

// Empties `table`, then fills it from the JSON object in `strFilePath`: one entry per member,
// its value converted to text. A missing file leaves the table empty with a debug line; a
// document that is not an object leaves it empty without one.
void loadTranslationTable(TranslationTable &table, const QString &strFilePath);
