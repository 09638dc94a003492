// The operations list: records added from templates, copied, deleted and reordered in the
// design item, the cards' quick edits and the requests it relays.
#include "OperationsTestSupport.h"
#include "../project/ProjectTestSupport.h"

#include <operations/AddKnifeTypeDlg.h>
#include <operations/CutterCmbWgt.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <operations/OperationCatalogue.h>
#include <selection/ChooseObjBtnWgt.h>

#include <project/PathType.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Pocket2DPath.h>

#include <support/TempAppData.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QToolButton>

#include <optional>

namespace opstest {
namespace {

class KnifePathControlTest : public ProjectFixture
{
protected:
    void writeTemplate(const QString &file, const QJsonObject &obj)
    {
        appData.writeFile(QStringLiteral("PrjPathConfig/") + file, QJsonDocument(obj).toJson());
    }
    static QJsonObject toolJson(const QString &id, int number)
    {
        Tool tool = makeTool(id, QStringLiteral("Mill ") + id, 1, number);
        return tool.toJson();
    }
    QList<Paths *> records() { return item()->getPathList(); }

    KnifePathControl panel{*manager};
};

TEST_F(KnifePathControlTest, AddedRecordIsNamedByItsToolsAndBecomesTheActiveCard)
{
    Pocket2DPath pocket;
    QJsonObject obj = pocket.toJson();
    obj.insert(QStringLiteral("tools"), QJsonArray{toolJson("a", 1), toolJson("b", 2)});
    writeTemplate(QStringLiteral("Pocket2DPath.json"), obj);
    QList<Paths *> active;
    QObject::connect(&panel, &KnifePathControl::sigActivePathChanged,
                     [&](Paths *p) { active.append(p); });

    panel.sltAddCutterPath(PathType::kPocket2D, {"m1", "m2"});
    ASSERT_EQ(records().size(), 1);
    Paths *record = records().first();
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T1,2]2D Pocket"));
    EXPECT_EQ(record->getSelectedMeshes(), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(record->getSelectObjCount(), 2);
    EXPECT_EQ(record->getPathState(), 0);
    EXPECT_TRUE(QString::fromStdString(record->getId()).startsWith('{'));
    ASSERT_NE(panel.activeCard(), nullptr);
    EXPECT_EQ(panel.activeCard()->pathInfo(), record);
    EXPECT_EQ(active, QList<Paths *>{record});
    EXPECT_TRUE(manager->isProjectModified());

    panel.sltAddCutterPath(PathType::kContour2D, {});
    ASSERT_EQ(records().size(), 2);
    EXPECT_EQ(records().at(1)->getPathName(), QStringLiteral("2D Contour"));
    EXPECT_EQ(panel.cards().at(1)->seqNum(), QStringLiteral("#2"));
}

TEST_F(KnifePathControlTest, EveryKnownCodeAddsARecordOfThatType)
{
    for (int type = Paths::kFirstType; type <= Paths::kLastType; ++type) {
        panel.sltAddCutterPath(type, {});
        ASSERT_EQ(records().size(), type + 1);
        EXPECT_EQ(records().last()->getType(), type);
    }
    // The four-axis job without either template still takes its three tools.
    EXPECT_EQ(records().at(PathType::kRotation4D)->getTools().size(), 3);
}

TEST_F(KnifePathControlTest, UnknownCodeChangesNothing)
{
    panel.sltAddCutterPath(99, {});
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(panel.cards().isEmpty());
    EXPECT_FALSE(manager->isProjectModified());
}

TEST_F(KnifePathControlTest, FourAxisProjectFitsDepthsAndHeightsToTheStock)
{
    struct Case
    {
        int shape;
        double width, height, diameter;
        float radius;
    };
    const Case cases[] = {{0, 1, 1, 40, 20.0f}, {1, 30, 40, 99, 25.0f}};
    ProjectData &project = manager->projectData();
    project.b4DType = true;
    for (const Case &c : cases) {
        project.stStockInfo.StockShape = c.shape;
        project.stStockInfo.width = c.width;
        project.stStockInfo.height = c.height;
        project.stStockInfo.diameter = c.diameter;
        EXPECT_FLOAT_EQ(OperationCatalogue::fourAxisStockRadius(c.shape, c.width, c.height,
                                                                 c.diameter),
                        c.radius);
        for (int type : {int(PathType::kPocket2D), int(PathType::kChamfer2D)}) {
            auto fresh = Paths::createForType(type);
            panel.sltAddCutterPath(type, {});
            Paths *record = records().last();
            EXPECT_FLOAT_EQ(float(record->depth().getStartDepth()), -c.radius);
            const double lowered = type == PathType::kChamfer2D ? 0.0 : c.radius;
            EXPECT_NEAR(record->depth().getEndDepth(), fresh->depth().getEndDepth() - lowered,
                        1e-5);
            EXPECT_FLOAT_EQ(float(record->getSafePosition().getSafeZ()), c.radius + 3.0f);
            EXPECT_FLOAT_EQ(float(record->getSafePosition().getStartZ()), c.radius + 3.0f);
        }
    }
}

// A list on a project of its own makes the new record from that project: fitted to its
// four-axis stock and its tools numbered against its records; the shared project is neither.
TEST_F(KnifePathControlTest, ARecordAddedOnItsOwnProjectFollowsThatProject)
{
    Pocket2DPath pocket;
    QJsonObject obj = pocket.toJson();
    obj.insert(QStringLiteral("tools"), QJsonArray{toolJson("a", 1)});
    writeTemplate(QStringLiteral("Pocket2DPath.json"), obj);
    addRecord(std::make_unique<Pocket2DPath>())->addTool(new Tool(makeTool("a", "Mill a", 1, 4)));

    fenrik::test::FreshProjectManager own;
    ProjectData &data = own.projectData();
    data.designItems[0] = std::make_unique<DesignItem>();
    data.b4DType = true;
    data.stStockInfo.StockShape = 0;
    data.stStockInfo.diameter = 40;
    Paths *held = new Pocket2DPath();
    held->addTool(new Tool(makeTool("a", "Mill a", 1, 6)));
    data.designItems[0]->setPathList({held});

    KnifePathControl list{own};
    list.sltAddCutterPath(PathType::kPocket2D, {});
    const QList<Paths *> made = data.designItems[0]->getPathList();
    ASSERT_EQ(made.size(), 2);
    Paths *record = made.last();
    ASSERT_EQ(record->getTools().size(), 1);
    EXPECT_EQ(record->getTools().first()->getToolNumber(), 6);
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T6]2D Pocket"));
    EXPECT_FLOAT_EQ(float(record->depth().getStartDepth()), -20.0f);
    EXPECT_FLOAT_EQ(float(record->getSafePosition().getSafeZ()), 23.0f);
    EXPECT_EQ(records().size(), 1);
}

TEST_F(KnifePathControlTest, CopyGetsANewIdAndTheActiveCard)
{
    panel.sltAddCutterPath(PathType::kDrill2D, {"hole"});
    Paths *source = records().first();
    source->setPathState(1);
    panel.sltCopyPathInfoWgt(source);
    ASSERT_EQ(records().size(), 2);
    Paths *copy = records().at(1);
    EXPECT_NE(copy->getId(), source->getId());
    EXPECT_EQ(copy->getPathName(), source->getPathName());
    EXPECT_EQ(copy->getPathState(), 0);
    EXPECT_EQ(panel.activeCard()->pathInfo(), copy);
}

TEST_F(KnifePathControlTest, DeletingTheActiveCardTellsTheWorkAreaThenClearsTheActiveRecord)
{
    answerYes = true;
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    Paths *record = records().first();
    const std::string id = record->getId();
    QStringList order;
    QObject::connect(&panel, &KnifePathControl::sigDeletePath, [&](std::string deleted) {
        order << QStringLiteral("delete ") + QString::fromStdString(deleted);
        // The work area frees the record before the emission returns.
        QList<Paths *> list = item()->getPathList();
        list.removeOne(record);
        item()->setPathList(list);
        delete record;
    });
    QObject::connect(&panel, &KnifePathControl::sigActivePathChanged,
                     [&](Paths *p) { order << (p ? QStringLiteral("active") : QStringLiteral("none")); });
    QObject::connect(&panel, &KnifePathControl::sigUpdateCutterPathSeqNum,
                     [&] { order << QStringLiteral("seq"); });
    panel.findPathCard(id)->findChild<QPushButton *>("btnImgDelPath")->click();
    EXPECT_EQ(order, (QStringList{QStringLiteral("delete ") + QString::fromStdString(id),
                                  QStringLiteral("none"), QStringLiteral("seq")}));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(panel.cards().isEmpty());
    EXPECT_EQ(panel.activeCard(), nullptr);
}

TEST_F(KnifePathControlTest, DeleteWithoutAWorkAreaStillFreesTheRecord)
{
    answerYes = true;
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    manager->setCurrentPath(records().first());
    panel.cards().first()->findChild<QPushButton *>("btnImgDelPath")->click();
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(manager->currentPath(), nullptr);
}

TEST_F(KnifePathControlTest, DeleteThatTheUserDeclinesKeepsTheCard)
{
    answerYes = false;
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    int deletes = 0;
    QObject::connect(&panel, &KnifePathControl::sigDeletePath, [&](std::string) { ++deletes; });
    panel.cards().first()->findChild<QPushButton *>("btnImgDelPath")->click();
    EXPECT_EQ(deletes, 0);
    EXPECT_EQ(records().size(), 1);
}

// A language switch while the list is shown reaches its texts; the back face is a face.
TEST_F(KnifePathControlTest, TextsFollowALanguageChangeWhileShown)
{
    const auto text = [&](const char *name) {
        auto *button = panel.findChild<QAbstractButton *>(QLatin1String(name));
        return button ? button->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text("btnTxtAddPath"), QStringLiteral("Add Toolpath"));
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    // The change reaches windows as a posted event.
    QCoreApplication::processEvents();
    EXPECT_EQ(text("btnTxtAddPath"), QStringLiteral("添加刀路"));
    EXPECT_EQ(text("btnBack"), QStringLiteral("背面"));
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("btnTxtAddPath"), QStringLiteral("Add Toolpath"));
    EXPECT_EQ(text("btnBack"), QStringLiteral("Back"));
}

