/*
 * Tests the item widgets for laser image and laser vector steps by finding their child controls by
 * object name, clicking them and reading the result back through schemeInfo(). Stored records go
 * in through setSchemeInfo(), which limits values to the allowed ranges. The items change little
 * outside themselves: deletion and object choice are passed on as signals, and height changes are
 * reported through sigHeightChanged.
 */
#include "SchemeTestSupport.h"

#include <schemeui/internal/LaserSchemeItems.h>
#include <schemeui/ObjectChooserRow.h>

#include <operations/PathControlHeaderWgt.h>
#include <project/operation/Pocket2DPath.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>

#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace laser_items_test {

// Searches all descendants. A wrong name or type gives null, which most callers dereference at
// once, so renaming a control in the form breaks these tests.
template <class T> T *childOf(QWidget &widget, const char *name)
{
    return widget.findChild<T *>(QLatin1String(name));
}

// Brings the item to the wanted state through its arrow. A click toggles, so it is sent only when
// the state differs. The ASSERT leaves just this helper, not the calling test.
void collapse(QWidget &item, bool collapsed)
{
    auto *arrow = childOf<PathControlHeaderWgt>(item, "widget_knifePathContr")
                      ->findChild<QCheckBox *>("checkBox_Arrow");
    ASSERT_TRUE(arrow);
    if (arrow->isChecked() != collapsed)
        arrow->click();
}

} // namespace laser_items_test

using namespace laser_items_test;

TEST(LaserImageSchemeItem, NewItemDefaultsAndRecord)
{
    LaserImageSchemeItemWgt item(*ProjectManager::instance(), "Laser Image-1", 0, {});
    EXPECT_DOUBLE_EQ(childOf<UnitDoubleSpinBox>(item, "lineEdit_speed")->value(), 1000.0);
    EXPECT_EQ(childOf<UnitDoubleSpinBox>(item, "lineEdit_speed")->unitText(), "mm/min");
    EXPECT_DOUBLE_EQ(childOf<UnitDoubleSpinBox>(item, "lineEdit_power")->value(), 30.0);
    EXPECT_EQ(childOf<UnitDoubleSpinBox>(item, "lineEdit_power")->unitText(), "%");
    EXPECT_EQ(item.chooser()->chooseMode(), 1);
    EXPECT_EQ(item.header()->title(), "Laser Image-1");
    const LaserImageScheme info = item.schemeInfo();
    EXPECT_EQ(info.nSelectObjCount, 0);
    EXPECT_TRUE(info.lstSelectMashID.empty());
    EXPECT_TRUE(info.lstTools.isEmpty());
    EXPECT_DOUBLE_EQ(info.speed, 1000.0);
    EXPECT_DOUBLE_EQ(info.power, 30.0);
    EXPECT_TRUE(item.strItemName.isEmpty());
}

TEST(LaserImageSchemeItem, RestoreClampsToTheRanges)
{
    LaserImageSchemeItemWgt item(*ProjectManager::instance(), "Laser Image-2", 2, {"a", "b"});
    LaserImageScheme stored;
    // Both values lie outside their ranges: power 150 comes back as 100, and speed 0 as 0.01, so a
    // restored item cannot hold a zero speed.
    stored.power = 150;
    stored.speed = 0;
    stored.lstSelectMashID = {"c"};
    stored.nSelectObjCount = 1;
    item.setSchemeInfo(stored);
    const LaserImageScheme info = item.schemeInfo();
    EXPECT_DOUBLE_EQ(info.power, 100.0);
    EXPECT_DOUBLE_EQ(info.speed, 0.01);
    EXPECT_EQ(info.lstSelectMashID, std::vector<std::string>{"c"});
    EXPECT_EQ(info.nSelectObjCount, 1);
    // A count without ids is no choice.
    stored.lstSelectMashID.clear();
    // nSelectObjCount is still 1 from the first restore; with the ids gone the item has to report
    // 0.
    item.setSchemeInfo(stored);
    EXPECT_EQ(item.schemeInfo().nSelectObjCount, 0);
}

TEST(LaserImageSchemeItem, CollapseShrinksToTheHeaderAndExpandRestores)
{
    LaserImageSchemeItemWgt item(*ProjectManager::instance(), "Laser Image-1", 0, {});
    item.resize(329, item.height());
    item.show();
    const int expanded = item.height();
    // Created after show(), so that only the collapse is counted and not the first layout.
    QSignalSpy heights(&item, &SchemeItemFrame::sigHeightChanged);
    collapse(item, true);
    EXPECT_EQ(item.height(), 38);
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights.at(0).at(0).toSize().height(), 38);
    collapse(item, false);
    EXPECT_EQ(item.height(), expanded);
    EXPECT_GT(expanded, 38 + 2 * 32);
}

TEST(LaserImageSchemeItem, DeleteClearsTheCurrentRecordAndAsksTheStep)
{
    // The manager is given a pointer to this local. Deleting the item must reset it to null, or it
    // would point at a destroyed object after the test.
    Pocket2DPath edited;
    ProjectManager::instance()->setCurrentPath(&edited);
    LaserImageSchemeItemWgt item(*ProjectManager::instance(), "Laser Image-1", 0, {});
    QSignalSpy deleted(&item, &SchemeItemFrame::sigDeleteWdg);
    item.header()->findChild<QPushButton *>("btnImgDelPath")->click();
    // The item only asks to be removed. It is a local here and stays alive after the click, so
    // taking it out is the receiver's work.
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(ProjectManager::instance()->currentPath(), nullptr);
}

