// The operation parameter dialogs over a real project record: every field entered in a dialog
// is what the saved project holds after Calculate; Close writes nothing; refused values and
// tools are named to the user and leave the record alone.
#include "OperationsTestSupport.h"
#include "../project/ProjectTestSupport.h"

#include <operations/BasePathWgt.h>
#include <operations/OperationCatalogue.h>
#include <operations/PathDialogFactory.h>
#include <operations/dialogs/internal/ReliefPathWgt.h>

#include <project/PathType.h>
#include <project/operation/LaserImagePath.h>
#include <project/operation/LaserVectorPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/VCarvePath.h>
#include <sections/PathToolWidget.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace opstest {
namespace {

// The laser types work without a tool: giveTool skips them, and their names get no "[T…]" prefix.
bool isLaser(int type)
{
    return type == PathType::kLaserImage || type == PathType::kLaserVector;
}

// The tool type number, makeTool's third argument, that the dialog of this operation accepts. The
// match matters: a chamfer given type 1 or a thread given type 0 is refused, and Calculate would
// then write nothing.
int toolTypeFor(int type)
{
    if (type == PathType::kThread2D || type == PathType::kThread3D)
        return 6;
    if (type == PathType::kChamfer2D || type == PathType::kChamfer3D || type == PathType::kVCarve)
        return 2;
    return 1;
}

// A value the field shows that differs from the current one.
double otherValue(const OperationField &field, double current)
{
    switch (field.kind) {
    case OperationField::Kind::Switch:
        return current != 0.0 ? 0.0 : 1.0;
    case OperationField::Kind::Choice:
        // Wraps to the first item: with three items, index 2 becomes fmod(3, 3) = 0. A list of one
        // item gives its current index back, so such a field is not really changed.
        return std::fmod(current + 1.0, double(field.items.size()));
    case OperationField::Kind::Integer:
        // Steps down only at the upper end: with a maximum of 10, 10 becomes 9. The minimum is not
        // checked, so the range has to hold at least two values.
        return current + 1.0 <= field.maximum ? current + 1.0 : current - 1.0;
    case OperationField::Kind::Number:
        break;
    }
    // Two decimals, so the value survives in a field that shows at least two; a coarser field
    // would round it and fail the read-back at 1e-9. The range has to be wider than the step, as
    // the way down is not checked against the minimum.
    const double step = 1.25;
    return current + step <= field.maximum ? current + step : current - step;
}

// The line interval and its lines per inch are one setting: the later edit decides both.
bool isCoupled(const QString &objectName)
{
    return objectName == QLatin1String("doubleSpinBoxLineSpace") ||
           objectName == QLatin1String("spinBoxDPI") || objectName == QLatin1String("spinBoxLPI");
}

// Carries the type under test as its parameter for the TEST_P bodies. A TEST_F body in this suite
// or a derived one has no parameter and must not call GetParam.
class OperationDialogs : public ProjectFixture, public ::testing::WithParamInterface<int>
{
protected:
    // The empty list means that the operation starts with no selected objects. The returned
    // pointer does not own the record; addRecord has taken it over.
    Paths *addFromTemplate(int type)
    {
        return addRecord(
            OperationCatalogue::createFromTemplate(manager->projectData(), type, {}, 0));
    }
    // Opens the dialog for the record's type with a receiver for both signals. The answer is what
    // the apply receiver returns to the dialog: 0 accepts, -1 stands for a refusal. The receivers
    // capture the fixture, so a dialog must not outlive the test.
    std::unique_ptr<BasePathWgt> openDialog(Paths *record, std::int32_t answer = 0)
    {
        std::unique_ptr<BasePathWgt> dialog =
            createPathDialog(record->getType(), *ProjectManager::instance());
        // A type without a dialog gives null, left to the test to assert on.
        if (!dialog)
            return dialog;
        QObject::connect(dialog.get(), &BasePathWgt::sigApplyPath, [this, answer](Paths *p) {
            applied.append(p);
            return answer;
        });
        QObject::connect(dialog.get(), &BasePathWgt::sigBackToPathList,
                         [this](Paths *p) { backs.append(p); });
        dialog->setPathInfo(record);
        return dialog;
    }
    // The number goes into the tool's id as well as its tool number, so a test can still tell
    // which tool was stored after the project has renumbered it. A failed assertion in here ends
    // only this helper, not the calling test.
    void giveTool(BasePathWgt &dialog, int type, int number = 1)
    {
        // The laser dialogs take no tool, and the four-axis job comes with three of its own.
        if (isLaser(type) || type == PathType::kRotation4D)
            return;
        ASSERT_TRUE(pickTool(dialog, 
            makeTool(QStringLiteral("tool-%1").arg(number), QStringLiteral("Cutter"),
                     toolTypeFor(type), number)));
    }
    void click(BasePathWgt &dialog, const char *name)
    {
        // The cast gives null both for an unknown name and for a control that is no push button,
        // so either one fails with the name in the message.
        auto *button = qobject_cast<QPushButton *>(dialog.control(QLatin1String(name)));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // Filled in the order of the signals. Calculate reports the record to both lists, while Cancel
    // reports null to backs and nothing to applied, so comparing a whole list also checks how
    // often a signal came.
    QList<Paths *> applied;
    QList<Paths *> backs;
};

// Changes each field, takes down what the dialog then shows, calculates, saves, reloads, and
// compares the stored record with what was shown. Comparing with a reloaded project also catches a
// value that reaches the record but not the file.
TEST_P(OperationDialogs, SavedProjectHoldsEveryEnteredField)
{
    const int type = GetParam();
    Paths *record = addFromTemplate(type);
    ASSERT_NE(record, nullptr);
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->pathType(), type);
    giveTool(*dialog, type, 4);
    dialog->setTitleText(QStringLiteral("Edited name"));

