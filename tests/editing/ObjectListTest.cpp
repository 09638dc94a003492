// The object list: its rows and row menus, the height it fits itself to, renames, deletes with
// their refusals, reordering by drag and drop, and the dialog turning all of it into requests
// by graphic id.
#include <editing/CustomListWidget.h>
#include <editing/internal/EditModals.h>
#include <editing/ObjectDlg.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <widgets/SimpleRenameEdit.h>

#include <support/TempAppData.h>

#include <QAction>
#include <QCheckBox>
#include <QDragMoveEvent>
#include <QList>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Message = QPair<int, int>; // message, graphic id

// Checks the list widget by itself, then the dialog that turns row commands into requests by
// graphic id, and last the sorting of files by suffix. This fixture replaces the modal boxes with
// hooks that note the text and give a preset answer, and it reduces the menu signals to pairs of
// message and id. A test fills the list from records, triggers menu actions or row widgets, and
// compares the pairs and the rows. The rows refer to records the fixture owns, so the records have
// to outlive them.
class ObjectList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three hooks capture this fixture, so they must not stay set after the test.
        EditModals::information() = [this](QWidget *, const QString &, const QString &text) {
            told << text;
        };
        EditModals::confirmation() = [this](QWidget *, const QString &, const QString &text) {
            told << text;
            return confirmYes;
        };
        EditModals::colorPicker() = [this](QWidget *, const QColor &, const QString &) {
            return picked;
        };
        // Layer and model messages go into one list in the order they arrive; the message type
        // tells them apart.
        QObject::connect(&list, &CustomListWidget::sigSendLayersMenuSeletMessage,
                         [this](CustomListWidget::MenuMessageType type, QListWidgetItem *item,
                                const QString &) { messages << Message(type, idOf(item)); });
        QObject::connect(&list, &CustomListWidget::sigSend3DMenuSeletMessage,
                         [this](CustomListWidget::MenuMessageType type, QListWidgetItem *item,
                                const QString &) { messages << Message(type, idOf(item)); });
    }
    // Left in place, the hooks would point into a fixture that is gone.
    void TearDown() override
    {
        EditModals::information() = nullptr;
        EditModals::confirmation() = nullptr;
        EditModals::colorPicker() = nullptr;
    }
    // Gives -1 for no row. The layer ids made here start at 0, so -1 cannot be mistaken for one.
    static int idOf(const QListWidgetItem *item)
    {
        return item ? item->data(CustomListWidget::kIdRole).toInt() : -1;
    }
    // Makes a record and keeps it. The vector holds pointers, so it can grow without moving the
    // records that rows already refer to.
    Graphics *record(int id, bool shown = true, bool active = false)
    {
        auto g = std::make_unique<Graphics>();
        g->setId(id);
        g->setName(QStringLiteral("Layer %1").arg(id));
        g->setColor(QColor(10, 20, 30));
        g->setShowState(shown);
        g->setActiveState(active);
        records.push_back(std::move(g));
        return records.back().get();
    }
    // Row i gets id i and the name "Layer i", and row 0 is the active one; fillLayers(3) gives ids
    // 0, 1 and 2. The row argument -1 appends.
    void fillLayers(int n)
    {
        for (int i = 0; i < n; ++i)
            list.addLayerItem(record(i, true, i == 0), -1);
    }
    QList<int> ids() const
    {
        QList<int> out;
        for (int i = 0; i < list.count(); ++i)
            out << idOf(list.item(i));
        return out;
    }
    QAction *action(QMenu *menu, const char *name)
    {
        return menu->findChild<QAction *>(QLatin1String(name));
    }
    // Replaces the selection and leaves the current row as it is; the two are separate in a list
    // widget.
    void select(const QList<int> &rows)
    {
        list.clearSelection();
        for (int r : rows)
            list.item(r)->setSelected(true);
    }
    QCheckBox *boxOf(int row) { return list.itemWidget(list.item(row))->findChild<QCheckBox *>(); }

    // Declared before the list and so destroyed after it, while the rows no longer need the
    // records.
    std::vector<std::unique_ptr<Graphics>> records;
    CustomListWidget list;
    QList<Message> messages;
    QStringList told;
    bool confirmYes = true;
    // Invalid until a test sets it, which is what the colour picker returns when it is cancelled.
    QColor picked;
};

