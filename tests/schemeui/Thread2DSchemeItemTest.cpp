/*
 * Drives the 2D thread item through its child widgets and signals, with a fake advisor in place of
 * real tool recommendation. The fixture installs that advisor before a test body builds its item
 * and puts the previous one back afterwards. Choosing holes makes the item request a thread tool,
 * whose drill diameter then sets the pilot hole to be opened by a drill or, failing that, a mill.
 * Tests read the outcome from the widgets, from schemeInfo() and from the requests and message
 * boxes the advisor recorded.
 */
#include "SchemeTestSupport.h"

#include <schemeui/ObjectChooserRow.h>
#include <schemeui/internal/Thread2DSchemeItemWgt.h>

#include <operations/CutterCmbWgt.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>

#include <QCheckBox>
#include <QListWidget>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include <gtest/gtest.h>
#include <schemeui/SchemeToolAdvisor.h>
#include <QCoreApplication>
#include <operations/PathControlHeaderWgt.h>

using namespace schemeui_test;

namespace thread2d_test {

// An M8 thread tool that needs a 6.8 mm pilot; drills only when `drillFound`.
class FakeAdvisor : public SchemeToolAdvisor
{
public:
    RecommendationResult recommendThreadTool(const ThreadToolRequest &request) override
    {
        // Requests are kept in order, so back() is what the item asked for last. The answer is the
        // same tool whatever the request says.
        threadRequests.push_back(request);
        return offeredResult(threadTool);
    }
    RecommendationResult recommendPilotDrill(const ThreadToolRequest &request) override
    {
        pilotRequests.push_back(request);
        if (drillFound)
            return offeredResult(namedTool("{d68}", "Drill 6.8", 5, 6.8));
        RecommendationResult r;
        // A refusal has a non-zero status and a reason but leaves error.message empty, so passing
        // this result unchanged to reportResult adds no box.
        r.status = 1;
        r.error.reasons = QStringList{QStringLiteral("No drill of 6.8 mm.")};
        return r;
    }
    RecommendationResult recommendMillingOpener(const Recommendation2DRequest &,
                                                const ThreadToolRequest &) override
    {
        ++millingRequests;
        return offeredResult(namedTool("{m3}", "Flat 3", 1, 3.0));
    }
    void reportResult(QWidget *, const RecommendationResult &r, int notifyMode) override
    {
        // Mode 2 stands for a silent run here: its message is dropped, which lets a test prove
        // silence by an empty boxes list.
        if (notifyMode != 2 && !r.error.message.isEmpty())
            boxes << r.error.message;
    }
    std::vector<std::string> selectedMeshIds() override { return {"c1"}; }
    // Any selection measures 8 mm, so the hole size in a request does not depend on the ids passed
    // in.
    double circleGroupDiameter(const std::vector<std::string> &) override { return 8.0; }
    std::vector<double> circleGroupDiameters(const std::vector<std::string> &) override
    {
        return {8.0};
    }
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        // The bar between title and text tells a warning apart from a reported result, which is
        // stored as its bare message.
        boxes << title + "|" + text;
    }

    // The tool's own diameter (6.0) differs from its drill diameter (6.8), so a pilot size taken
    // from the wrong property shows up in the checks.
    Tool threadTool = [] {
        Tool t = namedTool("{m8}", "Thread M8", 7, 6.0);
        t.setDrillDiameter(6.8);
        return t;
    }();
    bool drillFound = true;
    std::vector<ThreadToolRequest> threadRequests;
    std::vector<ThreadToolRequest> pilotRequests;
    int millingRequests = 0;
    QStringList boxes;
};

class Thread2DItem : public ::testing::Test
{
protected:
    Thread2DItem() : advisor(std::make_shared<FakeAdvisor>())
    {
        // install() hands back the advisor it replaces. It is kept so that the destructor can
        // restore it and no later test meets this fake.
        previous = SchemeToolAdvisor::install(advisor);
    }
    ~Thread2DItem() override { SchemeToolAdvisor::install(previous); }

    void choose(Thread2DSchemeItemWgt &item)
    {
        // The selection goes into the chooser before the signal, so that whatever reacts to the
        // end of choosing finds it there. Events are then processed to let queued work finish.
        item.chooser()->setChooseObjList({"c1"}, 1, true);
        emit item.chooser()->sigEndChooseObj(false);
        QCoreApplication::processEvents();
    }

    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<SchemeToolAdvisor> previous;
};