TEST(KnifePathControlOrder, MovedRowsGiveTheNewMachiningOrder)
{
    auto a = Paths::createForType(0), b = Paths::createForType(0), c = Paths::createForType(0),
         d = Paths::createForType(0);
    const QList<Paths *> abcd{a.get(), b.get(), c.get(), d.get()};
    struct Case
    {
        int start, end, row;
        QList<Paths *> expected;
    };
    const Case cases[] = {
        {3, 3, 0, {d.get(), a.get(), b.get(), c.get()}},
        {0, 0, 4, {b.get(), c.get(), d.get(), a.get()}},
        {1, 2, 0, {b.get(), c.get(), a.get(), d.get()}},
        {2, 1, 0, abcd}, // end before start
        {0, 0, 5, abcd}, // beyond the end
        {1, 1, 2, abcd}, // onto itself
        {-1, 0, 2, abcd},
    };
    for (const Case &k : cases)
        EXPECT_EQ(KnifePathControl::computeMovedOrder(abcd, k.start, k.end, k.row), k.expected)
            << k.start << ".." << k.end << " -> " << k.row;
}

TEST_F(KnifePathControlTest, QuickEditWritesTheRecordAndMarksItStale)
{
    panel.sltAddCutterPath(PathType::kPocket3D, {});
    Paths *record = records().first();
    record->setPathState(1);
    manager->setProjectModified(false);
    KnifePathDragWdg *card = panel.cards().first();
    card->setPathState(1);
    auto *endDepth = card->findChild<UnitDoubleSpinBox *>("dspbEndDepth");
    ASSERT_NE(endDepth, nullptr);
    endDepth->setValue(-4.25);
    EXPECT_EQ(record->depth().getEndDepth(), -4.25);
    EXPECT_EQ(record->getPathState(), 0);
    EXPECT_TRUE(manager->isProjectModified());
}

