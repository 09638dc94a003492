/*
 * Checks the 3D pocket item in its roughing and finishing modes, alone, inside a step widget and
 * laid out in a list. The fixture swaps in a fake advisor and a fake tool library, and restores
 * the earlier ones afterwards. Tests set the fake's answers, drive the item by calls or by
 * emitting its chooser's signals, and then read the record, the rows and the fake's counters. The
 * fake also logs its calls in one event list, so the order of progress, reports and picking can be
 * compared. Work that the item defers runs only when a test processes events.
 */
#include "SchemeTestSupport.h"

#include <schemeui/CNC3DSchemeServices.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/Pocket3DSchemeItemWgt.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeToolAdvisor.h>

#include <operations/CutterCmbWgt.h>
#include <project/ProjectManager.h>
#include <project/operation/Pocket3DPath.h>
#include <sections/SectionModals.h>

#include <support/QtPrinters.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <operations/PathControlHeaderWgt.h>

using namespace schemeui_test;

namespace pocket3d_test {

class FakeAdvisor : public SchemeToolAdvisor
{
public:
    // The request is copied before usedRadius is written back into it. So requests shows what the
    // item asked, a radius of -1, while the item reads 1.5 from its own request and stores that in
    // its record.
    RecommendationResult recommendPocket3DMainTool(RecommendationRequest &request) override
    {
        requests.push_back(request);
        request.minCornerRadius = usedRadius;
        return main;
    }
    // Counted apart from the main requests, so a test can prove that finishing never asks for a
    // small-hole tool.
    RecommendationResult recommendPocket3DSmallHoleTool(const RecommendationRequest &) override
    {
        ++smallRequests;
        return small;
    }
    // Shares its counter with analyseSmallHoles(), so analyses is the total number of times the
    // holes were looked at, by whichever call.
    bool hasSmallHoles(const std::vector<std::string> &) override
    {
        ++analyses;
        return smallHoles;
    }
    // The second value tells the item whether it may keep this answer for later checks of the same
    // selection.
    SmallHoleAnalysis analyseSmallHoles(const std::vector<std::string> &) override
    {
        ++analyses;
        return {smallHoles, reusableAnalysis};
    }
    // Joins the ids in the order given: "a" and "b" become "a;b;". Another order or another set
    // gives another digest.
    std::string selectionDigest(const std::vector<std::string> &ids) override
    {
        std::string d;
        for (const std::string &id : ids)
            d += id + ";";
        return d;
    }
    // Logged among the events rather than the boxes, so its place relative to "done" can be
    // checked.
    void reportResult(QWidget *, const RecommendationResult &, int) override
    {
        events << QStringLiteral("report");
    }
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + "|" + text;
    }
    // Fills in the diameters even when it returns false, which lets a test show that the return
    // value decides and not the list.
    bool commonFitDiameters(const std::vector<std::string> &, QList<float> &diameters) override
    {
        ++fitQueries;
        diameters = fit;
        return fitFound;
    }
    // Logs the step first and then runs the hook, so whatever the hook causes comes after its step
    // in the event list.
    void progressStep(QWidget *, int value) override
    {
        events << QString::number(value);
        // Calling an empty std::function throws, so the hook runs only when a test has set one.
        if (duringProgress)
            duringProgress();
    }
    void progressDone(QWidget *) override { events << QStringLiteral("done"); }
    // Keeps the map it was given as well as the count, so a test can check which faces the view
    // would start with.
    void beginFacePicking(const FaceSelectionMap &faces, int count) override
    {
        events << QStringLiteral("faces %1").arg(count);
        pickingStartedWith = faces;
    }
    void beginObjectPicking() override { events << QStringLiteral("objects"); }
    FaceSelectionMap sceneFaceSelection() override { return sceneFaces; }
    bool facePickingEnabled() override { return picking; }
    void endFacePicking() override { events << QStringLiteral("end faces"); }
    // Counts ten for each object, however many faces it has. Two objects give 20, which cannot be
    // mistaken for the count of 3 that the tests hand over.
    int countChosenFeatures(const FaceSelectionMap &faces) override
    {
        return static_cast<int>(faces.size()) * 10;
    }

    RecommendationResult main;
    RecommendationResult small;
    float usedRadius = 1.5f;
    bool smallHoles = false;
    bool reusableAnalysis = true;
    int analyses = 0;
    int smallRequests = 0;
    std::vector<RecommendationRequest> requests;
    QStringList boxes;
    // Contains 6.0, the diameter of the fixture's main tool, so the recommended tool passes the
    // fit check unless a test changes the list.
    QList<float> fit{6.0f, 1.0f};
    bool fitFound = true;
    int fitQueries = 0;
    QStringList events;
    FaceSelectionMap pickingStartedWith;
    FaceSelectionMap sceneFaces;
    // Stands for face choice being on. It decides whether an empty scene selection means "nothing
    // new" or "everything deselected".
    bool picking = false;
    // Runs while the progress shows, as pending events do.
    std::function<void()> duringProgress;
};

class Pocket3DItem : public ::testing::Test
{
protected:
    // Both fakes go in before a test builds its item. The library holds the very tools that the
    // advisor offers, so a recommended id can also be found there.
    Pocket3DItem()
        : advisor(std::make_shared<FakeAdvisor>()), library(std::make_shared<FakeToolLibrary>())
    {
        previousAdvisor = SchemeToolAdvisor::install(advisor);
        previousServices = CNC3DSchemeServices::install(library);
        library->tools = {mainTool, smallTool};
        advisor->main = offeredResult(mainTool);
        advisor->small = offeredResult(smallTool);
    }
    // Reinstalls both earlier services, so neither fake stays in place after its test.
    ~Pocket3DItem() override
    {
        SchemeToolAdvisor::install(previousAdvisor);
        CNC3DSchemeServices::install(previousServices);
    }

