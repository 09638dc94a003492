/*
 * Drives the 3D drilling item through its chooser signals and stored records, then checks what it
 * shows, what it asks of the fake advisor and what schemeInfo() writes back. The fixture installs
 * the fake advisor and tool library before a test body builds an item, so the item's questions
 * land in the fake's lists. A test sets up holes, answers and project records first, triggers a
 * choice or a restore, and then reads the tool row, the method combo and those lists. The last
 * tests put the item into a step widget and a list, to cover saving, loading, checking and height.
 */
#include "HoleItemTestSupport.h"

#include <schemeui/Drill3DSchemeItemWgt.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/internal/Thread3DSchemeItemWgt.h>

#include <operations/PathControlHeaderWgt.h>
#include <sections/SectionModals.h>

#include <operations/CutterCmbWgt.h>

#include <support/QtPrinters.h>

#include <QComboBox>
#include <QListWidget>
#include <QCoreApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace drill3d_test {

// Faces 1-2 one 6 mm hole 10 deep, 3 a 6 mm hole 12 deep, 5 a 4.2 mm hole (no drill), 7 a
// face that forms no measurable hole.
class Drill3DItem : public ::testing::Test, public HoleItemFixture
{
protected:
    // The fixture base is constructed before this body runs, so advisor already exists and is
    // installed when its data is filled in.
    Drill3DItem()
    {
        // Key is the face id, then group, diameter and depth. Faces 1 and 2 share group 1, so
        // choosing both counts as one hole; face 7 has diameter 0, which leaves nothing to look up
        // a drill for.
        advisor->holes = {{1, {1, 6.0, 10.0}}, {2, {1, 6.0, 10.0}}, {3, {2, 6.0, 12.0}},
                          {5, {3, 4.2, 8.0}},  {7, {4, 0.0, 5.0}}};
        // A fixed answer to every milling request, unlike the drill answers, which the fake builds
        // from the diameter asked for. Tests that need milling to fail replace it.
        advisor->milling = offeredResult(namedTool("{mill}", "End Mill 2", 1, 2.0));
    }

    // The user picks `faces` of "solid" in the view and the choice ends.
    void choose(Drill3DSchemeItemWgt &item, std::vector<int> faces)
    {
        // Must be set before the signal: the fake returns whatever picked holds at the moment the
        // item asks for the selection.
        advisor->picked = {{"solid", faces}};
        emit item.chooser()->sigEndChooseObj(false);
        // Lets work queued by the signal finish before the caller reads the item's state.
        QCoreApplication::processEvents();
    }
    // Finds the combo by its object name, so renaming it in the item makes this return null. Index
    // 0 is Drilling and index 1 is Milling, as the tests below expect.
    QComboBox *method(Drill3DSchemeItemWgt &item)
    {
        return item.findChild<QComboBox *>(QStringLiteral("comboBox_method"));
    }
};

// Building and showing an item without a choice must stay quiet: no query, no box, and a tool row
// holding no named tool.
TEST_F(Drill3DItem, NewItemOffersNoToolAndAsksNothing)
{
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    item.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(isNamedTool(item.toolRow()->currentCutter()));
    EXPECT_TRUE(advisor->drillQueries.empty());
    EXPECT_TRUE(advisor->boxes.isEmpty());
    EXPECT_EQ(method(item)->currentText(), QStringLiteral("Drilling"));
    EXPECT_TRUE(item.isDrillingMethod());
}

TEST_F(Drill3DItem, RecommendWithoutObjectsAsksForThem)
{
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    // The button is the explicit request for a tool. With nothing chosen it has to end in the
    // warning, before any query reaches the advisor.
    item.findChild<QPushButton *>(QStringLiteral("btnTxtGenerateCutter"))->click();
    EXPECT_EQ(advisor->boxes, QStringList{QStringLiteral("Warning|Please select objects")});
    EXPECT_TRUE(advisor->drillQueries.empty());
}