TEST_F(KnifePathControlTest, ThreeAxisProjectWithoutDesignItemOffersNothing)
{
    manager->projectData().designItems.clear();
    EXPECT_TRUE(panel.collectPathsByFace().isEmpty());
    SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Accepted); };
    int previews = 0;
    QObject::connect(&panel, &KnifePathControl::sigPreviewPath, [&](QList<Paths *>) { ++previews; });
    panel.findChild<QPushButton *>("btnTxtMainPrevierPath")->click();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("No path selected!")});
}

TEST_F(KnifePathControlTest, FourAxisFacesCarryTheirRotaryAngles)
{
    ProjectData &project = manager->projectData();
    project.b4DType = true;
    const double angles[] = {0.0, 180.0, 270.0, 90.0};
    for (int face = 0; face < 4; ++face) {
        project.designItems[face] = std::make_unique<DesignItem>();
        project.emCurMachiningAngle = face;
        panel.sltAddCutterPath(PathType::kRelief3D, {});
    }
    const QMap<int, QList<Paths *>> byFace = panel.collectPathsByFace();
    ASSERT_EQ(byFace.size(), 4);
    for (int face = 0; face < 4; ++face) {
        ASSERT_EQ(byFace.value(face).size(), 1);
        EXPECT_EQ(byFace.value(face).first()->getPathAngle(), angles[face]);
    }
}