    const QVector<OperationField> fields = dialog->fields();
    // Keeps the test from passing on nothing: a dialog with neither fields nor sections is
    // accepted only for the two types named here.
    ASSERT_FALSE(fields.isEmpty() && dialog->paramSections().isEmpty() &&
                 type != PathType::kRotation4D && type != PathType::kVCarve);
    for (const OperationField &field : fields) {
        const double wanted = otherValue(field, dialog->fieldValue(field.objectName));
        dialog->setFieldValue(field.objectName, wanted);
        // A coupled field may round what was entered to fit its partner, so it is not held to the
        // wanted value.
        if (!isCoupled(field.objectName)) {
            EXPECT_NEAR(dialog->fieldValue(field.objectName), wanted, 1e-9)
                << field.objectName.toStdString();
        }
    }
    // Read only after all the edits, because editing one coupled field changes another that was
    // set earlier. These final values, not the wanted ones, are what must be saved.
    QMap<QString, double> shown;
    for (const OperationField &field : fields)
        shown.insert(field.objectName, dialog->fieldValue(field.objectName));

    click(*dialog, "btnMainCalculate");
    ASSERT_EQ(applied, QList<Paths *>{record});
    EXPECT_EQ(backs, QList<Paths *>{record});
    EXPECT_TRUE(manager->isProjectModified());

    std::unique_ptr<ProjectData> saved = savedAndReloaded();
    Paths *stored = findIn(*saved, record->getId());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getType(), type);
    for (const OperationField &field : fields) {
        // Numbers may pass through float or decimal text on the way to the file, so they get a
        // small tolerance; switches, choices and integers have to match exactly.
        const double tolerance = field.kind == OperationField::Kind::Number ? 1e-4 : 0.0;
        EXPECT_NEAR(field.read(*stored), shown.value(field.objectName), tolerance)
            << field.objectName.toStdString();
    }
    if (isLaser(type) || type == PathType::kRotation4D) {
        EXPECT_EQ(stored->getPathName(), QStringLiteral("Edited name"));
    } else if (type == PathType::kVCarve) {
        // The V-carve form keeps the number the tool was chosen with.
        EXPECT_EQ(stored->getPathName(), QStringLiteral("[T4]Edited name"));
        ASSERT_EQ(stored->getTools().size(), 1);
        EXPECT_EQ(stored->getTools().first()->getId(), QStringLiteral("tool-4"));
        EXPECT_EQ(stored->getTools().first()->getToolNumber(), 4);
    } else {
        // A tool new to the project takes the smallest free number.
        EXPECT_EQ(stored->getPathName(), QStringLiteral("[T1]Edited name"));
        ASSERT_EQ(stored->getTools().size(), 1);
        EXPECT_EQ(stored->getTools().first()->getId(), QStringLiteral("tool-4"));
        EXPECT_EQ(stored->getTools().first()->getToolNumber(), 1);
    }
}

