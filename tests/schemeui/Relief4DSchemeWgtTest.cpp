// The four-axis relief scheme page on offscreen widgets: calculated tool rows per stock kind,
// the record written on every edit, reloading saved tools, and the row rules with their boxes.

#include "SchemeTestSupport.h"

#include "../toolrec/ToolrecFakes.h"

#include <schemeui/Relief4DSchemeWgt.h>

#include <library/StarterLibrary.h>
#include <library/ToolStore.h>
#include <operations/CutterCmbWgt.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <toolrec/RecommendationReport.h>
#include <toolrec/ToolFilter.h>
#include <toolrec/ToolRecommendationAPI.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlField>
#include <QSqlRecord>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using schemeui_test::SchemeProjectFixture;
using toolrec_test::makeTool;

// Drives the four-axis relief page through its named child widgets and signals, then compares the
// list rows, the page's own tool lists and the relief4DScheme record of the project singleton. The
// fixture swaps in a fake tool library and fake project, and turns message boxes into strings, so
// a test can check that a box appeared or that none did. Recommendation engines and filter results
// are held statically, so they are reset around every test. A test normally prepares the fakes or
// the record first, builds the page, then calls calculateTools or loadFromProject and reads the
// outcome.
class Relief4DPage : public ::testing::Test
{
protected:
    Relief4DPage()
    {
        // Both resets act on static state that outlives a test; without them an earlier test's
        // library could still shape this one's recommendations.
        ToolRecommendationAPI::resetEngines();
        ToolFilter::clearCache();
        // The order is part of the contract: tests pick tools by index, such as tools[1] for F3,
        // tools[2] for E05 and tools[4] for B15.
        fakes.library.tools = {makeTool("F6", 1, 6, 6, 1, 20), makeTool("F3", 1, 3, 3.175, 1, 12),
                               makeTool("E05", 3, 3.175, 3.175, 1),
                               makeTool("E03", 3, 3.175, 3.175, 1),
                               makeTool("B15", 0, 1.5, 3.175, 1, 8)};
        // E05 and E03 are made with equal arguments, so apart from their ids only these tip
        // diameters tell them apart.
        fakes.library.tools[2].setTipDiameter(0.5);
        fakes.library.tools[3].setTipDiameter(0.3);
        // The handler captures this and stores "title|text"; the kind of box is dropped, so tests
        // compare title and text only.
        SectionModals::message() = [this](SectionModals::Kind, QWidget *, const QString &title,
                                          const QString &text) { boxes << title + "|" + text; };
        // Recommendation warnings arrive through a hook of their own; feeding the same list lets
        // one check cover both sources.
        setRecommendationWarning([this](QWidget *, const QString &title, const QString &text) {
            boxes << title + "|" + text;
        });
    }
    ~Relief4DPage() override
    {
        // Both hooks hold a pointer to this fixture, so they are taken down here, while boxes
        // still exists; members are destroyed only after this body.
        SectionModals::reset();
        setRecommendationWarning({});
        ToolRecommendationAPI::resetEngines();
        ToolFilter::clearCache();
    }

    // Returns a reference into the singleton project: a write through it before the page is built
    // is what the page later loads, and a read after an edit shows what the page stored.
    static Relief4DSchemeInfo &record()
    {
        return ProjectManager::instance()->projectData().relief4DScheme;
    }
    // Gives null when no descendant has both this object name and type T. Callers use the result
    // at once, so the names must match the page's.
    template <class T> static T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QLatin1String(name));
    }
    // Keeps order and duplicates but drops cutting values; tests that care about feed rates
    // compare those separately.
    static QStringList ids(const QList<Tool> &tools)
    {
        QStringList out;
        for (const Tool &t : tools)
            out << t.getId();
        return out;
    }

    SchemeProjectFixture fixture;
    toolrec_test::InstalledFakes fakes;
    QStringList boxes;
};