TEST_F(Drill3DItem, ChosenHolesAskForTheSmallestDiameterAndTheDeepestHole)
{
    // Gives face 3 a smaller diameter than faces 1 and 2, so the query must combine the sizes: the
    // minimum of 6 and 3 is 3, the maximum of 10 and 12 is 12.
    advisor->holes[3] = {2, 3.0, 12.0};
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    choose(item, {1, 2, 3});
    ASSERT_FALSE(advisor->drillQueries.empty());
    // Only the latest query is compared, so the item is free to ask more than once while a choice
    // ends. The assertion above keeps back() off an empty list.
    const DrillToolQuery &query = advisor->drillQueries.back();
    EXPECT_EQ(query.operationName, QStringLiteral("3D Drill"));
    EXPECT_EQ(query.method, 0);
    EXPECT_DOUBLE_EQ(query.diameter, 3.0);
    EXPECT_DOUBLE_EQ(query.depth, 12.0);
    EXPECT_EQ(item.toolRow()->currentCutter().getId(), QStringLiteral("{drill-3}"));
    // Two holes: faces 1 and 2 are one.
    EXPECT_EQ(item.chooser()->chosenCount(), 2);
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

TEST_F(Drill3DItem, RecordCarriesTheChoiceFieldByField)
{
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    // Both switches live in the chooser row and are set before the choice, so the record below
    // shows that they survive it.
    item.chooser()->setSameDiameter(true);
    item.chooser()->setSameDepth(true);
    choose(item, {1, 2, 3});
    const Drill3DScheme record = item.schemeInfo();
    // Three faces but two holes: the count goes by hole, while the face map keeps every chosen
    // face.
    EXPECT_EQ(record.nSelectObjCount, 2);
    EXPECT_EQ(record.lstSelectMashID, std::vector<std::string>{"solid"});
    EXPECT_EQ(record.stepmesh_face_selection_map, (FaceSelectionMap{{"solid", {1, 2, 3}}}));
    // Drill3DScheme declares its own map, which hides the base member of the same name. The
    // qualified access checks that the faces went into the derived one and not into both.
    EXPECT_TRUE(record.BaseScheme::stepmesh_face_selection_map.empty());
    EXPECT_TRUE(record.lstTools.isEmpty());
    EXPECT_TRUE(record.sameDiameter);
    EXPECT_TRUE(record.sameDepth);
    EXPECT_EQ(record.cutterID, QStringLiteral("{drill-6}"));
    EXPECT_EQ(record.drillMethod, QStringLiteral("Drilling"));
}

TEST_F(Drill3DItem, HolesNoDrillFitsSwitchToMillingOnceAndSayWhy)
{
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    // The spy has to be connected before the choice, because the switch of method happens while
    // the choice is being handled.
    QSignalSpy support(&item, &Drill3DSchemeItemWgt::sigUpdateSupport);
    choose(item, {5});
    ASSERT_EQ(advisor->boxes.size(), 1);
    // The advisor's reason and the note about the switch arrive together in a single box. The fake
    // stocks drills of 3 and 6 mm, so 4.2 mm finds none.
    EXPECT_EQ(advisor->boxes[0], QStringLiteral("No drill of 4.2 mm.\nSwitched to milling."));
    EXPECT_EQ(method(item)->currentIndex(), 1);
    EXPECT_EQ(support.count(), 1);
    ASSERT_EQ(advisor->millingRequests.size(), 1u);
    const RecommendationRequest &request = advisor->millingRequests[0];
    EXPECT_EQ(request.name, QStringLiteral("3D Drill"));
    EXPECT_DOUBLE_EQ(request.machiningEndDepth, 8.0);
    // Half the hole's diameter: 4.2 / 2 = 2.1. The end depth above is the depth of the same hole,
    // 8.
    EXPECT_FLOAT_EQ(request.minCornerRadius, 2.1f);
    EXPECT_EQ(item.toolRow()->currentCutter().getId(), QStringLiteral("{mill}"));
    EXPECT_EQ(item.schemeInfo().drillMethod, QStringLiteral("Milling"));
    EXPECT_EQ(item.schemeInfo().cutterID, QStringLiteral("{mill}"));
}

TEST_F(Drill3DItem, SilentRefreshNeverSwitchesTheMethod)
{
    // The same 4.2 mm hole that switches the method when the user chooses it, here brought in by a
    // stored record and a refresh. Neither may change the method, open a box or ask for a milling
    // tool.
    Drill3DScheme record;
    record.stepmesh_face_selection_map = {{"solid", {5}}};
    record.nSelectObjCount = 1;
    record.lstSelectMashID = {"solid"};
    record.drillMethod = QStringLiteral("Drilling");
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    item.setSchemeInfo(record);
    item.refreshRecommendations();
    EXPECT_EQ(method(item)->currentIndex(), 0);
    EXPECT_TRUE(advisor->boxes.isEmpty());
    EXPECT_TRUE(advisor->millingRequests.empty());
}

TEST_F(Drill3DItem, NoMeasurableHoleAsksNothingAndKeepsAStoredTool)
{
    // The library holds the tool before the record is restored, so the stored id can be resolved
    // to a named tool in the row.
    library->tools = {namedTool("{kept}", "Kept Drill", 5, 5.0)};
    Drill3DScheme record;
    record.stepmesh_face_selection_map = {{"solid", {7}}};
    record.nSelectObjCount = 1;
    record.lstSelectMashID = {"solid"};
    record.cutterID = QStringLiteral("{kept}");
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    item.setSchemeInfo(record);
    EXPECT_TRUE(advisor->drillQueries.empty());
    EXPECT_TRUE(advisor->boxes.isEmpty());
    EXPECT_EQ(item.toolRow()->currentCutter().getId(), QStringLiteral("{kept}"));
    EXPECT_EQ(item.schemeInfo().cutterID, QStringLiteral("{kept}"));
}

TEST_F(Drill3DItem, HolesOfAThreadItemAreLeftOut)
{
    Thread3DScheme thread;
    thread.stepmesh_face_selection_map = {{"solid", {3}}};
    // The thread scheme takes face 3, which is hole group 2, and must be in the project before the
    // choice for the item to leave that hole out.
    project.project().cnc3DScheme.lstThread3DScheme = {thread};
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    choose(item, {1, 2, 3});
    EXPECT_EQ(item.faceSet(), (FaceSelectionMap{{"solid", {1, 2}}}));
    EXPECT_EQ(item.chooser()->chosenCount(), 1);
    // The depth follows the faces that remain: 10 from faces 1 and 2, not 12 from the hole the
    // thread item holds.
    EXPECT_DOUBLE_EQ(item.largestDepth(), 10.0);
    // Not offered while choosing either.
    emit item.chooser()->sigStartChooseObj({}, item.chooser(), 0);
    ASSERT_EQ(advisor->excludedAtStart.size(), 1u);
    EXPECT_EQ(advisor->excludedAtStart[0].group, 2);
    // A thread item taking holes later drops them from the record too.
    thread.stepmesh_face_selection_map = {{"solid", {1}}};
    // The record is worked out against the project's current thread list, with no new choice in
    // between. Naming face 1 alone also removes face 2, because exclusion goes by hole and both
    // belong to group 1.
    project.project().cnc3DScheme.lstThread3DScheme = {thread};
    EXPECT_TRUE(item.schemeInfo().stepmesh_face_selection_map.empty());
    EXPECT_EQ(item.schemeInfo().nSelectObjCount, 0);
}

TEST_F(Drill3DItem, StartOfChoosingAlwaysAsksForHoleFaces)
{
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    choose(item, {1, 2});
    std::vector<int> types;
    QObject::connect(&item, &Drill3DSchemeItemWgt::sigStartChooseObj, &item,
                     [&](std::vector<std::string>, QWidget *, int type) { types.push_back(type); });
    // The chooser sends type 0 and another object's id, yet the item must pass on type 1. The
    // faces chosen earlier are handed to the advisor, so the view can show them again.
    emit item.chooser()->sigStartChooseObj({"other"}, item.chooser(), 0);
    EXPECT_EQ(types, std::vector<int>{1});
    EXPECT_EQ(advisor->shownFaces, (FaceSelectionMap{{"solid", {1, 2}}}));
}

TEST_F(Drill3DItem, ClearingTheChoiceEmptiesFacesToolAndId)
{
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    choose(item, {1, 2});
    // Makes sure a tool was there to begin with; otherwise the checks after clearing would pass on
    // an item that never had one.
    ASSERT_TRUE(isNamedTool(item.toolRow()->currentCutter()));
    QSignalSpy cleared(&item, &Drill3DSchemeItemWgt::sigClearChooseObj);
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(item.faceSet().empty());
    EXPECT_FALSE(isNamedTool(item.toolRow()->currentCutter()));
    EXPECT_TRUE(item.schemeInfo().cutterID.isEmpty());
}

TEST_F(Drill3DItem, PickingAnotherToolIsStored)
{
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    choose(item, {1, 2});
    auto *combo = item.toolRow()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    // The fake offers two drills for a stocked diameter, {drill-6} and {drill-6-b}, so index 1 is
    // the one that was not recommended.
    ASSERT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    EXPECT_EQ(item.schemeInfo().cutterID, QStringLiteral("{drill-6-b}"));
}

// A stored record comes back field by field, whatever language stored the method.
TEST_F(Drill3DItem, RestoredRecordGivesTheSameRecordBack)
{
    // Both tools are in the library because the cases restore one or the other by id.
    library->tools = {namedTool("{drill-6}", "Drill 6", 5, 6.0),
                      namedTool("{mill}", "End Mill 2", 1, 2.0)};
    struct Case
    {
        const char *stored;
        const char *written;
        const char *tool;
    };
    // Left is the method as stored, middle the text written back. Reading accepts other spellings
    // and Chinese, writing yields one English form: "铣削" and "milling" both come back as
    // "Milling".
    const Case cases[] = {{"Drilling", "Drilling", "{drill-6}"},
                          {"Milling", "Milling", "{mill}"},
                          {"milling", "Milling", "{mill}"},
                          {"铣削", "Milling", "{mill}"},
                          {"銑削", "Milling", "{mill}"},
                          {"钻孔", "Drilling", "{drill-6}"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        Drill3DScheme record;
        record.stepmesh_face_selection_map = {{"solid", {1, 2, 3}}};
        record.nSelectObjCount = 2;
        record.lstSelectMashID = {"solid"};
        // The two switches get opposite values, so mixing them up on the way in or out would show.
        record.sameDiameter = true;
        record.sameDepth = false;
        record.cutterID = QString::fromUtf8(c.tool);
        record.drillMethod = QString::fromUtf8(c.stored);
        // A new item for each case, so no method or tool carries over from the case before.
        Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                                  QString());
        item.setSchemeInfo(record);
        const Drill3DScheme back = item.schemeInfo();
        EXPECT_EQ(back.stepmesh_face_selection_map, record.stepmesh_face_selection_map);
        EXPECT_EQ(back.nSelectObjCount, 2);
        EXPECT_EQ(back.lstSelectMashID, record.lstSelectMashID);
        EXPECT_TRUE(back.sameDiameter);
        EXPECT_FALSE(back.sameDepth);
        EXPECT_EQ(back.cutterID, QString::fromUtf8(c.tool));
        EXPECT_EQ(back.drillMethod, QString::fromUtf8(c.written));
        EXPECT_TRUE(advisor->boxes.isEmpty());
    }
}

TEST_F(Drill3DItem, OverlongStoredToolIdIsNotLookedUp)
{
    // One character over the limit, and the library does hold a tool with this id. Only the length
    // can therefore keep it out of the row and out of the record.
    const QString longId(kMaxLibraryToolIdLength + 1, QLatin1Char('x'));
    library->tools = {namedTool(longId, "Forged", 5, 6.0)};
    Drill3DScheme record;
    record.cutterID = longId;
    Drill3DSchemeItemWgt item(*ProjectManager::instance(), QStringLiteral("3D Drill-1"), 0, {},
                              QString());
    item.setSchemeInfo(record);
    EXPECT_FALSE(isNamedTool(item.toolRow()->currentCutter()));
    EXPECT_TRUE(item.schemeInfo().cutterID.isEmpty());
}

// The hole steps of a 3D milling scheme: their items go into the project's lists and come
// back from them, and an item that cannot be generated stops Next with its reason.
TEST_F(Drill3DItem, HoleStepsStoreRestoreAndCheckTheirItems)
{
    QStringList messages;
    // Collects the message texts instead of opening modal boxes, which would block the test.
    SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &,
                                   const QString &text) { messages << text; };
    // Declared after messages, so it runs first on leaving the test, failed assertions included,
    // and the handler never outlives the list it refers to.
    const auto restore = qScopeGuard([] { SectionModals::reset(); });
    SchemeStepWidget drills(*ProjectManager::instance(),
                            SchemeStepConfig{Scheme3DCNC, 10, false, {}, 0});
    auto *drill = qobject_cast<Drill3DSchemeItemWgt *>(drills.createItem());
    ASSERT_TRUE(drill);
    EXPECT_EQ(drill->header()->title(), QStringLiteral("3D Drill-1"));
    EXPECT_FALSE(drills.checkItemsBeforeNext(nullptr));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Toolpath 1: Please select objects.")});
    // A hole no drill and no milling tool fits.
    advisor->milling = RecommendationResult{};
    // Set before the choice, since choosing face 5 asks for a drill and then for a milling tool,
    // and both have to come back empty.
    advisor->milling.status = 1;
    choose(*drill, {5});
    messages.clear();
    EXPECT_FALSE(drills.checkItemsBeforeNext(nullptr));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Toolpath 1: Recommended tool is required.")});
    // Choosing holes a 6 mm drill would fit does not switch back to drilling, so the item still
    // waits for a milling tool.
    choose(*drill, {1, 2});
    ASSERT_EQ(method(*drill)->currentIndex(), 1) << "milled since the 4.2 mm hole";
    advisor->milling = offeredResult(namedTool("{mill}", "End Mill 2", 1, 2.0));
    // The new milling answer takes effect only when the item asks again; the refresh does that
    // without another choice.
    drill->refreshRecommendations();
    messages.clear();
    EXPECT_TRUE(drills.checkItemsBeforeNext(nullptr)) << messages.join('\n').toStdString();

    drills.saveToProject();
    const auto &stored = project.project().cnc3DScheme.lstDrill3DScheme;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].cutterID, QStringLiteral("{mill}"));
    EXPECT_EQ(stored[0].drillMethod, QStringLiteral("Milling"));
    // Up to here {mill} came from the advisor's answer. Loading starts from the stored id, so the
    // library must hold the tool first.
    library->tools = {namedTool("{mill}", "End Mill 2", 1, 2.0)};
    drills.loadFromProject();
    ASSERT_EQ(drills.itemCount(), 1);
    auto *restored = qobject_cast<Drill3DSchemeItemWgt *>(drills.itemAt(0));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->schemeInfo().stepmesh_face_selection_map, stored[0].stepmesh_face_selection_map);
    EXPECT_EQ(restored->schemeInfo().cutterID, QStringLiteral("{mill}"));

    SchemeStepWidget threads(*ProjectManager::instance(),
                             SchemeStepConfig{Scheme3DCNC, 12, false, {}, 0});
    auto *thread = qobject_cast<Thread3DSchemeItemWgt *>(threads.createItem());
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->header()->title(), QStringLiteral("3D Thread-1"));
    // The fake's thread answer was left at its default, so this choice ends without a thread tool
    // and the check refuses the item.
    advisor->picked = {{"solid", {1, 2}}};
    emit thread->chooser()->sigEndChooseObj(false);
    QCoreApplication::processEvents();
    messages.clear();
    EXPECT_FALSE(threads.checkItemsBeforeNext(nullptr));
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Toolpath 1: Recommended thread tool is required.")});
    // Saving does not depend on the check: the refused thread item is still written, and from then
    // on its faces count as taken.
    threads.saveToProject();
    ASSERT_EQ(project.project().cnc3DScheme.lstThread3DScheme.size(), 1u);
    // The drilling item now leaves out the hole the thread took.
    EXPECT_TRUE(restored->schemeInfo().stepmesh_face_selection_map.empty());
}

TEST_F(Drill3DItem, IsItsHeaderAndItsBodyAndCollapsingKeepsTheHeights)
{
    QListWidget list;
    list.resize(320, 900);
    auto *row = new QListWidgetItem(&list);
    // No delete is needed: the list owns its row and takes ownership of the widget given to
    // setItemWidget().
    auto *item = new Drill3DSchemeItemWgt(*ProjectManager::instance(), QStringLiteral("3D Drill-1"),
                                          0, {}, QString());
    list.setItemWidget(row, item);
    // Heights are meaningful only once the list is shown and its pending layout events have run.
    list.show();
    QCoreApplication::processEvents();
    QWidget *body = item->findChild<QWidget *>(QStringLiteral("widget"));
    ASSERT_NE(body, nullptr);
    const int header = item->header()->height();
    // The item is two pixels taller than its header and body together.
    EXPECT_EQ(item->height(), header + body->height() + 2);
    expectCollapseKeepsHeights(item, body);
}

} // namespace drill3d_test
