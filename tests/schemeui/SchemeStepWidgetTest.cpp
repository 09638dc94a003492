/*
 * Exercises SchemeStepWidget, the page that holds the items of one scheme step: a test builds it
 * from a SchemeStepConfig, adds items, and reads back titles, records, the active flag and the
 * boxes raised. The SchemeStep fixture swaps in its own tool advisor and its own question and
 * message hooks, so a test sets answer before an action and inspects questions or messages after
 * it. Values enter items through their spin boxes or through setSchemeInfo, and saveToProject and
 * loadFromProject carry them to and from the ProjectManager the widget was given. Several 3D tests
 * also install a CNC3DSchemeServices fake for tool or mesh lookups. Advisor, hooks and services
 * are shared by the whole process, so every replacement has to be undone when its test ends.
 */
#include "SchemeTestSupport.h"
#include "../project/ProjectTestSupport.h"

#include <schemeui/Drill2DSchemeItemWgt.h>
#include <schemeui/internal/LaserSchemeItems.h>
#include <schemeui/internal/Pocket2DSchemeItemWgt.h>
#include <schemeui/SchemeStepWidget.h>
#include <schemeui/internal/Thread3DSchemeItemWgt.h>
#include <schemeui/BasePathItemWgt.h>
#include <schemeui/CNC3DSchemeServices.h>
#include <schemeui/Pocket3DSchemeItemWgt.h>

#include <operations/PathControlHeaderWgt.h>
#include <project/operation/Pocket2DPath.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/QtPrinters.h>
#include <support/ScreenLanguage.h>
#include <widgets/MyMessageBox.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>
#include <schemeui/ObjectChooserRow.h>

using namespace schemeui_test;

namespace schemestep_test {

// Recommends one complete roughing tool for every pocket.
class OneToolAdvisor : public SchemeToolAdvisor
{
public:
    // The request is ignored, so each pocket item receives the same {r6} tool whatever it asks
    // for; tests rely on that id after a save.
    RecommendationResult recommendPocket2DTools(const Recommendation2DRequest &) override
    {
        RecommendationResult r;
        r.status = 0;
        RecommendedTool entry;
        entry.tool = namedTool("{r6}", "Flat 6", 1, 6.0);
        entry.role = QStringLiteral("roughing_main_tool");
        r.tools = {entry};
        return r;
    }
    // The empty bodies keep advisor reports off the screen and out of the messages list, which
    // therefore holds only what came through SectionModals.
    void reportResult(QWidget *, const RecommendationResult &, int) override {}
    void reportRecommendation(QWidget *, const ToolAdvice &, int) override {}
    void warn(QWidget *, const QString &, const QString &) override {}
};

// Installs the fakes before a test body runs and removes them after it. The hooks capture this, so
// they must not stay installed once the fixture is gone.
class SchemeStep : public ::testing::Test
{
protected:
    SchemeStep()
    {
        // install hands back the advisor it replaces; it is kept so the destructor can put it
        // back.
        previous = SchemeToolAdvisor::install(std::make_shared<OneToolAdvisor>());
        // Only the title is recorded. answer is read at the moment of the call, so a test can
        // refuse one question and accept the next.
        SectionModals::question() = [this](QWidget *, const QString &title, const QString &) {
            questions << title;
            return answer;
        };
        // Title and text are joined with a bar, as in "Warning|2D Pocket-1: Please select
        // objects."; the kind of message is dropped.
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &title,
                                          const QString &text) { messages << title + "|" + text; };
    }
    ~SchemeStep() override
    {
        SectionModals::reset();
        SchemeToolAdvisor::install(previous);
    }

    // finishing ends up in variant, which tells the two type 7 pages apart. presetCount has to
    // agree with the length of presetObjectIds, so a test that empties the list also sets the
    // count to 0.
    static SchemeStepConfig config(int kind, int type, bool finishing = false)
    {
        SchemeStepConfig c;
        c.schemeType = kind;
        c.pathType = type;
        c.variant = finishing;
        c.presetObjectIds = {"a", "b"};
        c.presetCount = 2;
        return c;
    }
    // Reads the titles from the item headers in row order, which is what a user sees; strItemName
    // is a separate value and is checked on its own.
    static QStringList titles(const SchemeStepWidget &step)
    {
        QStringList out;
        for (int i = 0; i < step.itemCount(); ++i)
            out << step.itemAt(i)->header()->title();
        return out;
    }

    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the project exists for as long as the hooks are installed.
    SchemeProjectFixture fixture;
    std::shared_ptr<SchemeToolAdvisor> previous;
    QStringList questions;
    QStringList messages;
    // Starts as yes, so a delete goes through unless the test has set it to false first.
    bool answer = true;
};

