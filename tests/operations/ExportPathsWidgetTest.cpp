// The export dialog: which toolpaths the user can check and starts with, how surface and
// toolpath check marks follow each other, and what the operations list does with the result.
#include "OperationsTestSupport.h"
#include "../project/ProjectTestSupport.h"

#include <operations/ExportPathsWidget.h>
#include <operations/KnifePathControl.h>
#include <operations/OperationCatalogue.h>

#include <project/PathType.h>
#include <project/operation/Drill2DPath.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <new>
#include <typeinfo>

namespace opstest {
namespace {

class ExportPathsWidgetTest : public ProjectFixture
{
protected:
    // A record of the current design item in the given generation state.
    Paths *made(int state, const QString &name)
    {
        Paths *record = addRecord(OperationCatalogue::createFromTemplate(
            manager->projectData(), PathType::kDrill2D, {}, 0));
        // In these tests state 1 is a generated toolpath, 0 one that was never generated and 2 one
        // that failed.
        record->setPathState(state);
        record->setPathName(name);
        return record;
    }
    // Takes the row in the tree, not the surface number: with surfaces 0, 1 and 3 in the map,
    // surface 3 is row 2.
    QTreeWidgetItem *surface(int i) { return dialog.pathTree()->topLevelItem(i); }

    // Members are built after the base fixture's constructor but before SetUp(), so manager has to
    // be valid by then.
    ExportPathsWidget dialog{*manager};
};

TEST_F(ExportPathsWidgetTest, OnlyGeneratedToolpathsOfTheFirstReadySurfaceStartChecked)
{
    Paths *failed = made(2, "Failed");
    Paths *none = made(0, "Never");
    Paths *a = made(1, "A");
    Paths *b = made(1, "B");
    Paths *c = made(1, "C");
    dialog.setPathsBySurface({{0, {failed, none}}, {1, {a, b}}, {3, {c}}});
    dialog.rebuildPathTree(true);
    // Surface 0 has nothing generated, so surface 1 is the first ready one and both its toolpaths
    // start checked. C on surface 3 is generated too, but has to be chosen by the user.
    EXPECT_EQ(dialog.checkedPaths(), (QList<Paths *>{a, b}));

    ASSERT_EQ(dialog.pathTree()->topLevelItemCount(), 3);
    EXPECT_EQ(surface(0)->text(0), QStringLiteral("Stock Surface Top"));
    EXPECT_EQ(surface(2)->text(0), QStringLiteral("Stock Surface Back"));
    EXPECT_EQ(surface(0)->child(1)->text(0), QStringLiteral("#2 Never"));
    // Not generated: listed, not to be checked, and its surface neither.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(surface(0)->child(i)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(surface(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(surface(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(surface(2)->checkState(0), Qt::Unchecked);

    // Checking a disabled toolpath by code still counts for nothing.
    surface(0)->child(0)->setCheckState(0, Qt::Checked);
    // The result depends on whether a toolpath can be exported and not on its check mark alone.
    EXPECT_EQ(dialog.checkedPaths(), (QList<Paths *>{a, b}));

    // A reopening keeps what was checked.
    dialog.rebuildPathTree(true);
    EXPECT_EQ(dialog.checkedPaths(), (QList<Paths *>{a, b}));
    // Even after the checks are cleared and an empty map is given, the tree is expected to keep
    // three rows.
    dialog.clearExportState();
    dialog.setPathsBySurface({});
    dialog.rebuildPathTree(true);
    EXPECT_EQ(dialog.pathTree()->topLevelItemCount(), 3);
}

TEST_F(ExportPathsWidgetTest, SurfaceAndToolpathMarksFollowEachOther)
{
    Paths *a = made(1, "A");
    Paths *b = made(1, "B");
    Paths *skipped = made(0, "Skipped");
    Paths *c = made(1, "C");
    dialog.setPathsBySurface({{0, {a, b, skipped}}, {1, {c}}});
    dialog.rebuildPathTree(true);
    QTreeWidgetItem *top = surface(0);
    // A stays checked and B does not, which makes the surface partial.
    top->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(top->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(dialog.checkedPaths(), QList<Paths *>{a});
    surface(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.checkedPaths(), (QList<Paths *>{a, c}));
    // Unchecking the surface clears its toolpaths but leaves C on the other surface alone.
    top->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(top->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dialog.checkedPaths(), QList<Paths *>{c});
    // Checking it again brings back A and B. The toolpath that was not generated is passed over
    // and does not keep the surface from being checked.
    top->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.checkedPaths(), (QList<Paths *>{a, b, c}));
    EXPECT_EQ(top->child(2)->checkState(0), Qt::Unchecked);
}

TEST_F(ExportPathsWidgetTest, ModeButtonsAndArcFitting)
{
    Paths *a = made(1, "A");
    dialog.setPathsBySurface({{0, {a}}});
    dialog.rebuildPathTree(true);
    auto *send = dialog.findChild<QPushButton *>("btnMainSendToMachine");
    auto *go = dialog.findChild<QPushButton *>("btnTxtExport");
    dialog.setPreviewMode(true);
    // isVisible() on a button is true only while its window is shown, so the dialog has to be open
    // before the Send button can be judged in either mode.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preview ToolPaths"));
    EXPECT_EQ(go->text(), QStringLiteral("Preview"));
    EXPECT_FALSE(send->isVisible());
    dialog.hide();
    dialog.setPreviewMode(false);
    // Set while the dialog is hidden; the switch must show the project's value when it opens
    // again.
    manager->projectData().bEnableArcFit = true;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export ToolPaths"));
    EXPECT_TRUE(send->isVisible());
    auto *arcs = dialog.findChild<QCheckBox *>("chkSwitchArcFitting");
    EXPECT_TRUE(arcs->isChecked());
    arcs->click();
    // The click writes to the project data at once, yet does not mark the project as modified.
    EXPECT_FALSE(manager->projectData().bEnableArcFit);
    EXPECT_FALSE(manager->isProjectModified());

    QList<QList<Paths *>> sent;
    QObject::connect(&dialog, &ExportPathsWidget::sigSendToMachine,
                     [&](QList<Paths *> l) { sent.append(l); });
    send->click();
    EXPECT_EQ(sent, QList<QList<Paths *>>{{a}});
    // Send closes the dialog as rejected, so a caller that waits for acceptance does not export
    // the same toolpaths as well.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_FALSE(dialog.isVisible());
    // Nothing checked: Send does nothing and the dialog stays.
    dialog.show();
    surface(0)->setCheckState(0, Qt::Unchecked);
    send->click();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    // Unlike Send, this button accepts with nothing checked; the operations list then has to deal
    // with the empty choice.
    go->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

// The arc switch shows and sets the arc fitting of the project the dialog was given.
TEST_F(ExportPathsWidgetTest, ArcFittingIsTheGivenProjects)
{
    fenrik::test::FreshProjectManager own;
    // The two projects start with opposite values, so a dialog that read or wrote the wrong one
    // would be noticed.
    own.projectData().bEnableArcFit = true;
    manager->projectData().bEnableArcFit = false;
    ExportPathsWidget ownDialog(own);
    ownDialog.setPathsBySurface({});
    ownDialog.show();
    auto *arcs = ownDialog.findChild<QCheckBox *>("chkSwitchArcFitting");
    ASSERT_TRUE(arcs);
    EXPECT_TRUE(arcs->isChecked());
    arcs->click();
    EXPECT_FALSE(own.projectData().bEnableArcFit);
    // The second click covers the other direction, while the fixture's project keeps false
    // throughout.
    arcs->click();
    EXPECT_TRUE(own.projectData().bEnableArcFit);
    EXPECT_FALSE(manager->projectData().bEnableArcFit);
    ownDialog.hide();
}

// The operations list runs the dialog and acts on what the user checked.
TEST_F(ExportPathsWidgetTest, PanelTakesTheCheckedToolpaths)
{
    KnifePathControl panel{*manager};
    Paths *ready = made(1, "Ready");
    // Not generated, so it must not turn up in the lists below.
    made(0, "Stale");
    QList<Paths *> previewed, exported, sent;
    QObject::connect(&panel, &KnifePathControl::sigPreviewPath, [&](QList<Paths *> l) { previewed = l; });
    QObject::connect(&panel, &KnifePathControl::sigExportToolPaths, [&](QList<Paths *> l) { exported = l; });
    QObject::connect(&panel, &KnifePathControl::sigSendToMachine, [&](QList<Paths *> l) { sent = l; });
    bool uncheck = false, useSend = false;
    QStringList titles;
    // Takes the place of the modal loop and plays the user. The flags are captured by reference,
    // so each run below can behave differently.
    SectionModals::execDialog() = [&](QDialog *d) {
        auto *dlg = qobject_cast<ExportPathsWidget *>(d);
        titles << (dlg->isPreviewMode() ? "preview" : "export");
        if (uncheck)
            dlg->pathTree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // Clicks the real button, which sends the signal, and returns what the dialog itself gives
        // after Send.
        if (useSend) {
            dlg->findChild<QPushButton *>("btnMainSendToMachine")->click();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Accepted);
    };
    panel.findChild<QPushButton *>("btnTxtMainPrevierPath")->click();
    EXPECT_EQ(previewed, QList<Paths *>{ready});
    // A finished preview clears the panel's need for one.
    EXPECT_FALSE(panel.needPreview());
    panel.findChild<QPushButton *>("btnTxtMainExportPath")->click();
    EXPECT_EQ(exported, QList<Paths *>{ready});
    EXPECT_EQ(titles, (QStringList{"preview", "export"}));

    // The dialog is accepted with nothing checked: the panel warns and emits no export, not even
    // an empty one.
    uncheck = true;
    exported.clear();
    panel.findChild<QPushButton *>("btnTxtMainExportPath")->click();
    EXPECT_TRUE(exported.isEmpty());
    EXPECT_EQ(warnings, QStringList{QStringLiteral("No selected paths.")});

    // The previous run left the toolpath unchecked, yet this one finds it checked again, as the
    // sent list shows.
    uncheck = false;
    useSend = true;
    panel.findChild<QPushButton *>("btnTxtMainExportPath")->click();
    EXPECT_EQ(sent, QList<Paths *>{ready});
    EXPECT_TRUE(exported.isEmpty());
}

// An operation deleted from the list after the user checked it leaves the dialog's checked
// toolpaths, after the dialog closed too, and a record made later where the deleted one lay is
// not taken for it.
TEST_F(ExportPathsWidgetTest, DeletedOperationsLeaveTheCheckedToolpaths)
{
    answerYes = true;
    KnifePathControl panel{*manager};
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    panel.sltAddCutterPath(PathType::kDrill2D, {});
    ASSERT_EQ(item()->getPathList().size(), 2);
    Paths *kept = item()->getPathList().at(0);
    Paths *deleted = item()->getPathList().at(1);
    // The storage is used again below for a Drill2DPath, so the deleted record must be exactly
    // that type for the size and a later delete to fit.
    ASSERT_EQ(typeid(*deleted), typeid(Drill2DPath));
    for (Paths *record : {kept, deleted})
        record->setPathState(1);
    // Closes the dialog at once as rejected, so the checks below concern a dialog that is no
    // longer open.
    SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Rejected); };
    panel.findChild<QPushButton *>("btnTxtMainPrevierPath")->click();
    ExportPathsWidget *shown = panel.exportDialog();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->checkedPaths(), (QList<Paths *>{kept, deleted}));
    ASSERT_EQ(ExportPathsWidget::liveCheckedPaths(), (QList<Paths *>{kept, deleted}));