TEST_F(ObjectList, HeightFollowsTheRows)
{
    // A row is 36 high and the list stops growing at 700: 19 rows make 684 and still fit, 20 would
    // make 720, so the height stays at 700 and the scroll bar is allowed.
    const QList<QPair<int, int>> cases = {{0, 0}, {10, 360}, {19, 684}, {20, 700}, {25, 700}};
    for (const auto &c : cases) {
        list.removeAllItems();
        fillLayers(c.first);
        EXPECT_EQ(list.height(), c.second) << c.first;
        EXPECT_EQ(list.verticalScrollBarPolicy(),
                  c.first * 36 > 700 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

TEST_F(ObjectList, RowsShowTheirRecord)
{
    Graphics *model = record(7, false);
    model->setName(QStringLiteral("/home/u/parts/bracket.stl"));
    list.addModelItem(model);
    QWidget *row = list.itemWidget(list.item(0));
    // The record's name is a whole path, but the row shows only its last part.
    EXPECT_EQ(row->findChild<SimpleRenameEdit *>("nameLineEdt")->text(), QStringLiteral("bracket.stl"));
    EXPECT_FALSE(boxOf(0)->isChecked());
    EXPECT_EQ(list.item(0)->data(CustomListWidget::kKindRole).toInt(), int(CustomListWidget::ModelItem));
    // The row carries the record's pointer itself, not a copy of its data.
    EXPECT_EQ(list.item(0)->data(CustomListWidget::kRecordRole).value<Graphics *>(), model);
    // Insert at a row; beyond the end appends.
    list.addLayerItem(record(8), 0);
    // The list has two rows by now, so 99 lies beyond the end and the row goes last.
    list.addLayerItem(record(9), 99);
    EXPECT_EQ(ids(), (QList<int>{8, 7, 9}));
}

TEST_F(ObjectList, MenuActionsFollowSelectionAndChooseMode)
{
    fillLayers(5);
    struct Case
    {
        const char *what;
        // A list of its own: an initializer_list member would point into the temporaries
        // of the braces, gone once the cases are copied into the QList.
        QList<int> selected;
        int clicked;
        bool choose;
        QStringList enabled;
    };
    // In the order of the menu, because the enabled names are gathered in that order and compared
    // as a list.
    const QStringList all = {"Select", "Deselect", "Active", "Show", "Hide", "Rename", "Delete", "Insert"};
    // A click on row 4, outside the selected 1 to 3, gets the full menu as for a single row. A
    // click on row 2 keeps the group, and Active, Rename and Insert, which need one row, are off.
    // Choose mode leaves only what does not change the layers themselves.
    const QList<Case> cases = {
        {"outside a selection", {1, 2, 3}, 4, false, all},
        {"inside a selection", {1, 2, 3}, 2, false, {"Select", "Deselect", "Show", "Hide", "Delete"}},
        {"choose mode", {}, 1, true, {"Select", "Deselect", "Show", "Hide"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        list.setChooseMode(c.choose);
        select(c.selected);
        // Prepares the menu as a right click on the row would, but hands it back, so the test need
        // not open it.
        QMenu *menu = list.prepareMenuFor(list.item(c.clicked));
        ASSERT_EQ(menu, list.layerMenu());
        QStringList enabled;
        for (QAction *a : menu->actions())
            if (a->isEnabled())
                enabled << a->objectName();
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_TRUE(list.item(c.clicked)->isSelected());
    }
    // The last case has left choose mode on, and rows cannot be dragged in it.
    EXPECT_FALSE(list.dragEnabled());
    list.setChooseMode(false);
    EXPECT_TRUE(list.dragEnabled());
}

TEST_F(ObjectList, SelectSendsOnceAndHideSendsPerRow)
{
    fillLayers(4);
    QSignalSpy checks(&list, &CustomListWidget::itemChecked);
    select({1, 2, 3});
    action(list.layerMenu(), "Select")->trigger();
    // One message for three rows, with the id of the first. The dialog reads the whole selection
    // when it gets it, so more messages would only repeat the request.
    EXPECT_EQ(messages, (QList<Message>{{CustomListWidget::LayerSelect, 1}}));
    messages.clear();
    // Row 3 is hidden beforehand, so that Hide meets one row that changes and one that does not.
    boxOf(3)->setChecked(false);
    // Drops the signal that unchecking row 3 has just sent.
    checks.clear();
    select({2, 3});
    action(list.layerMenu(), "Hide")->trigger();
    // The message goes out for each selected row, changed or not; the box reports only a real
    // change.
    EXPECT_EQ(messages, (QList<Message>{{CustomListWidget::LayerHide, 2}, {CustomListWidget::LayerHide, 3}}));
    ASSERT_EQ(checks.count(), 1); // row 3 was unchecked already
    EXPECT_FALSE(checks.first().at(1).toBool());
    EXPECT_FALSE(list.item(2)->data(CustomListWidget::kShownRole).toBool());
}

TEST_F(ObjectList, RenameSendsTheEditedRowOrRevertsADuplicate)
{
    fillLayers(3);
    list.setCurrentRow(0); // another row than the one edited
    auto *edit = list.itemWidget(list.item(2))->findChild<SimpleRenameEdit *>("nameLineEdt");
    // The signal carries the old name and the new one. Equal names are no rename and send nothing.
    emit edit->editingFinished(QStringLiteral("Layer 2"), QStringLiteral("Layer 2"));
    EXPECT_TRUE(messages.isEmpty());
    // The edit shows the typed text when it reports, so the test sets it first; otherwise the way
    // back to the old name could not be seen.
    edit->setText(QStringLiteral("Layer 1"));
    // Row 1 already has the name "Layer 1", so row 2 must not take it.
    emit edit->editingFinished(QStringLiteral("Layer 2"), QStringLiteral("Layer 1"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(edit->text(), QStringLiteral("Layer 2"));
    edit->setText(QStringLiteral("Holes"));
    emit edit->editingFinished(QStringLiteral("Layer 2"), QStringLiteral("Holes"));
    // The id is that of the row edited, not of the current row 0.
    EXPECT_EQ(messages, (QList<Message>{{CustomListWidget::LayerRename, 2}}));
    EXPECT_EQ(list.item(2)->data(CustomListWidget::kNameRole).toString(), QStringLiteral("Holes"));
}

TEST_F(ObjectList, DeletingLayersIsRefusedOrConfirmed)
{
    fillLayers(4); // row 0 active
    // Set up before the first attempt, so the single signal expected at the end also shows that
    // the refused and declined attempts sent none.
    QSignalSpy removed(&list, &CustomListWidget::itemsRemoved);
    const QString refusal = QStringLiteral("Can't delete [Active] status Layer.");
    const QString question = QStringLiteral("Layer Remove cannot be undone.Do you want to Continue?");
    // Row 0 is active. One active row among those selected refuses the whole delete, and the
    // question is not asked.
    select({2, 0});
    action(list.layerMenu(), "Delete")->trigger();
    EXPECT_EQ(told, QStringList{refusal});
    list.setActiveLayer(99);
    // Every row is selected now, and that gets the same refusal. Id 99 above belongs to no row.
    select({0, 1, 2, 3});
    action(list.layerMenu(), "Delete")->trigger();
    EXPECT_EQ(told.last(), refusal);
    confirmYes = false;
    select({1, 3});
    action(list.layerMenu(), "Delete")->trigger();
    EXPECT_EQ(told.last(), question);
    // Answering no leaves all the rows in place.
    EXPECT_EQ(list.count(), 4);
    confirmYes = true;
    // The selection of rows 1 and 3 has outlived the declined attempt, so it is not made again.
    action(list.layerMenu(), "Delete")->trigger();
    // One message for each row, in row order, while itemsRemoved comes once for the whole group.
    EXPECT_EQ(messages, (QList<Message>{{CustomListWidget::LayerDelete, 1}, {CustomListWidget::LayerDelete, 3}}));
    EXPECT_EQ(ids(), (QList<int>{0, 2}));
    // Two rows of 36 are left, so the list has shrunk with the delete.
    EXPECT_EQ(list.height(), 72);
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(ObjectList, DragAndDropReorders)
{
    struct Case
    {
        int from, to;
        QList<int> order;
    };
    // The target is the place after the row has been taken out. From 0 to 2: without row 0 the
    // list is 1, 2, 3, 4, and 0 goes in at place 2, giving 1, 2, 0, 3, 4. From 4 to 5: the target
    // lies past the end, so the row goes last and the order stays, yet the move counts as done and
    // is announced.
    const QList<Case> cases = {{0, 2, {1, 2, 0, 3, 4}}, {3, 1, {0, 3, 1, 2, 4}}, {4, 5, {0, 1, 2, 3, 4}}};
    for (const Case &c : cases) {
        // The rows go before the records, because they hold pointers to them.
        list.removeAllItems();
        records.clear();
        fillLayers(5);
        QSignalSpy order(&list, &CustomListWidget::sig2DGraphicsListUpdated);
        ASSERT_TRUE(list.moveRow(c.from, c.to));
        EXPECT_EQ(ids(), c.order);
        ASSERT_EQ(order.count(), 1);
        const auto graphics = order.first().first().value<QList<Graphics *>>();
        QList<int> sent;
        for (const Graphics *g : graphics)
            sent << g->getId();
        // The signal carries the records in their new order, so a receiver need not read the rows.
        EXPECT_EQ(sent, c.order);
        EXPECT_TRUE(list.currentItem()->isSelected());
    }
    // Moving a row onto itself, or from a row that does not exist, is refused.
    EXPECT_FALSE(list.moveRow(2, 2));
    EXPECT_FALSE(list.moveRow(9, 0));
}

// Row data from another list or process never moves a row.
TEST_F(ObjectList, ForeignDropsAreIgnored)
{
    fillLayers(3);
    // Gives the viewport room for the drop point: at y 50 it lies on row 1, which covers 36 to 72.
    list.resize(280, 200);
    CustomListWidget other;
    auto *mime = new QMimeData;
    // The data has the form of a row's own, with row 0 as its source, so the contents alone must
    // not be enough to move a row.
    mime->setData("application/x-item-type", "3");
    mime->setData("application/x-source-row", "0");
    QDropEvent drop(QPointF(10, 50), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the viewport with no drag running, so the event has no source widget that
    // could be this list.
    QCoreApplication::sendEvent(list.viewport(), &drop);
    EXPECT_EQ(ids(), (QList<int>{0, 1, 2}));
    // A drop event does not own its data, so the test deletes it, and only after the event has
    // been handled.
    delete mime;
}

TEST_F(ObjectList, ColourPick)
{
    // Hidden, so that the last check can see whether a new colour disturbs the look of the name.
    list.addLayerItem(record(1, false), -1);
    QSignalSpy colours(&list, &CustomListWidget::itemColorChanged);
    auto *swatch = list.itemWidget(list.item(0))->findChild<QPushButton *>();
    swatch->click(); // cancelled
    EXPECT_EQ(colours.count(), 0);
    picked = QColor(255, 0, 0);
    swatch->click();
    ASSERT_EQ(colours.count(), 1);
    // The pick has to reach both the row's data and the swatch, which are set apart from each
    // other.
    EXPECT_EQ(list.item(0)->data(CustomListWidget::kColorRole).value<QColor>(), picked);
    EXPECT_TRUE(swatch->styleSheet().contains("#ff0000"));
    // A hidden row keeps its grey name.
    EXPECT_TRUE(list.itemWidget(list.item(0))->findChild<SimpleRenameEdit *>()->styleSheet().contains("#8C949C"));
}

// Tests the dialog against the one shared ProjectManager, so SetUp clears what the project holds
// and TearDown empties it again. The project gets layers 11 (active), 12 (hidden) and 13 and one
// hidden model, 21. Each visibility report is noted as id, shown and whether it is a model. The
// tests read the dialog's signals, its rows and the design item's own list.
class ObjectDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectData &project = manager->projectData();
        project.lst3DModels.clear();
        project.designItems.clear();
        project.emCurMachiningAngle = 0;
        project.designItems[0] = std::make_unique<DesignItem>();
        QList<Graphics *> layers;
        for (int id : {11, 12, 13}) {
            auto *g = new Graphics;
            g->setId(id);
            g->setName(QStringLiteral("L%1").arg(id));
            g->setShowState(id != 12);
            g->setActiveState(id == 11);
            layers << g;
        }
        project.designItems[0]->setGraphicsList(layers);
        auto model = std::make_unique<Graphics>();
        model->setId(21);
        model->setName(QStringLiteral("part.stl"));
        model->setShowState(false);
        project.lst3DModels.push_back(std::move(model));
        // Connected before the refresh below, so that the reports of the first fill are caught
        // too.
        QObject::connect(&dialog, &ObjectDlg::sigObjectIsShow,
                         [this](int id, bool show, bool model3d) { shows << QVariantList{id, show, model3d}; });
        dialog.refreshAndShowModels();
    }
    void TearDown() override
    {
        manager->projectData().designItems.clear();
        manager->projectData().lst3DModels.clear();
    }
    // Reads the order from the project, not from the rows, to show what the dialog has written
    // back.
    QList<int> layerOrder()
    {
        QList<int> out;
        for (const Graphics *g : manager->currentDesignItem()->getGraphicsList())
            out << g->getId();
        return out;
    }

    // Declared first, so it is in place before the members below reach for the project manager,
    // and it goes last.
    fenrik::test::TempAppData appData;
    ProjectManager *manager = ProjectManager::instance();
    ObjectDlg dialog{*ProjectManager::instance()};
    QList<QVariantList> shows;
};

TEST_F(ObjectDialog, RefillReportsEveryRowAndSetsTheShowAllBoxes)
{
    EXPECT_EQ(dialog.modelList()->count(), 1);
    EXPECT_EQ(dialog.layerCount(), 3);
    // The model comes first, then the layers in project order, and hidden rows are reported as
    // well.
    EXPECT_EQ(shows, (QList<QVariantList>{{21, false, true}, {11, true, false}, {12, false, false},
                                          {13, true, false}}));
    EXPECT_FALSE(dialog.modelsBox()->isChecked());
    // On although layer 12 is hidden, while the box for models, whose only row is hidden, is off.
    EXPECT_TRUE(dialog.layersBox()->isChecked());
    dialog.markActiveLayer();
    // Row 0 is layer 11, the one whose record is marked active.
    EXPECT_TRUE(dialog.layerList()->item(0)->data(CustomListWidget::kActiveRole).toBool());

    // Show all: one report per row, changed or not.
    shows.clear();
    dialog.layersBox()->setChecked(false);
    // Layer 12 was hidden already and is still reported, which makes three and not two.
    EXPECT_EQ(shows.size(), 3);
    dialog.layersBox()->setChecked(true);
    EXPECT_EQ(shows.size(), 6);
    EXPECT_EQ(shows.last(), (QVariantList{13, true, false}));
}

TEST_F(ObjectDialog, RowCommandsBecomeRequestsById)
{
    QList<QPair<QString, QVariant>> requests;
    QObject::connect(&dialog, &ObjectDlg::sigActiveLayer, [&](int id) { requests << qMakePair(QString("active"), QVariant(id)); });
    QObject::connect(&dialog, &ObjectDlg::sigAddNewLayer, [&](int row) { requests << qMakePair(QString("add"), QVariant(row)); });
    QObject::connect(&dialog, &ObjectDlg::sigSelectLayerOrModel, [&](QList<int> ids, bool model) {
        requests << qMakePair(QString(model ? "select model" : "select layer"), QVariant::fromValue(ids));
    });
    QObject::connect(&dialog, &ObjectDlg::sigCloneModel, [&](int id) { requests << qMakePair(QString("clone"), QVariant(id)); });
    CustomListWidget *layers = dialog.layerList();
    layers->clearSelection();
    layers->item(1)->setSelected(true);
    layers->item(2)->setSelected(true);
    // NoUpdate moves the current row without touching the selection, so rows 1 and 2 both stay
    // selected.
    layers->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    layers->layerMenu()->findChild<QAction *>("Active")->trigger();
    layers->layerMenu()->findChild<QAction *>("Insert")->trigger();
    layers->layerMenu()->findChild<QAction *>("Select")->trigger();
    dialog.addLayerButton()->click();
    dialog.modelList()->item(0)->setSelected(true);
    dialog.modelList()->modelMenu()->findChild<QAction *>("Clone Model")->trigger();
    // The list is indexed below, so the test stops here if a request is missing.
    ASSERT_EQ(requests.size(), 5);
    // Active names the layer by its id 12, while Insert below passes the row number 1, the place
    // where the new layer is to go.
    EXPECT_EQ(requests[0], qMakePair(QString("active"), QVariant(12)));
    EXPECT_EQ(requests[1], qMakePair(QString("add"), QVariant(1)));
    // Select covers both rows in one request, with the ids 12 and 13.
    EXPECT_EQ(requests[2].second.value<QList<int>>(), (QList<int>{12, 13}));
    // The add button has no row to insert at and sends -1, which stands for appending.
    EXPECT_EQ(requests[3], qMakePair(QString("add"), QVariant(-1)));
    EXPECT_EQ(requests[4], qMakePair(QString("clone"), QVariant(21)));
    // Cloning from the model list has not turned the dialog away from the layers.
    EXPECT_EQ(dialog.currentList(), layers);
}

TEST_F(ObjectDialog, ReorderingRewritesTheDesignItemsLayersById)
{
    QSignalSpy reordered(&dialog, &ObjectDlg::sigUpdateLayersOrder);
    // Without layer 11 the list is 12, 13, and place 2 is its end. The dialog itself rewrites the
    // design item's list; no controller takes part here.
    ASSERT_TRUE(dialog.layerList()->moveRow(0, 2));
    EXPECT_EQ(layerOrder(), (QList<int>{12, 13, 11}));
    EXPECT_EQ(reordered.count(), 1);
}

TEST(ObjectDlgFileKind, BySuffix)
{
    // 1 is a file for the layers, 0 one for the models, the same numbers as the dialog's pages,
    // and -1 is unknown. The suffix alone decides, whatever its case and whatever path stands
    // before it; an empty name or one without a suffix is unknown.
    const QList<QPair<QString, int>> cases = {
        {"", -1}, {"/a/b.DXF", 1}, {"pic.PNG", 1}, {"x.jpeg", 1}, {"part.STEP", 0}, {"p.stp", 0},
        {"board.gtl", 0}, {"board.gbx", 0}, {"holes.exc", 0}, {"drawing.dwg", -1}, {"noext", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(ObjectDlg::fileKind(c.first), c.second) << c.first.toStdString();
}

} // namespace
