// The status bar under the 3D view of a window 1100 px wide, as on a small screen, with the
// program's look in English and in Simplified Chinese: with a part selected and the pointer
// over the view, the selection's position is read whole beside the mouse read-out, and the
// size beside them yields, shown whole as its tooltip. Pictures go to the screens folder.

#include "WindowTestSupport.h"

#include <i18n/InterfaceFont.h>
#include <i18n/Translator.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <widgets/WidgetResources.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QLabel>
#include <QMouseEvent>

#include <ostream>

namespace fenrik::test {
namespace {

struct Language
{
    int language;
    const char *name;
};

void PrintTo(const Language &language, std::ostream *out)
{
    *out << language.name;
}

class MainWindowStatusBar : public WindowTest, public ::testing::WithParamInterface<Language>
{
protected:
    void SetUp() override
    {
        translator.setLanguage(GetParam().language);
        WindowTest::SetUp();
        // The program's look: its style sheet and its interface font, 12 px before scaling.
        QFont font = savedFont;
        font.setPixelSize(12);
        QApplication::setFont(font);
        applyInterfaceFont(GetParam().language);
        registerWidgetResources();
        qApp->setStyleSheet(programStyleSheet());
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
    }

    QLabel *label(const char *name) const { return window->findChild<QLabel *>(name); }
    static QString whole(const QLabel *label) { return label->property("fullText").toString(); }

    const QFont savedFont = QApplication::font();
    Translator translator{QCoreApplication::applicationDirPath()};
};

TEST_P(MainWindowStatusBar, ASelectionsPositionIsReadWholeBesideTheMouseReadOut)
{
    window->resize(1100, 760);
    window->show();
    CutterPathDesignArea *area = nullptr;
    {
        ModalDriver driver;
        area = startProject(Mode3DModel);
    }
    ASSERT_NE(area, nullptr);
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    // A board of 300 x 200 x 18 off the origin: numbers as long as a user's.
    Scene *scene = DesignAreaController::instance()->scene();
    Mesh *part = scene->createCubeMesh(glm::vec3(0.0f), 300.0f, 200.0f, 18.0f);
    part->setPosition({-123.456f, 234.567f, -18.0f});
    ASSERT_TRUE(scene->attachToAxisNode(part));
    refreshWorldMatrices(part);
    part->updateBoundingBox();
    scene->selection = {part};
    Sigs::instance()->selectMeshes(scene->selection);
    QCoreApplication::processEvents();

    QLabel *position = label("lblGraphPos");
    QLabel *size = label("lblGraphSize");
    QLabel *readOut = label("lblMousePos");
    ASSERT_TRUE(position && size && readOut);
    ASSERT_TRUE(whole(position).contains(QStringLiteral("-123.456")))
        << whole(position).toStdString();
    // The pointer over the view: the read-out takes its room.
    auto *view = area->findChild<MainWidget *>();
    ASSERT_NE(view, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(view->width() / 2, view->height() / 2),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QCoreApplication::processEvents();
    ASSERT_TRUE(readOut->isVisible());
    // A point under the pointer, as the view's next frame reads it.
    if (Application *app = view->app()) {
        app->mouseWorldPoint = glm::vec4(-88.125f, 123.5f, -6.25f, 1.0f);
        app->mouseWorldPointValid = true;
        emit view->updateuistatus();
    }
    saveScreenshot(window->grab(),
                   QStringLiteral("status_bar_1100_") + QLatin1String(GetParam().name));

    EXPECT_EQ(position->text(), whole(position)) << "cut to " << position->text().toStdString();
    EXPECT_LE(position->fontMetrics().horizontalAdvance(position->text()),
              position->contentsRect().width());
    EXPECT_TRUE(position->toolTip().isEmpty());
    // The read-out beside it keeps the room of usual numbers.
    EXPECT_GE(readOut->width(), readOut->sizeHint().width());
    // The size yields and is whole as its tooltip.
    EXPECT_NE(size->text(), whole(size)) << "the bar is wide enough: the check checks nothing";
    EXPECT_EQ(size->toolTip(), whole(size));
    // In this order, apart, inside the bar.
    const QWidget *bar = position->parentWidget();
    EXPECT_LT(position->geometry().right(), size->geometry().left());
    EXPECT_LT(size->geometry().right(), readOut->geometry().left());
    EXPECT_LE(readOut->geometry().right(), bar->contentsRect().right());

    // The pointer gone, the size has the read-out's room.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(position->text(), whole(position));
    EXPECT_EQ(size->text(), whole(size));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowStatusBar,
                         ::testing::Values(Language{0, "en"}, Language{1, "zh_CN"}),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace fenrik::test
