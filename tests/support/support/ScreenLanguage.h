#pragma once

// For one screenshot test: the program's style sheet and, for "zh_CN", the Simplified
// Chinese table, both taken away again at the end of the scope. GUI tests linking widgets.

#include <widgets/WidgetResources.h>

#include <QApplication>
#include <QString>
#include <QTranslator>

namespace fenrik::test {

class ScreenLanguage
{
public:
    explicit ScreenLanguage(const QString &language)
    {
        registerWidgetResources();
        qApp->setStyleSheet(programStyleSheet());
        if (language == QLatin1String("zh_CN")) {
            m_loaded = m_translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm"));
            if (m_loaded)
                QCoreApplication::installTranslator(&m_translator);
        }
    }
    ~ScreenLanguage()
    {
        QCoreApplication::removeTranslator(&m_translator);
        qApp->setStyleSheet(QString());
    }
    ScreenLanguage(const ScreenLanguage &) = delete;
    ScreenLanguage &operator=(const ScreenLanguage &) = delete;

    // False when a table was asked for and could not be loaded.
    bool loaded(const QString &language) const
    {
        return language != QLatin1String("zh_CN") || m_loaded;
    }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

} // namespace fenrik::test
