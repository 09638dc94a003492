#pragma once

#include <QString>

class QLocale;

namespace LanguageFiles {

// Language codes as stored under "Language" in config.ini.
enum Code
{
    English = 0,
    SimplifiedChinese = 1,
    TraditionalChinese = 2,
    Japanese = 3
};

// The three sources of one language. `qtName` is a bare file name; where it is searched is up
// to the caller.
struct Entry
{
    const char *programTranslation; // resource path
    const char *table;              // appended to the program's folder
    const char *qtName;
};

// The sources of `code`, or nullptr for a code outside English..Japanese.
const Entry *entryFor(int code);

// True when the program has a translation of `code` (English, the source language, always
// has): only such languages are offered.
bool hasProgramTranslation(int code);

// The language code matching a locale: Chinese of Hong Kong or Taiwan is Traditional Chinese,
// any other Chinese is Simplified; languages without a translation give English.
int codeForLocale(const QLocale &locale);

} // namespace LanguageFiles
