/*
 * Drives the 2D and 3D chamfer items of the scheme pages as a user would, through their spin
 * boxes, buttons and chooser signals, and checks the records they give back. A fake advisor
 * supplies the tools and logs what the items ask of it, while a replaced message handler collects
 * the boxes shown by the step checks. Both replacements are global and are undone when a fixture
 * ends. Some tests go through a whole step widget, to cover the checks before moving on and the
 * round trip through the project.
 */
#include "SchemeTestSupport.h"

#include <schemeui/internal/Chamfer2DSchemeItemWgt.h>
#include <schemeui/internal/Chamfer3DSchemeItemWgt.h>
#include <schemeui/ObjectChooserRow.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/SchemeToolAdvisor.h>

#include <operations/CutterCmbWgt.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer3DPath.h>
#include <sections/SectionModals.h>
#include <toolrec/OperationToolChoice.h>
#include <toolrecui/ToolComboFill.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace schemeui_test;

namespace chamfer_test {

using Ids = std::vector<std::string>;

// Answers with what the test has put in and logs the requests. Face picking calls share one list,
// so a test can add its own marks to it and check the order of events.
class FakeAdvisor : public SchemeToolAdvisor
{
public:
    RecommendationResult recommendChamfer2DTool(const ChamferToolRequest &request) override
    {
        depths.push_back(request.machiningDepth);
        return answer;
    }
    QList<Tool> libraryToolsOfType(int type) override
    {
        types.push_back(type);
        return library;
    }
    void startFaceChoice(const FaceSelectionMap &faces, int count) override
    {
        calls << QStringLiteral("start %1 %2").arg(faces.size()).arg(count);
    }
    void collectSelectableHoles(const FaceSelectionMap &) override { calls << "holes"; }
    void endFacePicking() override { calls << "end"; }
    // The mode tells how a result is to be reported: the tests see 2 when a new item asks by
    // itself and 0 after a finished edit.
    void reportResult(QWidget *, const RecommendationResult &, int mode) override
    {
        modes.push_back(mode);
    }
    // Kept apart from the fixture's list of the same name, which gets the boxes of SectionModals.
    // A test thus also checks which way a warning took.
    void warn(QWidget *, const QString &title, const QString &text) override
    {
        boxes << title + "|" + text;
    }

    RecommendationResult answer;
    QList<Tool> library;
    std::vector<double> depths;
    std::vector<int> types;
    std::vector<int> modes;
    QStringList calls;
    QStringList boxes;
};

// The advisor offers the chamfer tool by default; a test that needs an item without a tool
// replaces the answer before it creates the item.
class ChamferItems : public ::testing::Test
{
protected:
    ChamferItems() : advisor(std::make_shared<FakeAdvisor>())
    {
        previous = SchemeToolAdvisor::install(advisor);
        advisor->answer = offeredResult(chamfer);
        advisor->library = {namedTool("{b}", "b", 2), namedTool("{A}", "A", 2),
                            namedTool("{c}", "Vee", 2)};
        // The handler captures this, so it must be reset before the fixture is gone. Returning
        // true at once keeps a test from waiting for a user.
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &title,
                                          const QString &text) {
            boxes << title + "|" + text;
            return true;
        };
    }
    ~ChamferItems() override
    {
        SectionModals::reset();
        SchemeToolAdvisor::install(previous);
    }

    // Setting a value in code does not count as a finished edit, so the signal is sent by hand.
    // The assertion leaves only this helper, not the calling test.
    static void finishEdit(QWidget *item, const char *name, double value)
    {
        auto *box = item->findChild<UnitDoubleSpinBox *>(name);
        ASSERT_TRUE(box);
        box->setValue(value);
        emit box->editingFinished();
    }

    SchemeProjectFixture fixture;
    std::shared_ptr<FakeAdvisor> advisor;
    std::shared_ptr<SchemeToolAdvisor> previous;
    const Tool chamfer = namedTool("{ch}", "Chamfer 90", 2, 6.0);
    QStringList boxes;
};