TEST_F(Thread2DItem, ANewItemIsAnInternalThreadWithoutPilotPath)
{
    Thread2DSchemeItemWgt item(*ProjectManager::instance(), "2D Thread-1", 0, {}, {});
    EXPECT_TRUE(item.findChild<QLabel *>("label_diameter")->text().isEmpty());
    EXPECT_FALSE(item.findChild<QCheckBox *>("chkSwitch_SetPath")->isChecked());
    // The item is not shown in this test, so isVisible() would be false for any child. isHidden()
    // tells whether the panel itself was hidden.
    EXPECT_TRUE(item.findChild<QWidget *>("widget_setDrill")->isHidden());
    const Thread2DScheme info = item.schemeInfo();
    EXPECT_TRUE(info.inSide);
    EXPECT_FALSE(info.isSetUpToolPath);
    EXPECT_FALSE(info.openingMethod);
    EXPECT_DOUBLE_EQ(info.endDepth, 3.0);
    EXPECT_TRUE(advisor->threadRequests.empty());
}

TEST_F(Thread2DItem, ChosenHolesGetTheThreadToolAndItsPilotDiameter)
{
    Thread2DSchemeItemWgt item(*ProjectManager::instance(), "2D Thread-1", 0, {}, {});
    choose(item);
    ASSERT_FALSE(advisor->threadRequests.empty());
    // This refers to an element of a growing vector and may dangle after the next request, so the
    // check after the depth change calls back() again.
    const ThreadToolRequest &request = advisor->threadRequests.back();
    EXPECT_EQ(request.holeDiameters, QList<double>{8.0});
    EXPECT_TRUE(request.internalThread);
    EXPECT_DOUBLE_EQ(request.machiningDepth, 3.0);
    EXPECT_EQ(item.schemeInfo().toolSelected.getId(), "{m8}");
    // The label shows the thread tool's drill diameter, not the 8.0 mm hole or the 6.0 mm tool
    // diameter.
    EXPECT_EQ(item.findChild<QLabel *>("label_diameter")->text(), "6.8 mm");

    // The machining depth is the distance between the depths, whichever is larger.
    item.findChild<UnitDoubleSpinBox *>("lineEdit_start_depth")->setValue(3.0);
    auto *end = item.findChild<UnitDoubleSpinBox *>("lineEdit_end_depth");
    end->setValue(0.0);
    // Setting a spin box value from code does not emit editingFinished, so the test sends it as if
    // the user had left the field. With start 3.0 and end 0.0 the signed difference is -3.0, while
    // the request must carry 3.0.
    emit end->editingFinished();
    EXPECT_DOUBLE_EQ(advisor->threadRequests.back().machiningDepth, 3.0);

    item.chooser()->setChooseObjList({}, 0, true);
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_TRUE(item.findChild<QLabel *>("label_diameter")->text().isEmpty());
    EXPECT_EQ(item.schemeInfo().minDiameter, 0.0);
}

TEST_F(Thread2DItem, APilotPathWithoutAFittingDrillSwitchesToMilling)
{
    Thread2DSchemeItemWgt item(*ProjectManager::instance(), "2D Thread-1", 0, {}, {});
    choose(item);
    // The drill is withdrawn before the box is ticked, because ticking it is what sends the pilot
    // request.
    advisor->drillFound = false;
    item.findChild<QCheckBox *>("chkSwitch_SetPath")->setChecked(true);
    ASSERT_FALSE(advisor->pilotRequests.empty());
    EXPECT_DOUBLE_EQ(advisor->pilotRequests.back().pilotDiameter, 6.8);
    EXPECT_TRUE(item.findChild<QRadioButton *>("radioButton_MillingCuts")->isChecked());
    // With no drill on offer, the pilot slot takes the milling opener's 3 mm tool.
    EXPECT_EQ(item.schemeInfo().toolSelectedDrill.getId(), "{m3}");
    ASSERT_FALSE(advisor->boxes.isEmpty());
    // The text has no bar, so it came through reportResult and not warn(). It joins the advisor's
    // reason and the notice of the switch on two lines.
    EXPECT_EQ(advisor->boxes.first(), "No drill of 6.8 mm.\nSwitched to milling pocket opening.");
}

