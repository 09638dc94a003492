#pragma once

// A shown window on a fresh profile whose library holds what the program's start installs,
// in the language of the start: a new user's first look at every page.

#include "WindowTestSupport.h"

#include <i18n/InterfaceFont.h>
#include <i18n/Translator.h>
#include <library/DatabaseControl.h>
#include <library/StarterLibrary.h>
#include <libraryui/CutterLibWgt.h>
#include <widgets/WidgetResources.h>
#include <workarea/DesignAreaController.h>

#include <QFont>

#include <QSqlDatabase>
#include <QThread>

namespace fenrik::test {

// A language the program runs in from its start, and the suffix of its pictures.
struct StartLanguage
{
    int language;
    const char *suffix;
    const char *starterNames;
};

inline const StartLanguage kStartLanguages[] = {{0, "", ""}, {1, "_zh_CN", "zh_CN"}};

inline void PrintTo(const StartLanguage &language, std::ostream *out)
{
    *out << (*language.suffix ? language.suffix + 1 : "en");
}

class StarterWindowTest : public WindowTest, public ::testing::WithParamInterface<StartLanguage>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        translator.setLanguage(GetParam().language);
        dropConnections();
        WindowTest::SetUp();
        // The program's look, given as the program's start gives it: once the window is
        // built, its style sheet and a font of the language's script.
        savedFont = QApplication::font();
        registerWidgetResources();
        qApp->setStyleSheet(programStyleSheet());
        applyInterfaceFont(GetParam().language);
        DatabaseControl(QStringLiteral("MainWidgetUI")).createOfficialTables();
        ASSERT_TRUE(StarterLibrary::installBundled(QStringLiteral("MainWidgetUI"),
                                                   QLatin1String(GetParam().starterNames)));
        CutterLibWgt::instance()->reloadGroups();
        window->reloadLibraryLists();
        window->resize(1280, 800);
        window->show();
        DesignAreaController::instance()->resetScene();
    }

    void TearDown() override
    {
        if (window && ProjectManager::instance()->isProjectOpen()) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        WindowTest::TearDown();
        qApp->setStyleSheet(QString());
        QApplication::setFont(savedFont);
        translator.setLanguage(0);
        dropConnections();
    }

    // Connections an earlier test left still point at its profile's folder.
    static void dropConnections()
    {
        const auto thread = reinterpret_cast<quintptr>(QThread::currentThread());
        const QStringList names{QStringLiteral("SyncThreadDB_") + QString::number(thread, 16),
                                QStringLiteral("MainWidgetUI"),
                                QLatin1String(QSqlDatabase::defaultConnection)};
        for (const QString &name : names)
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
    }

    // The window as the user sees it, into the screens folder under the name and the
    // language's suffix.
    void shoot(const QString &name) const
    {
        QCoreApplication::processEvents();
        saveScreenshot(window->grab(), name + QLatin1String(GetParam().suffix));
    }

    Translator translator{QCoreApplication::applicationDirPath()};
    QFont savedFont;
};

} // namespace fenrik::test