    // The types the item's start of choosing passes on when its chooser asks `asked`; each
    // pass-on is an "emitted" event among the advisor's.
    std::vector<int> startChoice(Pocket3DSchemeItemWgt &item, int asked)
    {
        std::vector<int> types;
        // The lambda captures the local vector by reference, so the connection has to be cut
        // before this method returns.
        const QMetaObject::Connection c = QObject::connect(
            &item, &SchemeItemFrame::sigStartChooseObj,
            [&](std::vector<std::string>, QWidget *, int type) {
                types.push_back(type);
                advisor->events << QStringLiteral("emitted");
            });
        emit item.chooser()->sigStartChooseObj({}, item.chooser(), asked);
        QObject::disconnect(c);
        return types;
    }

    // Lets deferred work run. The second pass gives a further chance to anything that was queued
    // while the first one ran.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<FakeToolLibrary> library;
    std::shared_ptr<SchemeToolAdvisor> previousAdvisor;
    std::shared_ptr<CNC3DSchemeServices> previousServices;
    const Tool mainTool = namedTool("{m6}", "Flat 6", 1, 6.0);
    const Tool smallTool = namedTool("{s1}", "Flat 1", 1, 1.0);
};

// The fake reports no small holes here, yet the row is shown: after a restore it follows the
// stored small-hole id and not an analysis. The mode is set before the record, as throughout these
// tests.
TEST_F(Pocket3DItem, RoughingRecordCarriesEveryField)
{
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 2, {"a", "b"}, "{m6}");
    item.setMode("roughing");
    Pocket3DScheme stored;
    stored.nSelectObjCount = 2;
    stored.lstSelectMashID = {"a", "b"};
    stored.cutterID = "{m6}";
    stored.smallHoleCutterID = "{s1}";
    stored.stepmesh_face_selection_map = {{"a", {3, 4}}};
    stored.minCornerRadius = 0.75f;
    item.setSchemeInfo(stored);

    const Pocket3DScheme info = item.schemeInfo();
    EXPECT_EQ(info.nSelectObjCount, 2);
    EXPECT_EQ(info.lstSelectMashID, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(info.cutterID, "{m6}");
    EXPECT_EQ(info.smallHoleCutterID, "{s1}");
    EXPECT_EQ(info.stepmesh_face_selection_map, (FaceSelectionMap{{"a", {3, 4}}}));
    EXPECT_EQ(info.minCornerRadius, 0.75f);
    EXPECT_TRUE(info.lstTools.isEmpty());
    EXPECT_TRUE(item.smallHoleRowShown());
    EXPECT_EQ(item.mainToolRow()->currentCutter().getId(), "{m6}");
    EXPECT_EQ(item.smallHoleToolRow()->currentCutter().getId(), "{s1}");
    EXPECT_EQ(item.strItemName, "3D Roughing-1");
}

// The stored small-hole id is dropped in finishing mode. The check passes without any analysis
// even though the fake would report holes, and it accepts null for both of its outputs.
TEST_F(Pocket3DItem, FinishingNeverShowsOrReportsTheSmallHoleTool)
{
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Finishing-1", 0, {}, QString());
    item.setMode("finishing");
    Pocket3DScheme stored;
    stored.nSelectObjCount = 1;
    stored.lstSelectMashID = {"a"};
    stored.cutterID = "{m6}";
    stored.smallHoleCutterID = "{s1}";
    item.setSchemeInfo(stored);
    EXPECT_FALSE(item.smallHoleRowShown());
    EXPECT_TRUE(item.schemeInfo().smallHoleCutterID.isEmpty());
    EXPECT_EQ(item.schemeInfo().cutterID, "{m6}");
    advisor->smallHoles = true;
    EXPECT_TRUE(item.checkSmallHoleTool(nullptr, nullptr));
    EXPECT_EQ(advisor->analyses, 0);
}

// Restoring used to drop a main tool the library no longer held, so saving again lost it
// and generation built the pocket without a tool.
TEST_F(Pocket3DItem, ToolsMissingFromTheLibraryKeepTheirIdsAndTheMainRowNamesItMissing)
{
    // Emptied before the item exists, so neither stored id can be resolved. The ids must still
    // come back out of the record unchanged, since they are all that is left of the tools.
    library->tools.clear();
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    item.setMode("roughing");
    Pocket3DScheme stored;
    stored.nSelectObjCount = 1;
    stored.lstSelectMashID = {"a"};
    stored.cutterID = "{gone}";
    stored.smallHoleCutterID = "{gone-small}";
    item.setSchemeInfo(stored);
    const Pocket3DScheme info = item.schemeInfo();
    EXPECT_EQ(info.cutterID, "{gone}");
    EXPECT_EQ(info.smallHoleCutterID, "{gone-small}");
    EXPECT_TRUE(item.smallHoleRowShown());
    EXPECT_EQ(item.mainToolRow()->currentCutter().getToolName(), "Missing tool ({gone})");
    // A missing small-hole tool still stops generation when the objects have small holes.
    advisor->smallHoles = true;
    EXPECT_FALSE(item.checkSmallHoleTool(nullptr, nullptr));

    // The user's own choice replaces the missing tool.
    library->tools = {mainTool};
    // The advisor still offers {m6}, and its diameter of 6 is among the fitting ones, so it takes
    // the place of {gone}.
    item.recommendTools();
    EXPECT_EQ(item.schemeInfo().cutterID, "{m6}");
}

