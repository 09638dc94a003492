// A real board's files (gerbv's numpres example) imported into a board project in the shown
// window with the program's style sheet and font, and its layer-mapping page as the user sees
// it: a card per file with its name cut to fit, the cards still to be mapped marked, a click
// pointing a file out. Pictures in English and Simplified Chinese.

#include "StarterWindowTest.h"

#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <schemeui/SchemeSetUpPage.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/MiddleElideLabel.h>
#include <workarea/board/PCBLayerMappingPanel.h>

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace fenrik::test {
namespace {

const char *const kBoardFolder = "/usr/share/doc/gerbv/examples/numpres/";
const char *const kBoardFiles[] = {
    "numpres.pcb.output_componentmask.grb", "numpres.pcb.output_componentsilk.grb",
    "numpres.pcb.output_group1.grb",        "numpres.pcb.output_group2.grb",
    "numpres.pcb.output_plated-drill.grb",  "numpres.pcb.output_soldermask.grb",
};

bool near(const QColor &actual, const char *expected)
{
    const QColor want(QString::fromLatin1(expected));
    return qAbs(actual.red() - want.red()) <= 3 && qAbs(actual.green() - want.green()) <= 3 &&
           qAbs(actual.blue() - want.blue()) <= 3;
}

class MainWindowBoardMapping : public StarterWindowTest
{
};

TEST_P(MainWindowBoardMapping, ARealBoardsFilesAreMappedOnCardsInTheProgramsLook)
{
    for (const char *name : kBoardFiles)
        if (!QFile::exists(QLatin1String(kBoardFolder) + QLatin1String(name)))
            GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    CutterPathDesignArea *area = startProject(ModePCB);
    ASSERT_NE(area, nullptr);
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    for (const char *name : kBoardFiles) {
        ModalDriver driver({QLatin1String(kBoardFolder) + QLatin1String(name)});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        ASSERT_TRUE(waitUntil([area] { return !area->isImporting(); }, 60000)) << name;
    }
    const PcbProjectState &board = ProjectManager::instance()->projectData().pcbProject;
    ASSERT_EQ(board.sources.size(), int(std::size(kBoardFiles)));
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    QCoreApplication::processEvents();
    auto *stack = qobject_cast<QStackedWidget *>(area->sidePanel());
    ASSERT_NE(stack, nullptr);
    auto *panel = qobject_cast<PCBLayerMappingPanel *>(stack->currentWidget());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->rowCount(), int(std::size(kBoardFiles)));
    EXPECT_TRUE(near(panel->grab().toImage().pixelColor(3, 3), "#ffffff")) << "the white page";

    // Every name fits its card, cut in the middle where it must be.
    for (MiddleElideLabel *name : panel->findChildren<MiddleElideLabel *>("mappingFileName")) {
        EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(name->text()),
                  name->contentsRect().width())
            << name->fullText().toStdString();
        EXPECT_TRUE(name->fullText().startsWith("numpres.pcb.output_"));
    }
    // A card still to be mapped wears the warning border, a mapped one the quiet one.
    int marked = 0;
    for (QGroupBox *card : panel->findChildren<QGroupBox *>("mappingCard")) {
        const QImage picture = card->grab().toImage();
        const bool review = card->property("review").toBool();
        marked += review ? 1 : 0;
        EXPECT_TRUE(
            near(picture.pixelColor(0, picture.height() / 2), review ? "#efb100" : "#dfe3e8"))
            << card->property("sourceId").toString().toStdString();
        EXPECT_EQ(card->title().isEmpty(), !review);
    }
    RecordProperty("cards_to_map", marked);

    // A click on a file's name points it out and outlines its card.
    QGroupBox *first = panel->findChildren<QGroupBox *>("mappingCard").first();
    // Its border, three pixels in from the left: thicker, or blue, once chosen.
    const auto border = [first] {
        const QImage picture = first->grab().toImage();
        QList<QColor> colours;
        for (int x = 0; x < 3; ++x)
            colours << picture.pixelColor(x, picture.height() / 2);
        return colours;
    };
    const QList<QColor> before = border();
    QTest::mouseClick(first->findChild<MiddleElideLabel *>("mappingFileName"), Qt::LeftButton,
                      Qt::NoModifier, QPoint(2, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->selectedSourceId(), first->property("sourceId").toString());
    EXPECT_NE(border(), before);
    if (*GetParam().suffix)
        EXPECT_NE(panel->findChild<QLabel *>("labelTitle")->text(), "PCB Layer Mapping");
    shoot(QStringLiteral("board_layer_mapping"));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowBoardMapping, ::testing::ValuesIn(kStartLanguages));

} // namespace
} // namespace fenrik::test
