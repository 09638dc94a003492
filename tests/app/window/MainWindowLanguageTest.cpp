// The window and its questions in the language chosen at start. The program's translations
// come embedded with the widget kit, as in the program.

#include "WindowTestSupport.h"

#include <app/internal/AboutWidget.h>
#include <i18n/Translator.h>
#include <project/ProjectManager.h>
#include <support/QtPrinters.h>

#include <QAction>
#include <QMenu>

namespace fenrik::test {
namespace {

struct Shown
{
    int language;
    // Texts of the window itself and, for No, of the widget kit's message box.
    const char *projectMenu;
    const char *newAction;
    const char *quitQuestion;
    const char *no;
    const char *aboutTitle;
};

const Shown kChinese[] = {
    {1, "项目", "新建", "退出|确定要退出此应用程序吗？", "否", "关于"},
    {2, "專案", "新增", "結束|確定要結束此應用程式嗎？", "否", "關於"},
};

class MainWindowLanguageTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The window made by the fixture was built in English; each case builds its own.
        delete window.data();
        AboutWidget::setSettingFolder(files.path());
    }
    void TearDown() override
    {
        AboutWidget::setSettingFolder(QString());
        WindowTest::TearDown();
    }
};

// Switching the language once translated only the widget kit: the window asked in English
// and answered with Chinese buttons.
TEST_F(MainWindowLanguageTest, WindowMenusAndQuestionsShowTheChosenLanguage)
{
    for (const Shown &c : kChinese) {
        SCOPED_TRACE(c.language);
        setConfigValue("Language", c.language);
        // As at start: the stored language is installed before the window is built.
        Translator translator(files.path());
        translator.loadLanguage();
        window = new MainWindow(*ProjectManager::instance(), &translator);

        EXPECT_EQ(child<QMenu>("menuProject")->title(), QString::fromUtf8(c.projectMenu));
        EXPECT_EQ(child<QAction>("actionNew")->text(), QString::fromUtf8(c.newAction));
        {
            ModalDriver driver({ModalDriver::kClose});
            child<QAction>("actionAbout")->trigger();
            EXPECT_EQ(driver.seen, QStringList(QString::fromUtf8(c.aboutTitle) + QLatin1Char('|')));
        }
        {
            // Answered by the kit's translated No: the window stays.
            ModalDriver driver({QString::fromUtf8(c.no)});
            EXPECT_FALSE(window->close());
            EXPECT_EQ(driver.seen, QStringList(QString::fromUtf8(c.quitQuestion)));
            EXPECT_EQ(driver.unanswered, 0);
        }
        delete window.data();
        flushDeletes();
    }
}

} // namespace
} // namespace fenrik::test
