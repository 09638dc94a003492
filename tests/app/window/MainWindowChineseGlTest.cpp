// A new user who switched the program to Simplified Chinese after a first start in English:
// the starter library's tool, group and material names, the work area's page button and the
// 3D view's status hint all speak Chinese at 1280 x 800, and nothing of the hint is cut.

#include "StarterWindowTest.h"

#include <schemeui/ProjectBasicInfoWidget.h>
#include <workarea/CutterPathDesignArea.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace fenrik::test {
namespace {

class MainWindowInChinese : public StarterWindowTest
{
};

QStringList treeTexts(QWidget *parent)
{
    QStringList texts;
    for (QTreeWidget *tree : parent->findChildren<QTreeWidget *>())
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            texts << (*it)->text(0);
    return texts;
}

TEST_P(MainWindowInChinese, StarterNamesPageButtonAndHintSpeakTheLanguage)
{
    // This start names the starter rows in its own language, as the program's start does.
    ASSERT_TRUE(
        StarterLibrary::prepareBundled(QStringLiteral("MainWidgetUI"), QStringLiteral("zh_CN")));
    CutterLibWgt::instance()->reloadGroups();
    window->reloadLibraryLists();

    EXPECT_EQ(child<QPushButton>("btnDesign")->text(), QStringLiteral("\u52a0\u5de5"));

    const QStringList groups = treeTexts(CutterLibWgt::instance());
    EXPECT_TRUE(groups.contains(QStringLiteral("\u5e73\u5e95\u94e3\u5200")))
        << groups.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(groups.contains(QStringLiteral("Flat End Mills")));

    {
        ModalDriver driver;
        ASSERT_NE(startProject(ModeVector2D), nullptr);
    }
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    QCoreApplication::processEvents();
    auto *material = window->findChild<QComboBox *>(QStringLiteral("cmbMaterial"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->currentText(), QStringLiteral("\u6728\u6750")) << "wood";

    shoot(QStringLiteral("work_area_after_switch"));

    // A first start on a 1280 x 800 screen opens the window at its default width, 1000. The
    // hint must fit there with room for the CJK fonts of other systems, which draw up to a
    // tenth wider than this one.
    window->resize(1000, 760);
    QCoreApplication::processEvents();
    auto *hint = window->findChild<QLabel *>(QStringLiteral("lblGraphSize"));
    ASSERT_NE(hint, nullptr);
    const QString full = hint->property("fullText").toString();
    EXPECT_FALSE(full.isEmpty());
    EXPECT_EQ(hint->text(), full) << "the hint is cut to " << hint->text().toStdString();
    // What the label draws fits it, in the font it draws with.
    EXPECT_LE(hint->fontMetrics().horizontalAdvance(hint->text()), hint->contentsRect().width());
    // The bar less its margins and the spacing between its three labels.
    const int room = hint->parentWidget()->contentsRect().width() - 16 - 2 * 24;
    EXPECT_LE(hint->fontMetrics().horizontalAdvance(full) * 11 / 10, room)
        << "room " << room << " for " << full.toStdString();
    shoot(QStringLiteral("work_area_first_start_width"));
}

// Chinese interface, the starter installed by an English start.
const StartLanguage kSwitched[] = {{1, "_zh_CN", ""}};
INSTANTIATE_TEST_SUITE_P(Switched, MainWindowInChinese, ::testing::ValuesIn(kSwitched));

} // namespace
} // namespace fenrik::test
