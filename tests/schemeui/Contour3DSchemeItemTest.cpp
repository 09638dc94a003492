/*
 * Tests the 3D contour item alone and inside its scheme step. Committed models make the item emit
 * a signal with its path record, a listener writes contour rings into that record, and the user's
 * confirmation then asks the advisor for a tool to follow the rings. Fakes replace the advisor and
 * the tool library, and a recording chooser logs the records bound to it. The fixture swaps these
 * global hooks before an item exists and puts them back at the end.
 */
#include "SchemeTestSupport.h"

#include <schemeui/CNC3DSchemeServices.h>
#include <schemeui/internal/Contour3DSchemeItemWgt.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeToolAdvisor.h>

#include <operations/CutterCmbWgt.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour3DPath.h>
#include <sections/SectionModals.h>

#include <support/QtPrinters.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace schemeui_test;

namespace contour3d_test {

using Ids = std::vector<std::string>;

class FakeAdvisor : public SchemeToolAdvisor
{
public:
    RecommendationResult recommendContour3DTool(RecommendationRequest &request) override
    {
        // The parameter is a mutable reference, so the log keeps a copy of the request as the item
        // sent it.
        requests.push_back(request);
        return answer;
    }
    bool allMeshesInScene(const Ids &ids) override
    {
        // Without this check an empty list would pass the loop and count as present.
        if (ids.empty())
            return false;
        for (const std::string &id : ids)
            if (!scene.count(id))
                return false;
        return true;
    }
    void reportResult(QWidget *, const RecommendationResult &, int mode) override
    {
        // Only the mode is kept, since it tells a silent restore (2) from a recommendation the
        // user asked for (0).
        reportModes.push_back(mode);
    }

    // The fixture fills this with an offer of {e4}. A test that assigns a default-constructed
    // result makes the advisor offer no tool.
    RecommendationResult answer;
    // Empty unless a test fills it, so by default no mesh counts as being in the scene.
    std::set<std::string> scene;
    std::vector<RecommendationRequest> requests;
    std::vector<int> reportModes;
};

// A chooser row that remembers every record bound to it, also after it is gone.
std::vector<Paths *> g_bindings;
class RecordingChooser : public ObjectChooserRow
{
public:
    using ObjectChooserRow::ObjectChooserRow;
    void bindPath(Paths *record) override
    {
        ObjectChooserRow::bindPath(record);
        // Null is logged as well; that is how a test sees the chooser being unbound.
        g_bindings.push_back(record);
    }
};

// The records a record-carrying signal sent.
struct RecordSpy
{
    // Being a template, the spy takes signals of the item and of the step alike. The lambda writes
    // through `this`, so a copy of the spy would receive nothing.
    template <typename Sender, typename Signal>
    RecordSpy(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, sender, [this](Paths *record) { records.push_back(record); });
    }
    // The cast lets tests compare with plain int literals without mixing signed and unsigned.
    int count() const { return static_cast<int>(records.size()); }
    std::vector<Paths *> records;
};

class Contour3DItem : public ::testing::Test
{
protected:
    Contour3DItem()
        : advisor(std::make_shared<FakeAdvisor>()), library(std::make_shared<FakeToolLibrary>())
    {
        previousAdvisor = SchemeToolAdvisor::install(advisor);
        previousServices = CNC3DSchemeServices::install(library);
        previousFactory = ObjectChooserRow::factory();
        // The item gets its chooser from this factory, so the swap has to be done before an item
        // is constructed.
        ObjectChooserRow::factory() = [](QWidget *parent) -> ObjectChooserRow * {
            return new RecordingChooser(parent);
        };
        library->tools = {tool};
        advisor->answer = offeredResult(tool);
        // The list is global and would otherwise still hold pointers from an earlier test, which
        // would spoil the checks on its first and last entries.
        g_bindings.clear();
    }
    ~Contour3DItem() override
    {
        ObjectChooserRow::factory() = previousFactory;
        SchemeToolAdvisor::install(previousAdvisor);
        CNC3DSchemeServices::install(previousServices);
        // Some tests replace the question box with a lambda that captures their locals; it must
        // not stay installed after they end.
        SectionModals::reset();
    }

