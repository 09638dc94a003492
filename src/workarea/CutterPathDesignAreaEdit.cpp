// The page's edit commands on the 3D view's selection: undo and redo of the
// scene's command stack, cut, copy, paste and delete, as shortcuts and as the
// view's context menu.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/view/MainWidget.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QContextMenuEvent>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>

namespace {

const char *const kUndo = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Undo");
const char *const kRedo = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Redo");
const char *const kCut = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Cut");
const char *const kCopy = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Copy");
const char *const kPaste = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Paste");
const char *const kDelete = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Delete");
const char *const kSelectAll = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Select All");
const char *const kMoveToLayer = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Move to Layer...");
const char kLayersIcon[] = ":/images/MenuImage/MenuImage_Layers_normal.svg";

// Whole models, or only solid parts, have no layer to go to; toolpath previews never move.
bool selectionTakesLayer(const DesignAreaController &controller)
{
    return !controller.scene()->selection.empty() && !controller.selectedAreModels() &&
           !controller.selectedAreSolidParts() && !controller.selectionHasToolpath();
}

// The objects a click can pick: the shown models and shapes under the axis nodes, not
// toolpath previews, markers or outlines.
std::vector<std::string> selectableObjects(Scene &scene)
{
    std::vector<std::string> ids;
    for (AxisNodeMesh *node : scene.axisNodes())
        for (Mesh *child : node->children)
            if (child->isVisible() && (child->kind & (MeshKind::Ordinary | MeshKind::Shape |
                                                      MeshKind::FaceSelectable)) &&
                !(child->kind & (MeshKind::Toolpath | MeshKind::Marker | MeshKind::BoxOutline)))
                ids.push_back(child->id);
    return ids;
}

} // namespace