TEST_F(KnifePathControlTest, SendBeforeAPreviewAsksFirst)
{
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    records().first()->setPathState(1);
    SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Accepted); };
    int previews = 0, sends = 0;
    QObject::connect(&panel, &KnifePathControl::sigPreviewPath, [&](QList<Paths *>) { ++previews; });
    QObject::connect(&panel, &KnifePathControl::sigExportToolPaths, [&](QList<Paths *>) { ++sends; });
    auto *send = panel.findChild<QPushButton *>("btnTxtMainExportPath");
    choiceAnswer = -1; // closed: nothing
    send->click();
    EXPECT_EQ(previews + sends, 0);
    choiceAnswer = 1; // send anyway
    send->click();
    EXPECT_EQ(sends, 1);
    choiceAnswer = 0; // preview
    send->click();
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(panel.needPreview());
    send->click(); // previewed: no question
    EXPECT_EQ(sends, 2);
}

TEST_F(KnifePathControlTest, RecalculateSendsEveryRecordInOrder)
{
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    panel.sltAddCutterPath(PathType::kContour2D, {});
    QList<Paths *> sent;
    bool shown = false;
    QObject::connect(&panel, &KnifePathControl::sigRecalculatePaths, [&](QList<Paths *> l) { sent = l; });
    QObject::connect(&panel, &KnifePathControl::sigChangDisplayState, [&](bool s) { shown = s; });
    panel.findChild<QPushButton *>("btnTxtReCalcPath")->click();
    EXPECT_EQ(sent, records());
    EXPECT_TRUE(shown);
}

TEST_F(KnifePathControlTest, AddDialogAddsTheClickedType)
{
    AddKnifeTypeDlg dialog;
    dialog.vecCurSelectMeshes = {"outline"};
    QObject::connect(&dialog, &AddKnifeTypeDlg::sigAddCutterPath, &panel,
                     &KnifePathControl::sltAddCutterPath);
    for (int type : {5, 15, 17})
        EXPECT_EQ(dialog.typeButton(type), nullptr) << type;
    // Three cards a row: the eight 2D cards fill three rows, the last one two.
    std::vector<int> rowsOf2D;
    for (int type : {0, 1, 2, 9, 13, 4, 3, 16}) {
        QToolButton *button = dialog.typeButton(type);
        ASSERT_NE(button, nullptr) << type;
        for (QGridLayout *grid : dialog.findChildren<QGridLayout *>()) {
            const int at = grid->indexOf(button);
            if (at < 0)
                continue;
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            EXPECT_LT(column, 3) << type;
            rowsOf2D.push_back(row);
        }
    }
    EXPECT_EQ(rowsOf2D, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2}));
    dialog.typeButton(PathType::kContour2D)->click();
    dialog.typeButton(PathType::kContour3D)->click();
    ASSERT_EQ(records().size(), 2);
    EXPECT_EQ(records().at(0)->getSelectedMeshes(), std::vector<std::string>{"outline"});
    // The 3D operations find their objects in the models.
    EXPECT_TRUE(records().at(1)->getSelectedMeshes().empty());
}

TEST_F(KnifePathControlTest, EveryAddDialogCardShowsItsOperationsPicture)
{
    AddKnifeTypeDlg dialog;
    for (int type : {0, 1, 2, 9, 13, 4, 3, 16, 6, 7, 8, 10, 14, 12, 11}) {
        QToolButton *button = dialog.typeButton(type);
        ASSERT_NE(button, nullptr) << type;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << type;
        // A picture that is not shipped gives an icon with nothing to draw.
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        ASSERT_FALSE(picture.isNull()) << type;
        // Line art: a drawing, not one flat colour.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 4) << type;
    }
}

TEST_F(KnifePathControlTest, PressOnACardMakesItActiveAndTheProjectsCurrentRecord)
{
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    panel.sltAddCutterPath(PathType::kContour2D, {});
    KnifePathDragWdg *first = panel.cards().first();
    ASSERT_EQ(panel.activeCard(), panel.cards().at(1));
    QList<Paths *> active;
    QObject::connect(&panel, &KnifePathControl::sigActivePathChanged,
                     [&](Paths *p) { active.append(p); });
    QTest::mousePress(first->findChild<QWidget *>("widget_knifePathContr"), Qt::LeftButton);
    EXPECT_EQ(panel.activeCard(), first);
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(panel.cards().at(1)->isActive());
    EXPECT_EQ(active, QList<Paths *>{first->pathInfo()});
    EXPECT_EQ(manager->currentPath(), first->pathInfo());
}