    // Stands in for the work area: the rings of the record's models, during the emission.
    static void makeRings(Contour3DSchemeItemWgt &item, const Ids &rings)
    {
        // Connect this before the signal is due. The slot runs directly inside the emission, so
        // the rings are in the record when the item carries on after its emit.
        QObject::connect(&item, &Contour3DSchemeItemWgt::sigGenerateContourForPath, &item,
                         [rings](Paths *record) {
                             auto *contour = dynamic_cast<Contour3DPath *>(record);
                             // A failed assertion leaves only this lambda; the test body goes on.
                             ASSERT_TRUE(contour);
                             contour->setContourMeshIds(rings);
                         });
    }

    // Declared first and so destroyed last: the project outlives the other members of the fixture.
    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<FakeToolLibrary> library;
    std::shared_ptr<SchemeToolAdvisor> previousAdvisor;
    std::shared_ptr<CNC3DSchemeServices> previousServices;
    ObjectChooserRow::Factory previousFactory = nullptr;
    const Tool tool = namedTool("{e4}", "Flat 4", 1, 4.0);
};

TEST_F(Contour3DItem, NewItemOwnsAModelChoiceRecordAndShowsNoTool)
{
    Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, "{e4}");
    Contour3DPath *record = item.pathInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getType(), PathType::kContour3D);
    EXPECT_TRUE(record->selectModel);
    EXPECT_TRUE(record->keepModelOpaque);
    EXPECT_TRUE(record->outerContourOnly);
    EXPECT_EQ(record->getChooseType(), 0);
    EXPECT_EQ(item.chooser()->boundPath(), record);
    EXPECT_EQ(item.chooser()->chooseMode(), 10);
    // Without rings nothing can be recommended, whatever tool the step asked for.
    EXPECT_TRUE(item.cutterId().isEmpty());
    EXPECT_TRUE(advisor->requests.empty());
    EXPECT_TRUE(item.findChild<QCheckBox *>("chkSwitch_AutoTab")->isChecked());
    EXPECT_FALSE(item.findChild<QCheckBox *>("chkSwitch_TCut")->isChecked());
    // The item is not shown here, so isVisible() would be false for every child and prove nothing;
    // isHidden() is asked instead.
    EXPECT_TRUE(item.findChild<QWidget *>("startDepth")->isHidden());
    EXPECT_TRUE(item.findChild<QWidget *>("endDepth")->isHidden());
}