// With an empty answer the item must stay without a tool and still have its defaults. The one
// request is for 3.0, the distance from the default start 0 to the default end 3.
TEST_F(ChamferItems, NewChamfer2DItemRecommendsSilentlyWithOutsideAndThreeMillimetres)
{
    advisor->answer = RecommendationResult{};
    Chamfer2DSchemeItemWgt item(*ProjectManager::instance(), "2D Chamfer-1", 1, {"a"}, {});
    const Chamfer2DScheme info = item.schemeInfo();
    EXPECT_EQ(info.startDepth, 0.0);
    EXPECT_EQ(info.endDepth, 3.0);
    EXPECT_EQ(info.contourPosition, 0);
    EXPECT_TRUE(item.findChild<QRadioButton *>("radioButton_out")->isChecked());
    EXPECT_EQ(advisor->depths, (std::vector<double>{3.0}));
    EXPECT_EQ(advisor->modes, (std::vector<int>{2}));
    EXPECT_TRUE(info.lstTools.isEmpty());
    EXPECT_FALSE(toolHasName(info.toolSelected));
}

TEST_F(ChamferItems, Chamfer2DRecordsComeBackFieldByField)
{
    struct Case
    {
        const char *what;
        int position;
        bool namedSelection;
        QList<Tool> tools;
        const char *wantTool;
    };
    const Tool other = namedTool("{o}", "Other", 2);
    // The chosen tool wins over the list, and the list is used only when no tool is chosen. In
    // either case the item gives back a list with just that one tool, so Other is gone in the last
    // row. Position 7 is not a known side and comes back as 0.
    const std::vector<Case> cases = {
        {"inside, chosen tool", 1, true, {}, "{ch}"},
        {"outside, tool only in the list", 0, false, {namedTool("{ch}", "Chamfer 90", 2)}, "{ch}"},
        {"unknown position reads as outside", 7, true, {other}, "{ch}"},
    };
    for (const Case &c : cases) {
        Chamfer2DSchemeItemWgt item(*ProjectManager::instance(), "2D Chamfer-1", 0, {}, {});
        Chamfer2DScheme stored;
        stored.nSelectObjCount = 2;
        stored.lstSelectMashID = {"a", "b"};
        stored.startDepth = 0.5;
        stored.endDepth = 1.75;
        stored.contourPosition = c.position;
        stored.toolSelected = c.namedSelection ? chamfer : noTool();
        stored.lstTools = c.tools;
        item.setSchemeInfo(stored);
        const Chamfer2DScheme info = item.schemeInfo();
        EXPECT_EQ(info.nSelectObjCount, 2) << c.what;
        EXPECT_EQ(info.lstSelectMashID, (Ids{"a", "b"})) << c.what;
        EXPECT_EQ(info.startDepth, 0.5) << c.what;
        EXPECT_EQ(info.endDepth, 1.75) << c.what;
        EXPECT_EQ(info.contourPosition, c.position == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(info.toolSelected.getId(), QString(c.wantTool)) << c.what;
        ASSERT_EQ(info.lstTools.size(), 1) << c.what;
        EXPECT_EQ(info.lstTools.first().getId(), QString(c.wantTool)) << c.what;
        EXPECT_TRUE(info.stepmesh_face_selection_map.empty()) << c.what;
    }
}

TEST_F(ChamferItems, Chamfer2DAsksForTheDepthBetweenTheBoxesOncePerFinishedEdit)
{
    Chamfer2DSchemeItemWgt item(*ProjectManager::instance(), "2D Chamfer-1", 1, {"a"}, {});
    // Creating the item has already asked for a tool once, so the logs are emptied to count only
    // what the edits cause.
    advisor->depths.clear();
    advisor->modes.clear();
    // Typing alone asks nothing: a failure box per keystroke would stop the user.
    item.findChild<UnitDoubleSpinBox *>("lineEdit_start_depth")->setValue(3.0);
    EXPECT_TRUE(advisor->depths.empty());
    // The end now lies above the start, at 1.0 against 3.0, and the request is still for 2.0: the
    // distance is taken without its sign.
    finishEdit(&item, "lineEdit_end_depth", 1.0);
    EXPECT_EQ(advisor->depths, (std::vector<double>{2.0}));
    EXPECT_EQ(advisor->modes, (std::vector<int>{0}));
}

// The check for objects comes before the request, so the advisor is warned through but never asked
// for a tool.
TEST_F(ChamferItems, Chamfer2DRecommendWithoutObjectsWarns)
{
    Chamfer2DSchemeItemWgt item(*ProjectManager::instance(), "2D Chamfer-1", 0, {}, {});
    advisor->depths.clear();
    item.findChild<QPushButton *>("btn_RecommendTool")->click();
    EXPECT_EQ(advisor->boxes, (QStringList{"Warning|Please select objects"}));
    EXPECT_TRUE(advisor->depths.empty());
}

TEST_F(ChamferItems, Chamfer2DStepChecksDepthOrderWithinATolerance)
{
    SchemeStepConfig config;
    config.schemeType = Scheme2DCNC;
    config.pathType = PathType::kChamfer2D;
    struct Case
    {
        double end;
        int objects;
        bool named;
        const char *box;
    };
    // All rows start at 2.0. A difference of 0.0005 is refused as not deeper, while 0.002 passes.
    // An empty box text means that the step lets the user go on; the other rows each break one
    // rule and expect exactly one box.
    const std::vector<Case> cases = {
        {2.0005, 1, true, "Warning|2D Chamfer-1: Data error, start depth must be less than end depth."},
        {2.002, 1, true, ""},
        {2.002, 0, true, "Warning|2D Chamfer-1: Please select objects."},
        {2.002, 1, false, "Warning|2D Chamfer-1: Recommended tool is required."},
    };
    for (const Case &c : cases) {
        // Must be set before the item is created. The stored record names no tool, so this answer
        // decides whether the item has one when the step is checked.
        advisor->answer = c.named ? offeredResult(chamfer) : RecommendationResult{};
        SchemeStepWidget step(*ProjectManager::instance(), config);
        auto *item = qobject_cast<Chamfer2DSchemeItemWgt *>(step.createItem());
        ASSERT_TRUE(item);
        Chamfer2DScheme stored;
        stored.nSelectObjCount = c.objects;
        stored.lstSelectMashID = c.objects ? Ids{"a"} : Ids{};
        stored.startDepth = 2.0;
        stored.endDepth = c.end;
        item->setSchemeInfo(stored);
        // Drops anything shown while the item was being filled, so that only the boxes of the
        // check itself are compared.
        boxes.clear();
        EXPECT_EQ(step.checkItemsBeforeNext(nullptr), QString(c.box).isEmpty()) << c.box;
        EXPECT_EQ(boxes.join(";"), QString(c.box));
    }
}

// The values differ from those of a new item, such as depth 4.5 instead of 3.0 and tool {c}
// instead of the first in the list, so a load that merely created fresh items would fail.
TEST_F(ChamferItems, ChamferItemsAreSavedAndRestoredByTheirSteps)
{
    SchemeStepConfig twoD;
    twoD.schemeType = Scheme2DCNC;
    twoD.pathType = PathType::kChamfer2D;
    SchemeStepWidget step2d(*ProjectManager::instance(), twoD);
    auto *item2d = qobject_cast<Chamfer2DSchemeItemWgt *>(step2d.createItem());
    ASSERT_TRUE(item2d);
    Chamfer2DScheme stored2d;
    stored2d.nSelectObjCount = 1;
    stored2d.lstSelectMashID = {"a"};
    stored2d.endDepth = 4.5;
    stored2d.contourPosition = 1;
    item2d->setSchemeInfo(stored2d);
    step2d.saveToProject();
    // Loading has to replace the items, not add to them, hence the count of 1. The item is fetched
    // again afterwards because the old pointer may no longer be valid.
    step2d.loadFromProject();
    ASSERT_EQ(step2d.itemCount(), 1);
    const Chamfer2DScheme back2d =
        qobject_cast<Chamfer2DSchemeItemWgt *>(step2d.itemAt(0))->schemeInfo();
    EXPECT_EQ(back2d.endDepth, 4.5);
    EXPECT_EQ(back2d.contourPosition, 1);
    EXPECT_EQ(back2d.lstSelectMashID, (Ids{"a"}));

    SchemeStepConfig threeD;
    threeD.schemeType = Scheme3DCNC;
    threeD.pathType = PathType::kChamfer3D;
    SchemeStepWidget step3d(*ProjectManager::instance(), threeD);
    auto *item3d = qobject_cast<Chamfer3DSchemeItemWgt *>(step3d.createItem());
    ASSERT_TRUE(item3d);
    Chamfer3DScheme stored3d;
    stored3d.nSelectObjCount = 1;
    stored3d.lstSelectMashID = {"f"};
    stored3d.cutterID = "{c}";
    stored3d.bChamferDir = false;
    stored3d.lstContourMeshID = {"ring"};
    item3d->setSchemeInfo(stored3d);
    step3d.saveToProject();
    step3d.loadFromProject();
    ASSERT_EQ(step3d.itemCount(), 1);
    const Chamfer3DScheme back3d =
        qobject_cast<Chamfer3DSchemeItemWgt *>(step3d.itemAt(0))->schemeInfo();
    EXPECT_EQ(back3d.lstSelectMashID, (Ids{"f"}));
    EXPECT_EQ(back3d.cutterID, "{c}");
    EXPECT_FALSE(back3d.bChamferDir);
    EXPECT_EQ(back3d.lstContourMeshID, (Ids{"ring"}));
}

// A stored id is kept if the library has it. An empty or unknown id falls back to the first tool
// in name order, here {A}, although the library lists {b} first.
TEST_F(ChamferItems, Chamfer3DListsLibraryVBitsByPlainNameOrder)
{
    Chamfer3DSchemeItemWgt item(*ProjectManager::instance(), "3D Chamfer-1", 0, {}, QString());
    // Checked while only one item exists, since the items created further down may ask the library
    // again.
    EXPECT_EQ(advisor->types, (std::vector<int>{2}));
    // Capital letters sort before small ones; with no stored tool the first one is taken.
    EXPECT_EQ(item.toolRow()->currentCutter().getToolName(), "A");
    EXPECT_EQ(item.cutterId(), "{A}");

    Chamfer3DSchemeItemWgt kept(*ProjectManager::instance(), "3D Chamfer-2", 0, {}, "{c}");
    EXPECT_EQ(kept.cutterId(), "{c}");
    Chamfer3DSchemeItemWgt gone(*ProjectManager::instance(), "3D Chamfer-3", 0, {}, "{gone}");
    EXPECT_EQ(gone.cutterId(), "{A}");
}

// There is no first tool to fall back to, so even the stored id {c} is given up and the id comes
// back empty.
TEST_F(ChamferItems, Chamfer3DWithAnEmptyLibraryShowsNoToolAndNoMessage)
{
    advisor->library.clear();
    Chamfer3DSchemeItemWgt item(*ProjectManager::instance(), "3D Chamfer-1", 0, {}, "{c}");
    EXPECT_TRUE(item.cutterId().isEmpty());
    EXPECT_FALSE(toolHasName(item.toolRow()->currentCutter()));
    EXPECT_TRUE(advisor->boxes.isEmpty());
}

// The scheme record is put together from two sources: objects, contours and faces come from the
// path record that the chooser is bound to, the direction from the radio buttons.
TEST_F(ChamferItems, Chamfer3DRecordCarriesTheChoiceAndTheRadioButtonsTheDirection)
{
    Chamfer3DSchemeItemWgt item(*ProjectManager::instance(), "3D Chamfer-1", 0, {}, QString());
    Chamfer3DPath *record = item.pathInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getType(), PathType::kChamfer3D);
    EXPECT_EQ(record->getChooseType(), 1);
    EXPECT_EQ(item.chooser()->chooseMode(), 11);
    EXPECT_EQ(item.chooser()->boundPath(), record);
    // Committing a choice writes the ids to the path record and sets its contour position to 1,
    // from the direction selected at that moment.
    emit item.chooser()->sigChooseResultCommitted({"f1", "f2"}, 2);
    EXPECT_EQ(record->getSelectedMeshes(), (Ids{"f1", "f2"}));
    EXPECT_EQ(record->getContourPosition(), 1);
    record->setModelMeshIds({"m"});
    record->setContourMeshIds({"r"});
    record->setStepMeshFaceSelectionMap({{"m", {4}}});
    // Changed after the commit on purpose: the scheme record must follow the button at once,
    // although the path record does not.
    item.findChild<QRadioButton *>("rbnOutside")->setChecked(true);
    const Chamfer3DScheme info = item.schemeInfo();
    EXPECT_EQ(info.nSelectObjCount, 2);
    EXPECT_EQ(info.lstSelectMashID, (Ids{"f1", "f2"}));
    EXPECT_EQ(info.lstModelMeshID, (Ids{"m"}));
    EXPECT_EQ(info.lstContourMeshID, (Ids{"r"}));
    EXPECT_EQ(info.stepmesh_face_selection_map, (FaceSelectionMap{{"m", {4}}}));
    EXPECT_FALSE(info.bChamferDir);
    // The record keeps the direction of the last choice.
    EXPECT_EQ(record->getContourPosition(), 1);
    EXPECT_EQ(info.cutterID, "{A}");
    // A 3D chamfer stores only the tool's id, unlike the 2D one, which also keeps the tool in a
    // list.
    EXPECT_TRUE(info.lstTools.isEmpty());
}

