/*
 * Tests the 3D thread item, which works from picked faces: the advisor maps them to holes, and the
 * holes' sizes and depths go into the thread tool request. The thread tool brings a pilot
 * diameter, for which a drill bit or a milling opener is then sought. The advisor and the tool
 * library come from HoleItemFixture, and tests change their answers before they choose faces or
 * restore a record, since those steps trigger the requests. A second fixture puts the item in a
 * list to check its heights when the list is resized or the item collapsed.
 */
#include "HoleItemTestSupport.h"

#include <schemeui/ObjectChooserRow.h>
#include <schemeui/internal/Thread3DSchemeItemWgt.h>

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <toolrecui/ToolComboFill.h>

#include <support/QtPrinters.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace thread3d_test {

// Type 6 is a thread tool whose drill diameter the item shows as the pilot size. Passing another
// type gives a tool with the same drill diameter that must be ignored.
Tool threadTool(const QString &id, double drillDiameter, int type = 6)
{
    Tool tool = namedTool(id, "M8 Thread " + id, type, 6.0);
    tool.setDrillDiameter(drillDiameter);
    tool.setFluteLength(20.0);
    return tool;
}

// The flute length matters as much as the diameter here, because an opener has to reach the bottom
// of the hole.
Tool millTool(const QString &id, double diameter, double flute)
{
    Tool tool = namedTool(id, "End Mill " + id, 1, diameter);
    tool.setFluteLength(flute);
    return tool;
}

// Faces 1-2 one 8 mm hole 12 deep, 3 an 8.04 mm hole 10 deep, 4 a 10 mm hole 15 deep, 9 a
// face of no hole.
class Thread3DItem : public ::testing::Test, public HoleItemFixture
{
protected:
    Thread3DItem()
    {
        // Each entry maps a face to hole number, diameter and depth. Faces 1 and 2 carry the same
        // hole number, so picking both still means one hole.
        advisor->holes = {{1, {1, 8.0, 12.0}}, {2, {1, 8.0, 12.0}}, {3, {2, 8.04, 10.0}},
                          {4, {3, 10.0, 15.0}}, {9, {4, 0.0, 0.0}}};
        // By default all three recommendations succeed. A test that needs a refusal overwrites one
        // of them before it chooses faces or restores a record.
        advisor->thread = offeredResult(threadTool("{m8}", 6.8));
        advisor->pilot = offeredResult(namedTool("{d68}", "Drill 6.8", 5, 6.8));
        advisor->milling = offeredResult(millTool("{mill4}", 4.0, 30.0));
    }

    void choose(Thread3DSchemeItemWgt &item, std::vector<int> faces)
    {
        // The picked faces are set on the advisor first, because the signal carries no faces
        // itself.
        advisor->picked = {{"solid", faces}};
        emit item.chooser()->sigEndChooseObj(false);
        QCoreApplication::processEvents();
    }
    template <typename T> T *child(Thread3DSchemeItemWgt &item, const char *name)
    {
        // Gives null when no child has both this name and this type, so a widget renamed in the
        // form makes the callers that use the result directly crash.
        return item.findChild<T *>(QString::fromLatin1(name));
    }
};

TEST_F(Thread3DItem, NewItemDrillsWithABitAndShowsNoPilotDiameter)
{
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    // Visibility of the drilling panel can be asked only once the item itself is shown.
    item.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QCheckBox>(item, "chkSwitch_enableDrilling")->isChecked());
    EXPECT_TRUE(child<QWidget>(item, "widgetEnableDrilling")->isVisible());
    EXPECT_TRUE(child<QRadioButton>(item, "rbnDrill")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(item, "rbnMilling")->isChecked());
    // Without a thread tool the text is a zero with two decimals, not an empty string as in the 2D
    // item's label.
    EXPECT_EQ(item.pilotDiameterText(), QStringLiteral("0.00mm"));
    EXPECT_TRUE(advisor->threadRequests.empty());
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