TEST_F(KnifePathControlTest, NamesFromSharedProjectsAreNotRenderedAsRichText)
{
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    Paths *record = records().first();
    record->setPathName(QStringLiteral("<b>bold</b>"));
    panel.sltUpdatePathListName();
    QWidget *header = panel.cards().first()->findChild<QWidget *>("widget_knifePathContr");
    EXPECT_EQ(header->toolTip(), QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"));
}

} // namespace
} // namespace opstest

namespace opstest {
namespace {

class CardToolRows : public KnifePathControlTest
{
protected:
    Paths *pocketWithTools()
    {
        panel.sltAddCutterPath(PathType::kPocket2D, {});
        Paths *record = records().first();
        record->clearTools();
        record->addTool(new Tool(makeTool("a", "A", 1, 1)));
        record->addTool(new Tool(makeTool("b", "B", 1, 3)));
        record->setPathName(QStringLiteral("[T1,3]Pocket-2"));
        record->setPathState(1);
        return record;
    }
    void choose(KnifePathDragWdg *card, int row, const Tool &tool)
    {
        card->setPathInfo(card->pathInfo());
        CutterCmbWgt *cell = card->toolRows().at(row);
        QMetaObject::invokeMethod(cell, "sigCutterChanged", Q_ARG(Tool, tool));
    }
};

TEST_F(CardToolRows, ReplacedToolKeepsAFreeNumberOrTakesTheProjectsNumber)
{
    Paths *record = pocketWithTools();
    auto elsewhere =
        OperationCatalogue::createFromTemplate(manager->projectData(), PathType::kDrill2D, {}, 0);
    elsewhere->addTool(new Tool(makeTool("e", "E", 1, 5)));
    addRecord(std::move(elsewhere));
    KnifePathDragWdg *card = panel.findPathCard(record->getId());
    int changes = 0;
    QObject::connect(card, &KnifePathDragWdg::sigToolNumberChanged, [&] { ++changes; });

    choose(card, 1, makeTool("n", "New", 1, 9));
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T1,3]Pocket-2"));
    EXPECT_EQ(record->getTools().at(1)->getId(), QStringLiteral("n"));
    EXPECT_EQ(record->getPathState(), 0);
    EXPECT_TRUE(manager->isProjectModified());

    choose(card, 1, makeTool("e", "E", 1, 0));
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T1,5]Pocket-2"));
    EXPECT_EQ(changes, 2);
}

// A card on a project of its own numbers a chosen tool against that project's records.
TEST_F(CardToolRows, AChosenToolTakesTheNumberItHasInTheCardsProject)
{
    addRecord(std::make_unique<Pocket2DPath>())->addTool(new Tool(makeTool("e", "E", 1, 5)));
    fenrik::test::FreshProjectManager own;
    own.projectData().designItems[0] = std::make_unique<DesignItem>();
    Paths *elsewhere = new Pocket2DPath();
    elsewhere->addTool(new Tool(makeTool("e", "E", 1, 8)));
    Paths *record = new Pocket2DPath();
    record->addTool(new Tool(makeTool("a", "A", 1, 1)));
    record->setPathName(QStringLiteral("[T1]Pocket"));
    own.projectData().designItems[0]->setPathList({elsewhere, record});

    KnifePathControl list{own};
    list.rebuildPathCards();
    KnifePathDragWdg *card = list.findPathCard(record->getId());
    ASSERT_NE(card, nullptr);
    choose(card, 0, makeTool("e", "E", 1, 0));
    EXPECT_EQ(record->getTools().at(0)->getToolNumber(), 8);
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T8]Pocket"));
}

// A fresh V-tool card showed an empty tool box that did nothing on a click; the section is
// there once the operation has a tool.
TEST_F(CardToolRows, TheToolSectionShowsOnlyWithATool)
{
    panel.sltAddCutterPath(PathType::kVTool, {});
    Paths *record = records().first();
    record->clearTools();
    KnifePathDragWdg *card = panel.findPathCard(record->getId());
    ASSERT_NE(card, nullptr);
    card->setPathInfo(record);
    auto *list = card->findChild<QListWidget *>(QStringLiteral("lwCutterList"));
    auto *title = card->findChild<QLabel *>(QStringLiteral("label_2"));
    ASSERT_TRUE(list && title);
    EXPECT_TRUE(card->toolRows().isEmpty());
    EXPECT_FALSE(list->isVisibleTo(card));
    EXPECT_FALSE(title->isVisibleTo(card));
    const int bare = card->height();

    record->addTool(new Tool(makeTool("v", "V-bit 30", 2, 1)));
    card->setPathInfo(record);
    ASSERT_EQ(card->toolRows().size(), 1);
    EXPECT_TRUE(list->isVisibleTo(card));
    EXPECT_TRUE(title->isVisibleTo(card));
    EXPECT_GT(card->height(), bare);
}