// After Recommended tools found no small-hole tool, the check sent the user back to that
// same button; it now says why the search came back empty and where else to look.
TEST_F(Pocket3DItem, SmallHoleCheckAfterAnEmptyRecommendationSaysWhyAndPointsElsewhere)
{
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    item.setMode("roughing");
    advisor->smallHoles = true;
    QString why;
    // No search has run yet, so the refusal can still point to the button.
    EXPECT_FALSE(item.checkSmallHoleTool(&why, nullptr));
    EXPECT_TRUE(why.contains("Click Recommended tools")) << why.toStdString();

    // Describes a search that found nothing: a failing status plus one rejection with its measured
    // value. The message is expected to turn model.minXY = 1.5 into "smallest side of the
    // selection 1.5 mm".
    advisor->small = RecommendationResult();
    advisor->small.status = 1;
    advisor->small.error = RecommendationError(1, "3D Roughing-1 / Small Hole Tool", "small", 2, 2);
    advisor->small.error.rejections = {{"Tool larger than the selected area", {{"model.minXY", 1.5}}}};
    item.recommendTools();
    // The row has to be visible even without a tool, because the refusal sends the user to it.
    ASSERT_TRUE(item.smallHoleRowShown());
    EXPECT_FALSE(item.checkSmallHoleTool(&why, nullptr));
    EXPECT_FALSE(why.contains("Click Recommended tools")) << why.toStdString();
    EXPECT_TRUE(why.startsWith("Unselected holes smaller than 3.2 mm require a Small Hole Tool"));
    EXPECT_TRUE(why.contains("smallest side of the selection 1.5 mm")) << why.toStdString();
    EXPECT_TRUE(why.contains("Small Hole Tool row")) << why.toStdString();

    // A later search that finds one clears the refusal.
    advisor->small = offeredResult(smallTool);
    item.recommendTools();
    EXPECT_TRUE(item.checkSmallHoleTool(&why, nullptr));
}

// The item starts with {m6} but without objects. The click must warn, ask the advisor nothing and
// also empty the tool it had.
TEST_F(Pocket3DItem, RecommendingWithoutObjectsWarnsAndClearsBothRows)
{
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 0, {}, "{m6}");
    item.setMode("roughing");
    item.findChild<QPushButton *>("btnTxtGenerateCutter")->click();
    EXPECT_EQ(advisor->boxes, (QStringList{"Warning|Please select objects"}));
    EXPECT_TRUE(advisor->requests.empty());
    EXPECT_TRUE(item.schemeInfo().cutterID.isEmpty());
    EXPECT_FALSE(item.smallHoleRowShown());
}

// Follows one recommendation from request to record. The ids and the stage go out with a radius of
// -1, and the radius the advisor used, 1.5, comes back into the record along with both tools.
TEST_F(Pocket3DItem, RoughingWithSmallHolesFillsBothRows)
{
    advisor->smallHoles = true;
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 2, {"a", "b"},
                               QString());
    item.setMode("roughing");
    item.recommendTools();
    ASSERT_EQ(advisor->requests.size(), 1u);
    const RecommendationRequest &request = advisor->requests[0];
    EXPECT_EQ(request.name, "3D Roughing-1");
    EXPECT_EQ(request.stage, "roughing");
    EXPECT_EQ(request.operation, "3d_feature_roughing");
    EXPECT_EQ(request.minCornerRadius, -1.0f);
    EXPECT_EQ(request.meshIds, (QList<QByteArray>{"a", "b"}));
    const Pocket3DScheme info = item.schemeInfo();
    EXPECT_EQ(info.cutterID, "{m6}");
    EXPECT_EQ(info.smallHoleCutterID, "{s1}");
    EXPECT_EQ(info.minCornerRadius, 1.5f);
    EXPECT_TRUE(item.smallHoleRowShown());
    // Runs on the selection that was just analysed, so the count of analyses must stay at 1.
    EXPECT_TRUE(item.checkSmallHoleTool(nullptr, nullptr));
    // The answer for this selection is reused.
    EXPECT_EQ(advisor->analyses, 1);
}

// The fake would report small holes, so the zero counts show that finishing does not look for them
// at all. The corner radius is still taken over from the main request.
TEST_F(Pocket3DItem, FinishingAsksForTheFinishingRoleOnly)
{
    advisor->smallHoles = true;
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Finishing-1", 0, {}, QString());
    item.setMode("finishing");
    item.chooser()->setChooseObjList({"a"}, 1, true);
    item.recommendTools();
    ASSERT_EQ(advisor->requests.size(), 1u);
    EXPECT_EQ(advisor->requests[0].operation, "3d_feature_finishing");
    EXPECT_EQ(advisor->analyses, 0);
    EXPECT_EQ(advisor->smallRequests, 0);
    EXPECT_FALSE(item.smallHoleRowShown());
    EXPECT_EQ(item.schemeInfo().minCornerRadius, 1.5f);
}

// An empty small-hole result still shows the row, which tells the user that a tool is needed
// there, and the check then refuses.
TEST_F(Pocket3DItem, SmallHolesWithoutASmallHoleToolStopGeneration)
{
    advisor->smallHoles = true;
    advisor->small = RecommendationResult{};
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    item.setMode("roughing");
    item.recommendTools();
    EXPECT_TRUE(item.smallHoleRowShown());
    QString message;
    // Starts as true so that the false expected below proves the check wrote it.
    bool ignorable = true;
    EXPECT_FALSE(item.checkSmallHoleTool(&message, &ignorable));
    EXPECT_FALSE(ignorable);
    EXPECT_TRUE(message.contains("3.2 mm"));
}