TEST_F(Contour3DItem, RestoredRecordsComeBackFieldByField)
{
    // One stored record and what schemeInfo() must return after the restore. The want fields
    // differ from the stored ones where the restore repairs an incomplete record.
    struct Case
    {
        const char *what;
        Ids models, rings, selected;
        int modelCount, selectedCount;
        Ids wantModels, wantRings, wantSelected;
        int wantModelCount, wantSelectedCount;
        const char *wantTool; // no rings to machine along: the restore's recommendation clears it
    };
    // The repairs, case by case: a zero count is replaced by the size of its list, so two rings
    // with count 0 give 2. A record with only the selection {"m1"} has it moved to the models,
    // which leaves the selection empty with count 0. Rings without a selection become the
    // selection.
    const std::vector<Case> cases = {
        {"complete", {"m1", "m2"}, {"r1"}, {"r1"}, 2, 1, {"m1", "m2"}, {"r1"}, {"r1"}, 2, 1, "{e4}"},
        {"counts missing", {"m1", "m2"}, {"r1", "r2"}, {"r1", "r2"}, 0, 0,
         {"m1", "m2"}, {"r1", "r2"}, {"r1", "r2"}, 2, 2, "{e4}"},
        {"selection only: the models", {}, {}, {"m1"}, 0, 1, {"m1"}, {}, {}, 1, 0, ""},
        {"rings without selection", {"m1"}, {"r1", "r2"}, {}, 1, 0,
         {"m1"}, {"r1", "r2"}, {"r1", "r2"}, 1, 2, "{e4}"},
    };
    for (const Case &c : cases) {
        // The models and rings are all in the scene, so no case loses its rings for being missing
        // there.
        advisor->scene = {"m1", "m2", "r1", "r2"};
        Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
        Contour3DScheme stored;
        stored.lstModelMeshID = c.models;
        stored.nModelObjCount = c.modelCount;
        stored.lstContourMeshID = c.rings;
        stored.lstSelectMashID = c.selected;
        stored.nSelectObjCount = c.selectedCount;
        // This and the switches below are set against a new item's defaults (choice type 0, model
        // choice on, tabs on, through cut off), so a field the restore skipped would show.
        stored.nChooseType = 1;
        stored.selectModel = false;
        // Binary doubles hold 1.5 and 7.25 exactly, which allows EXPECT_EQ further down.
        stored.startDepth = 1.5;
        stored.endDepth = 7.25;
        stored.bAddSupportTab = false;
        stored.cutThrough = true;
        stored.cutterID = "{e4}";
        stored.stepmesh_face_selection_map = {{"m1", {2, 5}}};
        item.setSchemeInfo(stored);

        const Contour3DScheme info = item.schemeInfo();
        EXPECT_EQ(info.lstModelMeshID, c.wantModels) << c.what;
        EXPECT_EQ(info.nModelObjCount, c.wantModelCount) << c.what;
        EXPECT_EQ(info.lstContourMeshID, c.wantRings) << c.what;
        EXPECT_EQ(info.lstSelectMashID, c.wantSelected) << c.what;
        EXPECT_EQ(info.nSelectObjCount, c.wantSelectedCount) << c.what;
        EXPECT_EQ(info.nChooseType, 1) << c.what;
        EXPECT_FALSE(info.selectModel) << c.what;
        EXPECT_EQ(info.startDepth, 1.5) << c.what;
        EXPECT_EQ(info.endDepth, 7.25) << c.what;
        EXPECT_FALSE(info.bAddSupportTab) << c.what;
        EXPECT_TRUE(info.cutThrough) << c.what;
        // The outer parentheses keep the commas of the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(info.stepmesh_face_selection_map, (FaceSelectionMap{{"m1", {2, 5}}})) << c.what;
        // This item stores its tool as an id in cutterID; the tool list stays empty.
        EXPECT_TRUE(info.lstTools.isEmpty()) << c.what;
        EXPECT_EQ(info.cutterID, QString(c.wantTool)) << c.what;
    }
}

TEST_F(Contour3DItem, RestoringIsSilentAndKeepsTheStoredTool)
{
    // With no tool offered, the {e4} found at the end can only be the stored one, which the fake
    // library knows.
    advisor->answer = RecommendationResult{};
    Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
    Contour3DScheme stored;
    stored.lstModelMeshID = {"m1"};
    stored.lstContourMeshID = {"r1"};
    stored.cutterID = "{e4}";
    item.setSchemeInfo(stored);
    // The restore does ask the advisor, exactly once, but reports in mode 2 so that no box
    // appears.
    ASSERT_EQ(advisor->requests.size(), 1u);
    EXPECT_EQ(advisor->reportModes, (std::vector<int>{2}));
    EXPECT_EQ(item.schemeInfo().cutterID, "{e4}");
    EXPECT_EQ(item.toolRow()->currentCutter().getId(), "{e4}");
}

TEST_F(Contour3DItem, UnknownStoredToolLeavesNoTool)
{
    advisor->answer = RecommendationResult{};
    Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
    Contour3DScheme stored;
    stored.lstModelMeshID = {"m1"};
    stored.lstContourMeshID = {"r1"};
    // This id is not in the fake library, and the advisor offers nothing to replace it, so the
    // item must end up without a tool rather than keep a dead id.
    stored.cutterID = "{gone}";
    item.setSchemeInfo(stored);
    EXPECT_TRUE(item.schemeInfo().cutterID.isEmpty());
}