// Type 7 changes its name and button with the finishing flag alone, and the unknown type 99 leaves
// both texts empty instead of falling back on another operation's.
TEST_F(SchemeStep, TheHeaderNamesTheStepsOperation)
{
    struct Case
    {
        int kind, type;
        bool finishing;
        const char *name, *button;
    };
    const std::vector<Case> cases = {
        {Scheme2DCNC, 0, false, "Create Pockets", "Add Pocket Path"},
        {Scheme2DCNC, 2, false, "Create Holes", "Add Hole Path"},
        {Scheme2DLaser, 4, false, "Create Laser Vector", "Add Laser Vector Path"},
        {Scheme3DCNC, 7, true, "3D Finishing", "Add 3D Finishing Path"},
        {Scheme3DCNC, 7, false, "3D Roughing", "Add 3D Roughing Path"},
        {Scheme3DRelief, 8, false, "Create Contours", "Add Contour Path"},
        {Scheme2DCNC, 99, false, "", ""},
    };
    for (const Case &c : cases) {
        SchemeStepWidget step(*ProjectManager::instance(), config(c.kind, c.type, c.finishing));
        EXPECT_EQ(step.findChild<QLabel *>("lblSchemeStepName")->text(), c.name) << c.type;
        EXPECT_EQ(step.findChild<QPushButton *>("btnTxtAddPath")->text(), c.button) << c.type;
    }
    // Both pages have type 8 and differ only in scheme kind, so the picture has to be chosen from
    // kind and type together.
    SchemeStepWidget relief(*ProjectManager::instance(), config(Scheme3DRelief, 8));
    SchemeStepWidget cnc(*ProjectManager::instance(), config(Scheme3DCNC, 8));
    EXPECT_TRUE(relief.findChild<QLabel *>("lblSchemeStepImage")->styleSheet().contains("3D_ReliefContour"));
    EXPECT_TRUE(cnc.findChild<QLabel *>("lblSchemeStepImage")->styleSheet().contains("3D_Contour.png"));
}

TEST_F(SchemeStep, EveryStepShowsItsOperationsPicture)
{
    struct Case
    {
        int kind;
        int type;
        bool finishing;
        const char *picture;
    };
    // The relief type 6 shows one picture for both values of the flag, while type 7 has one for
    // each.
    const Case cases[] = {
        {Scheme2DCNC, 0, false, "2D_Pocket.png"},
        {Scheme2DCNC, 1, false, "2D_Contour.png"},
        {Scheme2DCNC, 2, false, "2D_Drilling.png"},
        {Scheme2DCNC, 3, false, "Laser_Image.png"},
        {Scheme2DCNC, 4, false, "Laser_Vector.png"},
        {Scheme3DRelief, 6, true, "3D_Relief.png"},
        {Scheme3DRelief, 6, false, "3D_Relief.png"},
        {Scheme3DCNC, 7, true, "3D_PocketFinishing.png"},
        {Scheme3DCNC, 7, false, "3D_PocketRough.png"},
        {Scheme3DRelief, 8, false, "3D_ReliefContour.png"},
        {Scheme3DCNC, 8, false, "3D_Contour.png"},
        {Scheme2DCNC, 9, false, "2D_Thread.png"},
        {Scheme3DCNC, 10, false, "3D_Drilling.png"},
        {Scheme3DCNC, 12, false, "3D_Thread.png"},
        {Scheme2DCNC, 13, false, "2D_Chamfer.png"},
        {Scheme3DCNC, 14, false, "3D_Chamfer.png"},
    };
    for (const Case &c : cases) {
        SchemeStepWidget step(*ProjectManager::instance(), config(c.kind, c.type, c.finishing));
        auto *picture = step.findChild<QLabel *>("lblSchemeStepImage");
        // The extension is part of the match because "3D_Relief" alone would also be found in
        // "3D_ReliefContour.png".
        EXPECT_TRUE(picture->styleSheet().contains(QLatin1String(c.picture))) << c.picture;
        // The step is never shown here, so isVisible would be false for each child; isHidden
        // reports only whether the label itself was hidden.
        EXPECT_FALSE(picture->isHidden()) << c.picture;
        // Drawn at the frame's size, so the frame shows it unstretched.
        const QImage image(QStringLiteral(":/images/PathImage/") + QLatin1String(c.picture));
        // A picture absent from the resources loads as a null image of size 0x0, so this
        // comparison catches a missing file as well as a wrong size.
        EXPECT_EQ(image.size(), picture->size()) << c.picture;
    }
}