TEST_F(Thread3DItem, HoleDiametersWithinFiveHundredthsAreOneSize)
{
    struct Case
    {
        std::vector<int> faces;
        QList<double> diameters;
        double depth;
    };
    // In the first case 8.0 and 8.04 differ by 0.04, below the 0.05 limit, so they merge into the
    // first size, 8.0, and the deeper hole gives 12.0. In the second, 8.0 and 10.0 stay two sizes
    // and the depth is the larger of 12.0 and 15.0.
    const Case cases[] = {{{1, 2, 3}, {8.0}, 12.0}, {{1, 4}, {8.0, 10.0}, 15.0}};
    for (const Case &c : cases) {
        Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0,
                                   {}, QString(), QString());
        choose(item, c.faces);
        EXPECT_EQ(item.diameters(), c.diameters);
        ASSERT_FALSE(advisor->threadRequests.empty());
        // The advisor is shared by both cases and keeps adding requests, so the last one belongs
        // to the current item.
        const ThreadToolRequest &request = advisor->threadRequests.back();
        EXPECT_EQ(request.holeDiameters, c.diameters);
        EXPECT_DOUBLE_EQ(request.selectedHoleDiameter, c.diameters.first());
        EXPECT_DOUBLE_EQ(request.machiningDepth, c.depth);
        EXPECT_EQ(request.name, QStringLiteral("3D Thread"));
        EXPECT_TRUE(request.internalThread);
        // Two different diameters, as in the second case, still do not set this flag.
        EXPECT_FALSE(request.mixedSpecifications);
    }
}

TEST_F(Thread3DItem, ThreadToolBringsItsPilotDiameterAndDrill)
{
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    // One choice runs the whole chain: the faces give the hole, the hole the thread tool {m8}, its
    // drill diameter the 6.8 mm pilot, and that pilot the drill {d68}.
    choose(item, {1, 2});
    EXPECT_EQ(item.threadRow()->currentCutter().getId(), QStringLiteral("{m8}"));
    EXPECT_EQ(item.pilotDiameterText(), QStringLiteral("6.80mm"));
    ASSERT_FALSE(advisor->pilotRequests.empty());
    EXPECT_DOUBLE_EQ(advisor->pilotRequests.back().pilotDiameter, 6.8);
    EXPECT_TRUE(advisor->pilotRequests.back().pilotPathOn);
    EXPECT_EQ(item.pilotRow()->currentCutter().getId(), QStringLiteral("{d68}"));
    const Thread3DScheme record = item.schemeInfo();
    EXPECT_EQ(record.cutterID, QStringLiteral("{m8}"));
    EXPECT_EQ(record.drillID, QStringLiteral("{d68}"));
    EXPECT_EQ(record.nSelectObjCount, 1);
    EXPECT_EQ(record.lstSelectMashID, std::vector<std::string>{"solid"});
    EXPECT_EQ(record.stepmesh_face_selection_map, (FaceSelectionMap{{"solid", {1, 2}}}));
    EXPECT_TRUE(record.bEnableDrilling);
    // False is the drill bit method and true the milling opener.
    EXPECT_FALSE(record.bDrillMethod);
}

TEST_F(Thread3DItem, NoDrillBitSwitchesToAMillingOpenerWithoutAMessage)
{
    advisor->pilot = RecommendationResult{};
    advisor->pilot.status = 1;
    // Of these, {mill8} is wider than the 6.8 mm pilot hole and the 5 mm flute of {short} does not
    // reach down the 12 mm hole. {mill4} meets both limits, with 4.0 against 6.8 and 30 against
    // 12.
    advisor->milling.tools[0].candidates = {millTool("{mill4}", 4.0, 30.0),
                                            millTool("{mill8}", 8.0, 30.0),
                                            millTool("{short}", 3.0, 5.0)};
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    // The spy is attached before the choice, because the switch of method happens while the choice
    // is handled.
    QSignalSpy support(&item, &Thread3DSchemeItemWgt::sigUpdateSupport);
    choose(item, {1, 2});
    EXPECT_TRUE(child<QRadioButton>(item, "rbnMilling")->isChecked());
    EXPECT_GE(support.count(), 1);
    EXPECT_TRUE(advisor->boxes.isEmpty());
    ASSERT_FALSE(advisor->millingRequests.empty());
    // Half of the 8 mm hole diameter is sent as the smallest corner radius.
    EXPECT_FLOAT_EQ(advisor->millingRequests.back().minCornerRadius, 4.0f);
    // Thinner than the 6.8 mm pilot hole and longer than the 12 mm hole.
    EXPECT_EQ(item.pilotRow()->currentCutter().getId(), QStringLiteral("{mill4}"));
    EXPECT_TRUE(item.schemeInfo().bDrillMethod);
}

