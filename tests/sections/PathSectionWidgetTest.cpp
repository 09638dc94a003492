/*
 * Checks how a section remembers whether it is folded, using PathToolWidget as the example. The
 * states live in one static map whose key joins the operation id, the dialog class and the section
 * name. A click on the title records the state, and bindFoldPath looks up the state for the id it
 * is given. Because the map outlives the widgets, a rebuilt dialog can find its states, and the
 * fixture has to empty it before each test.
 */
#include <project/ProjectManager.h>
#include <sections/PathToolWidget.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands for an operation dialog: the fold keys carry its class name.
class BasePathWgt : public QDialog
{
    Q_OBJECT
};

// Q_OBJECT gives this class its own meta-object name, which is the one expected in the key instead
// of BasePathWgt. It also makes the moc include at the end necessary.
class Contour2DPathWgt : public BasePathWgt
{
    Q_OBJECT
};

class FoldStateTest : public ::testing::Test
{
protected:
    void SetUp() override { PathSectionWidget::foldStates().clear(); }
};

TEST_F(FoldStateTest, SetPathTypeLeavesTheSectionUnfoldedAndStoresNothing)
{
    PathToolWidget section{*ProjectManager::instance()};
    EXPECT_TRUE(section.isFolded());
    section.setPathType(1);
    EXPECT_FALSE(section.isFolded());
    EXPECT_TRUE(PathSectionWidget::foldStates().isEmpty());
}

TEST_F(FoldStateTest, KeyNamesTheDialogClassAndTheSection)
{
    Contour2DPathWgt dialog;
    // The dialog is the parent and deletes the section, so no test deletes it by hand.
    auto *section = new PathToolWidget(*ProjectManager::instance(), &dialog);
    section->setObjectName(QStringLiteral("widget_Tool"));
    EXPECT_EQ(PathSectionWidget::foldStateKey(section, QStringLiteral("{a}")),
              QStringLiteral("{a}|Contour2DPathWgt|widget_Tool"));
    // Without a dialog the middle part stays empty, and without an object name the class name
    // takes its place.
    PathToolWidget loose{*ProjectManager::instance()};
    EXPECT_EQ(PathSectionWidget::foldStateKey(&loose, QStringLiteral("{a}")),
              QStringLiteral("{a}||PathToolWidget"));
}

TEST_F(FoldStateTest, FoldingOneOperationSurvivesShowingAnother)
{
    Contour2DPathWgt dialog;
    auto *section = new PathToolWidget(*ProjectManager::instance(), &dialog);
    section->setPathType(1);
    section->bindFoldPath(QStringLiteral("A"));
    EXPECT_FALSE(section->isFolded());
    EXPECT_TRUE(PathSectionWidget::foldStates().isEmpty()); // first bind stores nothing
    section->titleButton()->click();
    EXPECT_TRUE(section->isFolded());
    // B has no stored state, so the section opens. Going back to A folds it again from the entry
    // the click made.
    section->bindFoldPath(QStringLiteral("B"));
    EXPECT_FALSE(section->isFolded());
    section->bindFoldPath(QStringLiteral("A"));
    EXPECT_TRUE(section->isFolded());
    EXPECT_FALSE(section->summaryLabel()->isHidden());
    EXPECT_TRUE(section->body()->isHidden());
}

TEST_F(FoldStateTest, EmptyOrSameIdChangesNothing)
{
    PathToolWidget section{*ProjectManager::instance()};
    section.setPathType(1);
    section.bindFoldPath(QStringLiteral("A"));
    section.titleButton()->click();
    // Snapshot of the whole map, so an entry added under an empty id would show up as well.
    const auto before = PathSectionWidget::foldStates();
    section.bindFoldPath(QString());
    section.bindFoldPath(QStringLiteral("A"));
    EXPECT_TRUE(section.isFolded());
    EXPECT_EQ(PathSectionWidget::foldStates(), before);
}

TEST_F(FoldStateTest, RebuiltDialogFindsItsStates)
{
    {
        Contour2DPathWgt dialog;
        auto *section = new PathToolWidget(*ProjectManager::instance(), &dialog);
        section->setObjectName(QStringLiteral("widget_Tool"));
        section->setPathType(1);
        section->bindFoldPath(QStringLiteral("A"));
        section->titleButton()->click();
    }
    Contour2DPathWgt dialog;
    auto *section = new PathToolWidget(*ProjectManager::instance(), &dialog);
    // Set before bindFoldPath because the name is part of the key; with another name the lookup
    // would miss the stored state.
    section->setObjectName(QStringLiteral("widget_Tool"));
    section->setPathType(1);
    section->bindFoldPath(QStringLiteral("A"));
    EXPECT_TRUE(section->isFolded());
}

TEST_F(FoldStateTest, WorkAreaFindsTheBindEntryByName)
{
    PathToolWidget section{*ProjectManager::instance()};
    // The lookup is by text, so renaming the method or changing its parameter breaks callers
    // without a compile error.
    EXPECT_GE(section.metaObject()->indexOfMethod("bindFoldPath(QString)"), 0);
    QMetaObject::invokeMethod(&section, "bindFoldPath", Qt::DirectConnection,
                              Q_ARG(QString, QStringLiteral("A")));
    EXPECT_EQ(section.property("_foldPathId").toString(), QStringLiteral("A"));
}

TEST_F(FoldStateTest, SectionDestroyedBeforeItsDeferredHeightIsQuiet)
{
    // Held by pointer so it can be destroyed while the deferred call is still pending.
    // processEvents then runs what is left in the queue, and a callback that used the dead section
    // could crash here.
    auto section = std::make_unique<PathToolWidget>(*ProjectManager::instance());
    section->setPathType(0);
    section->titleButton()->click(); // schedules the deferred height
    section.reset();
    QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace

#include "PathSectionWidgetTest.moc"