    // As the work area does, the record is gone before the emission returns; its storage is
    // kept here so that the next record lies at the same address.
    void *storage = deleted;
    // The record leaves the list first and is destroyed afterwards. Only the destructor runs and
    // the memory is not released, so the panel must not touch the record once the signal returns.
    QObject::connect(&panel, &KnifePathControl::sigDeletePath, [&](const std::string &) {
        QList<Paths *> list = item()->getPathList();
        list.removeOne(deleted);
        item()->setPathList(list);
        deleted->~Paths();
    });
    panel.findPathCard(deleted->getId())->findChild<QPushButton *>("btnImgDelPath")->click();
    ASSERT_EQ(item()->getPathList(), QList<Paths *>{kept});
    EXPECT_EQ(shown->checkedPaths(), QList<Paths *>{kept});

    // Builds a new record in the old storage. The unique_ptr takes ownership, so the memory is
    // released together with this record.
    Paths *reused = addRecord(std::unique_ptr<Paths>(new (storage) Drill2DPath));
    ASSERT_EQ(static_cast<void *>(reused), storage);
    reused->setPathState(1);
    // The new record is generated and has the address of one that was checked. A dialog that
    // remembered bare pointers would list it here.
    EXPECT_EQ(shown->checkedPaths(), QList<Paths *>{kept});
    EXPECT_EQ(ExportPathsWidget::liveCheckedPaths(), QList<Paths *>{kept});
}

} // namespace
} // namespace opstest