// Opening a project never changes what the user chose: the slot stays empty instead.
TEST_F(Thread3DItem, RestoreWithoutAFittingDrillKeepsTheDrillBitMethod)
{
    // The same refusal switches the method when the user chooses faces; here it arrives during a
    // restore, where the switch must not happen.
    advisor->pilot = RecommendationResult{};
    advisor->pilot.status = 1;
    // The record stores just the tool's id, so the library has to hold the tool for the restore to
    // find it.
    library->tools = {threadTool("{m8}", 6.8)};
    Thread3DScheme record;
    record.stepmesh_face_selection_map = {{"solid", {1, 2}}};
    record.nSelectObjCount = 1;
    record.lstSelectMashID = {"solid"};
    record.cutterID = QStringLiteral("{m8}");
    record.bEnableDrilling = true;
    record.bDrillMethod = false;
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    QSignalSpy support(&item, &Thread3DSchemeItemWgt::sigUpdateSupport);
    item.setSchemeInfo(record);
    item.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QRadioButton>(item, "rbnDrill")->isChecked());
    // The signal that goes with a user's change of method must stay quiet while a record is
    // loaded.
    EXPECT_EQ(support.count(), 0);
    EXPECT_FALSE(item.schemeInfo().bDrillMethod);
    EXPECT_TRUE(item.schemeInfo().drillID.isEmpty());
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

TEST_F(Thread3DItem, TogglingDrillingRunsItsReactionOnce)
{
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    choose(item, {1, 2});
    auto *drilling = child<QCheckBox>(item, "chkSwitch_enableDrilling");
    // Switching off comes before the spy and the count are set up, so that only the reaction to
    // switching on is measured.
    drilling->setChecked(false);
    QSignalSpy support(&item, &Thread3DSchemeItemWgt::sigUpdateSupport);
    const std::size_t before = advisor->pilotRequests.size();
    drilling->setChecked(true);
    // Exactly one more request is allowed. A reaction connected twice, or run both by the toggle
    // and by a follow-up refresh, would give two or more.
    EXPECT_EQ(advisor->pilotRequests.size(), before + 1);
    EXPECT_EQ(support.count(), 1);
}

TEST_F(Thread3DItem, RecordFallsBackToTheStoredThreadToolAndTrimsThePilotId)
{
    library->tools = {threadTool("{m8}", 6.8), namedTool(" {d68} ", "Drill 6.8", 5, 6.8)};
    // The thread recommendation is refused so that {m8} can come from the stored record alone, not
    // from fresh advice.
    advisor->thread = RecommendationResult{};
    advisor->thread.status = 1;
    advisor->pilot = offeredResult(namedTool(" {d68} ", "Drill 6.8", 5, 6.8));
    Thread3DScheme record;
    record.stepmesh_face_selection_map = {{"solid", {1, 2}}};
    record.nSelectObjCount = 1;
    record.lstSelectMashID = {"solid"};
    record.cutterID = QStringLiteral("{m8}");
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    item.setSchemeInfo(record);
    Tool none;
    // Emptying the thread row leaves no current tool to read an id from, so schemeInfo() has to
    // fall back to the id it was restored with.
    clearToolCombo(item.threadRow(), none);
    const Thread3DScheme back = item.schemeInfo();
    EXPECT_EQ(back.cutterID, QStringLiteral("{m8}"));
    // The drill's id is " {d68} " with a space at both ends, and the record must hold it without
    // them.
    EXPECT_EQ(back.drillID, QStringLiteral("{d68}"));
}