TEST_F(CardToolRows, RowWithoutAToolAboveStillChangesItsOwnTool)
{
    Paths *record = pocketWithTools();
    QList<Tool *> tools = record->getTools();
    tools.prepend(nullptr); // a tool the rows skip
    record->setTools(tools);
    KnifePathDragWdg *card = panel.findPathCard(record->getId());
    card->setPathInfo(record);
    ASSERT_EQ(card->toolRows().size(), 2);
    choose(card, 0, makeTool("x", "X", 1, 0));
    // The first row shows tool "a" at index 1: that is the one replaced.
    EXPECT_EQ(record->getTools().at(1)->getId(), QStringLiteral("x"));
    EXPECT_EQ(record->getTools().at(2)->getId(), QStringLiteral("b"));
}

TEST_F(CardToolRows, DecliningTheSharedNumberKeepsEverything)
{
    Paths *record = pocketWithTools();
    auto other =
        OperationCatalogue::createFromTemplate(manager->projectData(), PathType::kDrill2D, {}, 0);
    other->addTool(new Tool(makeTool("q", "Q", 1, 1)));
    other->addTool(new Tool(makeTool("r", "R", 1, 3)));
    addRecord(std::move(other));
    answerYes = false;
    KnifePathDragWdg *card = panel.findPathCard(record->getId());
    const QJsonObject before = record->toJson();
    // Tool "q" carries number 1 elsewhere, which "a" of this record also has.
    choose(card, 1, makeTool("q", "Q", 1, 0));
    EXPECT_EQ(record->toJson(), before);
    EXPECT_EQ(card->toolRows().at(1)->currentCutter().getId(), QStringLiteral("b"));
}

// A tool row offers its tool's library group and, through its edit button, any tool of the
// library: without them a card or scheme item whose tool was not recommended could never get
// one (its drop-down held "None" alone).
class ToolRow : public CardToolRows
{
protected:
    void SetUp() override
    {
        CardToolRows::SetUp();
        CutterCmbWgt::compatibleTools() = [this](const Tool &tool) {
            asked << tool.getId();
            return group;
        };
    }
    void TearDown() override
    {
        CutterCmbWgt::compatibleTools() = nullptr;
        CardToolRows::TearDown();
    }
    // The library answers the next pick with `tool` (or is cancelled without one).
    void libraryChooses(const std::optional<Tool> &tool)
    {
        SectionModals::chooseTool() = [tool](QWidget *, const Tool *, Tool &chosen) {
            if (tool)
                chosen = *tool;
            return tool.has_value();
        };
    }
    static QStringList entries(CutterCmbWgt &row)
    {
        QStringList names;
        auto *combo = row.findChild<QComboBox *>(QStringLiteral("cmbCutter"));
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        return names;
    }
    static void edit(CutterCmbWgt &row)
    {
        row.findChild<QPushButton *>(QStringLiteral("btnImgEdit"))->click();
    }

    QList<Tool> group;
    QStringList asked;
};

TEST_F(ToolRow, TheEditButtonTakesAnyLibraryToolWithItsGroup)
{
    CutterCmbWgt row;
    Tool none;
    none.setId(QString());
    row.resetCutterList(none, {});
    ASSERT_EQ(entries(row), QStringList({"None"}));
    QSignalSpy changed(&row, &CutterCmbWgt::sigCutterChanged);
    group = {makeTool("f4", "Flat 4", 1, 0), makeTool("f6", "Flat 6", 1, 0)};
    Tool chosen = makeTool("f6", "Flat 6", 1, 0);
    chosen.setFeedrate(900);
    libraryChooses(chosen);
    edit(row);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().value<Tool>().getId(), "f6");
    EXPECT_EQ(asked, QStringList({"f6"}));
    EXPECT_EQ(entries(row), QStringList({"Flat 4", "Flat 6"}));
    EXPECT_EQ(row.currentCutter().getId(), "f6");
    EXPECT_EQ(row.currentCutter().getFeedrate(), 900) << "the library's cutting values stay";

    // A cancelled library changes nothing.
    libraryChooses(std::nullopt);
    edit(row);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(row.currentCutter().getId(), "f6");
}