TEST_F(ChamferItems, Chamfer3DStartsChoicesByTheirType)
{
    Chamfer3DSchemeItemWgt item(*ProjectManager::instance(), "3D Chamfer-1", 0, {}, QString());
    // The chooser sends an empty list below, so receiving this id shows that the item passes on
    // the selection from its record.
    item.pathInfo()->setSelectedMeshes({"kept"});
    Ids started;
    // The mark goes into the advisor's own log, which makes the order visible: face picking is
    // prepared before the signal and the holes are collected after it.
    QObject::connect(&item, &SchemeItemFrame::sigStartChooseObj, &item,
                     [&](Ids ids, QWidget *, int) {
                         started = ids;
                         advisor->calls << "started";
                     });
    // With type -1 the signal is only passed on; the advisor is not involved.
    emit item.chooser()->sigStartChooseObj({}, item.chooser(), -1);
    EXPECT_EQ(started, (Ids{"kept"}));
    EXPECT_TRUE(advisor->calls == QStringList{"started"});

    advisor->calls.clear();
    // Type 1 is a face choice. The text start 0 0 means no bodies with faces and a count of 0, and
    // without faces no holes are collected.
    emit item.chooser()->sigStartChooseObj({}, item.chooser(), 1);
    EXPECT_EQ(advisor->calls, (QStringList{"start 0 0", "started"}));

    advisor->calls.clear();
    // One body with a face already chosen turns the text into start 1 0 and adds the collecting of
    // holes.
    item.pathInfo()->setStepMeshFaceSelectionMap({{"m", {3}}});
    emit item.chooser()->sigStartChooseObj({}, item.chooser(), 1);
    EXPECT_EQ(advisor->calls, (QStringList{"start 1 0", "started", "holes"}));
}