TEST_F(Thread2DItem, ARestoreIsSilentAndKeepsTheStoredChoices)
{
    // The drill is missing on purpose: the same lack makes an interactive run switch to milling
    // and show a box, so this test separates restoring from user action.
    advisor->drillFound = false;
    Thread2DSchemeItemWgt item(*ProjectManager::instance(), "2D Thread-1", 0, {}, {});
    Thread2DScheme record;
    record.nSelectObjCount = 1;
    record.lstSelectMashID = {"c1"};
    record.startDepth = 0.5;
    record.endDepth = 6.0;
    record.inSide = true;
    record.toolSelected = advisor->threadTool;
    record.isSetUpToolPath = true;
    // False means opening with a drill, the choice that has to survive although the advisor finds
    // none.
    record.openingMethod = false;
    record.toolSelectedDrill = namedTool("{d68}", "Drill 6.8", 5, 6.8);
    record.minDiameter = 8.0;
    record.sameDiameter = true;
    record.minCornerRadius = 0.5f;
    item.setSchemeInfo(record);
    EXPECT_TRUE(advisor->boxes.isEmpty()) << "a restore shows nothing";
    EXPECT_FALSE(item.findChild<QRadioButton *>("radioButton_MillingCuts")->isChecked())
        << "a silent run never switches the opening method";
    EXPECT_EQ(advisor->threadRequests.back().holeDiameters, QList<double>{8.0});
    const Thread2DScheme back = item.schemeInfo();
    EXPECT_EQ(back.lstSelectMashID, record.lstSelectMashID);
    EXPECT_DOUBLE_EQ(back.startDepth, 0.5);
    EXPECT_DOUBLE_EQ(back.endDepth, 6.0);
    EXPECT_TRUE(back.inSide);
    EXPECT_TRUE(back.isSetUpToolPath);
    EXPECT_EQ(back.toolSelected.getId(), "{m8}");
    EXPECT_TRUE(back.sameDiameter);
    EXPECT_EQ(back.minDiameter, 8.0);
    // 0.5 has an exact binary form, so plain equality is sound for this float.
    EXPECT_EQ(back.minCornerRadius, 0.5f);
    Thread2DScheme reread;
    // The record is also taken through JSON into a blank one, so a field lost in writing or
    // reading is noticed.
    reread.fromJson(back.toJson());
    EXPECT_EQ(reread.toolSelected.getId(), "{m8}");
    EXPECT_TRUE(reread.isSetUpToolPath);
    EXPECT_DOUBLE_EQ(reread.endDepth, 6.0);
}

TEST_F(Thread2DItem, AnExternalThreadHasNoPilotPath)
{
    Thread2DSchemeItemWgt item(*ProjectManager::instance(), "2D Thread-1", 0, {}, {});
    // The item has to be shown, since isVisible() on the check box is true only when its parents
    // are visible too.
    item.show();
    auto *path = item.findChild<QCheckBox *>("chkSwitch_SetPath");
    path->setChecked(true);
    // Index 1 is the external thread. It hides the pilot switch and also clears it, and going back
    // to index 0 shows the switch again without restoring the tick.
    item.findChild<CusComboBox *>("comboBox_threadType")->setCurrentIndex(1);
    EXPECT_FALSE(path->isVisible());
    EXPECT_FALSE(path->isChecked());
    EXPECT_FALSE(item.schemeInfo().inSide);
    item.findChild<CusComboBox *>("comboBox_threadType")->setCurrentIndex(0);
    EXPECT_TRUE(path->isVisible());
    EXPECT_FALSE(path->isChecked());
    item.findChild<QPushButton *>("btn_RecommendThreadTool")->click();
    // Nothing was chosen in this item, so the warning is expected even though the fake's
    // selectedMeshIds() still answers with an id.
    EXPECT_EQ(advisor->boxes.last(), "Warning|Please select objects");
}

TEST_F(Thread2DItem, SettingsFitATallListScrollInAShortOneAndOutsideOneAreOnePixelHigh)
{
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    Thread2DSchemeItemWgt loose(*ProjectManager::instance(), "2D Thread-2", 0, {}, {});
    auto *looseScroll = loose.findChild<QScrollArea *>("scrollArea");
    ASSERT_NE(looseScroll, nullptr);
    loose.updateHeight();
    // Outside a list there is no viewport to measure against, and the scroll area is held at one
    // pixel.
    EXPECT_EQ(looseScroll->height(), 1);

    QListWidget list;
    list.resize(320, 900);
    auto *row = new QListWidgetItem(&list);
    auto *item = new Thread2DSchemeItemWgt(*ProjectManager::instance(), "2D Thread-1", 0, {}, {});
    // The list takes ownership of the item widget, which is why it is created with new and not
    // deleted here.
    list.setItemWidget(row, item);
    list.show();
    settle();
    auto *scroll = item->findChild<QScrollArea *>("scrollArea");
    const int header = item->header()->height();
    const int full = scroll->height();
    EXPECT_GT(full, 150) << "the depths, the thread type and the tool are laid out";
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(item->height(), header + full);

    // The viewport's resize alone lays the item out again.
    list.resize(320, 160);
    settle();
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Header and scroll area together fill the viewport exactly, so the settings scroll inside the
    // item.
    EXPECT_EQ(scroll->height(), list.viewport()->height() - header);
    list.resize(320, 900);
    settle();
    EXPECT_EQ(scroll->height(), full);

    // The pilot path's panel counts once it shows.
    item->findChild<QCheckBox *>("chkSwitch_SetPath")->setChecked(true);
    settle();
    // The height is compared with a margin of 30 pixels, since the exact size of the panel depends
    // on style and font.
    EXPECT_GT(scroll->height(), full + 30);

    emit item->header()->sigCollapsedToggled(true);
    EXPECT_FALSE(scroll->isVisible());
    EXPECT_EQ(item->height(), header);
}

} // namespace thread2d_test