// A metal duty of 1 must give two finishing rows and 0 must give one, each beside a single
// roughing row. The record is not emptied between the cases: the second starts with the two
// finishing tools the first stored and must end with one, so a calculation has to replace the
// list, not extend it.
TEST_F(Relief4DPage, CalculationGivesOneRoughingRowAndFinishingRowsByStock)
{
    struct Case
    {
        int metalDuty;
        int fineRows;
    } cases[] = {{1, 2}, {0, 1}};
    for (const Case &c : cases) {
        fakes.project.f.materialMetalDuty = c.metalDuty;
        // Stock and tools change together, so the cases differ in this one value and no tool is
        // left with the other duty.
        for (Tool &t : fakes.library.tools)
            t.setMetalDuty(c.metalDuty);
        ToolRecommendationAPI::resetEngines();
        ToolFilter::clearCache();
        Relief4DSchemeWgt page{*ProjectManager::instance()};
        // The spy has to exist before the calculation, or the three signals counted below would be
        // missed.
        QSignalSpy changed(&page, &Relief4DSchemeWgt::sigRoughCutterListChanged);
        page.calculateTools();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();
        ASSERT_EQ(child<QListWidget>(page, "lwRoughCutter")->count(), 1) << c.metalDuty;
        EXPECT_EQ(child<QListWidget>(page, "lwFineCutter")->count(), c.fineRows);
        EXPECT_TRUE(page.hasRoughingTools());
        // The rows, the page's lists and the project record hold the same tools.
        EXPECT_EQ(ids(page.roughTools), ids(record().lstRoughTools));
        EXPECT_EQ(ids(page.fineTools), ids(record().lstFineTools));
        EXPECT_EQ(record().lstFineTools.size(), c.fineRows);
        EXPECT_FALSE(page.roughTools.first().getId().isEmpty());
        // Cleared, the row added, filled.
        EXPECT_EQ(changed.count(), 3);
    }
}

// The two lists are calculated independently: no roughing row, yet both finishing rows, and a
// single box for the whole run. Only the number of boxes is checked here, not the wording.
TEST_F(Relief4DPage, AFailedRoughingStillRebuildsFinishingAndSaysWhy)
{
    // Without a stock material nothing is recommended; the finishing entries still come.
    fakes.project.f.materialId.clear();
    Relief4DSchemeWgt page{*ProjectManager::instance()};
    page.calculateTools();
    EXPECT_EQ(child<QListWidget>(page, "lwRoughCutter")->count(), 0);
    EXPECT_EQ(child<QListWidget>(page, "lwFineCutter")->count(), 2);
    EXPECT_FALSE(page.hasRoughingTools());
    ASSERT_EQ(boxes.size(), 1);
}

// The rules found no roughing tool: the add button gives an empty row, and the tool the user
// takes from the library in it becomes the roughing tool of the record.
TEST_F(Relief4DPage, AfterAFailedRoughingAToolIsAddedFromTheLibrary)
{
    fakes.project.f.materialId.clear();
    Relief4DSchemeWgt page{*ProjectManager::instance()};
    page.calculateTools();
    auto *rough = child<QListWidget>(page, "lwRoughCutter");
    ASSERT_EQ(rough->count(), 0);
    // Drops the box of the failed calculation, so the next check sees only what the add button
    // raises.
    boxes.clear();
    child<QPushButton>(page, "btnAddRoughCutter")->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();
    ASSERT_EQ(rough->count(), 1);
    const Tool picked = fakes.library.tools[1];
    // Takes the place of the library dialog: filling chosen and returning true means the user
    // accepted. It captures picked by reference, so picked must live until the click below has
    // returned.
    SectionModals::chooseTool() = [&picked](QWidget *, const Tool *, Tool &chosen) {
        chosen = picked;
        return true;
    };
    // The row's widget hangs on the list item, so the edit button is looked up inside that widget.
    // The record is checked right after click(), hence the choice has to be stored before click()
    // returns.
    qobject_cast<CutterCmbWgt *>(rough->itemWidget(rough->item(0)))
        ->findChild<QPushButton *>(QStringLiteral("btnImgEdit"))
        ->click();
    EXPECT_TRUE(page.hasRoughingTools());
    EXPECT_EQ(ids(record().lstRoughTools), QStringList{"F3"});
    // One roughing tool at most, as with a recommended one.
    child<QPushButton>(page, "btnAddRoughCutter")->click();
    EXPECT_EQ(rough->count(), 1);
}

// The stored value must survive two steps, construction and loading, and is therefore checked
// after each. The final setChecked shows the other direction: a toggle reaches the record with no
// separate save.
TEST_F(Relief4DPage, ASavedAutoTabOffSurvivesOpeningThePage)
{
    record().bAutoTab = false;
    Relief4DSchemeWgt page{*ProjectManager::instance()};
    // Building the page must not switch the stored choice back on before it is read.
    EXPECT_FALSE(record().bAutoTab);
    page.loadFromProject(true);
    EXPECT_FALSE(child<QCheckBox>(page, "chkSwitch_AutoTab")->isChecked());
    child<QCheckBox>(page, "chkSwitch_AutoTab")->setChecked(true);
    EXPECT_TRUE(record().bAutoTab);
}