TEST_F(Contour3DItem, CommittedModelsAskForRingsAndTheConfirmationRecommends)
{
    Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
    // Connected before the spy and before the commit, so the rings exist as soon as the item asks
    // for them.
    makeRings(item, {"r1", "r2"});
    RecordSpy generate(&item, &Contour3DSchemeItemWgt::sigGenerateContourForPath);
    item.chooser()->setChooseObjList({"m1", "m2"}, 2, true);
    // The test emits the chooser's signals by hand. The commit alone must produce rings but no
    // recommendation.
    emit item.chooser()->sigChooseResultCommitted({"m1", "m2"}, 2);
    ASSERT_EQ(generate.count(), 1);
    EXPECT_EQ(item.pathInfo()->getModelMeshIds(), (Ids{"m1", "m2"}));
    EXPECT_EQ(item.pathInfo()->getModelObjCount(), 2);
    EXPECT_EQ(item.pathInfo()->getContourMeshIds(), (Ids{"r1", "r2"}));
    // The item also makes its record the project's current path.
    EXPECT_EQ(ProjectManager::instance()->currentPath(), item.pathInfo());
    // The tool follows only the user's confirmation.
    EXPECT_TRUE(advisor->requests.empty());

    item.findChild<QCheckBox *>("chkSwitch_TCut")->setChecked(false);
    // Drops whatever the switch may have asked, so the single request counted below belongs to the
    // confirmation.
    advisor->requests.clear();
    emit item.chooser()->sigSelectionExplicitlyConfirmed({"m1", "m2"}, 2);
    ASSERT_EQ(advisor->requests.size(), 1u);
    const RecommendationRequest &request = advisor->requests[0];
    EXPECT_EQ(request.name, "3D Contour-1");
    EXPECT_EQ(request.operation, "3d_feature_contour");
    EXPECT_EQ(request.contourMode, "boundary");
    EXPECT_FALSE(request.useStockHeight);
    EXPECT_EQ(request.minCornerRadius, -1.0f);
    // The tool is sought for the rings, which travel as the request's meshes; the chosen models go
    // along separately. The confirmation itself named only the models.
    EXPECT_EQ(request.meshIds, (QList<QByteArray>{"r1", "r2"}));
    EXPECT_EQ(request.modelMeshIds, (QList<QByteArray>{"m1", "m2"}));
    // Mode 0, unlike the 2 of a restore, because the user started this one.
    EXPECT_EQ(advisor->reportModes.back(), 0);
    EXPECT_EQ(item.cutterId(), "{e4}");
    EXPECT_EQ(item.schemeInfo().cutterID, "{e4}");
}

TEST_F(Contour3DItem, StartingAChoiceHidesPreviewsAndHandsOverTheModels)
{
    Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
    Contour3DScheme stored;
    stored.lstModelMeshID = {"m1"};
    stored.lstContourMeshID = {"r1"};
    item.setSchemeInfo(stored);
    QStringList order;
    QObject::connect(&item, &Contour3DSchemeItemWgt::sigRequestHideSchemePreviewContours, &item,
                     [&] { order << "hide"; });
    QObject::connect(&item, &Contour3DSchemeItemWgt::sigClearContourForPath, &item,
                     [&](Paths *) { order << "clear"; });
    Ids started;
    // A value unlike the expected 0, so the check cannot pass if the signal is not sent.
    int type = -5;
    QObject::connect(&item, &SchemeItemFrame::sigStartChooseObj, &item,
                     [&](Ids ids, QWidget *, int t) {
                         order << "start";
                         started = ids;
                         type = t;
                     });
    // The signal deliberately carries a wrong list and mode 10. The item must pass on neither: it
    // sends its record's models and choice type 0.
    emit item.chooser()->sigStartChooseObj({"other"}, item.chooser(), 10);
    // Previews and rings have to be gone before the choice begins, so the user picks among models
    // without old contours in the way.
    EXPECT_EQ(order, (QStringList{"hide", "clear", "start"}));
    EXPECT_EQ(started, (Ids{"m1"}));
    EXPECT_EQ(type, 0);
    // Starting again discards the rings but keeps the models, which are the starting point of the
    // new choice.
    EXPECT_TRUE(item.pathInfo()->getContourMeshIds().empty());
    EXPECT_EQ(item.pathInfo()->getModelMeshIds(), (Ids{"m1"}));
}

