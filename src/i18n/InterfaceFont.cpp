#include "InterfaceFont.h"

#include "LanguageFiles.h"
#include "internal/Log.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace {

// Sans-serif faces first, as the interface is set in sans-serif; the common Linux CJK
// packages in the order of how well they draw small interface text.
const char *const kSimplified[] = {
    "Noto Sans CJK SC",  "Source Han Sans SC",  "Source Han Sans CN", "WenQuanYi Micro Hei",
    "WenQuanYi Zen Hei", "Droid Sans Fallback", "AR PL UKai CN",      "AR PL UMing CN",
};
const char *const kTraditional[] = {
    "Noto Sans CJK TC",  "Source Han Sans TC",  "Source Han Sans TW", "WenQuanYi Micro Hei",
    "WenQuanYi Zen Hei", "Droid Sans Fallback", "AR PL UKai TW",      "AR PL UMing TW",
};

QFontDatabase::WritingSystem writingSystemOf(int nLanguage)
{
    return nLanguage == LanguageFiles::TraditionalChinese ? QFontDatabase::TraditionalChinese
                                                          : QFontDatabase::SimplifiedChinese;
}

} // namespace

QStringList scriptFontFamilies(int nLanguage)
{
    const QFontDatabase::WritingSystem system = writingSystemOf(nLanguage);
    const QStringList drawing = QFontDatabase().families(system);
    QStringList families;
    const auto addFrom = [&](const auto &preferred) {
        for (const char *name : preferred) {
            const QString family = QString::fromLatin1(name);
            if (drawing.contains(family, Qt::CaseInsensitive))
                families << family;
        }
    };
    if (nLanguage == LanguageFiles::TraditionalChinese)
        addFrom(kTraditional);
    else
        addFrom(kSimplified);
    // Any other font that says it draws the script still beats a box.
    if (families.isEmpty() && !drawing.isEmpty())
        families << drawing.first();
    return families;
}

void applyInterfaceFont(int nLanguage)
{
    const bool chinese = nLanguage == LanguageFiles::SimplifiedChinese ||
                         nLanguage == LanguageFiles::TraditionalChinese;
    // English text may still hold Chinese (file and group names): Simplified serves it.
    const QStringList script =
        scriptFontFamilies(chinese ? nLanguage : int(LanguageFiles::SimplifiedChinese));
    if (script.isEmpty()) {
        if (chinese)
            qCWarning(lcAppLang) << "No installed font draws Chinese: its texts show as boxes";
        return;
    }
    QFont font = QGuiApplication::font();
    // The face actually drawn: the requested family may be a name only the system's matching
    // knows, which a list of families would skip.
    const QString base = QFontInfo(font).family();
    QStringList families = script;
    if (chinese) {
        font.setFamily(script.first());
        families << base;
    } else {
        families.prepend(base);
    }
    font.setFamilies(families);
    QGuiApplication::setFont(font);
    qCInfo(lcAppLang).noquote() << "Interface font:" << families.join(QStringLiteral(", "));
}