TEST_F(SchemeStep, ItemsAreNumberedAndRenumberedAfterADelete)
{
    SchemeStepWidget step(*ProjectManager::instance(), config(Scheme2DCNC, 0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(step.createItem());
    EXPECT_EQ(titles(step), (QStringList{"2D Pocket-1", "2D Pocket-2", "2D Pocket-3"}));
    // Creating an item makes it the active one and takes the flag from the item before it.
    EXPECT_TRUE(step.itemAt(2)->property("active").toBool());
    EXPECT_FALSE(step.itemAt(0)->property("active").toBool());
    // New items start with the step's default selection.
    EXPECT_EQ(step.itemAt(0)->chooser()->selectedObjectIds(), (std::vector<std::string>{"a", "b"}));

    answer = false;
    // Emitting the item's own signal stands in for the delete button and runs through the question
    // hook, which answers no this time.
    emit step.itemAt(1)->sigDeleteWdg();
    EXPECT_EQ(step.itemCount(), 3) << "a cancelled confirmation deletes nothing";
    answer = true;
    // Removing the middle of three moves the third item into its row, where it must be retitled
    // from "2D Pocket-3" to "2D Pocket-2".
    emit step.itemAt(1)->sigDeleteWdg();
    EXPECT_EQ(titles(step), (QStringList{"2D Pocket-1", "2D Pocket-2"}));
    // The stored name has to follow the header title, because messages to the user are built with
    // the item's name.
    EXPECT_EQ(step.itemAt(1)->strItemName, "2D Pocket-2");
    EXPECT_TRUE(step.itemAt(1)->property("active").toBool()) << "the item moved into the row";
    step.createItem();
    // The number follows the item's row, not a running counter: three items were created before,
    // yet the new one is 3 and not 4.
    EXPECT_EQ(titles(step).last(), "2D Pocket-3");
    // One question for the refused delete and one for the accepted one; creating and renumbering
    // ask nothing.
    EXPECT_EQ(questions.size(), 2);

    // A title the user changed keeps its text.
    step.itemAt(0)->setItemTitle("Outline");
    // The renamed first item still uses up number 1, so the items after it keep 2 and 3.
    step.renumberItems();
    EXPECT_EQ(titles(step), (QStringList{"Outline", "2D Pocket-2", "2D Pocket-3"}));
}

TEST_F(SchemeStep, AClickMakesTheItemActive)
{
    SchemeStepWidget step(*ProjectManager::instance(), config(Scheme2DCNC, 2));
    step.createItem();
    step.createItem();
    // The press goes to a spin box nested inside the item, so the step has to notice clicks on an
    // item's children and not only on its own background.
    QWidget *inner = step.itemAt(0)->findChild<UnitDoubleSpinBox *>("lineEdit_tip_depth");
    ASSERT_TRUE(inner);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the result can be checked at once. The second item was
    // active as the last one created, hence the press has to move the flag.
    QCoreApplication::sendEvent(inner, &press);
    EXPECT_TRUE(step.itemAt(0)->property("active").toBool());
    EXPECT_FALSE(step.itemAt(1)->property("active").toBool());
    EXPECT_TRUE(step.selectItem(1));
    EXPECT_TRUE(step.itemAt(1)->property("active").toBool());
    // With two items, index 2 is one past the end and is refused with false.
    EXPECT_FALSE(step.selectItem(2));
}

TEST_F(SchemeStep, TypesWithoutItemsCreateNothing)
{
    // These types have no item widget. The button is still there and may be clicked, but the click
    // must add no row.
    for (int type : {5, 11, 42}) {
        SchemeStepWidget step(*ProjectManager::instance(), config(Scheme2DCNC, type));
        step.findChild<QPushButton *>("btnTxtAddPath")->click();
        EXPECT_EQ(step.itemCount(), 0) << type;
        EXPECT_FALSE(SchemeStepWidget::hasItems(type));
    }
}

TEST_F(SchemeStep, SavingAndLoadingKeepsTheItemsInOrder)
{
    SchemeStepWidget step(*ProjectManager::instance(), config(Scheme2DCNC, 0));
    // Three different depths, so that a swapped or repeated record would show up after the round
    // trip.
    const double ends[] = {2.0, 3.5, 5.25};
    for (double end : ends) {
        auto *item = qobject_cast<Pocket2DSchemeItemWgt *>(step.createItem());
        ASSERT_TRUE(item);
        item->findChild<UnitDoubleSpinBox *>("lineEdit_end_depth")->setValue(end);
    }
    step.saveToProject();
    const auto &list = fixture.project().cnc2DScheme.lstPocket2DScheme;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_DOUBLE_EQ(list[2].endDepth, 5.25);
    // The single tool is the one the fixture's advisor recommended when the item was created;
    // saving carries it into the record.
    ASSERT_EQ(list[0].lstTools.size(), 1);
    EXPECT_EQ(list[0].lstTools[0].getId(), "{r6}");

    // A second widget with no items of its own, so whatever it shows after loading can only have
    // come from the project.
    SchemeStepWidget again(*ProjectManager::instance(), config(Scheme2DCNC, 0));
    again.loadFromProject();
    ASSERT_EQ(again.itemCount(), 3);
    EXPECT_EQ(titles(again), (QStringList{"2D Pocket-1", "2D Pocket-2", "2D Pocket-3"}));
    for (int i = 0; i < 3; ++i) {
        const Pocket2DScheme info = qobject_cast<Pocket2DSchemeItemWgt *>(again.itemAt(i))->schemeInfo();
        EXPECT_DOUBLE_EQ(info.endDepth, ends[i]);
        EXPECT_EQ(info.lstSelectMashID, (std::vector<std::string>{"a", "b"}));
    }
    // A laser page reads its own list only.
    fixture.project().laserScheme.lstLaserVectorScheme.resize(2);
    // The project now holds two laser vector records. Type 3 must show none of them, and type 4
    // below must show both.
    SchemeStepWidget laser(*ProjectManager::instance(), config(Scheme2DLaser, 3));
    laser.loadFromProject();
    EXPECT_EQ(laser.itemCount(), 0);
    SchemeStepWidget vector(*ProjectManager::instance(), config(Scheme2DLaser, 4));
    vector.loadFromProject();
    EXPECT_EQ(vector.itemCount(), 2);
}

TEST_F(SchemeStep, AStepWorksOnTheProjectItWasGiven)
{
    // A second manager next to the shared instance, so a step that reached for the shared one
    // would write to the wrong project and be noticed.
    fenrik::test::FreshProjectManager own;
    ProjectManager &shared = *ProjectManager::instance();
    fixture.project().cnc2DScheme.lstPocket2DScheme.clear();
    SchemeStepWidget step(own, config(Scheme2DCNC, 0));
    auto *item = qobject_cast<Pocket2DSchemeItemWgt *>(step.createItem());
    ASSERT_TRUE(item);
    item->findChild<UnitDoubleSpinBox *>("lineEdit_end_depth")->setValue(4.5);
    // Both flags are cleared after the item is set up, so the checks at the end see only what
    // saving, loading and deleting did.
    own.setProjectModified(false);
    shared.setProjectModified(false);
    step.saveToProject();
    ASSERT_EQ(own.projectData().cnc2DScheme.lstPocket2DScheme.size(), 1u);
    EXPECT_DOUBLE_EQ(own.projectData().cnc2DScheme.lstPocket2DScheme[0].endDepth, 4.5);
    EXPECT_TRUE(fixture.project().cnc2DScheme.lstPocket2DScheme.empty());

    // Loading reads the given project too, and a delete lets go of its current record only.
    SchemeStepWidget again(own, config(Scheme2DCNC, 0));
    again.loadFromProject();
    ASSERT_EQ(again.itemCount(), 1);
    // Both managers are given a current record, so the delete can be seen to clear one pointer and
    // leave the other alone.
    Pocket2DPath ownRecord;
    Pocket2DPath sharedRecord;
    own.setCurrentPath(&ownRecord);
    shared.setCurrentPath(&sharedRecord);
    // Starts one level lower than the item's own delete signal: the header's signal has to travel
    // through the item to the step, and the question is answered with the default yes.
    emit again.itemAt(0)->header()->sigDeleteClicked();
    EXPECT_EQ(own.currentPath(), nullptr);
    EXPECT_EQ(shared.currentPath(), &sharedRecord);
    EXPECT_EQ(again.itemCount(), 0);
    EXPECT_TRUE(own.isProjectModified());
    EXPECT_FALSE(shared.isProjectModified());
    // sharedRecord lives on this stack frame, so the shared manager must let go of the pointer
    // before the test returns.
    shared.setCurrentPath(nullptr);
}

TEST_F(SchemeStep, NextIsRefusedForTheFirstIncompleteItem)
{
    struct Case
    {
        double start, end;
        int count;
        const char *message;
    };
    // The depths need a gap of more than 0.001: from 1.0 to 1.001 is refused like equal depths,
    // while 1.0 to 1.002 passes. A null message marks a row that must pass.
    const std::vector<Case> cases = {
        {0.0, 3.0, 2, nullptr},
        {1.0, 1.0, 2, "Warning|2D Pocket-1: Data error, start depth must be less than end depth."},
        {1.0, 1.001, 2, "Warning|2D Pocket-1: Data error, start depth must be less than end depth."},
        {1.0, 1.002, 2, nullptr},
        {0.0, 3.0, 0, "Warning|2D Pocket-1: Please select objects."},
    };
    for (const Case &c : cases) {
        // The list belongs to the fixture and outlives the loop pass, so an earlier case's warning
        // would otherwise be counted again.
        messages.clear();
        SchemeStepConfig cfg = config(Scheme2DCNC, 0);
        if (c.count == 0) {
            cfg.presetObjectIds.clear();
            cfg.presetCount = 0;
        }
        SchemeStepWidget step(*ProjectManager::instance(), cfg);
        auto *item = qobject_cast<Pocket2DSchemeItemWgt *>(step.createItem());
        // Reading the record first and changing only the depths keeps the recommended tool and the
        // preset objects, so no other rule can refuse the item.
        Pocket2DScheme record = item->schemeInfo();
        record.startDepth = c.start;
        record.endDepth = c.end;
        item->setSchemeInfo(record);
        EXPECT_EQ(step.checkItemsBeforeNext(nullptr), c.message == nullptr) << c.end;
        // Comparing the whole list also proves that a refusal raises exactly one message and a
        // pass raises none.
        EXPECT_EQ(messages, c.message ? QStringList{c.message} : QStringList{}) << c.end;
    }
    // A drilling item without a tool names itself.
    SchemeStepWidget drills(*ProjectManager::instance(), config(Scheme2DCNC, 2));
    // The fixture's advisor answers only pocket requests, so this item has objects but no tool.
    drills.createItem();
    messages.clear();
    EXPECT_FALSE(drills.checkItemsBeforeNext(nullptr));
    EXPECT_EQ(messages, QStringList{"Warning|2D Drilling-1: Recommended tool is required."});
}

} // namespace schemestep_test

namespace schemestep_test {

// Counts the pocket recommendations.
class CountingAdvisor : public OneToolAdvisor
{
public:
    RecommendationResult recommendPocket2DTools(const Recommendation2DRequest &request) override
    {
        // Counts and then delegates, so the items still receive the {r6} tool and behave as under
        // the plain advisor.
        ++asked;
        return OneToolAdvisor::recommendPocket2DTools(request);
    }
    int asked = 0;
};

TEST_F(SchemeStep, EnteringTheSchemeRefreshesTheItemsTools)
{
    auto counting = std::make_shared<CountingAdvisor>();
    // What comes back is the fixture's own advisor. It is reinstalled at the end, before the
    // fixture's destructor restores the one from before the test.
    const auto restore = SchemeToolAdvisor::install(counting);
    SchemeStepWidget step(*ProjectManager::instance(), config(Scheme2DCNC, 0));
    step.createItem();
    step.createItem();
    // Creating items may already ask for recommendations, so the count is taken here and only the
    // difference is checked: one request for each of the two items.
    const int before = counting->asked;
    step.prepareItems();
    EXPECT_EQ(counting->asked, before + 2);
    SchemeToolAdvisor::install(restore);
}

} // namespace schemestep_test

namespace schemestep_test {

// A new 3D thread item on `step` choosing mesh `id` with the given tools.
Thread3DSchemeItemWgt *addThreadItem(SchemeStepWidget &step, const char *id, const QString &cutter,
                                     bool pilot, bool milled = false, const QString &drill = QString())
{
    // The step has to be a 3D CNC page of type 12; for another item type the cast gives null and
    // the record could not be read.
    auto *item = qobject_cast<Thread3DSchemeItemWgt *>(step.createItem());
    Thread3DScheme record = item->schemeInfo();
    // Count and id list are set together, because the new item starts with the two preset objects
    // "a" and "b".
    record.nSelectObjCount = 1;
    record.lstSelectMashID = {id};
    record.cutterID = cutter;
    // pilot switches the opening hole on, milled chooses between milling and drilling it, and
    // drill is the tool for it. The drill id matters only when pilot is true.
    record.bEnableDrilling = pilot;
    record.bDrillMethod = milled;
    record.drillID = drill;
    item->setSchemeInfo(record);
    return item;
}

TEST_F(SchemeStep, ThreeDInputsNameTheFirstMissingChoiceAndActivateItsItem)
{
    struct Case
    {
        const char *cutter;
        bool pilot, milled;
        const char *drill;
        const char *message; // null: the inputs pass
    };
    // An id of blanks counts as no tool, both for the cutter ("  ") and for the opening tool ("
    // "). The {t} row passes with an empty drill id because its pilot hole is off.
    const std::vector<Case> cases = {
        {"", false, false, "", "Please select a TOOL before generating the toolpath."},
        {"  ", false, false, "", "Please select a TOOL before generating the toolpath."},
        {"{t}", false, false, "", nullptr},
        {"{t}", true, true, " ", "Please select a milling opening tool before generating the thread toolpath."},
    };
    auto library = std::make_shared<FakeToolLibrary>();
    library->tools = {namedTool("{t}", "Thread M3", 5, 2.5)};
    const auto previousLibrary = CNC3DSchemeServices::install(library);
    // A guard, not a plain call at the end, because a failing ASSERT leaves the test body early
    // and the fake library would stay installed.
    const auto restore = qScopeGuard([&] { CNC3DSchemeServices::install(previousLibrary); });
    for (const Case &c : cases) {
        SchemeStepWidget step(*ProjectManager::instance(), config(Scheme3DCNC, 12));
        // The first item is complete, so the check has to go past it and find the fault in the
        // second.
        ASSERT_NE(addThreadItem(step, "a", QStringLiteral("{t}"), false), nullptr); // complete
        addThreadItem(step, "b", QString::fromLatin1(c.cutter), c.pilot, c.milled, QString::fromLatin1(c.drill));
        // Puts the active flag on the complete item, so finding it on the second afterwards proves
        // that the check moved it.
        step.selectItem(0);
        // A marker value: on a pass the output text must be left as it was, not emptied.
        QString message = QStringLiteral("untouched");
        EXPECT_EQ(step.checkItemInputs(&message), c.message == nullptr) << c.cutter << c.drill;
        EXPECT_EQ(message, c.message ? QString::fromLatin1(c.message) : QStringLiteral("untouched"));
        EXPECT_EQ(step.itemAt(1)->property("active").toBool(), c.message != nullptr)
            << "the failing item becomes the active one";
        EXPECT_TRUE(messages.isEmpty()) << "the caller shows the message";
    }
    // A drilled pilot hole without its drill.
    {
        SchemeStepWidget step(*ProjectManager::instance(), config(Scheme3DCNC, 12));
        // milled keeps its default of false, so the text asks for a drilling tool where the last
        // table row asked for a milling opening tool.
        addThreadItem(step, "b", QStringLiteral("{t}"), true);
        QString message;
        EXPECT_FALSE(step.checkItemInputs(&message));
        EXPECT_EQ(message, QStringLiteral("Please select a drilling tool before generating the thread toolpath."));
    }
    // No objects comes first; other kinds pass.
    SchemeStepConfig bare = config(Scheme3DCNC, 12);
    bare.presetObjectIds.clear();
    bare.presetCount = 0;
    SchemeStepWidget empty(*ProjectManager::instance(), bare);
    // The new item has no objects, and that is reported ahead of the choices of tools.
    empty.createItem();
    QString message;
    EXPECT_FALSE(empty.checkItemInputs(&message));
    EXPECT_EQ(message, QStringLiteral("Please select OBJECTS before generating the toolpath."));
    // The output pointer is optional; a null one still gives the verdict.
    EXPECT_FALSE(empty.checkItemInputs(nullptr));
    SchemeStepWidget pockets2d(*ProjectManager::instance(), config(Scheme2DCNC, 0));
    pockets2d.createItem();
    EXPECT_TRUE(pockets2d.checkItemInputs(&message));
}

TEST_F(SchemeStep, ReliefPagesNeedAToolOnEveryItem)
{
    SchemeStepWidget step(*ProjectManager::instance(), config(Scheme3DRelief, 6));
    EXPECT_TRUE(step.allItemsHaveTools()) << "an empty page passes";
    auto *item = qobject_cast<BasePathItemWgt *>(step.createItem());
    ASSERT_NE(item, nullptr);
    BaseScheme record = item->schemeInfo();
    record.lstTools = {noTool()}; // a row without a chosen tool
    item->setSchemeInfo(record);
    EXPECT_FALSE(step.allItemsHaveTools());
    // One real tool is enough: the empty row in front of it does not make the item fail.
    record.lstTools = {noTool(), namedTool("{b1}", "Ball 1", 0, 1.0)};
    item->setSchemeInfo(record);
    EXPECT_TRUE(step.allItemsHaveTools());
    SchemeStepWidget pockets2d(*ProjectManager::instance(), config(Scheme2DCNC, 0));
    pockets2d.createItem();
    EXPECT_TRUE(pockets2d.allItemsHaveTools()) << "other kinds are not examined";
}

} // namespace schemestep_test

namespace schemestep_test {

// Meshes "a" on model M1, "b" and "c" on M2; "x" names no mesh.
class TwoModelScene : public FakeToolLibrary
{
public:
    bool bodyIdsOfMeshes(const std::vector<std::string> &ids, std::vector<std::string> &bodies) override
    {
        // The output is emptied first, so a caller that reuses its vector gets only this call's
        // models.
        bodies.clear();
        for (const std::string &id : ids) {
            const std::string body = id == "a" ? "M1" : (id == "b" || id == "c") ? "M2" : "";
            // Unknown ids are skipped and repeats dropped: {"b", "c", "x"} gives just "M2", and
            // {"x"} alone gives an empty list and false.
            if (!body.empty() && std::find(bodies.begin(), bodies.end(), body) == bodies.end())
                bodies.push_back(body);
        }
        return !bodies.empty();
    }
};

TEST_F(SchemeStep, FinishingAModelNoRoughingCoversAsksOnce)
{
    const auto previousScene = CNC3DSchemeServices::install(std::make_shared<TwoModelScene>());
    const auto restore = qScopeGuard([&] { CNC3DSchemeServices::install(previousScene); });
    struct Case
    {
        std::vector<std::string> roughed;
        bool answer;
        bool passes;
        int asked;
    };
    // Each finishing item works on meshes "a" and "b", so on models M1 and M2. Roughing {"a", "c"}
    // covers both although "b" itself was never roughed, because coverage is judged by model and
    // not by mesh.
    const std::vector<Case> cases = {
        {{"a", "c"}, false, true, 0}, // both models roughed: silent
        {{"a"}, true, true, 1},       // M2 not roughed, the user goes on
        {{"a"}, false, false, 1},     // ... or stays; the item becomes the active one
        {{"x"}, false, false, 1},     // an id of no mesh covers nothing
    };
    for (const Case &c : cases) {
        Pocket3DScheme rough;
        rough.lstSelectMashID = c.roughed;
        rough.nSelectObjCount = int(c.roughed.size());
        fixture.project().cnc3DScheme.lstRoughPocket3DScheme = {rough};
        SchemeStepWidget step(*ProjectManager::instance(), config(Scheme3DCNC, 7, true));
        // Two identical items, so that a single yes can be seen to settle both and a no to stop
        // before the second.
        for (int k = 0; k < 2; ++k) {
            auto *item = qobject_cast<Pocket3DSchemeItemWgt *>(step.createItem());
            ASSERT_NE(item, nullptr);
            Pocket3DScheme record = item->schemeInfo();
            record.nSelectObjCount = 1;
            record.lstSelectMashID = {"a"};
            // M2 comes in only through this face map, since the id list names just "a". "x" has no
            // faces and belongs to no model.
            record.stepmesh_face_selection_map = {{"a", {1}}, {"b", {2, 3}}, {"x", {}}};
            item->setSchemeInfo(record);
        }
        // The second item starts active, so the flag reaches the first one only when the refused
        // question moves it there.
        step.selectItem(1);
        questions.clear();
        answer = c.answer;
        EXPECT_EQ(step.confirmFinishingCoverage(nullptr), c.passes) << c.roughed.front();
        EXPECT_EQ(questions.size(), c.asked) << "Yes skips the later items, No stops at the first";
        EXPECT_EQ(step.itemAt(0)->property("active").toBool(), !c.passes);
    }
    // Only the finishing page asks.
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme.clear();
    // With the roughing list emptied nothing is covered, so the silence that follows is due to the
    // kind of page.
    SchemeStepWidget roughing(*ProjectManager::instance(), config(Scheme3DCNC, 7, false));
    roughing.createItem();
    questions.clear();
    EXPECT_TRUE(roughing.confirmFinishingCoverage(nullptr));
    EXPECT_TRUE(questions.isEmpty());
}

} // namespace schemestep_test

namespace schemestep_test {

// Runs the fixture once per language code, with the same hooks and advisor as the other tests.
class CoverageScreens : public SchemeStep, public ::testing::WithParamInterface<QString>
{
};

TEST_P(CoverageScreens, TheQuestionIsTranslated)
{
    // Set up before the step is built and kept to the end of the test, so the page and the
    // question are made in this language.
    const fenrik::test::ScreenLanguage language(GetParam());
    ASSERT_TRUE(language.loaded(GetParam()));
    const auto previousScene = CNC3DSchemeServices::install(std::make_shared<TwoModelScene>());
    const auto restore = qScopeGuard([&] { CNC3DSchemeServices::install(previousScene); });
    // Without any roughing record the model of mesh "b" is uncovered, so the question is sure to
    // come.
    fixture.project().cnc3DScheme.lstRoughPocket3DScheme.clear();
    SchemeStepWidget step(*ProjectManager::instance(), config(Scheme3DCNC, 7, true));
    auto *item = qobject_cast<Pocket3DSchemeItemWgt *>(step.createItem());
    ASSERT_NE(item, nullptr);
    Pocket3DScheme record = item->schemeInfo();
    record.nSelectObjCount = 1;
    record.lstSelectMashID = {"b"};
    item->setSchemeInfo(record);
    QString title, text;
    // Takes the place of the fixture's hook to keep the text as well as the title. It refers to
    // locals of this test, so it may not be called after the body ends; the fixture's destructor
    // resets it.
    SectionModals::question() = [&](QWidget *, const QString &t, const QString &x) {
        title = t;
        text = x;
        return true;
    };
    EXPECT_TRUE(step.confirmFinishingCoverage(nullptr));
    ASSERT_FALSE(text.isEmpty());
    // The English operation name must appear in English and must be gone in the other language,
    // which is how an untranslated text is caught.
    EXPECT_EQ(text.contains(QStringLiteral("3D Pocket Roughing")), GetParam() == QLatin1String("en"));
    MyMessageBox box(MyMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    // show does not wait for an answer the way exec would, so the test goes on by itself.
    box.show();
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    // Pictures are written only when the variable names a folder; without it the box is still
    // built and painted.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        box.grab().save(dir + QStringLiteral("/finishing_coverage_%1.png").arg(GetParam()));
    }
}

// The step pages a person looks at, with their pictures, in both languages.
TEST_P(CoverageScreens, StepPagesShowTheirPictures)
{
    const fenrik::test::ScreenLanguage language(GetParam());
    ASSERT_TRUE(language.loaded(GetParam()));
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    for (const auto &[type, name] : {std::pair{0, "pocket_2d"}, {7, "pocket_rough_3d"}}) {
        // config leaves finishing at false, so type 7 opens the roughing page.
        SchemeStepWidget step(*ProjectManager::instance(),
                              config(type == 0 ? Scheme2DCNC : Scheme3DCNC, type));
        step.resize(900, 620);
        step.show();
        QApplication::processEvents();
        auto *picture = step.findChild<QLabel *>("lblSchemeStepImage");
        // isVisible is meaningful here because the step itself has been shown.
        EXPECT_TRUE(picture->isVisible()) << name;
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            step.grab().save(dir + QStringLiteral("/step_%1_%2.png").arg(QLatin1String(name), GetParam()));
        }
    }
}

// Two languages and two parameterised tests make four runs.
INSTANTIATE_TEST_SUITE_P(Languages, CoverageScreens, ::testing::Values("en", "zh_CN"));

} // namespace schemestep_test