TEST_F(Contour3DItem, ClearingTheChoiceTakesRingsRecordAndTool)
{
    Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
    Contour3DScheme stored;
    stored.lstModelMeshID = {"m1"};
    stored.lstContourMeshID = {"r1"};
    stored.cutterID = "{e4}";
    item.setSchemeInfo(stored);
    // The spies are created after the restore, so they count only what clearing sends.
    RecordSpy clearRings(&item, &Contour3DSchemeItemWgt::sigClearContourForPath);
    QSignalSpy cleared(&item, &SchemeItemFrame::sigClearChooseObj);
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_EQ(clearRings.count(), 1);
    EXPECT_EQ(cleared.count(), 1);
    const Contour3DScheme info = item.schemeInfo();
    EXPECT_TRUE(info.lstModelMeshID.empty());
    EXPECT_TRUE(info.lstContourMeshID.empty());
    EXPECT_TRUE(info.lstSelectMashID.empty());
    EXPECT_TRUE(info.cutterID.isEmpty());
}

TEST_F(Contour3DItem, RingsGoneFromTheSceneAreDroppedAndMadeAgainOnShow)
{
    // The model is in the scene but its ring is not, which makes the ring stale. With an empty
    // scene, as in the other restore tests, the stored rings are kept.
    advisor->scene = {"m1"};
    Contour3DSchemeItemWgt item(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
    Contour3DScheme stored;
    stored.lstModelMeshID = {"m1"};
    stored.nModelObjCount = 1;
    stored.lstContourMeshID = {"old"};
    stored.lstSelectMashID = {"old"};
    stored.nSelectObjCount = 1;
    // Choice type 2 and the switched-off model choice belonged to the lost rings; dropping them
    // must bring back 0 and true.
    stored.nChooseType = 2;
    stored.selectModel = false;
    item.setSchemeInfo(stored);
    ASSERT_TRUE(item.contoursNeedRegeneration());
    Contour3DScheme info = item.schemeInfo();
    EXPECT_TRUE(info.lstContourMeshID.empty());
    EXPECT_TRUE(info.lstSelectMashID.empty());
    EXPECT_EQ(info.nSelectObjCount, 0);
    EXPECT_EQ(info.nChooseType, 0);
    EXPECT_TRUE(info.selectModel);
    EXPECT_EQ(info.lstModelMeshID, (Ids{"m1"}));

    // Connected only after the restore, so the new ring can come only from show(). Until then the
    // item just remembers that it needs rings.
    makeRings(item, {"new"});
    advisor->scene.insert("new");
    item.show();
    EXPECT_EQ(item.pathInfo()->getContourMeshIds(), (Ids{"new"}));
    // The selection now names the new ring, not the model it was made from.
    EXPECT_EQ(item.chooser()->selectedObjectIds(), (Ids{"new"}));
    EXPECT_FALSE(item.contoursNeedRegeneration());
}

TEST_F(Contour3DItem, DeletingTakesRingsAndRecordOnlyOnceConfirmed)
{
    bool confirm = false;
    // The hook reads `confirm` by reference, so one handler plays Cancel first and Yes later. The
    // variable is declared before the step and therefore outlives it.
    SectionModals::question() = [&](QWidget *, const QString &, const QString &) {
        return confirm;
    };
    SchemeStepConfig config;
    config.schemeType = Scheme3DCNC;
    config.pathType = PathType::kContour3D;
    SchemeStepWidget step(*ProjectManager::instance(), config);
    auto *item = qobject_cast<Contour3DSchemeItemWgt *>(step.createItem());
    ASSERT_TRUE(item);
    Contour3DScheme stored;
    stored.lstModelMeshID = {"m1"};
    stored.lstContourMeshID = {"r1"};
    item->setSchemeInfo(stored);
    Paths *record = item->pathInfo();
    ProjectManager::instance()->setCurrentPath(record);
    RecordSpy clearRings(item, &Contour3DSchemeItemWgt::sigClearContourForPath);
    // The header is looked up as a plain QObject and its signal is invoked by name, so the test
    // does not need the header's class.
    QObject *header = item->findChild<QObject *>("widget_knifePathContr");
    ASSERT_TRUE(header);

    // Cancel keeps the rings, the choice and the record being edited.
    QMetaObject::invokeMethod(header, "sigDeleteClicked");
    EXPECT_EQ(step.itemCount(), 1);
    EXPECT_EQ(clearRings.count(), 0);
    EXPECT_EQ(item->pathInfo()->getContourMeshIds(), (Ids{"r1"}));
    EXPECT_EQ(ProjectManager::instance()->currentPath(), record);

    confirm = true;
    QMetaObject::invokeMethod(header, "sigDeleteClicked");
    // From here on neither `item` nor `record` is used, because the deletion takes both.
    EXPECT_EQ(step.itemCount(), 0);
    EXPECT_EQ(clearRings.count(), 1);
    EXPECT_EQ(ProjectManager::instance()->currentPath(), nullptr);
}

TEST_F(Contour3DItem, TheChooserLetsGoOfTheRecordBeforeItIsDeleted)
{
    // Created on the heap so that the test decides when the item is destroyed and can look at the
    // log afterwards.
    auto *item =
        new Contour3DSchemeItemWgt(*ProjectManager::instance(), "3D Contour-1", 0, {}, QString());
    Paths *record = item->pathInfo();
    ProjectManager::instance()->setCurrentPath(record);
    delete item;
    EXPECT_EQ(ProjectManager::instance()->currentPath(), nullptr);
    // The chooser outlives the record by a moment: it is unbound before the record goes.
    ASSERT_GE(g_bindings.size(), 2u);
    // Only addresses are compared; nothing reads through `record` once the item is gone. The first
    // entry is the binding made at construction, the last the unbinding.
    EXPECT_EQ(g_bindings.front(), record);
    EXPECT_EQ(g_bindings.back(), nullptr);
}

TEST_F(Contour3DItem, TheCncStepMakesSavesAndRestoresContourItems)
{
    // Answers yes to any question, so no real box can block the test.
    SectionModals::question() = [](QWidget *, const QString &, const QString &) { return true; };
    SchemeStepConfig config;
    config.schemeType = Scheme3DCNC;
    config.pathType = PathType::kContour3D;
    ASSERT_TRUE(SchemeStepWidget::hasItems(config.pathType, config.schemeType));
    SchemeStepWidget step(*ProjectManager::instance(), config);
    // The spies listen to the step, not the item: they show that the step passes the item's
    // signals on to whoever hosts it.
    RecordSpy generate(&step, &SchemeStepWidget::sigGenerateContour);
    QSignalSpy hide(&step, &SchemeStepWidget::sigHideSchemePreviewContours);
    auto *item = qobject_cast<Contour3DSchemeItemWgt *>(step.createItem());
    ASSERT_TRUE(item);
    item->chooser()->setChooseObjList({"m1"}, 1, true);
    emit item->chooser()->sigChooseResultCommitted({"m1"}, 1);
    ASSERT_EQ(generate.count(), 1);
    EXPECT_EQ(generate.records[0], item->pathInfo());
    emit item->chooser()->sigStartChooseObj({}, item->chooser(), 10);
    EXPECT_EQ(hide.count(), 1);

    Contour3DScheme stored;
    stored.lstModelMeshID = {"m9"};
    stored.lstContourMeshID = {"r9"};
    stored.bAddSupportTab = false;
    // Replaces the m1 chosen above, so finding m9 in the project proves that saving reads the
    // item's present state.
    item->setSchemeInfo(stored);
    step.saveToProject();
    const auto &list = ProjectManager::instance()->projectData().cnc3DScheme.lstContour3DScheme;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].lstModelMeshID, (Ids{"m9"}));
    EXPECT_FALSE(list[0].bAddSupportTab);

    step.loadFromProject();
    ASSERT_EQ(step.itemCount(), 1);
    // Loading rebuilds the items, so the restored one is fetched from the step instead of reusing
    // the earlier pointer.
    auto *restored = qobject_cast<Contour3DSchemeItemWgt *>(step.itemAt(0));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->schemeInfo().lstContourMeshID, (Ids{"r9"}));
    EXPECT_FALSE(restored->schemeInfo().bAddSupportTab);
}

} // namespace contour3d_test