// The shared sections as the user leaves them are what a dialog opened on the saved project
// shows: every row of the type maps into the record and back.
TEST_P(OperationDialogs, SectionsShowWhatWasEnteredAfterSaveAndReopen)
{
    const int type = GetParam();
    Paths *record = addFromTemplate(type);
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    giveTool(*dialog, type, 4);
    const bool hasSections = !dialog->paramSections().isEmpty();
    // The V-carve form keeps its own blocks.
    const bool ownForm = isLaser(type) || type == PathType::kRotation4D || type == PathType::kVCarve;
    // Ties the two groups together: a type with a form of its own must have no shared sections,
    // and each other type must have some. A dialog that lost its sections fails here instead of
    // leaving through the return below.
    ASSERT_EQ(hasSections, !ownForm);
    if (!hasSections)
        return;
    // At least one control has to change, or the comparison below would only compare defaults.
    EXPECT_GT(editEverySectionControl(*dialog), 0);
    const QMap<QString, QString> shown = sectionState(*dialog);
    click(*dialog, "btnMainCalculate");
    ASSERT_EQ(applied, QList<Paths *>{record});

    std::unique_ptr<ProjectData> saved = savedAndReloaded();
    Paths *stored = findIn(*saved, record->getId());
    ASSERT_NE(stored, nullptr);
    // The reloaded project owns the stored record and is declared before this dialog, so the
    // dialog is destroyed first and does not outlive its record.
    std::unique_ptr<BasePathWgt> reopened = createPathDialog(type, *ProjectManager::instance());
    reopened->setPathInfo(stored);
    // setPathInfo keeps the former record when it refuses one, without failing, so make sure the
    // stored record was taken before reading the sections.
    ASSERT_EQ(reopened->pathInfo(), stored);
    const QMap<QString, QString> again = sectionState(*reopened);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        EXPECT_EQ(again.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
    // The loop goes over the old rows only; comparing the keys also catches rows that appear just
    // after reopening.
    EXPECT_EQ(again.keys(), shown.keys());
}

// Edits the tool, the title, the fields and the sections, so a control that writes into the record
// as soon as it changes shows up in the JSON comparison.
TEST_P(OperationDialogs, CloseLeavesTheRecordAsItWas)
{
    const int type = GetParam();
    Paths *record = addFromTemplate(type);
    const QJsonObject before = record->toJson();
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    giveTool(*dialog, type, 7);
    dialog->setTitleText(QStringLiteral("Not kept"));
    for (const OperationField &field : dialog->fields())
        dialog->setFieldValue(field.objectName,
                              otherValue(field, dialog->fieldValue(field.objectName)));
    editEverySectionControl(*dialog);
    click(*dialog, "pushButton_cancel");
    EXPECT_TRUE(applied.isEmpty());
    // Null tells the list that no record was written.
    EXPECT_EQ(backs, QList<Paths *>{nullptr});
    EXPECT_EQ(record->toJson(), before);
}

TEST_P(OperationDialogs, OpensOnlyRecordsOfItsOwnClass)
{
    const int type = GetParam();
    Paths *record = addFromTemplate(type);
    // The foreign record must be of another class, so the pocket dialog itself is offered a
    // contour instead of a pocket.
    const int other = type == PathType::kPocket2D ? PathType::kContour2D : PathType::kPocket2D;
    Paths *foreign = addFromTemplate(other);
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    // The refusal has to leave the dialog on its first record, not on none.
    dialog->setPathInfo(foreign);
    EXPECT_EQ(dialog->pathInfo(), record);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, OperationDialogs, ::testing::ValuesIn(kDialogTypes));

// Refused input: the dialog's message, no apply, the record untouched.
struct Refusal
{
    const char *name;
    int type;
    // Brings the opened dialog into the state to be refused; it runs after the record is loaded
    // and before Calculate.
    std::function<void(BasePathWgt &)> enter;
    // In UTF-8 because of the degree sign, hence fromUtf8 in the comparison.
    const char *message;
};

// Reuses the helpers under another suite name. Its tests are not repeated for each operation type;
// those that need several types loop over them.
class OperationDialogRefusals : public OperationDialogs
{
};

TEST_F(OperationDialogRefusals, RefusedValuesAreNamedAndNothingIsWritten)
{
    const Refusal cases[] = {
        {"no tool", PathType::kPocket2D, [](BasePathWgt &) {},
         "Please select a tool before generating the toolpath."},
        {"nameless tool", PathType::kContour2D,
         [](BasePathWgt &d) { pickTool(d, makeTool("x", QString(), 1, 1)); },
         "Please select a tool before generating the toolpath."},
        {"chamfer with a flat end mill", PathType::kChamfer2D,
         [](BasePathWgt &d) { pickTool(d, makeTool("f", "Flat", 1, 1)); },
         "The selected tool type is incorrect, please select again."},
        {"thread with a ball nose", PathType::kThread3D,
         [](BasePathWgt &d) { pickTool(d, makeTool("b", "Ball", 0, 1)); },
         "The selected tool type is incorrect, please select again."},
        {"four-axis job with one tool", PathType::kRotation4D,
         [](BasePathWgt &d) {
             // Removing the first tool twice works because the others move up: three tools become
             // one.
             deleteTool(d, 0);
             deleteTool(d, 0);
         },
         "Select exactly three tools in Rough, Middle, Finish order."},
        {"laser image line interval 0", PathType::kLaserImage,
         [](BasePathWgt &d) { d.setFieldValue("doubleSpinBoxLineSpace", 0.0); },
         "The line interval must be greater than 0."},
        {"laser vector line interval 0", PathType::kLaserVector,
         [](BasePathWgt &d) { d.setFieldValue("doubleSpinBoxLineSpace", 0.0); },
         "The line interval must be greater than 0."},
        {"V-carve with a flat end mill", PathType::kVCarve,
         [](BasePathWgt &d) { pickTool(d, makeTool("f", "Flat", 1, 1)); },
         "The selected tool type is incorrect, please select again."},
        {"V-carve with a flat V-bit", PathType::kVCarve,
         [](BasePathWgt &d) {
             // The angles 0 and 180 are the two limits themselves, and both are excluded. A depth
             // worked out from such an angle would be unbounded or zero.
             Tool vbit = makeTool("v0", "V0", 2, 1);
             vbit.setAngle(0.0);
             pickTool(d, vbit);
         },
         "The V-bit's angle must be greater than 0° and less than 180°."},
        {"V-carve with an open V-bit", PathType::kVCarve,
         [](BasePathWgt &d) {
             Tool vbit = makeTool("v180", "V180", 2, 1);
             vbit.setAngle(180.0);
             pickTool(d, vbit);
         },
         "The V-bit's angle must be greater than 0° and less than 180°."},
        {"V-carve without a V-bit", PathType::kVCarve, [](BasePathWgt &) {},
         "Please choose a V-bit for the carving pass."},
        {"V-carve with a tip as wide as the bit", PathType::kVCarve,
         [](BasePathWgt &d) {
             // Equal diameters leave no sloping edge to carve with, so equality is already
             // refused.
             Tool vbit = makeTool("vt", "VT", 2, 1);
             vbit.setDiameter(3.0);
             vbit.setTipDiameter(3.0);
             pickTool(d, vbit);
         },
         "The V-bit's diameter must be larger than its tip diameter."},
    };
    // All cases share one fixture, so what the last one left in the lists is cleared first; a
    // leftover warning could make the next case pass.
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        applied.clear();
        Paths *record = addFromTemplate(c.type);
        const QJsonObject before = record->toJson();
        std::unique_ptr<BasePathWgt> dialog = openDialog(record);
        c.enter(*dialog);
        click(*dialog, "btnMainCalculate");
        EXPECT_TRUE(applied.isEmpty());
        // Looks for the message among all warnings, since an earlier step may have added one of
        // its own.
        EXPECT_TRUE(warnings.contains(QString::fromUtf8(c.message))) << warnings.join('|').toStdString();
        EXPECT_EQ(record->toJson(), before);
    }
}