TEST_F(ToolRow, AThreadOperationsRowTakesThreadToolsOnly)
{
    auto thread =
        OperationCatalogue::createFromTemplate(manager->projectData(), PathType::kThread2D, {}, 0);
    CutterCmbWgt row(nullptr, thread.get());
    QSignalSpy changed(&row, &CutterCmbWgt::sigCutterChanged);
    libraryChooses(makeTool("f6", "Flat 6", 1, 0));
    edit(row);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(warnings, QStringList({"Only thread tools can be selected for thread tool paths!"}));
    libraryChooses(makeTool("t1", "Thread M6", 6, 0));
    edit(row);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(row.currentCutter().getId(), "t1");
}

TEST_F(ToolRow, ACardsRowOffersItsToolsGroup)
{
    Paths *record = pocketWithTools();
    group = {makeTool("a", "A", 1, 0), makeTool("a2", "A2", 1, 0)};
    KnifePathDragWdg *card = panel.findPathCard(record->getId());
    card->setPathInfo(record);
    ASSERT_EQ(card->toolRows().size(), 2);
    EXPECT_EQ(entries(*card->toolRows().at(0)), QStringList({"A", "A2"}));
}

} // namespace
} // namespace opstest

namespace opstest {
namespace {

TEST_F(KnifePathControlTest, ShowAllAndCollapseAllReachEveryCard)
{
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    panel.sltAddCutterPath(PathType::kContour2D, {});
    QList<std::string> hidden;
    QObject::connect(&panel, &KnifePathControl::sigIsShowCutterPath,
                     [&](std::string id, std::vector<int> indices, bool show) {
                         EXPECT_EQ(indices, std::vector<int>{0});
                         if (!show)
                             hidden.append(id);
                     });
    panel.findChild<QCheckBox *>("chkIsShow")->click();
    ASSERT_EQ(hidden.size(), 2);
    for (Paths *record : records())
        EXPECT_FALSE(record->getShowState());

    // Both boxes say what they do: the one beside the list's title on hovering, the other
    // by its label.
    EXPECT_FALSE(panel.findChild<QCheckBox *>("chkIsShow")->toolTip().isEmpty());
    auto *expand = panel.findChild<QCheckBox *>("chkAllExpand");
    EXPECT_EQ(expand->text(), QStringLiteral("Expand all"));
    expand->click();
    for (KnifePathDragWdg *card : panel.cards())
        EXPECT_TRUE(card->isCollapsed());
    expand->click();
    for (KnifePathDragWdg *card : panel.cards())
        EXPECT_FALSE(card->isCollapsed());
}

TEST_F(KnifePathControlTest, FaceButtonShowsTheOperationsOfThatFace)
{
    ProjectData &project = manager->projectData();
    project.designItems[1] = std::make_unique<DesignItem>();
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    project.emCurMachiningAngle = 1;
    panel.sltAddCutterPath(PathType::kContour2D, {});
    panel.sltAddCutterPath(PathType::kChamfer2D, {});
    project.emCurMachiningAngle = 0;
    panel.rebuildPathCards();
    ASSERT_EQ(panel.cards().size(), 1);
    int face = -1;
    QObject::connect(&panel, &KnifePathControl::sigCurMachiningAngleChanged, [&](int f) { face = f; });
    auto *bottom = panel.findChild<QPushButton *>("btnBottom");
    ASSERT_FALSE(bottom->isHidden());
    EXPECT_TRUE(panel.findChild<QPushButton *>("btnFront")->isHidden());
    bottom->click();
    EXPECT_EQ(face, 1);
    EXPECT_EQ(project.emCurMachiningAngle, 1);
    EXPECT_EQ(panel.cards().size(), 2);
}

} // namespace
} // namespace opstest

namespace opstest {
namespace {

TEST_F(KnifePathControlTest, AutoTabOnACardStartsFromTheDefaultTabs)
{
    panel.sltAddCutterPath(PathType::kContour2D, {});
    auto *record = static_cast<Contour2DPath *>(records().first());
    record->setPathState(1);
    QCheckBox *autoTab = panel.cards().first()->findChild<QCheckBox *>("chkSwitch_AutoTab");
    ASSERT_NE(autoTab, nullptr);
    autoTab->click();
    PathTabs tabs = record->getTabs();
    EXPECT_EQ(tabs.getSupportTabs(), 1);
    EXPECT_EQ(tabs.getTabsShape(), 0);
    EXPECT_EQ(tabs.getTabsLayout(), 1);
    EXPECT_EQ(tabs.getTabsWidth(), 8.0);
    EXPECT_EQ(tabs.getTabsHeight(), 1.5);
    EXPECT_EQ(tabs.tabsAutoNums, 4);
    EXPECT_EQ(record->getPathState(), 0);
    record->setPathState(1);
    autoTab->click();
    // Off is an edit too: the old toolpath cut tabs the record no longer has.
    EXPECT_EQ(record->getTabs().getSupportTabs(), 0);
    EXPECT_EQ(record->getPathState(), 0);
}

} // namespace
} // namespace opstest

