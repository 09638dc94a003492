#include "Translator.h"

#include "LanguageFiles.h"
#include "internal/Log.h"

#include <platform/AppDataPaths.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

namespace {

const QString kLanguageKey = QStringLiteral("Language");
const char kSettingsCodec[] = "UTF-8";

} // namespace

Translator::Translator(QObject *parent) : Translator(QCoreApplication::applicationDirPath(), parent)
{
}

Translator::Translator(const QString &strProgramDir, QObject *parent)
    : QObject(parent), m_strProgramDir(strProgramDir)
{
}

// The translators remove themselves from the application when they are destroyed.
Translator::~Translator() = default;

void Translator::loadLanguage()
{
    setLanguage(readLanguageSetting());
}

int Translator::readLanguageSetting()
{
    const QString appDataDir = AppDataPaths::appDataDir();
    if (appDataDir.isEmpty())
        return systemDefaultLanguage();

    const QString settingsPath = AppDataPaths::configIni();
    const QDir settingsDir = QFileInfo(settingsPath).absoluteDir();
    if (!settingsDir.exists() && !settingsDir.mkpath(QStringLiteral("."))) {
        qCWarning(lcAppLang).noquote()
            << "Cannot create the settings folder, using the system language:"
            << settingsDir.path();
        return systemDefaultLanguage();
    }

    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setIniCodec(kSettingsCodec);
    if (settings.contains(kLanguageKey))
        return settings.value(kLanguageKey).toInt();

    const int nLanguage = systemDefaultLanguage();
    settings.setValue(kLanguageKey, nLanguage);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcAppLang).noquote() << "Cannot store the language in" << settingsPath;
    return nLanguage;
}

int Translator::systemDefaultLanguage()
{
    // A system language the program has no translation for would show English while the menu
    // claimed otherwise.
    const int code = LanguageFiles::codeForLocale(QLocale::system());
    return LanguageFiles::hasProgramTranslation(code) ? code : int(LanguageFiles::English);
}

void Translator::setLanguage(int nLanguage)
{
    m_nLanguage = nLanguage;

    // Taken out first so a second call does not leave the same translator installed twice.
    QCoreApplication::removeTranslator(&m_programTranslator);
    QCoreApplication::removeTranslator(&m_qtTranslator);

    const LanguageFiles::Entry *entry = LanguageFiles::entryFor(nLanguage);
    if (entry == nullptr) {
        // Leaves the translators out entirely, so nothing from an earlier language survives.
        qCWarning(lcAppLang) << "Unknown language code" << nLanguage
                             << "- showing the English texts";
        return;
    }

    const QString programPath = QString::fromLatin1(entry->programTranslation);
    if (!m_programTranslator.load(programPath))
        qCInfo(lcAppLang).noquote()
            << "No program translation, showing the English texts:" << programPath;

    loadTranslationTable(translationTable(), m_strProgramDir + QString::fromLatin1(entry->table));

    const QString qtPath = qtTranslationPath(QString::fromLatin1(entry->qtName));
    if (qtPath.isEmpty() || !m_qtTranslator.load(qtPath))
        qCInfo(lcAppLang) << "No Qt translation" << entry->qtName
                          << "- Qt's own texts stay in English";

    // The last installed translator is asked first, so Qt's texts are searched before ours.
    QCoreApplication::installTranslator(&m_programTranslator);
    QCoreApplication::installTranslator(&m_qtTranslator);
}

// Qt's translations are shipped beside the program; an installed Qt keeps its own. The
// working directory is never searched: where the program was started from must not change
// which texts it shows.
QString Translator::qtTranslationPath(const QString &strFileName) const
{
    const QStringList folders = {
        m_strProgramDir + QStringLiteral("/translations"),
        QLibraryInfo::location(QLibraryInfo::TranslationsPath),
    };
    for (const QString &folder : folders) {
        const QString path = folder + QLatin1Char('/') + strFileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void saveLanguageSetting(int nLanguage)
{
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.setIniCodec(kSettingsCodec);
    settings.setValue(kLanguageKey, nLanguage);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcAppLang).noquote()
            << "Cannot store the language in" << AppDataPaths::configIni();
}

TranslationTable &translationTable()
{
    static TranslationTable table;
    return table;
}