TEST_F(OperationDialogRefusals, VCarveStoresTheDepthItsVBitCarves)
{
    struct Case
    {
        double angle, diameter, tip, depth;
    };
    // The depth is where the cone reaches the bit's full width: (diameter - tip) / 2 / tan(angle /
    // 2). At 90° the tangent is 1, so 6.35 gives 3.175, and a 0.35 tip leaves 6 / 2 = 3. At 60°,
    // 6.35 / 0.57735 gives 10.9985.
    const Case cases[] = {{90.0, 6.35, 0.0, 3.175}, {60.0, 12.7, 0.0, 10.9985}, {90.0, 6.35, 0.35, 3.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        // Not from the defaults: each Calculate rewrites them with its V-bit.
        auto *record = static_cast<VCarvePath *>(addRecord(std::make_unique<VCarvePath>()));
        std::unique_ptr<BasePathWgt> dialog = openDialog(record);
        Tool vbit = makeTool("v", "V-bit", 2, 1);
        vbit.setAngle(c.angle);
        vbit.setDiameter(c.diameter);
        vbit.setTipDiameter(c.tip);
        ASSERT_TRUE(pickTool(*dialog, vbit));
        click(*dialog, "btnMainCalculate");
        EXPECT_NEAR(record->maxDepth, c.depth, 1e-4);
        std::unique_ptr<ProjectData> saved = savedAndReloaded();
        auto *stored = dynamic_cast<VCarvePath *>(findIn(*saved, record->getId()));
        ASSERT_NE(stored, nullptr);
        EXPECT_NEAR(stored->maxDepth, c.depth, 1e-4);
        ASSERT_EQ(stored->getTools().size(), 1);
        // The depth depends on the tip, so the tip has to be saved too, or a reloaded operation
        // would no longer fit its own depth.
        EXPECT_DOUBLE_EQ(stored->getTools().first()->getTipDiameter(), c.tip);
    }
}

TEST_F(OperationDialogRefusals, VCarveCalculateIsWhatTheNextDialogStartsFrom)
{
    Paths *record = addFromTemplate(PathType::kVCarve);
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    Tool vbit = makeTool("v", "V-bit", 2, 1);
    vbit.setAngle(90.0);
    vbit.setDiameter(6.0);
    ASSERT_TRUE(pickTool(*dialog, vbit));
    // Written with the decimals the fields themselves show, because the texts are compared and not
    // the numbers: "0.25" would not equal "0.250".
    const QMap<QString, QString> entered = {
        {"lineEdit_start_depth", "0.250"}, {"lineEdit_safeZ", "12.500"},
        {"lineEdit_startZ", "8.000"},      {"lineEdit_step_down", "0.400"},
        {"lineEdit_feedrate", "900"},      {"lineEdit_offest", "0.2"},
    };
    for (auto it = entered.cbegin(); it != entered.cend(); ++it)
        qobject_cast<QLineEdit *>(dialog->control(it.key()))->setText(it.value());
    click(*dialog, "btnMainCalculate");
    ASSERT_EQ(applied, QList<Paths *>{record});

    // No record is loaded into this dialog, so what it shows can only come from the defaults that
    // Calculate kept.
    std::unique_ptr<BasePathWgt> fresh =
        createPathDialog(PathType::kVCarve, *ProjectManager::instance());
    for (auto it = entered.cbegin(); it != entered.cend(); ++it)
        EXPECT_EQ(qobject_cast<QLineEdit *>(fresh->control(it.key()))->text(), it.value())
            << it.key().toStdString();
    // The defaults reach new records as well as new dialogs: the template already brings the V-bit
    // along.
    Paths *next = addFromTemplate(PathType::kVCarve);
    ASSERT_EQ(next->getTools().size(), 1);
    EXPECT_EQ(next->getTools().first()->getId(), QStringLiteral("v"));
    // The defaults name no objects of the operation they came from.
    EXPECT_TRUE(next->getSelectedMeshes().empty());
}

TEST_F(OperationDialogRefusals, VCarveClearanceToolsFollowTheVBit)
{
    Paths *record = addFromTemplate(PathType::kVCarve);
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    Tool vbit = makeTool("v", "V-bit", 2, 1);
    vbit.setAngle(90.0);
    vbit.setDiameter(6.0);
    ASSERT_TRUE(pickTool(*dialog, vbit));
    // With a V-bit in place, a flat end mill is taken as a clearance tool rather than refused as
    // the wrong type.
    ASSERT_TRUE(pickTool(*dialog, makeTool("f", "Flat", 1, 2)));
    // A V-bit does not clear: the carving would take it for its own.
    SectionModals::chooseTool() = [](QWidget *, const Tool *, Tool &chosen) {
        chosen = makeTool("v2", "V-bit 2", 2, 3);
        return true;
    };
    // The chooser answers yes with a second V-bit, so it is the dialog that has to turn it down,
    // and the count stays at 1.
    click(*dialog, "pushButton_add_tool");
    EXPECT_EQ(static_cast<VCarvePathWgt &>(*dialog).clearanceTools().size(), 1);
    qobject_cast<QCheckBox *>(dialog->control("checkBox_use_clearance_tools"))->setChecked(true);
    dialog->setTitleText(QStringLiteral("Letters"));
    click(*dialog, "btnMainCalculate");
    ASSERT_EQ(applied, QList<Paths *>{record});
    std::unique_ptr<ProjectData> saved = savedAndReloaded();
    Paths *stored = findIn(*saved, record->getId());
    ASSERT_NE(stored, nullptr);
    // The V-bit comes first in both the prefix and the tool list, and the clearance tool follows
    // it.
    EXPECT_EQ(stored->getPathName(), QStringLiteral("[T1,2]Letters"));
    ASSERT_EQ(stored->getTools().size(), 2);
    EXPECT_EQ(stored->getTools().at(0)->getId(), QStringLiteral("v"));
    EXPECT_EQ(stored->getTools().at(1)->getId(), QStringLiteral("f"));
}

TEST_F(OperationDialogRefusals, VCarveWithoutADesignRefusesAndWritesNothing)
{
    std::unique_ptr<Paths> record =
        OperationCatalogue::createFromTemplate(manager->projectData(), PathType::kVCarve, {}, 0);
    Paths *raw = addRecord(std::move(record));
    std::unique_ptr<BasePathWgt> dialog = openDialog(raw);
    Tool vbit = makeTool("v", "V-bit", 2, 1);
    vbit.setAngle(90.0);
    ASSERT_TRUE(pickTool(*dialog, vbit));
    // The design item goes away while the dialog is open; the record is kept by the test.
    std::unique_ptr<Paths> kept(raw);
    // The item has to let go of the record before it is destroyed below; otherwise both the item
    // and the test's pointer would own it.
    item()->setPathList({});
    // Taken after the list is emptied and before Calculate, so the comparison covers just what
    // Calculate does.
    const QJsonObject before = raw->toJson();
    manager->projectData().designItems.clear();
    click(*dialog, "btnMainCalculate");
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(warnings.contains(QStringLiteral("There is no design to hold the V-carve operation.")))
        << warnings.join('|').toStdString();
    EXPECT_EQ(raw->toJson(), before);
}

TEST_F(OperationDialogRefusals, ApplyWithoutReceiverIsNotSuccess)
{
    Paths *record = addFromTemplate(PathType::kDrill2D);
    // State 1 stands for a generated toolpath; the check for 0 below needs this start to mean
    // anything.
    record->setPathState(1);
    // Built by hand because openDialog would connect a receiver. A Qt signal with no slot
    // connected returns a default value, which for an integer is the same 0 that means accepted,
    // so the dialog must not take that 0 for success.
    std::unique_ptr<BasePathWgt> dialog =
        createPathDialog(record->getType(), *ProjectManager::instance());
    int backCount = 0;
    QObject::connect(dialog.get(), &BasePathWgt::sigBackToPathList, [&](Paths *) { ++backCount; });
    dialog->setPathInfo(record);
    pickTool(*dialog, makeTool("d", "Drill", 5, 1));
    dialog->calculate();
    EXPECT_EQ(backCount, 0);
    // Written, so the old toolpath no longer matches it.
    EXPECT_EQ(record->getPathState(), 0);
    EXPECT_TRUE(manager->isProjectModified());
}

// The values are written before the receiver is asked and stay written when it answers -1. The
// toolpath therefore no longer fits the record and its state drops to 0, while the dialog stays
// open since no way back is signalled.
TEST_F(OperationDialogRefusals, RefusedApplyKeepsDialogOpenAndMarksToolpathStale)
{
    Paths *record = addFromTemplate(PathType::kPocket3D);
    record->setPathState(1);
    std::unique_ptr<BasePathWgt> dialog = openDialog(record, -1);
    giveTool(*dialog, PathType::kPocket3D);
    ASSERT_TRUE(enterSectionNumber(*dialog, "lineEditEndDepth", -7.5));
    dialog->calculate();
    EXPECT_EQ(applied.size(), 1);
    EXPECT_TRUE(backs.isEmpty());
    // The depth -7.5 is exact in binary, so it can be compared without a tolerance.
    EXPECT_EQ(record->depth().getEndDepth(), -7.5);
    EXPECT_EQ(record->getPathState(), 0);
    EXPECT_TRUE(manager->isProjectModified());
}

// The plain name has no "[T…]" part to cut off, so the dialog must show it whole, and Calculate
// puts the prefix in front of it.
TEST_F(OperationDialogRefusals, NameWithoutToolPrefixIsKept)
{
    for (int type : {int(PathType::kContour2D), int(PathType::kRelief3D)}) {
        Paths *record = addFromTemplate(type);
        const QString plain = OperationCatalogue::displayName(type);
        ASSERT_EQ(record->getPathName(), plain);
        std::unique_ptr<BasePathWgt> dialog = openDialog(record);
        EXPECT_EQ(dialog->titleText(), plain);
        giveTool(*dialog, type, 1);
        dialog->calculate();
        EXPECT_EQ(record->getPathName(), QStringLiteral("[T1]") + plain);
    }
}

// Picking a second tool for a pocket adds it instead of replacing the first. The numbers stand in
// the prefix in the order picked, joined by commas.
TEST_F(OperationDialogRefusals, PocketNameCarriesEveryToolNumber)
{
    Paths *record = addFromTemplate(PathType::kPocket2D);
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    pickTool(*dialog, makeTool("a", "Rough", 1, 1));
    pickTool(*dialog, makeTool("b", "Finish", 1, 2));
    dialog->setTitleText("Pocket");
    dialog->calculate();
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T1,2]Pocket"));
    EXPECT_EQ(record->getTools().size(), 2);
}

