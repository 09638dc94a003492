/*
 * Maps language codes to their translation sources and locales to language codes. The codes double
 * as indexes into one table, so lookups go through entryFor(), which checks the range first.
 */
#include "LanguageFiles.h"

#include <QFile>
#include <QLocale>

#include <iterator>

namespace LanguageFiles {

namespace {

// Row order must match the Code enum: code 2, TraditionalChinese, picks the third row, zh_TW.
const Entry kEntries[] = {
    {":/translations/FenrikStudio_us_EN.qm", "/data/lang/lang_us_EN.json", "qt_en.qm"},
    {":/translations/FenrikStudio_zh_CN.qm", "/data/lang/lang_zh_CN.json", "qt_zh_CN.qm"},
    {":/translations/FenrikStudio_zh_TW.qm", "/data/lang/lang_zh_TW.json", "qt_zh_TW.qm"},
    {":/translations/FenrikStudio_JA.qm", "/data/lang/lang_JA.json", "qt_ja.qm"},
};

} // namespace

const Entry *entryFor(int code)
{
    if (code < 0 || code >= static_cast<int>(std::size(kEntries)))
        return nullptr;
    return &kEntries[code];
}

bool hasProgramTranslation(int code)
{
    if (code == English)
        return true;
    const Entry *entry = entryFor(code);
    // A code outside the table gives false here, before the resource path is read through a null
    // entry.
    return entry && QFile::exists(QString::fromLatin1(entry->programTranslation));
}

int codeForLocale(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Chinese:
        if (locale.country() == QLocale::HongKong || locale.country() == QLocale::Taiwan)
            return TraditionalChinese;
        return SimplifiedChinese;
    case QLocale::Japanese:
        return Japanese;
    default:
        return English;
    }
}

} // namespace LanguageFiles