namespace schemestep_test {

TEST_F(SchemeStep, NextOnA3DPageNamesTheMissingTool)
{
    auto library = std::make_shared<FakeToolLibrary>();
    library->tools = {namedTool("{t}", "Thread M3", 5, 2.5)};
    const auto previousLibrary = CNC3DSchemeServices::install(library);
    const auto restore = qScopeGuard([&] { CNC3DSchemeServices::install(previousLibrary); });
    // The cutter is set and the pilot hole is on without a tool, so only the opening tool is
    // missing; milled decides which of the two wordings is expected.
    for (const bool milled : {true, false}) {
        SchemeStepWidget step(*ProjectManager::instance(), config(Scheme3DCNC, 12));
        Thread3DSchemeItemWgt *item = addThreadItem(step, "b", QStringLiteral("{t}"), true, milled);
        messages.clear();
        EXPECT_FALSE(step.checkItemsBeforeNext(nullptr));
        // The message starts with the item's name, or with "Toolpath 1" when the item has none.
        const QString name = item->strItemName.isEmpty() ? QStringLiteral("Toolpath 1") : item->strItemName;
        EXPECT_EQ(messages, QStringList{"Warning|" + name +
                                        (milled ? ": Recommended milling opening tool is required."
                                                : ": Recommended opening tool is required.")});
    }
    SchemeStepWidget pockets(*ProjectManager::instance(), config(Scheme3DCNC, 7));
    // The preset gives this item its objects, so the missing tool is the first thing left to
    // complain about.
    auto *pocket = pockets.createItem();
    messages.clear();
    EXPECT_FALSE(pockets.checkItemsBeforeNext(nullptr));
    const QString name = pocket->strItemName.isEmpty() ? QStringLiteral("Toolpath 1") : pocket->strItemName;
    EXPECT_EQ(messages, QStringList{"Warning|" + name + ": Recommended tool is required."});
}

} // namespace schemestep_test