// Restoring a record keeps the radius of 1.5 that the recommendation stored, although the
// small-hole tool was removed from it. Clearing the choice is what takes the radius back to -1,
// together with both tools and the row.
TEST_F(Pocket3DItem, ClearingResetsToolsAndCornerRadiusButInitialiseKeepsTheRadius)
{
    advisor->smallHoles = true;
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    item.setMode("roughing");
    item.recommendTools();
    Pocket3DScheme keep = item.schemeInfo();
    keep.smallHoleCutterID.clear();
    item.setSchemeInfo(keep);
    EXPECT_EQ(item.minCornerRadius(), 1.5f);
    emit item.chooser()->sigClearChooseObjs();
    const Pocket3DScheme info = item.schemeInfo();
    EXPECT_EQ(info.minCornerRadius, -1.0f);
    EXPECT_TRUE(info.cutterID.isEmpty());
    EXPECT_TRUE(info.smallHoleCutterID.isEmpty());
    EXPECT_FALSE(item.smallHoleRowShown());
}

// With a reusable answer the later check costs nothing and the count stays at 1. With one that
// must not be reused the check analyses again, giving 2. Both times the check passes, because a
// small-hole tool is set.
TEST_F(Pocket3DItem, OnlyAReliableRoughingAnalysisIsReusedByTheSmallHoleCheck)
{
    for (const bool reusable : {true, false}) {
        advisor->reusableAnalysis = reusable;
        advisor->smallHoles = true;
        // The fake outlives each round's item, so its counter has to start again from zero.
        advisor->analyses = 0;
        Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"},
                                   QString());
        item.setMode("roughing");
        item.recommendTools();
        ASSERT_EQ(advisor->analyses, 1);
        EXPECT_TRUE(item.checkSmallHoleTool(nullptr, nullptr));
        EXPECT_EQ(advisor->analyses, reusable ? 1 : 2) << "reusable " << reusable;
    }
}

// Clearing a finishing choice left its recognised faces behind for the next choice.
TEST_F(Pocket3DItem, ClearingAFinishingChoiceForgetsItsRecognisedFaces)
{
    for (const char *mode : {"roughing", "finishing"}) {
        Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D-1", 0, {}, QString());
        item.setMode(mode);
        advisor->events.clear();
        QStringList order;
        // Takes a copy of the events at the moment the step is told. For finishing it must already
        // hold "end faces"; a reset that came later would leave the copy empty.
        QObject::connect(&item, &SchemeItemFrame::sigClearChooseObj,
                         [&] { order = advisor->events; });
        emit item.chooser()->sigClearChooseObjs();
        EXPECT_EQ(order, QString(mode) == "finishing" ? QStringList{"end faces"} : QStringList{})
            << mode << ": reset before the step hears of it";
    }
}

// The chooser asks with type 7, but the item passes on its own type: 0 for whole objects when
// roughing, 1 for faces when finishing.
TEST_F(Pocket3DItem, StartOfChoiceAsksObjectsForRoughingAndFacesForFinishing)
{
    for (const char *mode : {"roughing", "finishing"}) {
        Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D-1", 0, {}, QString());
        item.setMode(mode);
        std::vector<int> types;
        QObject::connect(&item, &SchemeItemFrame::sigStartChooseObj,
                         [&types](std::vector<std::string>, QWidget *, int type) {
                             types.push_back(type);
                         });
        Pocket3DPath record;
        // Bound so that the test can tell whether the start of a choice releases it. Roughing is
        // expected to drop it and finishing to keep it.
        item.chooser()->bindPath(&record);
        emit item.chooser()->sigStartChooseObj({}, item.chooser(), 7);
        EXPECT_EQ(types, (std::vector<int>{QString(mode) == "finishing" ? 1 : 0})) << mode;
        EXPECT_EQ(item.chooser()->boundPath() == nullptr, QString(mode) == "roughing")
            << mode << ": a roughing choice works on no record";
        // The record is destroyed before the item at the end of each round, so the chooser must
        // not keep pointing at it.
        item.chooser()->bindPath(nullptr);
    }
}

// The end of a choice only schedules the refresh. When that runs it finds "b" where "a" had been
// chosen and leaves the holes alone. Ending the choice again with "b" in place leads to one
// analysis and shows the row.
TEST_F(Pocket3DItem, AChoiceChangedBeforeTheDeferredRefreshRunsIsNotAnalysed)
{
    advisor->smallHoles = true;
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 0, {}, QString());
    item.setMode("roughing");
    item.chooser()->setChooseObjList({"a"}, 1, true);
    emit item.chooser()->sigEndChooseObj(false);
    item.chooser()->setChooseObjList({"b"}, 1, true);
    settle();
    EXPECT_EQ(advisor->analyses, 0);
    EXPECT_FALSE(item.smallHoleRowShown());

    emit item.chooser()->sigEndChooseObj(false);
    settle();
    EXPECT_EQ(advisor->analyses, 1);
    EXPECT_TRUE(item.smallHoleRowShown());
}