// The allowance rows of the tool section are the only allowance controls of these dialogs:
// what a record holds is shown there, and what is entered there is saved.
TEST_F(OperationDialogRefusals, AllowancesGoThroughTheToolSection)
{
    // Hides the difference between the classes: the 3D pocket calls its allowances radial and
    // axial and takes floats, while the two reliefs have side and machining allowances in doubles.
    // Each is a list, of which the first entry is used here.
    struct Case
    {
        int type;
        std::function<void(Paths &, double, double)> set;
        std::function<std::pair<double, double>(const Paths &)> get;
    };
    const Case cases[] = {
        {PathType::kPocket3D,
         [](Paths &p, double side, double bottom) {
             static_cast<Pocket3DPath &>(p).setRadialAllowance({float(side)});
             static_cast<Pocket3DPath &>(p).setAxialAllowance({float(bottom)});
         },
         [](const Paths &p) {
             const auto &r = static_cast<const Pocket3DPath &>(p);
             return std::make_pair(double(r.getRadialAllowance().value(0)),
                                   double(r.getAxialAllowance().value(0)));
         }},
        {PathType::kRelief3D,
         [](Paths &p, double side, double bottom) {
             static_cast<Relief3DPath &>(p).setSideAllowance({side});
             static_cast<Relief3DPath &>(p).setMachiningAllowance({bottom});
         },
         [](const Paths &p) {
             const auto &r = static_cast<const Relief3DPath &>(p);
             return std::make_pair(r.getSideAllowance().value(0), r.getMachiningAllowance().value(0));
         }},
        {PathType::kRotationRelief,
         [](Paths &p, double side, double bottom) {
             static_cast<RotationReliefPath &>(p).setSideAllowance({side});
             static_cast<RotationReliefPath &>(p).setMachiningAllowance({bottom});
         },
         [](const Paths &p) {
             const auto &r = static_cast<const RotationReliefPath &>(p);
             return std::make_pair(r.getSideAllowance().value(0), r.getMachiningAllowance().value(0));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        applied.clear();
        Paths *record = addFromTemplate(c.type);
        // This and the later pair are sums of powers of two, so they pass through the pocket's
        // floats unchanged and can be compared exactly. The negative bottom value shows that the
        // section does not cut it off at 0.
        c.set(*record, 0.25, -0.5);
        std::unique_ptr<BasePathWgt> dialog = openDialog(record);
        const QVector<OperationField> fields = dialog->fields();
        EXPECT_TRUE(std::none_of(fields.begin(), fields.end(), [](const OperationField &f) {
            return f.objectName.contains(QLatin1String("Allowance"));
        }));
        EXPECT_DOUBLE_EQ(dialog->toolSection()->sideAllowance(), 0.25);
        EXPECT_DOUBLE_EQ(dialog->toolSection()->bottomAllowance(), -0.5);
        giveTool(*dialog, c.type);
        // Set after the tool is picked, so picking cannot replace what is entered here.
        dialog->toolSection()->setSideAllowance(1.5);
        dialog->toolSection()->setBottomAllowance(0.75);
        dialog->calculate();
        ASSERT_EQ(applied, QList<Paths *>{record});
        EXPECT_EQ(c.get(*record), std::make_pair(1.5, 0.75));
    }
}

TEST_F(OperationDialogRefusals, StoredValuesOutsideTheControlsAreSavedAsShown)
{
    auto *vector = static_cast<LaserVectorPath *>(addFromTemplate(PathType::kLaserVector));
    // Mode 7 lies beyond the last one offered, 2. Looking it up in the list and storing "not
    // found" would save -1 instead.
    vector->setLaserMode(7);
    vector->setScanAngle(-30);
    std::unique_ptr<BasePathWgt> dialog = openDialog(vector);
    dialog->calculate();
    // An unknown mode becomes the nearest one offered, never -1; negative angles stay.
    EXPECT_EQ(vector->getLaserMode(), 2);
    EXPECT_EQ(vector->getScanAngle(), -30);
}

TEST_F(OperationDialogRefusals, HighDpiNeverStoresAZeroLineInterval)
{
    auto *image = static_cast<LaserImagePath *>(addFromTemplate(PathType::kLaserImage));
    std::unique_ptr<BasePathWgt> dialog = openDialog(image);
    // One inch is 25.4 mm, so 99999 lines per inch are about 0.00025 mm apart. Rounded to three
    // decimals that is 0, an interval Calculate refuses, so the stored value must not come from a
    // rounded field.
    dialog->setFieldValue("spinBoxDPI", 99999);
    dialog->calculate();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_GT(image->getLineInterval(), 0.0f);
    // The lines per inch stay as entered, not worked back from a rounded interval.
    EXPECT_EQ(image->getDpi(), 99999);
}

TEST_F(OperationDialogRefusals, RenameKeepsToolPrefixAndTellsTheList)
{
    Paths *record = addFromTemplate(PathType::kDrill3D);
    record->addTool(new Tool(makeTool("t", "Drill", 5, 3)));
    std::unique_ptr<BasePathWgt> dialog = openDialog(record);
    std::string id;
    QString name;
    QObject::connect(dialog.get(), &BasePathWgt::sigChangePathName,
                     [&](std::string i, QString n) {
                         id = i;
                         name = n;
                     });
    auto *edit = dialog->control("lineEdit_pathName");
    ASSERT_NE(edit, nullptr);
    // Sends the signal a typing user causes; setting the text from code does not emit textEdited.
    // The new name goes into the record at once, without Calculate.
    QMetaObject::invokeMethod(edit, "textEdited", Q_ARG(QString, QStringLiteral("Holes")));
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T3]Holes"));
    // The receiver gets the record's id and the full name with its prefix, not the bare text that
    // was typed.
    EXPECT_EQ(id, record->getId());
    EXPECT_EQ(name, QStringLiteral("[T3]Holes"));
    EXPECT_EQ(manager->currentPath(), record);
}

TEST_F(OperationDialogRefusals, CalculateWaitsForAProjectRecord)
{
    // No record is loaded, so there is nothing to write to. Calling calculate() directly goes past
    // the disabled button and shows that the method has a guard of its own.
    std::unique_ptr<BasePathWgt> dialog =
        createPathDialog(PathType::kPocket2D, *ProjectManager::instance());
    int applies = 0;
    // The comma expression counts the call and still answers 0, accepted.
    QObject::connect(dialog.get(), &BasePathWgt::sigApplyPath, [&](Paths *) { return ++applies, 0; });
    dialog->calculate();
    EXPECT_EQ(applies, 0);
    EXPECT_FALSE(dialog->control("btnMainCalculate")->isEnabled());
}

// Ramping and a spiral exclude each other: turning ramping on while a spiral is chosen asks
// first; No leaves ramping off and the spiral as it was, Yes drops the spiral and keeps it
// from being chosen again until ramping is off.
struct SpiralCase
{
    const char *name;
    int type;
    const char *spiral;
    // The choice that has to be checked once the spiral is dropped, as one of the group must stay
    // chosen.
    const char *instead;
    // Only a part of the question, looked up inside the text that was asked.
    const char *question;
};

TEST_F(OperationDialogRefusals, RampingAsksBeforeItDropsASpiral)
{
    const SpiralCase cases[] = {
        {"contour layers", PathType::kContour2D, "radioButton_spiral", "radioButton_equal_interval",
         "layer machining strategy"},
        {"tangential layers", PathType::kTangentialCut, "radioButton_spiral",
         "radioButton_equal_interval", "layer machining strategy"},
        {"3D contour layers", PathType::kContour3D, "radioButton_spiral",
         "radioButton_equal_interval", "layer machining strategy"},
        {"pocket method", PathType::kPocket2D, "radioBtnSpiral", "radioBtnDirectly",
         "Selecting \"Ramping\" will use the \"Directly\" method"},
    };
    for (const SpiralCase &c : cases) {
        // Both answers start from a new record and a new dialog, so what Yes changed cannot leak
        // into another case.
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? " yes" : " no"));
            Paths *record = addFromTemplate(c.type);
            std::unique_ptr<BasePathWgt> dialog = openDialog(record);
            auto *spiral = dialog->findChild<QRadioButton *>(c.spiral);
            auto *instead = dialog->findChild<QRadioButton *>(c.instead);
            auto *ramping = dialog->findChild<QCheckBox *>("chkSwitch_Ramping");
            ASSERT_TRUE(spiral && instead && ramping);
            // Some templates may start with ramping on, which keeps the spiral disabled; it has to
            // be off before the spiral can be clicked.
            if (ramping->isChecked())
                ramping->click();
            ASSERT_TRUE(spiral->isEnabled());
            spiral->click();
            ASSERT_TRUE(spiral->isChecked());
            QStringList asked;
            // Stands in for the message box: it notes the text and gives this round's answer, so
            // no window waits for a user.
            SectionModals::question() = [&](QWidget *, const QString &, const QString &text) {
                asked << text;
                return yes;
            };
            ramping->click();
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked.first().contains(QLatin1String(c.question))) << asked.first().toStdString();
            // After No, ramping is off and the spiral still checked and enabled. After Yes,
            // ramping is on, the other choice is checked, and the spiral is neither checked nor
            // enabled.
            EXPECT_EQ(ramping->isChecked(), yes);
            EXPECT_EQ(spiral->isChecked(), !yes);
            EXPECT_EQ(instead->isChecked(), yes);
            EXPECT_EQ(spiral->isEnabled(), !yes);
            if (yes) {
                ramping->click();
                EXPECT_TRUE(spiral->isEnabled());
                // Still the single question from before: turning ramping off does not ask.
                EXPECT_EQ(asked.size(), 1);
            }
        }
    }
}