TEST_F(Thread3DItem, RestoredRecordGivesTheSameRecordBack)
{
    // The library holds the tools of every case, so a stored id that does not come back was lost
    // by the item and not by the lookup.
    library->tools = {threadTool("{m8}", 6.8), namedTool("{d68}", "Drill 6.8", 5, 6.8),
                      millTool("{mill4}", 4.0, 30.0)};
    struct Case
    {
        bool drilling;
        bool milling;
        const char *pilot;
    };
    // The cases are a drill bit, a milling opener and no drilling. The last one stores an empty
    // pilot id, which must stay empty although the advisor would offer a drill.
    const Case cases[] = {{true, false, "{d68}"}, {true, true, "{mill4}"}, {false, false, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.drilling << c.milling);
        Thread3DScheme record;
        record.stepmesh_face_selection_map = {{"solid", {1, 2, 4}}};
        // Faces 1 and 2 are one hole and face 4 is another, which makes two holes on a single
        // solid.
        record.nSelectObjCount = 2;
        record.lstSelectMashID = {"solid"};
        record.bEnableDrilling = c.drilling;
        record.bDrillMethod = c.milling;
        record.sameDiameter = true;
        record.sameDepth = true;
        record.cutterID = QStringLiteral("{m8}");
        record.drillID = QString::fromLatin1(c.pilot);
        Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0,
                                   {}, QString(), QString());
        item.setSchemeInfo(record);
        const Thread3DScheme back = item.schemeInfo();
        EXPECT_EQ(back.nSelectObjCount, record.nSelectObjCount);
        EXPECT_EQ(back.lstSelectMashID, record.lstSelectMashID);
        EXPECT_EQ(back.stepmesh_face_selection_map, record.stepmesh_face_selection_map);
        EXPECT_EQ(back.bEnableDrilling, c.drilling);
        EXPECT_EQ(back.bDrillMethod, c.milling);
        EXPECT_TRUE(back.sameDiameter);
        EXPECT_TRUE(back.sameDepth);
        EXPECT_EQ(back.cutterID, record.cutterID);
        EXPECT_EQ(back.drillID, record.drillID);
        EXPECT_TRUE(back.lstTools.isEmpty());
        EXPECT_TRUE(advisor->boxes.isEmpty());
    }
}

TEST_F(Thread3DItem, AThreadToolOfAnotherTypeShowsNoPilotDiameter)
{
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    choose(item, {1, 2});
    // The tool still has a drill diameter of 6.8, but its type is 1, so the type alone decides
    // that no pilot size is shown. Emitting the row's signal stands in for the user picking
    // another tool.
    emit item.threadRow()->sigCutterChanged(threadTool("{mill}", 6.8, 1));
    EXPECT_EQ(item.pilotDiameterText(), QStringLiteral("0.00mm"));
}

TEST_F(Thread3DItem, FacesOfNoHoleAskForNothing)
{
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    // Face 9 has diameter and depth 0.0. The choice counts as holding no hole, so no request is
    // sent, no message appears and the thread slot stays empty.
    choose(item, {9});
    EXPECT_TRUE(item.noValidHole());
    EXPECT_DOUBLE_EQ(item.largestDepth(), 0.0);
    EXPECT_TRUE(advisor->threadRequests.empty());
    EXPECT_TRUE(advisor->boxes.isEmpty());
    EXPECT_FALSE(isNamedTool(item.threadRow()->currentCutter()));
}

TEST_F(Thread3DItem, RecommendButtonsWithoutObjectsAskForThem)
{
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    child<QPushButton>(item, "btnTxtGenerateCutter")->click();
    child<QPushButton>(item, "btnTxtGenerateDrillCutter")->click();
    // Comparing the whole list checks that each button gives one warning and nothing else.
    EXPECT_EQ(advisor->boxes, QStringList({QStringLiteral("Warning|Please select objects"),
                                           QStringLiteral("Warning|Please select objects")}));
}

TEST_F(Thread3DItem, StartOfChoosingAlwaysAsksForHoleFaces)
{
    Thread3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Thread-1"), 0, {},
                               QString(), QString());
    std::vector<int> types;
    QObject::connect(&item, &Thread3DSchemeItemWgt::sigStartChooseObj, &item,
                     [&](std::vector<std::string>, QWidget *, int type) { types.push_back(type); });
    // The chooser sends type 0, yet the item must pass on type 1.
    emit item.chooser()->sigStartChooseObj({}, item.chooser(), 0);
    EXPECT_EQ(types, std::vector<int>{1});
}