void CutterPathDesignArea::initEditActions()
{
    struct Entry
    {
        EditCommand command;
        const char *name;
        const char *text;
        QList<QKeySequence> keys;
    };
    const Entry entries[] = {
        {EditCommand::Undo, "actionUndo", kUndo, {QKeySequence::Undo}},
        // Ctrl+Y and Ctrl+Shift+Z are both in use for redo; offer both everywhere.
        {EditCommand::Redo,
         "actionRedo",
         kRedo,
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {EditCommand::Cut, "actionCut", kCut, {QKeySequence::Cut}},
        {EditCommand::Copy, "actionCopy", kCopy, {QKeySequence::Copy}},
        {EditCommand::Paste, "actionPaste", kPaste, {QKeySequence::Paste}},
        {EditCommand::Delete, "actionDelete", kDelete, {QKeySequence(Qt::Key_Delete)}},
        {EditCommand::SelectAll, "actionSelectAll", kSelectAll, {QKeySequence::SelectAll}},
    };
    for (const Entry &entry : entries) {
        auto *action = new QAction(tr(entry.text), this);
        action->setObjectName(QLatin1String(entry.name));
        action->setShortcuts(entry.keys);
        // The 3D view inside the page usually has the focus; fields of other pages keep
        // their own Ctrl+Z and Delete.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const EditCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { runEditCommand(command); });
        addAction(action);
        m_editActions[static_cast<int>(command)] = action;
    }
    m_view->installEventFilter(this);
}

bool CutterPathDesignArea::canRunEditCommand(EditCommand command) const
{
    Scene *scene = DesignAreaController::instance()->scene();
    // A calculation lets events through for its progress; the meshes it reads stay put.
    if (!scene || !m_project.isProjectOpen() || m_bGenerating)
        return false;
    switch (command) {
    case EditCommand::Undo:
        return !DesignAreaController::instance()->commandStack()->undoList.empty();
    case EditCommand::Redo:
        return !DesignAreaController::instance()->commandStack()->redoList.empty();
    case EditCommand::Paste:
        return !scene->clipboard.empty();
    case EditCommand::Cut:
    case EditCommand::Copy:
    case EditCommand::Delete:
        return !scene->selection.empty();
    case EditCommand::SelectAll:
        return !selectableObjects(*scene).empty();
    }
    return false;
}

void CutterPathDesignArea::runEditCommand(EditCommand command)
{
    if (!canRunEditCommand(command))
        return;
    DesignAreaController *controller = DesignAreaController::instance();
    // The controller's edits keep the project's model entries and groups, and the selection,
    // in step with the scene.
    SceneEdits &edits = controller->edits();
    switch (command) {
    case EditCommand::SelectAll:
        controller->selectMeshesByUuid(selectableObjects(*controller->scene()));
        refreshSelectionBox();
        m_view->update();
        return;
    case EditCommand::Undo:
        edits.undo();
        break;
    case EditCommand::Redo:
        edits.redo();
        break;
    case EditCommand::Copy:
        edits.copySelection();
        break;
    case EditCommand::Cut:
        edits.cutSelection();
        break;
    case EditCommand::Delete:
        edits.deleteSelection();
        break;
    case EditCommand::Paste:
        edits.paste();
        break;
    }
    if (command != EditCommand::Copy)
        m_project.setProjectModified(true);
    refreshSelectionBox();
    m_view->update();
}

QMenu *CutterPathDesignArea::buildEditMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("viewContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The style paints the menu's own panel; no window-system frame or shadow around it.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Undo and redo are the tool menu's and the keys': this menu works on what is selected.
    const EditCommand order[] = {EditCommand::Cut, EditCommand::Copy, EditCommand::Paste,
                                 EditCommand::Delete};
    // With a toolpath preview selected the menu's clipboard entries would cut, copy or delete
    // generated paths along with the design, so they are all off.
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    const bool toolpathMixed = scene && controller->selectionHasToolpath();
    for (EditCommand command : order) {
        QAction *shared = m_editActions[static_cast<int>(command)];
        // Items of their own: disabling the page's actions would also stop their shortcuts.
        QAction *item = menu->addAction(shared->icon(), shared->text());
        item->setObjectName(shared->objectName());
        item->setShortcut(shared->shortcut());
        item->setEnabled(canRunEditCommand(command) && !toolpathMixed);
        connect(item, &QAction::triggered, this, [this, command] { runEditCommand(command); });
    }
    menu->addSeparator();
    QMenu *layers = menu->addMenu(QIcon(QLatin1String(kLayersIcon)), tr(kMoveToLayer));
    layers->setObjectName(QStringLiteral("menuMoveToLayer"));
    layers->setEnabled(scene && m_project.isProjectOpen() && selectionTakesLayer(*controller));
    if (DesignItem *item = m_project.currentDesignItem())
        for (Graphics *layer : item->getGraphicsList()) {
            if (!layer)
                continue;
            const QString name = layer->getName();
            QAction *entry = layers->addAction(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
            // The layer is looked up again when chosen: the list may change while the menu shows.
            const int id = layer->getId();
            connect(entry, &QAction::triggered, this, [this, id] {
                DesignItem *face = m_project.currentDesignItem();
                if (!face)
                    return;
                for (Graphics *g : face->getGraphicsList())
                    if (g && g->getId() == id) {
                        moveSelectionToLayer(g);
                        break;
                    }
                refreshSelectionBox();
                m_view->update();
            });
        }
    return menu;
}

bool CutterPathDesignArea::eventFilter(QObject *watched, QEvent *event)
{
    if (isVisible()) {
        const QEvent::Type type = event->type();
        // A press reaches its window, then the widget under it and its parents, each with a
        // copy of the event: the first copy is looked at, once per press.
        if (type == QEvent::MouseButtonRelease)
            m_pressSeen.reset();
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress &&
            m_pressSeen != std::make_pair(mouse->timestamp(), mouse->globalPos())) {
            m_pressSeen = std::make_pair(mouse->timestamp(), mouse->globalPos());
            QWidget *pressed = QApplication::widgetAt(mouse->globalPos());
            // The tool menu is out of reach while choosing, but for the object list where
            // editing stays permitted.
            if (choicePressSwallowed(pressed))
                return true;
            // A press elsewhere may end the choice; the press itself goes on.
            choicePressEndsChoice(pressed);
            const QPoint at = mouse->globalPos();
            bool keepObjectDlg = false;
            if (closeEditDialogs && pressClosesEditDialogs(pressed, at, keepObjectDlg))
                closeEditDialogs(keepObjectDlg);
        } else if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
                   isProjectShortcut(*static_cast<QKeyEvent *>(event))) {
            // New, Open or Save must not run in the middle of a choice.
            cancelChooseObj();
        }
    }
    if (watched != m_view)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            m_rightPressAt = mouse->pos();
        break;
    }
    case QEvent::MouseButtonRelease: {
        // A right click, not the end of a right drag, opens the menu.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton
            && (mouse->pos() - m_rightPressAt).manhattanLength()
                   < QApplication::startDragDistance())
            buildEditMenu()->popup(mouse->globalPos());
        break;
    }
    case QEvent::ContextMenu:
        // The menu key; the mouse's menu comes with the release above.
        if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
            buildEditMenu()->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
