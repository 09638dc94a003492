// The object list's requests on the project and the scene. Showing, hiding, renaming, adding a
// layer and reordering are undoable steps of the work area's history; deleting is not (the
// list says so before it deletes), nor is a model's copy (the controller's cloning is not);
// making a layer active or selecting changes no data.
#include "EditDialogHost.h"

#include "MoveDlg.h"
#include "ObjectDlg.h"
#include "internal/ObjectListCommands.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/scene/commands/CommandStack.h>
#include <widgets/MenuListWidget.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/board/PCBWorkflowController.h>

#include <QColor>
#include <QPointer>

#include <algorithm>

namespace {
// The menu's object-list button: the one tool that stays usable while a choice permits editing.
constexpr int kObjectButton = 1;
// The alpha byte is left at zero. QColor's constructor from a QRgb ignores alpha, so the colour
// still comes out opaque.
constexpr QRgb kCloneColour = 0xFBFDFD;

// Fetched at each use instead of being stored, so the lambdas below hold no controller pointer of
// their own.
DesignAreaController *sceneController()
{
    return DesignAreaController::instance();
}

// Gives up ownership of the command: one call is one step on the controller's stack.
void pushStep(std::unique_ptr<Command> command)
{
    sceneController()->commandStack()->push(std::move(command));
}
} // namespace