// A record saved with ramping on reopens with the spiral not to be chosen.
TEST_F(OperationDialogRefusals, RampingRecordOpensWithTheSpiralOff)
{
    for (const int type : {PathType::kContour2D, PathType::kPocket2D}) {
        Paths *record = addFromTemplate(type);
        std::unique_ptr<BasePathWgt> dialog = openDialog(record);
        giveTool(*dialog, type);
        auto *ramping = dialog->findChild<QCheckBox *>("chkSwitch_Ramping");
        if (!ramping->isChecked())
            ramping->click();
        dialog->calculate();
        // A second dialog on the same record, so the disabled spiral has to come from loading the
        // record and not from a click on ramping.
        std::unique_ptr<BasePathWgt> reopened = openDialog(record);
        // The pocket has its spiral among the methods, the contour among the layer strategies, so
        // the buttons have different names.
        const char *spiral = type == PathType::kPocket2D ? "radioBtnSpiral" : "radioButton_spiral";
        EXPECT_FALSE(reopened->findChild<QRadioButton *>(spiral)->isEnabled()) << type;
    }
}

// The relief's rest-machining sources are earlier, non-laser operations of its design item:
// stale ones are dropped on load, toolpaths not generated cannot be chosen, and Calculate
// stores the boxes checked.
TEST_F(OperationDialogRefusals, ReliefRestSourcesAreEarlierOperations)
{
    // The order of these calls is the order in the design item, and only operations ahead of the
    // relief can be its sources. Of the three before it the laser is ruled out, which leaves the
    // pocket and the contour.
    Paths *laser = addFromTemplate(PathType::kLaserVector);
    Paths *pocket = addFromTemplate(PathType::kPocket2D);
    Paths *contour = addFromTemplate(PathType::kContour2D);
    Paths *relief = addFromTemplate(PathType::kRelief3D);
    Paths *drill = addFromTemplate(PathType::kDrill2D);
    Paths *other = addFromTemplate(PathType::kPocket3D);
    laser->setPathState(1);
    pocket->setPathState(1);
    other->setPathState(1);
    // Holds two sources that must go, the drill because it comes after the relief and the laser
    // because of its type. The contour was never set to state 1, which makes it the source that is
    // kept but cannot be chosen.
    relief->setRestMachiningPaths({drill, pocket, laser, contour});
    std::unique_ptr<BasePathWgt> base = openDialog(relief);
    auto *dialog = dynamic_cast<ReliefPathWgt *>(base.get());
    ASSERT_NE(dialog, nullptr);
    // Loading already cleans up the record itself, before any Calculate.
    EXPECT_EQ(relief->getRestMachiningPaths(), (QList<Paths *>{pocket, contour}));
    EXPECT_TRUE(dialog->restBlock()->findChild<QWidget *>("widget")->isHidden());

    const QList<QCheckBox *> boxes = dialog->restSourceBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->text(), pocket->getPathName());
    EXPECT_TRUE(boxes[0]->isEnabled() && boxes[0]->isChecked());
    // The contour has no toolpath yet, so its box is disabled, yet it stays checked because the
    // record names it.
    EXPECT_TRUE(!boxes[1]->isEnabled() && boxes[1]->isChecked());
    EXPECT_EQ(dialog->selectAllBox()->checkState(), Qt::Checked);

    // Select All leaves the boxes that cannot be chosen as they are.
    dialog->selectAllBox()->click();
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    // The pocket's box was just unchecked, so clicking it below checks it again, and the tip joins
    // both names with " | ".
    dialog->restSwitch()->setChecked(true);
    boxes[0]->click();
    EXPECT_EQ(dialog->restTip(), pocket->getPathName() + " | " + contour->getPathName());
    // With the switch off the tip names no source, although the contour's box is still checked.
    dialog->restSwitch()->setChecked(false);
    boxes[0]->click();
    EXPECT_EQ(dialog->restTip(), QStringLiteral("No Rest Material Path"));
    // Checks the pocket again, so that both sources are there for Calculate to store.
    boxes[0]->click();

    giveTool(*dialog, PathType::kRelief3D);
    dialog->calculate();
    ASSERT_EQ(applied, QList<Paths *>{relief});
    // The sources are stored even with the switch off; the switch is saved as a separate flag, so
    // turning it off does not lose the selection.
    EXPECT_EQ(relief->getRestMachiningPaths(), (QList<Paths *>{pocket, contour}));
    EXPECT_FALSE(relief->isRestMachining());

    // The first operation has nothing to rest-machine.
    item()->setPathList({relief, laser, pocket, contour, drill, other});
    dialog->setPathInfo(relief);
    EXPECT_TRUE(dialog->restSourceBoxes().isEmpty());
    EXPECT_TRUE(dialog->restListArea()->isHidden());
    EXPECT_FALSE(dialog->selectAllBox()->isEnabled());
    EXPECT_TRUE(relief->getRestMachiningPaths().isEmpty());
}