// Walks through both kinds of step: create items, save them to the project, change a stored record
// and load it back. The third config value selects finishing. The roughing item takes over the
// step's object "a", while a finishing item starts without objects.
TEST_F(Pocket3DItem, StepsStoreAndRestoreTheirLists)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    SchemeStepWidget rough(*ProjectManager::instance(),
                           SchemeStepConfig{Scheme3DCNC, 7, false, {"a"}, 1});
    SchemeStepWidget fine(*ProjectManager::instance(),
                          SchemeStepConfig{Scheme3DCNC, 7, true, {"a"}, 1});
    ASSERT_TRUE(SchemeStepWidget::hasItems(7, Scheme3DCNC));
    ASSERT_NE(rough.createItem(), nullptr);
    // One roughing pass per project.
    EXPECT_EQ(rough.createItem(), nullptr);
    ASSERT_NE(fine.createItem(), nullptr);
    ASSERT_NE(fine.createItem(), nullptr);
    // Gives null if the item is of another type, hence the assertion before it is used.
    auto *first = qobject_cast<Pocket3DSchemeItemWgt *>(rough.itemAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->strMode, "roughing");
    EXPECT_EQ(first->schemeInfo().lstSelectMashID, (std::vector<std::string>{"a"}));
    auto *finishing = qobject_cast<Pocket3DSchemeItemWgt *>(fine.itemAt(1));
    ASSERT_NE(finishing, nullptr);
    EXPECT_EQ(finishing->strMode, "finishing");
    EXPECT_TRUE(finishing->schemeInfo().lstSelectMashID.empty());

    rough.saveToProject();
    fine.saveToProject();
    ASSERT_EQ(project.cnc3DScheme.lstRoughPocket3DScheme.size(), 1u);
    ASSERT_EQ(project.cnc3DScheme.lstFinePocket3DScheme.size(), 2u);
    // Changed in the project's record and not in the widget, so finding {m6} after loading proves
    // that the items are filled from the project. It goes into the second record to check the
    // order as well.
    project.cnc3DScheme.lstFinePocket3DScheme[1].cutterID = "{m6}";
    fine.loadFromProject();
    ASSERT_EQ(fine.itemCount(), 2);
    auto *restored = qobject_cast<Pocket3DSchemeItemWgt *>(fine.itemAt(1));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->strMode, "finishing");
    EXPECT_EQ(restored->schemeInfo().cutterID, "{m6}");
}

// The step has to put the item's refusal in front of the user, with the item's name at its start,
// and must not go on.
TEST_F(Pocket3DItem, TheStepStopsOnAMissingSmallHoleTool)
{
    advisor->smallHoles = true;
    advisor->small = RecommendationResult{};
    SchemeStepWidget rough(*ProjectManager::instance(),
                           SchemeStepConfig{Scheme3DCNC, 7, false, {"a"}, 1});
    auto *item = qobject_cast<Pocket3DSchemeItemWgt *>(rough.createItem());
    ASSERT_NE(item, nullptr);
    item->recommendTools();
    QStringList shown;
    // Replaces the message box by a handler that collects the text, so no dialog waits for a
    // click.
    SectionModals::message() = [&shown](SectionModals::Kind, QWidget *, const QString &,
                                        const QString &text) { shown << text; };
    EXPECT_FALSE(rough.checkItemsBeforeNext(nullptr));
    // Runs before the assertions, because a failing ASSERT leaves the test at once and the handler
    // would still refer to the local list.
    SectionModals::reset();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("3D Roughing-1: ")) << shown[0].toStdString();
}

} // namespace pocket3d_test

using pocket3d_test::Pocket3DItem;

// The full event list fixes the order: four progress steps, the closing of the progress, and only
// then the reports. Roughing with small holes makes two searches and so logs two reports.
TEST_F(Pocket3DItem, RoughingShowsItsProgressAndReportsOnlyOnceItHasClosed)
{
    advisor->smallHoles = true;
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    item.setMode("roughing");
    item.recommendTools();
    EXPECT_EQ(advisor->events,
              (QStringList{"20", "60", "80", "95", "done", "report", "report"}));

    // Finishing runs no analysis and shows no progress.
    advisor->events.clear();
    // The counters still hold the roughing run, so they are cleared before finishing is measured.
    advisor->analyses = 0;
    advisor->fitQueries = 0;
    Pocket3DSchemeItemWgt finishing(*ProjectManager::instance(), "3D Finishing-1", 1, {"a"},
                                    QString());
    finishing.setMode("finishing");
    finishing.recommendTools();
    EXPECT_EQ(advisor->events, (QStringList{"report"}));
    EXPECT_EQ(advisor->analyses, 0);
    EXPECT_EQ(advisor->fitQueries, 0);
}

TEST_F(Pocket3DItem, TheMainToolMustFitEveryChosenObject)
{
    struct Row
    {
        const char *what;
        QList<float> fit;
        // False in the last case although the list contains 6.0: an unmeasured fit rejects the
        // tool whatever the list says.
        bool found;
        const char *cutter;
    } rows[] = {
        {"the recommended diameter fits", {6.0f}, true, "{m6}"},
        {"equal within a thousandth", {6.0005f}, true, "{m6}"},
        {"only smaller diameters fit", {4.0f, 1.0f}, true, ""},
        {"the fit cannot be measured", {6.0f}, false, ""},
    };
    for (const Row &row : rows) {
        advisor->fit = row.fit;
        advisor->fitFound = row.found;
        Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"},
                                   QString());
        item.setMode("roughing");
        item.recommendTools();
        EXPECT_EQ(item.schemeInfo().cutterID, QString::fromLatin1(row.cutter)) << row.what;
    }
}

// The offered tool has a null id, so there is nothing to check against the objects and the fit
// must not be queried.
TEST_F(Pocket3DItem, AResultWithoutAnIdentifiedToolSkipsTheFitRefinement)
{
    advisor->main = offeredResult(namedTool(QString(), "Unnamed", 1, 6.0));
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    item.setMode("roughing");
    item.recommendTools();
    EXPECT_EQ(advisor->fitQueries, 0);
}