// Needs m_objects to exist already. The handlers get ids, not pointers, and look the record up at
// each request, so an id that no longer names a record is dropped without effect. The host is the
// context of each connection, which ends them when it is destroyed.
void EditDialogHost::wireObjectList()
{
    ObjectDlg *dialog = m_objects;
    ProjectManager *manager = &m_project;
    const QPointer<ObjectDlg> guard(dialog);
    // Handed to the undoable steps, which can run long after the list was closed. The guard makes
    // the call do nothing once the dialog is destroyed, and a hidden list is not refilled.
    const editing::RefreshFn refresh = [guard] {
        if (guard && guard->isVisible())
            guard->refreshLists();
    };

    connect(dialog, &ObjectDlg::sigObjectIsShow, this,
            [refresh, manager](int id, bool shown, bool model) {
                Graphics *record = editing::findGraphics(*manager, id, model);
                if (!record)
                    return;
                // A refill reports the states as they are: only a change is a step.
                if (record->getShowState() == shown) {
                    // Nothing goes on the stack here. For example, a refill reporting "shown" for
                    // a record that is already shown ends in this branch; without it each refill
                    // would fill the history with steps that change nothing.
                    editing::ShowGraphicsCommand::applyShown(*record);
                    return;
                }
                // The record still has its old state at this point; the step gets the wanted one.
                pushStep(std::make_unique<editing::ShowGraphicsCommand>(*manager, id, model, shown,
                                                                        refresh));
            });
    connect(dialog, &ObjectDlg::sigRenameLayerOrModel, this,
            [refresh, manager](int id, const QString &name, bool model) {
                if (!manager->currentDesignItem())
                    return;
                // The list's edit takes the user's attention: what the view highlighted goes.
                sceneController()->clearSelectionHighlight();
                // Entering the same name again makes no step, though the highlight has been
                // cleared by then.
                Graphics *record = editing::findGraphics(*manager, id, model);
                if (!record || record->getName() == name)
                    return;
                // The old name is read from the record while it still has it, so that the step can
                // put it back.
                pushStep(std::make_unique<editing::RenameGraphicsCommand>(
                    *manager, id, model, record->getName(), name, refresh));
            });
    connect(dialog, &ObjectDlg::sigAddNewLayer, this, [dialog, refresh, manager](int row) {
        if (!manager->currentDesignItem())
            return;
        pushStep(std::make_unique<editing::AddLayerCommand>(*manager, row, refresh));
        // Called directly because the step's own refresh skips a hidden list. The layer tab, 1, is
        // brought forward after the refill, so the new layer is in view.
        dialog->refreshLists();
        dialog->showPage(1);
    });
    connect(dialog, &ObjectDlg::sigUpdateLayersOrder, this, [dialog, refresh, manager] {
        // The item's present order is taken as the result, so the dialog must have reordered the
        // item before it emits. Dragging layer 8 to the front of 3, 5, 8 gives 3, 5, 8 from the
        // dialog as the order before, and 8, 3, 5 here.
        QList<int> after;
        if (DesignItem *item = manager->currentDesignItem())
            for (const Graphics *g : item->getGraphicsList())
                if (g)
                    after << g->getId();
        pushStep(std::make_unique<editing::LayerOrderCommand>(
            *manager, dialog->orderBeforeLastMove(), after, refresh));
    });
    connect(dialog, &ObjectDlg::sigActiveLayer, this, [dialog, manager](int id) {
        DesignItem *item = manager->currentDesignItem();
        if (!item)
            return;
        // The flag is written on each layer, not just on the chosen one, so the layer that was
        // active before loses it. An id that matches no layer leaves none active.
        for (Graphics *g : item->getGraphicsList())
            if (g)
                g->setActiveState(g->getId() == id);
        dialog->markActiveLayer();
    });
    connect(dialog, &ObjectDlg::sigDeleteLayerOrModel, this, [manager](int id, bool model) {
        Graphics *record = editing::findGraphics(*manager, id, model);
        if (!record)
            return;
        // The meshes go first, while the record that lists them still exists; both branches below
        // destroy it.
        sceneController()->removeModelMeshes(*record);
        if (model) {
            auto &models = manager->projectData().lst3DModels;
            // The list owns its models through unique_ptr, so erasing the entry frees the record,
            // and the pointer must not be used afterwards.
            models.erase(std::remove_if(models.begin(), models.end(),
                                        [record](const std::unique_ptr<Graphics> &g) {
                                            return g.get() == record;
                                        }),
                         models.end());
        } else if (DesignItem *item = manager->currentDesignItem()) {
            // Layers are held by plain pointers. The shortened list is set on the item before the
            // record is deleted, so the item does not hold a dangling pointer.
            QList<Graphics *> layers = item->getGraphicsList();
            layers.removeOne(record);
            item->setGraphicsList(layers);
            delete record; // the item no longer holds it
        }
        manager->setProjectModified(true);
    });
    connect(dialog, &ObjectDlg::sigSelectLayerOrModel, this,
            [manager](const QList<int> &ids, bool model) {
                // Nothing to select keeps what is selected.
                if (ids.isEmpty())
                    return;
                // Cleared once before the loop, so the ids add up to one selection: with 4 and 7
                // both end up selected. An id without a record is skipped.
                sceneController()->clearSelectionHighlight();
                for (int id : ids)
                    if (const Graphics *record = editing::findGraphics(*manager, id, model))
                        sceneController()->selectGraphicsMeshes(*record);
            });
    connect(dialog, &ObjectDlg::sigUnselectLayerOrModel, this,
            [manager](const QList<int> &ids, bool model) {
                // Takes just the named records out of the selection; there is no general clearing
                // here.
                for (int id : ids)
                    if (const Graphics *record = editing::findGraphics(*manager, id, model))
                        sceneController()->deselectModelEntry(record);
            });
    connect(dialog, &ObjectDlg::sigCloneModel, this, [dialog, manager](int id) {
        const Graphics *source = editing::findGraphics(*manager, id, true);
        if (!source)
            return;
        ProjectData &project = manager->projectData();
        // The copy starts from the source's data, so whatever must differ between the two is reset
        // below before the copy joins the project.
        auto copy = std::make_unique<Graphics>(*source);
        // The copy takes the counter's value and the counter moves on: at 12 the copy becomes 12
        // and the next one gets 13. The number stays used even if the copy is dropped below.
        copy->setId(project.nGraphihcessMaxNum++);
        copy->setName(sceneController()->uniqueGraphicsName(source->getName(), false));
        copy->setActiveState(false);
        // A copy stands out from its source in the light model colour.
        copy->setColor(QColor(kCloneColour));
        // Must come before the cloning. Mesh ids left over from the source would make the copy
        // share its meshes and would defeat the test for an empty result.
        copy->setListMeshesUuids({});
        sceneController()->edits().cloneModelMeshes(*source, *copy);
        if (copy->getListMeshesUuids().empty())
            return; // nothing of the model is in the scene
        // The plain pointer is taken before the move empties the unique_ptr. It stays valid when
        // the list grows, because the record itself does not move.
        Graphics *made = copy.get();
        project.lst3DModels.push_back(std::move(copy));
        manager->setProjectModified(true);
        dialog->appendModelRow(made);
    });
    connect(dialog, &ObjectDlg::sigTrace3DModelContour, this, [dialog, manager](int id) {
        const Graphics *model = editing::findGraphics(*manager, id, true);
        if (!model)
            return;
        // The tracing call takes no argument, so the model has to be the whole selection before it
        // runs. The list is refilled only when the call returns 0.
        sceneController()->clearSelectionHighlight();
        sceneController()->selectGraphicsMeshes(*model);
        if (sceneController()->tracing().traceModelContour() == 0)
            dialog->refreshLists();
    });
    connect(dialog, &ObjectDlg::sigObjectColorChanged, this,
            [manager](int id, const QColor &colour, bool model) {
                Graphics *record = editing::findGraphics(*manager, id, model);
                if (!record)
                    return;
                // Set on the record and on its meshes, so that project and view agree. The change
                // is made directly, without a step on the stack.
                record->setColor(colour);
                sceneController()->colorMeshesByUuid(record->getListMeshesUuids(), colour);
                manager->setProjectModified(true);
            });
}

