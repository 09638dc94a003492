// The V-tool dialog over the shared base: its name carries every tool number, the work
// area's answer decides whether it goes back, and a refused tool check still keeps the
// depth and safe position the user entered.
#include "OperationsTestSupport.h"

#include <operations/PathDialogFactory.h>
#include <operations/dialogs/internal/VToolPathWgt.h>

#include <project/PathType.h>

#include <QLineEdit>

namespace opstest {
namespace {

// Holds one V-tool record with two tools and a dialog whose two signals are logged, so a test can
// tell being asked to apply from going back.
class VToolDialog : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        auto made = Paths::createForType(PathType::kVTool);
        // The prefix matches the numbers of the two tools added below, 12 then 3, in that order.
        made->setPathName(QStringLiteral("[T12,3]Old"));
        made->addTool(new Tool(makeTool("v", "V 60", 2, 12)));
        made->addTool(new Tool(makeTool("f", "Flat", 1, 3)));
        record = addRecord(std::move(made));
        // The slot's return value is the work area's answer. It is read at each emission, so a
        // test can change it between two calculate() calls.
        QObject::connect(&dialog, &BasePathWgt::sigApplyPath, [this](Paths *p) {
            applied.append(p);
            return answer;
        });
        QObject::connect(&dialog, &BasePathWgt::sigBackToPathList,
                         [this](Paths *p) { backs.append(p); });
    }

    Paths *record = nullptr;
    // Zero accepts the path and lets the dialog go back; the first test uses 1 to hold it open.
    std::int32_t answer = 0;
    QList<Paths *> applied, backs;
    // Declared last, so it is destroyed before the lists its slots write to. It is built before
    // SetUp() runs, so each test hands it the record itself.
    VToolPathWgt dialog{*ProjectManager::instance()};
};

TEST_F(VToolDialog, NamedByEveryToolAndBackOnlyWhenAccepted)
{
    EXPECT_EQ(createPathDialog(PathType::kVTool, *ProjectManager::instance())->pathType(),
              PathType::kVTool);
    dialog.setPathInfo(record);
    EXPECT_EQ(dialog.titleText(), QStringLiteral("Old"));
    dialog.setTitleText(QStringLiteral("Letters"));
    answer = 1;
    dialog.calculate();
    EXPECT_EQ(applied, QList<Paths *>{record});
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T12,3]Letters"));
    EXPECT_EQ(record->getType(), PathType::kVTool);
    EXPECT_TRUE(backs.isEmpty());
    answer = 0;
    dialog.calculate();
    EXPECT_EQ(backs, QList<Paths *>{record});

    // A record of another type is turned away, and the dialog stays on the one it had.
    auto other = Paths::createForType(PathType::kContour2D);
    dialog.setPathInfo(other.get());
    EXPECT_EQ(dialog.pathInfo(), record);
}

TEST_F(VToolDialog, RefusedToolCheckKeepsOnlyDepthAndSafePosition)
{
    // With no tools left, calculate() stops at the tool check and never emits sigApplyPath.
    record->clearTools();
    dialog.setPathInfo(record);
    // Read after setPathInfo(), so the later comparison covers only what calculate() does to the
    // name.
    const QString name = record->getPathName();
    ASSERT_TRUE(enterSectionNumber(dialog, "lineEditStartDepth", 2.0));
    ASSERT_TRUE(enterSectionNumber(dialog, "lineEditClearanceHeight", 14.0));
    dialog.setTitleText(QStringLiteral("Not kept"));
    dialog.calculate();
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_DOUBLE_EQ(record->depth().getStartDepth(), 2.0);
    EXPECT_DOUBLE_EQ(record->getSafePosition().getSafeZ(), 14.0);
    EXPECT_EQ(record->getPathName(), name);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Please select a tool before generating the toolpath.")});
}

TEST_F(VToolDialog, RenameKeepsTheRecordsToolPrefix)
{
    dialog.setPathInfo(record);
    QList<QString> names;
    QObject::connect(&dialog, &BasePathWgt::sigChangePathName,
                     [&](std::string, QString n) { names.append(n); });
    auto *edit = dialog.findChild<QLineEdit *>("lineEdit_pathName");
    edit->selectAll();
    // Inserting over the selection replaces the whole text in one change, hence the single name
    // expected below.
    edit->insert(QStringLiteral("Face"));
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T12,3]Face"));
    EXPECT_EQ(names, QList<QString>{QStringLiteral("[T12,3]Face")});
    // Closing reports a null path, where an accepted calculation reports the record.
    dialog.closeDialog();
    EXPECT_EQ(backs, QList<Paths *>{nullptr});
}

} // namespace
} // namespace opstest