// Takes one item through several choices in turn, so each part relies on the faces the part before
// it left.
TEST_F(Pocket3DItem, FinishingChoosesFacesInTheViewAndKeepsThemUntilNewOnesArePicked)
{
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Finishing-1", 0, {}, QString());
    item.setMode("finishing");
    Pocket3DScheme stored;
    stored.stepmesh_face_selection_map = {{"solid", {4, 5}}};
    item.setSchemeInfo(stored);
    // Asked with 7, the item passes on 1 for faces.
    const std::vector<int> types = startChoice(item, 7);
    EXPECT_EQ(types, std::vector<int>{1});
    // The view switches to faces after the work area has taken the choice.
    EXPECT_EQ(advisor->events, (QStringList{"emitted", "faces 0"}));
    EXPECT_EQ(advisor->pickingStartedWith, stored.stepmesh_face_selection_map);

    // Nothing picked while face choice is off: the faces stay.
    advisor->events.clear();
    emit item.chooser()->sigEndChooseObj(false);
    EXPECT_EQ(item.faceMap(), stored.stepmesh_face_selection_map);
    EXPECT_EQ(advisor->events, (QStringList{"end faces"}));

    // Faces picked in the view replace them and count as features once the chooser hands
    // the choice over.
    advisor->sceneFaces = {{"solid", {7}}, {"other", {2, 3}}};
    emit item.chooser()->sigEndChooseObj(false);
    EXPECT_EQ(item.faceMap(), advisor->sceneFaces);
    // The count of 3 is handed over, but the chooser shows features: two objects at ten each give
    // 20.
    emit item.chooser()->sigChooseResultCommitted({"other", "solid"}, 3);
    EXPECT_EQ(item.chooser()->chosenCount(), 20);
    EXPECT_EQ(item.chooser()->selectedObjectIds(), (std::vector<std::string>{"other", "solid"}));
    EXPECT_EQ(item.schemeInfo().stepmesh_face_selection_map, advisor->sceneFaces);

    // With face choice on, an empty pick empties the choice.
    advisor->sceneFaces.clear();
    // The same empty scene kept the faces earlier. Now that face choice is on it means the user
    // deselected them, so the map empties.
    advisor->picking = true;
    emit item.chooser()->sigEndChooseObj(false);
    EXPECT_TRUE(item.faceMap().empty());
}

// The view switches to objects before the start of the choice is passed on, the reverse of the
// order in finishing. Starting also drops the stored faces, since a roughing choice is made of
// whole objects.
TEST_F(Pocket3DItem, RoughingChoosesWholeObjectsAndForgetsFaces)
{
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 0, {}, QString());
    item.setMode("roughing");
    Pocket3DScheme stored;
    stored.stepmesh_face_selection_map = {{"solid", {4}}};
    item.setSchemeInfo(stored);
    const std::vector<int> types = startChoice(item, 1);
    EXPECT_EQ(types, std::vector<int>{0});
    EXPECT_EQ(advisor->events, (QStringList{"objects", "emitted"}));
    EXPECT_TRUE(item.faceMap().empty());
}

