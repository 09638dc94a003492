#pragma once

#include <QHash>
#include <QString>

// Translations of texts from machine description files: source text to
// translation, filled from a JSON language file.
using LanguageTable = QHash<QString, QString>;

// Longest language file read; a longer one leaves the table empty.
constexpr qint64 kMaxLanguageFileSize = 8 * 1024 * 1024;

// Replaces the table's content with the file's members. A missing, oversized
// or damaged file leaves it empty; a member that is not a string translates
// to an empty text.
void loadTranslationTable(LanguageTable &table, const QString &path);

// The entry of text, or text itself when there is none.
QString translatedText(const LanguageTable &table, const QString &text);