// Each clearing ends face picking and passes the clear signal on, whether or not there was
// something to clear. Only the request to clear contours depends on the record holding contour
// ids.
TEST_F(ChamferItems, Chamfer3DClearingAsksToClearContoursOnlyWhenThereAreSome)
{
    Chamfer3DSchemeItemWgt item(*ProjectManager::instance(), "3D Chamfer-1", 0, {}, QString());
    int clearRings = 0;
    int cleared = 0;
    QObject::connect(&item, &Chamfer3DSchemeItemWgt::sigClearContourForPath, &item,
                     [&](Paths *) { ++clearRings; });
    QObject::connect(&item, &SchemeItemFrame::sigClearChooseObj, &item, [&] { ++cleared; });
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_EQ(clearRings, 0);
    EXPECT_EQ(cleared, 1);
    // Gives the second clearing a contour to remove. The counts then go from 0 to 1 for contours
    // and from 1 to 2 for objects, and the record must have lost the id.
    item.pathInfo()->setContourMeshIds({"r"});
    emit item.chooser()->sigClearChooseObjs();
    EXPECT_EQ(clearRings, 1);
    EXPECT_EQ(cleared, 2);
    EXPECT_TRUE(item.pathInfo()->getContourMeshIds().empty());
    EXPECT_EQ(advisor->calls, (QStringList{"end", "end"}));
}

TEST_F(ChamferItems, Chamfer3DStepRefusesMissingObjectsThenMissingTool)
{
    SchemeStepConfig config;
    config.schemeType = Scheme3DCNC;
    config.pathType = PathType::kChamfer3D;
    SchemeStepWidget step(*ProjectManager::instance(), config);
    auto *item = qobject_cast<Chamfer3DSchemeItemWgt *>(step.createItem());
    ASSERT_TRUE(item);
    // The new item has already taken {A} from the library, so only the objects are missing here.
    EXPECT_FALSE(step.checkItemsBeforeNext(nullptr));
    EXPECT_EQ(boxes, (QStringList{"Warning|Please select OBJECTS before generating the toolpath."}));
    // The item filled its list when it was created, so emptying the library has no effect until
    // updateToolList() reads it again. With an object committed, the missing tool is the only
    // reason left to refuse.
    advisor->library.clear();
    emit item->chooser()->sigChooseResultCommitted({"f"}, 1);
    item->updateToolList();
    boxes.clear();
    EXPECT_FALSE(step.checkItemsBeforeNext(nullptr));
    EXPECT_EQ(boxes, (QStringList{"Warning|Please select a TOOL before generating the toolpath."}));
}

} // namespace chamfer_test