// Covers re-entry. Processing events while the progress shows can reach another item, so the first
// recommendation has to hold off the others, both a direct call and a refresh that was already
// pending.
TEST_F(Pocket3DItem, NoOtherItemRecommendsOrAnalysesWhileARecommendationShowsItsProgress)
{
    advisor->smallHoles = true;
    Pocket3DSchemeItemWgt first(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    first.setMode("roughing");
    Pocket3DSchemeItemWgt second(*ProjectManager::instance(), "3D Roughing-2", 1, {"b"}, QString());
    second.setMode("roughing");
    // The second item's choice settled just before: its refresh is pending.
    emit second.chooser()->sigEndChooseObj(false);
    advisor->duringProgress = [&] {
        // Runs at each progress step. The direct call tries a new recommendation, and processing
        // events then delivers the refresh queued above.
        second.recommendTools();
        QCoreApplication::processEvents();
    };
    first.recommendTools();
    // The hook refers to a local item, while the advisor belongs to the fixture and lives longer.
    advisor->duringProgress = nullptr;
    EXPECT_EQ(advisor->requests.size(), 1u) << "only the first item asked for a tool";
    EXPECT_EQ(advisor->analyses, 1) << "only the first item analysed its holes";
    EXPECT_FALSE(second.smallHoleRowShown());
}

namespace pocket3d_test {

// A chooser row with a choice open: committing it ends the choice, as the real row does.
class OpenChoiceRow : public ObjectChooserRow
{
public:
    explicit OpenChoiceRow(QWidget *parent) : ObjectChooserRow(parent) {}
    // The count shows whether the button really went through the row, and the signal makes the
    // item take over the faces from the view.
    void commitChoose() override
    {
        ++commits;
        emit sigEndChooseObj(false);
    }
    int commits = 0;
};

} // namespace pocket3d_test

// The shown count must come from the faces, 2 objects times 10, and not from the 3 handed over.
// When no ids come with the choice, the row shows the objects of the face map.
TEST_F(Pocket3DItem, FinishingCountsTheHandedOverFacesAsFeatures)
{
    // ends and commits select which of the two chooser signals a case emits, so the three cases
    // cover both together and each alone.
    struct Case
    {
        const char *what;
        bool ends;
        bool commits;
        std::vector<std::string> committedIds;
        int shownCount;
        std::vector<std::string> shownIds;
    } cases[] = {
        {"ended, then handed over", true, true, {"other", "solid"}, 20, {"other", "solid"}},
        {"handed over without ids", false, true, {}, 20, {"other", "solid"}},
        {"ended by the row's own confirm", true, false, {}, 20, {"other", "solid"}},
    };
    for (const Case &c : cases) {
        Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Finishing-1", 0, {}, QString());
        item.setMode("finishing");
        advisor->sceneFaces = {{"solid", {7}}, {"other", {2, 3}}};
        if (c.ends)
            emit item.chooser()->sigEndChooseObj(false);
        if (c.commits) {
            emit item.chooser()->sigChooseResultCommitted(c.committedIds, 3);
            // At once, not on a later turn.
            EXPECT_EQ(item.chooser()->chosenCount(), c.shownCount) << c.what;
        }
        // The case without a hand-over is checked only from here on, so its count may arrive with
        // deferred work. The other cases must also still hold their values.
        settle();
        EXPECT_EQ(item.faceMap(), advisor->sceneFaces) << c.what;
        EXPECT_EQ(item.chooser()->chosenCount(), c.shownCount) << c.what;
        EXPECT_EQ(item.chooser()->selectedObjectIds(), c.shownIds) << c.what;
    }
}

// The end and the hand-over arrive back to back, before events are processed. Ids, count and the
// emptied face map must be right at once, while the hole analysis waits and then runs a single
// time for both signals.
TEST_F(Pocket3DItem, AHandedOverRoughingChoiceShowsItsObjectsAndThenItsSmallHoles)
{
    advisor->smallHoles = true;
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 0, {}, QString());
    item.setMode("roughing");
    Pocket3DScheme stored;
    stored.stepmesh_face_selection_map = {{"solid", {4}}};
    item.setSchemeInfo(stored);
    emit item.chooser()->sigEndChooseObj(false);
    emit item.chooser()->sigChooseResultCommitted({"a", "b"}, 2);
    EXPECT_EQ(item.chooser()->selectedObjectIds(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(item.chooser()->chosenCount(), 2);
    EXPECT_TRUE(item.faceMap().empty());
    EXPECT_EQ(advisor->analyses, 0) << "the holes are looked at once the choice has settled";
    settle();
    EXPECT_EQ(advisor->analyses, 1) << "once for the end and the hand-over together";
    EXPECT_TRUE(item.smallHoleRowShown());
    EXPECT_TRUE(advisor->requests.empty()) << "a plain hand-over recommends nothing";
}

// Unlike a plain hand-over, an explicit confirmation asks for tools right away: the request is
// there without any events being processed.
TEST_F(Pocket3DItem, AnExplicitlyConfirmedChoiceRecommendsTools)
{
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"}, QString());
    item.setMode("roughing");
    emit item.chooser()->sigSelectionExplicitlyConfirmed({"a"}, 1);
    ASSERT_EQ(advisor->requests.size(), 1u);
    EXPECT_EQ(item.schemeInfo().cutterID, "{m6}");
}

TEST_F(Pocket3DItem, TheRecommendButtonTakesAnOpenChoiceFirst)
{
    using pocket3d_test::OpenChoiceRow;
    // A copy of the current factory. The replacement is needed only while the item's constructor
    // makes its chooser, and the old one is put back straight after, so other items get their
    // usual row.
    const ObjectChooserRow::Factory previous = ObjectChooserRow::factory();
    ObjectChooserRow::factory() = [](QWidget *parent) -> ObjectChooserRow * {
        return new OpenChoiceRow(parent);
    };
    Pocket3DSchemeItemWgt item(*ProjectManager::instance(), "3D Finishing-1", 1, {"solid"},
                               QString());
    ObjectChooserRow::factory() = previous;
    item.setMode("finishing");
    advisor->sceneFaces = {{"solid", {7, 8}}};
    item.findChild<QPushButton *>("btnTxtGenerateCutter")->click();
    // The cast holds because the replaced factory built this chooser. One commit means that the
    // click closed the open choice once, and the faces 7 and 8 checked below show that it did so
    // before asking.
    EXPECT_EQ(static_cast<OpenChoiceRow *>(item.chooser())->commits, 1);
    ASSERT_EQ(advisor->requests.size(), 1u);
    EXPECT_EQ(advisor->requests[0].faceSelection.value("solid"), (QList<std::int32_t>{7, 8}))
        << "the faces picked so far reach the recommendation";
}

// A pocket whose stored main tool the library lost used to pass the step's checks and be
// generated without a tool.
TEST_F(Pocket3DItem, TheStepStopsOnAMainToolTheLibraryDoesNotHold)
{
    // Each case describes a stored record and whether the step must refuse it. Roughing cases
    // choose by ids and finishing cases by faces, so the tool rule is tried on both kinds of
    // choice.
    struct Row
    {
        const char *what;
        bool finishing;
        std::vector<std::string> ids;
        FaceSelectionMap faces;
        const char *cutterId;
        bool refused;
    };
    const std::vector<Row> rows = {
        {"roughing, tool gone from the library", false, {"a"}, {}, "{gone}", true},
        {"roughing, no tool", false, {"a"}, {}, "", true},
        {"finishing faces, tool gone", true, {}, {{"a", {3}}}, "{gone}", true},
        {"roughing, library tool", false, {"a"}, {}, "{m6}", false},
        {"finishing faces, library tool", true, {}, {{"a", {3}}}, "{m6}", false},
        // A 3D item is held to its tool whatever it has chosen.
        {"nothing chosen", false, {}, {}, "", true},
    };
    for (const Row &row : rows) {
        // Configured without objects, so whatever the item has chosen comes from the record
        // restored below.
        SchemeStepWidget step(*ProjectManager::instance(),
                              SchemeStepConfig{Scheme3DCNC, 7, row.finishing, {}, 0});
        auto *item = qobject_cast<Pocket3DSchemeItemWgt *>(step.createItem());
        ASSERT_NE(item, nullptr) << row.what;
        Pocket3DScheme stored;
        stored.nSelectObjCount = static_cast<int>(row.ids.size());
        stored.lstSelectMashID = row.ids;
        stored.stepmesh_face_selection_map = row.faces;
        stored.cutterID = QString::fromLatin1(row.cutterId);
        item->setSchemeInfo(stored);
        QStringList shown;
        SectionModals::message() = [&shown](SectionModals::Kind, QWidget *, const QString &,
                                            const QString &text) { shown << text; };
        const bool passed = step.checkItemsBeforeNext(nullptr);
        // Done before any assertion: a failing ASSERT ends the test early, and the handler refers
        // to a list that is local to this round.
        SectionModals::reset();
        EXPECT_EQ(passed, !row.refused) << row.what;
        if (row.refused) {
            ASSERT_EQ(shown.size(), 1) << row.what;
            EXPECT_EQ(shown[0], item->strItemName + ": Recommended tool is required.")
                << row.what;
        } else {
            EXPECT_TRUE(shown.isEmpty()) << row.what;
        }
    }
}

namespace pocket3d_test {

// A roughing item in a shown list, laid out.
class Pocket3DItemInList : public Pocket3DItem
{
protected:
    // The list is shown and events are processed at the end, so the heights the tests start from
    // come from a real layout. The order matters: the mode is set before the item goes into the
    // list.
    Pocket3DItemInList()
    {
        list.resize(320, 900);
        row = new QListWidgetItem(&list);
        // Setting it as the row's widget hands it to the list, so the fixture must not delete it.
        // The list is a member of this class and is destroyed before the base destructor takes the
        // fakes away.
        item = new Pocket3DSchemeItemWgt(*ProjectManager::instance(), "3D Roughing-1", 1, {"a"},
                                         "{m6}");
        item->setMode("roughing");
        list.setItemWidget(row, item);
        list.show();
        settle();
    }
    // Finds the body by its object name and gives null if there is no such child, so it is
    // asserted once before its height is used.
    QWidget *body() { return item->findChild<QWidget *>("widget"); }
    // Shows or hides the small-hole row the way a restore does.
    void restoreSmallHoleTool(const QString &id)
    {
        // Starts from the current record, so nothing but the small-hole id changes. An empty id
        // hides the row and any other shows it.
        Pocket3DScheme stored = item->schemeInfo();
        stored.smallHoleCutterID = id;
        item->setSchemeInfo(stored);
    }

    QListWidget list;
    QListWidgetItem *row = nullptr;
    Pocket3DSchemeItemWgt *item = nullptr;
};

} // namespace pocket3d_test

using pocket3d_test::Pocket3DItemInList;

// Checks that the item's height is the sum of its parts, header plus body plus 2, and that it
// grows and shrinks with the small-hole row. The final height must equal the first, so hiding the
// row leaves no gap.
TEST_F(Pocket3DItemInList, TheItemIsItsHeaderAndItsLaidOutBodyAndFollowsTheSmallHoleRow)
{
    ASSERT_NE(body(), nullptr);
    const int header = item->header()->height();
    const int bodyHeight = body()->height();
    EXPECT_GE(bodyHeight, body()->sizeHint().height());
    EXPECT_EQ(item->height(), header + bodyHeight + 2);

    QSignalSpy heights(item, &SchemeItemFrame::sigHeightChanged);
    restoreSmallHoleTool("{s1}");
    ASSERT_TRUE(item->smallHoleRowShown());
    settle();
    const int withRow = item->height();
    EXPECT_GT(withRow, header + bodyHeight + 2 + 32) << "the small-hole row is counted";
    // Asserted because last() must not be called on an empty list.
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_EQ(heights.last().at(0).toSize(), QSize(item->width(), withRow));

    restoreSmallHoleTool(QString());
    settle();
    EXPECT_FALSE(item->smallHoleRowShown());
    EXPECT_EQ(item->height(), header + bodyHeight + 2);
}

// Relies on the fixture having laid the item out, so there are true expanded heights to return to.
TEST_F(Pocket3DItemInList, ExpandingShowsTheHeightsItHadBeforeCollapsing)
{
    expectCollapseKeepsHeights(item, body());
}

// Heights remembered at the collapse are valid only for the rows shown at that time. After a
// change while collapsed, expanding has to wait for a new layout and must not report the old
// height first.
TEST_F(Pocket3DItemInList, ExpandingAfterTheSmallHoleRowChangedLaysOutAfresh)
{
    const int header = item->header()->height();
    const int expanded = item->height();
    emit item->header()->sigCollapsedToggled(true);
    // The row comes while collapsed: the remembered heights no longer hold.
    restoreSmallHoleTool("{s1}");
    settle();
    // Adding the row must not open the item: collapsed, it stays exactly as high as its header.
    EXPECT_EQ(item->height(), header);
    // Created only now, so heights reported while collapsing are not counted.
    QSignalSpy heights(item, &SchemeItemFrame::sigHeightChanged);
    emit item->header()->sigCollapsedToggled(false);
    EXPECT_TRUE(heights.isEmpty()) << "no stale height is reported";
    settle();
    ASSERT_FALSE(heights.isEmpty());
    // More than 32 above the old expanded height, which can hold only if the new row was laid out
    // too.
    EXPECT_GT(item->height(), expanded + 32);
    EXPECT_EQ(heights.last().at(0).toSize().height(), item->height());
}
