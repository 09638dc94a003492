#pragma once

#include "TranslationTable.h"

#include <QObject>
#include <QString>
#include <QTranslator>

// Chooses the interface language and installs its translations in the application: the
// program's own texts, Qt's texts and the table of texts from data files. The language is
// applied at start; a new choice is stored with saveLanguageSetting() and read at the next
// start. Missing files leave the English source texts. The program's own translations are read
// from ":/translations/", which the caller registers first (the widget kit embeds them).
// GUI thread only.
class Translator : public QObject
{
    Q_OBJECT

public:
    // Language tables are looked up below the folder of the program's executable.
    explicit Translator(QObject *parent = nullptr);
    // Language tables are looked up below `strProgramDir` instead.
    explicit Translator(const QString &strProgramDir, QObject *parent = nullptr);
    ~Translator() override;

    // setLanguage() with the stored (or, on the first run, the system) language.
    void loadLanguage();
    // The stored language code; on the first run the system language, which is then stored.
    int readLanguageSetting();
    // The language code of the system locale.
    static int systemDefaultLanguage();
    // Loads and installs the translations of `nLanguage` (0 English, 1 Simplified Chinese,
    // 2 Traditional Chinese, 3 Japanese); any other code leaves the source texts.
    void setLanguage(int nLanguage);
    // The code last given to setLanguage(); 0 before that.
    int language() const { return m_nLanguage; }

signals:
    void sigUpdataUI();

private:
    QString qtTranslationPath(const QString &strFileName) const;

    QString m_strProgramDir;
    QTranslator m_programTranslator;
    QTranslator m_qtTranslator;
    int m_nLanguage = 0;
};

// Stores `nLanguage` under "Language" in config.ini; it takes effect at the next start.
void saveLanguageSetting(int nLanguage);

// The process-wide table of texts from the language's JSON table, filled by
// Translator::setLanguage() at start. GUI thread only.
TranslationTable &translationTable();