TEST(LaserImageSchemeItem, ChooserRequestsReachTheStepWithDefaults)
{
    LaserImageSchemeItemWgt item(*ProjectManager::instance(), "Laser Image-1", 1, {"x"});
    std::vector<std::string> asked;
    int type = -1;
    QObject::connect(
        &item,
        qOverload<std::vector<std::string>, QWidget *, int>(&SchemeItemFrame::sigStartChooseObj),
        [&](std::vector<std::string> ids, QWidget *, int t) {
            asked = ids;
            type = t;
        });
    // Starts as true, so the false seen later can only have come through the relayed signal.
    bool contour = true;
    QObject::connect(&item, qOverload<bool>(&SchemeItemFrame::sigEndChooseObj),
                     [&](bool c) { contour = c; });
    QSignalSpy cleared(&item, &SchemeItemFrame::sigClearChooseObj);
    item.chooser()->findChild<QPushButton *>()->click();
    EXPECT_EQ(asked, std::vector<std::string>{"x"});
    EXPECT_EQ(type, 1);
    emit item.chooser()->sigEndChooseObj(false);
    EXPECT_FALSE(contour);
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_EQ(cleared.count(), 1);
}

TEST(LaserVectorSchemeItem, NewItemDefaultsAndImagesPickTheMode)
{
    LaserVectorSchemeItemWgt item(*ProjectManager::instance(), "Laser Vector-1", 0, {});
    EXPECT_DOUBLE_EQ(childOf<UnitDoubleSpinBox>(item, "lineEdit_speed")->value(), 100.0);
    EXPECT_DOUBLE_EQ(childOf<UnitDoubleSpinBox>(item, "lineEdit_power")->value(), 20.0);
    // The item is never shown, so isVisible() would be false for any child. isVisibleTo() tells
    // whether the switch would appear if the item were shown.
    EXPECT_FALSE(childOf<QCheckBox>(item, "chkSwitch_autoSelect")->isVisibleTo(&item));
    LaserVectorScheme info = item.schemeInfo();
    EXPECT_EQ(info.laserMode, 0);
    EXPECT_FALSE(info.autoSelectObj);

    // Clicking a picture selects its radio button: the first one gives fill, mode 1, and the line
    // picture returns to mode 0.
    QTest::mouseClick(childOf<QWidget>(item, "label_img_pull"), Qt::LeftButton);
    EXPECT_TRUE(childOf<QRadioButton>(item, "radioButton_fill")->isChecked());
    EXPECT_FALSE(childOf<QRadioButton>(item, "radioButton_line")->isChecked());
    EXPECT_EQ(item.schemeInfo().laserMode, 1);
    QTest::mouseClick(childOf<QWidget>(item, "label_img_line"), Qt::LeftButton);
    EXPECT_EQ(item.schemeInfo().laserMode, 0);

    LaserVectorScheme stored;
    // The switch is hidden, yet a stored true must survive the round trip.
    stored.autoSelectObj = true;
    stored.laserMode = 1;
    stored.speed = 2500;
    stored.power = 80;
    item.setSchemeInfo(stored);
    info = item.schemeInfo();
    EXPECT_TRUE(info.autoSelectObj);
    EXPECT_TRUE(childOf<QCheckBox>(item, "chkSwitch_autoSelect")->isChecked());
    EXPECT_EQ(info.laserMode, 1);
    EXPECT_DOUBLE_EQ(info.speed, 2500.0);
}

// Each mode is a picture to click: both pictures are compiled in.
TEST(LaserVectorSchemeItem, ModePicturesAreThere)
{
    LaserVectorSchemeItemWgt item(*ProjectManager::instance(), "Laser Vector-1", 0, {});
    static const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    for (const char *name : {"label_img_line", "label_img_pull"}) {
        const QString sheet = childOf<QWidget>(item, name)->styleSheet();
        // Takes the resource path, which begins with a colon, out of the style sheet's url(...).
        // Loading it as a pixmap exposes a missing resource, which the label itself would show
        // only as an empty picture.
        const QString picture = url.match(sheet).captured(1);
        ASSERT_FALSE(picture.isEmpty()) << sheet.toStdString();
        EXPECT_FALSE(QPixmap(picture).isNull()) << picture.toStdString();
    }
}

TEST(LaserVectorSchemeItem, SettingsScrollInsideAShortListAndFitInATallOne)
{
    QListWidget list;
    list.resize(330, 900);
    auto *row = new QListWidgetItem(&list);
    // Allocated on the heap because setItemWidget() hands the widget to the list, which deletes
    // it.
    auto *item = new LaserVectorSchemeItemWgt(*ProjectManager::instance(), "Laser Vector-1", 0, {});
    list.setItemWidget(row, item);
    list.show();
    QCoreApplication::processEvents();
    item->updateHeight();
    auto *scroll = childOf<QScrollArea>(*item, "scrollArea");
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const int tall = scroll->height();
    EXPECT_GT(tall, 200);

    list.resize(330, 200);
    // Events are processed twice so that work posted while the resize is handled also gets done
    // before the checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_LE(scroll->height(), 300);
    // In a short list the settings get what the viewport leaves under the 38 pixel header, and the
    // rest is reached by scrolling.
    EXPECT_EQ(scroll->height(), list.viewport()->height() - 38);

    QSignalSpy heights(item, &SchemeItemFrame::sigHeightChanged);
    item->updateHeight();
    EXPECT_EQ(heights.count(), 0) << "an unchanged height is not reported";
    collapse(*item, true);
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights.at(0).at(0).toSize().height(), 38);
}