namespace opstest {
namespace {

TEST_F(KnifePathControlTest, CardChooserStartsTheChoiceAndTakesThePicksOfItsRecordOnly)
{
    panel.sltAddCutterPath(PathType::kPocket2D, {"m1"});
    panel.sltAddCutterPath(PathType::kContour2D, {});
    Paths *pocket = records().at(0);
    Paths *contour = records().at(1);
    pocket->setPathState(1);
    KnifePathDragWdg *pocketCard = panel.findPathCard(pocket->getId());
    ASSERT_NE(pocketCard, nullptr);
    ASSERT_NE(pocketCard->chooser(), nullptr);
    EXPECT_EQ(pocketCard->chooser()->objectName(), QStringLiteral("wgtChooseObj"));
    EXPECT_EQ(pocketCard->chooser()->chosenCount(), 1) << "the stored choice is shown";

    QWidget *receiver = nullptr;
    QObject::connect(&panel, &KnifePathControl::sigStartChooseObj,
                     [&](const std::vector<std::string> &, QWidget *w, int) { receiver = w; });
    panel.setActiveCard(panel.findPathCard(contour->getId()));
    emit pocketCard->sigStartChooseObj({"m1"}, pocketCard->chooser(), 0);
    EXPECT_EQ(receiver, pocketCard->chooser());
    EXPECT_EQ(panel.activeCard(), pocketCard);
    EXPECT_EQ(manager->currentPath(), pocket);
    EXPECT_EQ(panel.choosingPathId(), pocket->getId());

    manager->setProjectModified(false);
    panel.setChosenObjects({"m1", "m2"}, 2, true);
    EXPECT_EQ(pocket->getSelectedMeshes(), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(pocket->getSelectObjCount(), 2);
    EXPECT_EQ(pocket->getPathState(), 0) << "new objects make the toolpath stale";
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_TRUE(panel.choosingPathId().empty());
    EXPECT_TRUE(contour->getSelectedMeshes().empty());

    // After the end, picks go to no card.
    panel.setChosenObjects({"m3"}, 1, true);
    EXPECT_EQ(pocket->getSelectObjCount(), 2);
}

TEST_F(KnifePathControlTest, PicksForADeletedOperationGoNowhere)
{
    panel.sltAddCutterPath(PathType::kPocket2D, {});
    KnifePathDragWdg *card = panel.cards().first();
    emit card->sigStartChooseObj({}, card->chooser(), 0);
    ASSERT_FALSE(panel.choosingPathId().empty());
    QList<Paths *> none;
    Paths *record = records().first();
    item()->setPathList(none);
    panel.rebuildPathCards();
    delete record;
    panel.setChosenObjects({"m1"}, 1, true);
    EXPECT_TRUE(panel.choosingPathId().empty());
}

// The way back to the scheme steps: hidden until the work area offers it; pressing it drops
// the cards (the work area frees the records, and marks the project changed) and asks to go
// back.
TEST_F(KnifePathControlTest, ReturnButtonDropsTheCardsAndAsksForTheSteps)
{
    auto *back = panel.findChild<QPushButton *>(QStringLiteral("btnImgReturn"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(panel.returnButtonVisible());
    panel.sltAddCutterPath(PathType::kPocket2D, {"m1"});
    ASSERT_EQ(panel.cards().size(), 1);
    panel.setReturnButtonVisible(true);
    EXPECT_TRUE(panel.returnButtonVisible());
    int asked = 0;
    QObject::connect(&panel, &KnifePathControl::sigBackSchemeWgt, [&] {
        ++asked;
        EXPECT_TRUE(panel.cards().isEmpty()) << "cards must be gone before the records are";
    });
    manager->setProjectModified(false);
    back->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(manager->isProjectModified()) << "nothing changed until the work area goes back";
    EXPECT_EQ(records().size(), 1) << "the list leaves the records to the work area";
}

} // namespace
} // namespace opstest