// A dialog on a project of its own: Calculate and a new name mark that project changed and
// make the record its current one; the shared project is left alone.
TEST_F(OperationDialogs, ADialogOnItsOwnProjectMarksThatProject)
{
    fenrik::test::FreshProjectManager own;
    own.projectData().designItems[0] = std::make_unique<DesignItem>();
    // The record needs a design item in its own project to belong to; release() hands the pointer
    // over, and the item's list holds it from then on.
    DesignItem &face = *own.projectData().designItems[0];
    Paths *record =
        OperationCatalogue::createFromTemplate(own.projectData(), PathType::kPocket2D, {}, 0)
            .release();
    face.setPathList({record});
    // Building the project may already have marked it changed, so the mark is cleared for the
    // check after Calculate to mean something.
    own.setProjectModified(false);
    // openDialog would bind the dialog to the shared project, so this one is created and connected
    // by hand.
    std::unique_ptr<BasePathWgt> dialog = createPathDialog(PathType::kPocket2D, own);
    ASSERT_NE(dialog, nullptr);
    QObject::connect(dialog.get(), &BasePathWgt::sigApplyPath, [](Paths *) { return 0; });
    dialog->setPathInfo(record);
    giveTool(*dialog, PathType::kPocket2D);
    dialog->calculate();
    EXPECT_TRUE(own.isProjectModified());
    EXPECT_FALSE(manager->isProjectModified());

    // Cleared once more, so that the rename has to set the mark by itself.
    own.setProjectModified(false);
    auto *name = qobject_cast<QLineEdit *>(dialog->control(QStringLiteral("lineEdit_pathName")));
    ASSERT_NE(name, nullptr);
    // As typed: only an edit by the user renames the record.
    emit name->textEdited(QStringLiteral("Renamed"));
    EXPECT_EQ(own.currentPath(), record);
    EXPECT_TRUE(own.isProjectModified());
    EXPECT_NE(manager->currentPath(), record);
    EXPECT_FALSE(manager->isProjectModified());
    // The dialog works on this test's own project, so it is let go while that project still
    // exists.
    dialog.reset();
}

} // namespace
} // namespace opstest