// The item in a list of the given height, shown and laid out.
class Thread3DItemInList : public Thread3DItem
{
protected:
    Thread3DItemInList()
    {
        list.resize(320, 900);
        row = new QListWidgetItem(&list);
        // The list owns the item once it is set as the row's widget. The base fixture has already
        // set up the advisor at this point, and it outlives the list, which is destroyed first.
        item = new Thread3DSchemeItemWgt(*ProjectManager::instance(), QStringLiteral("3D Thread-1"),
                                         0, {}, QString(), QString());
        list.setItemWidget(row, item);
        list.show();
        settle();
    }
    static void settle()
    {
        // Work posted while the first pass runs can be handled in the second, so the heights are
        // final when this returns.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QScrollArea *scroll() { return child<QScrollArea>(*item, "scrollArea"); }

    QListWidget list;
    QListWidgetItem *row = nullptr;
    Thread3DSchemeItemWgt *item = nullptr;
};

TEST_F(Thread3DItemInList, SettingsFitATallListAndScrollInAShortOne)
{
    // The scroll area is looked up by name and used without further checks below, so the test
    // stops here if it is missing.
    ASSERT_NE(scroll(), nullptr);
    const int header = item->header()->height();
    EXPECT_EQ(scroll()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const int full = scroll()->height();
    EXPECT_GT(full, 200) << "the drilling panel is laid out too";
    EXPECT_EQ(item->height(), header + full);

    // The viewport's resize alone lays the item out again.
    QSignalSpy heights(item, &SchemeItemFrame::sigHeightChanged);
    list.resize(320, 200);
    settle();
    EXPECT_EQ(scroll()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(scroll()->height(), list.viewport()->height() - header);
    ASSERT_FALSE(heights.isEmpty());
    // The scroll area takes the viewport height less the header, so the item as a whole reports
    // the full viewport height.
    EXPECT_EQ(heights.last().at(0).toSize().height(), list.viewport()->height());

    list.resize(320, 900);
    settle();
    EXPECT_EQ(scroll()->height(), full);
    heights.clear();
    // Nothing has changed since the last layout, so laying out again must not emit a height. A
    // repeated report would make listeners lay out once more for nothing.
    item->updateHeight();
    EXPECT_TRUE(heights.isEmpty()) << "an unchanged height is not reported";

    // Without drilling its panel no longer counts.
    child<QCheckBox>(*item, "chkSwitch_enableDrilling")->setChecked(false);
    settle();
    // The margin of 60 pixels shows that the whole panel left the layout, without tying the test
    // to an exact size.
    EXPECT_LT(scroll()->height(), full - 60);
    EXPECT_EQ(scroll()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Thread3DItemInList, ExpandingShowsTheHeightsItHadBeforeCollapsing)
{
    ASSERT_NE(scroll(), nullptr);
    const int header = item->header()->height();
    const int expanded = item->height();
    const int body = scroll()->height();
    QSignalSpy heights(item, &SchemeItemFrame::sigHeightChanged);
    // Emitting the header's signal takes the place of a click on its collapse control.
    emit item->header()->sigCollapsedToggled(true);
    EXPECT_TRUE(item->isCollapsed());
    EXPECT_FALSE(scroll()->isVisible());
    EXPECT_EQ(item->height(), header);
    // This check must be fatal, because the next line reads the first recorded emission.
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights.at(0).at(0).toSize().height(), header);

    // Still collapsed on the next layout pass.
    settle();
    EXPECT_EQ(item->height(), header);

    // Forgetting the collapse report lets the same count of one be checked for expanding.
    heights.clear();
    emit item->header()->sigCollapsedToggled(false);
    // At once, before the deferred layout.
    EXPECT_EQ(item->height(), expanded);
    // The scroll area must return to its own earlier height too, since the item's total alone
    // would not show a body of the wrong size.
    EXPECT_EQ(scroll()->height(), body);
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights.at(0).at(0).toSize().height(), expanded);
    settle();
    // The deferred layout has now run as well and must arrive at the same height, or the item
    // would visibly jump after expanding.
    EXPECT_EQ(item->height(), expanded);
}

} // namespace thread3d_test