TEST_F(Relief4DPage, SizesAreStoredOnlyWhenTheyChange)
{
    record().dDiameter1 = 10;
    Relief4DSchemeWgt page{*ProjectManager::instance()};
    page.loadFromProject(true);
    // Created after loading, so signals sent while the page fills its boxes are not counted.
    QSignalSpy support(&page, &Relief4DSchemeWgt::sigUpdateSupport);
    auto *box = child<UnitDoubleSpinBox>(page, "dspbDiameter1");
    // A difference of 0.000001 from the stored 10 counts as no change, so nothing is announced;
    // the later step to 12.5 is announced once and stored. editingFinished is emitted by hand
    // because setting a value in code does not send it.
    box->setValue(10.000001);
    emit box->editingFinished();
    EXPECT_EQ(support.count(), 0);
    box->setValue(12.5);
    emit box->editingFinished();
    EXPECT_EQ(support.count(), 1);
    EXPECT_DOUBLE_EQ(record().dDiameter1, 12.5);
}

TEST_F(Relief4DPage, ReloadKeepsSavedToolsEvenOutsideTheRecommendation)
{
    // MINE is in no library list, and its feed rate of 777 shows whether the saved tool itself
    // came back or a replacement.
    Tool mine = makeTool("MINE", 1, 5, 6, 1);
    mine.setFeedrate(777);
    // A copy of the library's E05 with another feed rate: matching by id alone would pass even if
    // the library's values had overwritten the saved 1234.
    Tool fineA = fakes.library.tools[2];
    fineA.setFeedrate(1234);
    record().lstRoughTools = {mine};
    // E03 is listed twice on purpose; duplicates are legal finishing rows and must return as three
    // rows in the same order.
    record().lstFineTools = {fineA, fakes.library.tools[3], fakes.library.tools[3]};
    Relief4DSchemeWgt page{*ProjectManager::instance()};
    page.loadFromProject(true);
    ASSERT_EQ(page.roughTools.size(), 1);
    EXPECT_EQ(page.roughTools[0].getId(), "MINE");
    EXPECT_EQ(page.roughTools[0].getFeedrate(), 777);
    EXPECT_EQ(ids(record().lstRoughTools), QStringList{"MINE"});
    // A saved tool the row offers keeps its own cutting values.
    ASSERT_EQ(page.fineTools.size(), 3);
    EXPECT_EQ(page.fineTools[0].getId(), "E05");
    EXPECT_EQ(page.fineTools[0].getFeedrate(), 1234);
    EXPECT_EQ(ids(record().lstFineTools), (QStringList{"E05", "E03", "E03"}));
}

TEST_F(Relief4DPage, RowRulesAndTheirBoxes)
{
    Relief4DSchemeWgt page{*ProjectManager::instance()};
    // Nothing has been calculated yet, so there is no finishing row to build on and the button
    // answers with a box.
    child<QPushButton>(page, "btnAddFineCutter")->click();
    EXPECT_EQ(boxes, QStringList{"Warning|Please calculate tools first."});
    boxes.clear();
    page.calculateTools();
    auto *rough = child<QListWidget>(page, "lwRoughCutter");
    auto *fine = child<QListWidget>(page, "lwFineCutter");
    ASSERT_EQ(rough->count(), 1);
    // Sends the row's delete request directly. The last roughing row is refused with a box and
    // stays.
    emit qobject_cast<CutterCmbWgt *>(rough->itemWidget(rough->item(0)))->sigDelete();
    EXPECT_EQ(boxes, QStringList{"error|At least one roughing tool is required!"});
    EXPECT_EQ(rough->count(), 1);

    child<QPushButton>(page, "btnAddFineCutter")->click();
    ASSERT_EQ(fine->count(), 3);
    EXPECT_EQ(record().lstFineTools.size(), 3);
    // An added finishing row starts with the tool of the row before it: two calculated rows become
    // three, and index 2 repeats index 1.
    EXPECT_EQ(page.fineTools[2].getId(), page.fineTools[1].getId());

    // Changing a row's tool writes the same index of the record.
    auto *second = qobject_cast<CutterCmbWgt *>(fine->itemWidget(fine->item(1)));
    Tool picked = fakes.library.tools[4];
    emit second->sigCutterChanged(picked);
    EXPECT_EQ(record().lstFineTools[1].getId(), "B15");
    // The row after the edited one keeps its tool, so the write hit index 1 alone.
    EXPECT_EQ(record().lstFineTools[2].getId(), page.fineTools[2].getId());

    // Finishing rows may go down to none, unlike roughing. The loop ends only because each
    // sigDelete removes its row before emit returns.
    while (fine->count() > 0)
        emit qobject_cast<CutterCmbWgt *>(fine->itemWidget(fine->item(0)))->sigDelete();
    EXPECT_TRUE(record().lstFineTools.isEmpty());
    boxes.clear();
    child<QPushButton>(page, "btnAddFineCutter")->click();
    EXPECT_EQ(boxes, QStringList{"Warning|Please calculate tools first."});
}