// Uses m_objects, m_menu and m_move, so the dialogs must exist before it is called. Signals are
// connected in the usual way, while the page's function members are filled with callbacks that
// check whether the host still exists.
void EditDialogHost::followPage(CutterPathDesignArea *page)
{
    ObjectDlg *dialog = m_objects;
    connect(page, &CutterPathDesignArea::sigModelsImported, dialog,
            [dialog](const QStringList &imported, const QStringList &failed) {
                dialog->refreshLists();
                // Files that came in decide the tab, and failed ones count only when nothing was
                // imported. The last file of the chosen list sets it; with both lists empty the
                // tab stays.
                const QStringList &files = imported.isEmpty() ? failed : imported;
                if (!files.isEmpty())
                    dialog->showPage(ObjectDlg::fileKind(files.last()));
            });
    // Later: the emitting call may still be walking the layers the list shows.
    if (PCBWorkflowController *board = page->pcbBridge().pcbWorkflowController())
        connect(
            board, &PCBWorkflowController::sigDerivedLayersChanged, dialog,
            [dialog] {
                // A refill reports the show states through the dialog's signals. Blocking them
                // keeps this refresh from reaching the handlers of wireObjectList.
                const QSignalBlocker quiet(dialog);
                dialog->refreshLists();
            },
            Qt::QueuedConnection);
    // Qt does not clear these function members when the host goes, as it would a connection, so
    // they hold a QPointer and test it at each call.
    const QPointer<EditDialogHost> self(this);
    page->closeEditDialogs = [self](bool keepObjectDlg) {
        if (self)
            self->closeEditDialogs(keepObjectDlg);
    };
    // The page's centre-to-centre picks: the dialog's prompt, and its end once the move is made,
    // with the gizmo back for the plain move.
    MoveDlg *move = m_move;
    // Connected before the host's handler, and Qt calls slots in the order of connection: the
    // dialog leaves its prompt first, then the host ends the mode.
    connect(page, &CutterPathDesignArea::sigUpdateMoveDlgInfo, move, &MoveDlg::sltUpdateMoveDlgInfo);
    connect(page, &CutterPathDesignArea::sigUpdateMoveDlgInfo, this, [this](int mode) {
        // Mode 1 only means that the first graphic was picked, so the mode goes on. Other values
        // end it, but only if the host is in it.
        if (mode == 1 || !m_centerToCenter)
            return;
        // The dialog ends without announcing it in this case, so the interaction mode and the
        // host's own flag are reset here.
        sceneController()->setInteractionMode(0);
        sltSetCenterToCenter(false);
    });
    page->objectListsChanged = [self] {
        if (self)
            self->m_objects->refreshLists();
    };
    page->chooseLockChanged = [self](bool locked, bool permitted, int tab, bool closeList) {
        if (!self)
            return;
        ObjectDlg *objects = self->m_objects;
        MenuListWidget *menu = self->m_menu;
        if (locked) {
            // A tab is remembered only while the choice permits editing; -1 stands for no such
            // choice, so a locked page without permission looks the same as an unlocked one.
            self->m_chooseTab = permitted ? tab : -1;
            // The buttons are switched off together first, then the one exception is switched on
            // again. In the other order the object-list button would end up disabled too.
            menu->setAllMenuButtonsEnabled(false);
            if (permitted) {
                // A child of a disabled widget cannot be used in Qt, so the menu itself has to be
                // enabled for its one button to work.
                menu->setEnabled(true);
                menu->setMenuButtonEnabled(kObjectButton, true);
                objects->setListsChooseMode(true);
                objects->showPage(tab);
            } else {
                objects->setListsChooseMode(false);
                if (objects->isVisible())
                    objects->sltCloseWindow();
            }
            return;
        }
        // Unlocking undoes both forms of the lock: the remembered tab, the disabled menu and the
        // list's choose mode. The list stays open unless the caller asks for it to be closed.
        self->m_chooseTab = -1;
        menu->setMenuEnabled(true);
        objects->setListsChooseMode(false);
        if (closeList && objects->isVisible())
            objects->sltCloseWindow();
    };
}