TEST_F(Relief4DPage, ChosenObjectsGoIntoTheRecord)
{
    Relief4DSchemeWgt page{*ProjectManager::instance()};
    auto *calculate = child<QPushButton>(page, "btnTxtGenerateCutter");
    // Disabled by hand to make the effect visible: an empty choice must leave it so, and a choice
    // of two objects must enable it.
    calculate->setEnabled(false);
    page.setChosenObjects({}, 0, true, true);
    EXPECT_FALSE(calculate->isEnabled());
    EXPECT_EQ(record().nSelectObjCount, 0);
    page.setChosenObjects({"a", "b"}, 2, true, true);
    EXPECT_TRUE(calculate->isEnabled());
    EXPECT_EQ(record().lstSelectMashID, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(record().nSelectObjCount, 2);
    EXPECT_TRUE(page.hasChosenObjects());
}

namespace {

// The tools of the starter library the program ships, read as the library reads its rows.
QList<Tool> shippedTools()
{
    // A missing key yields an empty object or array in Qt's JSON classes, so a wrong path ends as
    // an empty list, which the caller asserts against.
    const QJsonArray rows = StarterLibrary::bundled()
                                .value(QLatin1String("data"))
                                .toObject()
                                .value(QLatin1String("t_FenrikCutterList"))
                                .toArray();
    QList<Tool> out;
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        // Each JSON row is rebuilt as a database record, one field per key, so toolFromRecord does
        // the conversion.
        QSqlRecord record;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            QSqlField field(it.key());
            field.setValue(it.value().toVariant());
            record.append(field);
        }
        out << ToolStore::toolFromRecord(record);
    }
    return out;
}

} // namespace

// A 36 mm bar in wood with the shipped library: the default 1/8" collet holds no flutes as
// long as the bar's radius, yet the page proposes the roughing tool that reaches farthest
// among those it holds and names both figures; with the 6 mm collet ticked as well a tool
// reaching the full depth is proposed without a word.
TEST_F(Relief4DPage, ARoundBarWithTheShippedLibraryGetsARoughingToolTheColletHolds)
{
    fakes.library.tools = shippedTools();
    ASSERT_FALSE(fakes.library.tools.isEmpty());
    fakes.project.f.materialMetalDuty = 0;
    fakes.project.f.materialName = QStringLiteral("Wood");
    fakes.project.f.stockShape = 0;
    fakes.project.f.stockDiameter = 36;
    // The full depth equals the bar's radius, 36 / 2 = 18 mm.
    fakes.project.f.requiredCutDepth = 18;
    struct Case
    {
        QList<double> collets;
        const char *tool;
        bool told;
    } cases[] = {{{3.175}, "fenrik-starter-tool-flat-3_175", true},
                 {{3.175, 6.0}, "fenrik-starter-tool-flat-6", false}};
    for (const Case &c : cases) {
        fakes.project.f.chuckDiameters = c.collets;
        // The library, stock and collets differ from what was filtered before, so cached filter
        // results must not be reused.
        ToolFilter::clearCache();
        boxes.clear();
        Relief4DSchemeWgt page{*ProjectManager::instance()};
        page.calculateTools();
        ASSERT_EQ(child<QListWidget>(page, "lwRoughCutter")->count(), 1)
            << boxes.join(';').toStdString();
        ASSERT_EQ(record().lstRoughTools.size(), 1);
        const Tool rough = record().lstRoughTools.first();
        EXPECT_EQ(rough.getId(), QLatin1String(c.tool));
        bool held = false;
        // Collet and shank sizes are doubles such as 3.175, hence a tolerance in place of
        // equality.
        for (double d : c.collets)
            held = held || std::abs(d - rough.getHandleDiameter()) < 1e-6;
        EXPECT_TRUE(held) << rough.getHandleDiameter();
        if (c.told) {
            ASSERT_EQ(boxes.size(), 1);
            // 17.6 is 18 - 0.4, the reach asked for; 9.525 is what the proposed tool offers.
            EXPECT_TRUE(boxes.first().contains(QLatin1String("17.6 mm"))) << boxes.first().toStdString();
            EXPECT_TRUE(boxes.first().contains(QLatin1String("9.525 mm"))) << boxes.first().toStdString();
            // No tool the collet holds reaches farther than the proposed one.
            for (const Tool &t : fakes.library.tools)
                if (std::abs(t.getHandleDiameter() - 3.175) < 1e-6)
                    EXPECT_LE(t.getFluteLength(), rough.getFluteLength()) << t.getId().toStdString();
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();
            // The same 0.4 mm allowance applies: a flute of 17.6 mm already passes for the 18 mm
            // depth without a box.
            EXPECT_GE(rough.getFluteLength(), 18 - 0.4);
        }
    }
}
