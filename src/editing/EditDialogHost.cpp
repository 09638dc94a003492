/*
 * Runs the edit tools of a work page: a menu column and one dialog for each tool, all acting on
 * the selection held by the shared DesignAreaController. A menu click closes the open dialogs,
 * primes the chosen one from the selection and sets the gizmo; the dialog's signals then come back
 * to slots that edit the scene and call refreshFromSelection. Selection and transform messages
 * from the Sigs hub lead to that same refresh. The three mode flags tell it which dialogs to fill,
 * and m_lastPosition is the base from which a typed position becomes an offset.
 */
#include "EditDialogHost.h"

#include "internal/ArrayDlg.h"
#include "internal/CreateDlg.h"
#include "internal/EditNames.h"
#include "internal/MirrorDlg.h"
#include "MoveDlg.h"
#include "ObjectDlg.h"
#include "RotateDlg.h"
#include "internal/ScaleDlg.h"
#include "internal/TraceDlg.h"

#include <render/primitives/Mesh.h>
#include <render/view/MainWidget.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <widgets/MenuListWidget.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Compared with the id that comes with the menu's click signal, so a value changed here alone
// would send a button to another tool.
enum MenuId
{
    kObject = 1,
    kAdd = 2,
    kCreate = 3,
    kMove = 4,
    kRotate = 5,
    kScale = 6,
    kArray = 7,
    kTrace = 8,
    kMirror = 9,
    kUndo = 10,
    kRedo = 11,
};

DesignAreaController *controller() { return DesignAreaController::instance(); }

// An angle brought into (-180, 180], 0 below 0.005 in magnitude.
float shownAngle(float degrees)
{
    // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough:
    // 270 becomes -90, -190 becomes 170 and 540 becomes 180.
    float a = std::fmod(degrees, 360.0f);
    // The equality matters: -180 turns into 180, so a half turn is shown in one way only.
    if (a <= -180.0f)
        a += 360.0f;
    else if (a > 180.0f)
        a -= 360.0f;
    // Also turns a negative zero into a plain 0.
    return std::abs(a) < 0.005f ? 0.0f : a;
}

// The model a mesh belongs to: a face model's root is its own model; a mesh right under a
// solid model belongs to it; anything else stands alone.
const Mesh *modelOf(const Mesh *mesh)
{
    if (isFaceModelRoot(mesh))
        return mesh;
    // Looks one level up only; a mesh nested deeper is its own model unless its direct parent is
    // of this kind.
    if (mesh->parent && mesh->parent->kind == MeshKind::FaceSelectable)
        return mesh->parent;
    return mesh;
}

// The kind alone does not decide: a face model root is refused even when it is of this kind. Null
// gives false.
bool isSolidBody(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable && !isFaceModelRoot(mesh);
}

// The mesh whose orientation stands for a selection within one model: the last selected body,
// else the model's first body (or first child), else the last selected mesh. Null when the
// selection is empty or spans several models: it has no one orientation.
const Mesh *rotationSourceOf(const std::vector<Mesh *> &selected)
{
    // A null entry counts like an empty selection and has to be caught first, because modelOf
    // dereferences its argument.
    if (selected.empty() || std::find(selected.begin(), selected.end(), nullptr) != selected.end())
        return nullptr;
    const Mesh *model = modelOf(selected.front());
    for (const Mesh *mesh : selected)
        if (modelOf(mesh) != model)
            return nullptr;
    // Walked backwards so that the body selected last wins.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (isSolidBody(*it))
            return *it;
    // Reached when no solid body is selected, for example when the selection is the root itself;
    // the order of its children then decides.
    if (isFaceModelRoot(model)) {
        for (const Mesh *child : model->children)
            if (isSolidBody(child))
                return child;
        if (!model->children.empty())
            return model->children.front();
    }
    return selected.back();
}

} // namespace

// The host is a child of the page and is destroyed with it. The project is kept by reference and
// must outlive the host; the view may be null.
EditDialogHost::EditDialogHost(ProjectManager &project, QWidget *page, QWidget *view)
    : QObject(page), m_project(project), m_page(page), m_view(view)
{
    m_menu = new MenuListWidget(page);
    m_create = new CreateDlg(project, page);
    m_trace = new TraceDlg(page);
    m_move = new MoveDlg(page);
    m_rotate = new RotateDlg(page);
    m_scale = new ScaleDlg(page);
    m_array = new ArrayDlg(page);
    m_mirror = new MirrorDlg(page);
    m_objects = new ObjectDlg(project, page);
    // Qt shows child widgets together with their parent unless they were hidden explicitly, so
    // without this the dialogs would appear with the page.
    for (QWidget *dialog : std::initializer_list<QWidget *>{m_create, m_trace, m_move, m_rotate,
                                                            m_scale, m_array, m_mirror, m_objects})
        dialog->hide();
    // The event filters are installed further down, so the first placement is made by hand.
    placeMenu();
    m_menu->show();
    m_menu->raise();

    connect(m_menu, &MenuListWidget::sigMenubuttonClickedById, this,
            &EditDialogHost::sltMenubuttonClickedById);
    connect(m_create, &CreateDlg::sigcloseBtnCheckable, m_menu,
            &MenuListWidget::sltCloseMenuCheckable);
    connect(m_create, &CreateDlg::sigcloseBtnCheckable, this, [this] {
        if (m_view)
            m_view->setCursor(Qt::ArrowCursor);
    });
    connect(m_trace, &TraceDlg::sigcloseBtnCheckable, m_menu,
            &MenuListWidget::sltCloseMenuCheckable);
    connect(m_move, &MoveDlg::sigcloseBtnCheckable, m_menu, &MenuListWidget::sltCloseMenuCheckable);
    connect(m_rotate, &RotateDlg::sigcloseBtnCheckable, m_menu,
            &MenuListWidget::sltCloseMenuCheckable);
    connect(m_scale, &ScaleDlg::sigcloseBtnCheckable, m_menu,
            &MenuListWidget::sltCloseMenuCheckable);
    connect(m_array, &ArrayDlg::sigcloseBtnCheckable, m_menu,
            &MenuListWidget::sltCloseMenuCheckable);
    connect(m_mirror, &MirrorDlg::sigcloseBtnCheckable, m_menu,
            &MenuListWidget::sltCloseMenuCheckable);
    // Move, rotate and scale have a mode flag and a gizmo operation to end, so their close signal
    // goes to an exit slot as well as to the menu.
    connect(m_move, &MoveDlg::sigcloseBtnCheckable, this, &EditDialogHost::sltExitMoveMode);
    connect(m_rotate, &RotateDlg::sigcloseBtnCheckable, this, &EditDialogHost::sltExitRotationMode);
    connect(m_scale, &ScaleDlg::sigcloseBtnCheckable, this, &EditDialogHost::sltExitZoomMode);
    connect(m_move, &MoveDlg::sigMoveObj, this, &EditDialogHost::sltMoveObj);
    connect(m_move, &MoveDlg::sigAlignStock, this, &EditDialogHost::sltQuickAlignStock);
    connect(m_move, &MoveDlg::sigSetAnchorMode, this, &EditDialogHost::sltSetAnchorMode);
    connect(m_move, &MoveDlg::sigCenterToCenter, this, &EditDialogHost::sltSetCenterToCenter);
    connect(m_rotate, &RotateDlg::sigRotateDelta, this, &EditDialogHost::sltRotateDelta);
    connect(m_rotate, &RotateDlg::sigResetOrientation, this, &EditDialogHost::sltResetOrientation);
    connect(m_scale, &ScaleDlg::sigScaleObj, this, &EditDialogHost::sltScaleObj);
    connect(m_objects, &ObjectDlg::sigcloseBtnCheckable, m_menu,
            &MenuListWidget::sltCloseMenuCheckable);
    wireObjectList();

    // The hub keeps its slots for the process: they ask whether the host is still there.
    QPointer<EditDialogHost> self(this);
    Sigs::instance()->selectMeshes.connect([self](const std::vector<Mesh *> &) {
        if (self)
            self->refreshFromSelection();
    });
    // The message itself is not read: the dialogs are filled again from the selection as it now
    // stands.
    Sigs::instance()->transformApplied.connect([self](const MessageTransform &) {
        if (self)
            self->refreshFromSelection();
    });
    page->installEventFilter(this);
    if (view)
        view->installEventFilter(this);
    // The application filter sees the events of all widgets, so Escape arrives whichever one has
    // the focus. Page and view events pass through both filters, so placeMenu must stay
    // repeatable.
    qApp->installEventFilter(this);
}

// The returned host belongs to the page, so the caller must not keep it beyond the page's life.
EditDialogHost *EditDialogHost::attach(ProjectManager &project, CutterPathDesignArea *page)
{
    auto *host = new EditDialogHost(project, page, page->view());
    host->followPage(page);
    // The menu's add button opens files of every kind.
    const QPointer<CutterPathDesignArea> area(page);
    host->importRequested = [area] {
        if (area)
            area->sltOpen3DModel();
    };
    return host;
}

EditDialogHost::~EditDialogHost()
{
    // qApp is null once the application object is gone, which can happen before a late page is
    // destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

// False on a page that is no CutterPathDesignArea. When true, the move dialog is put in 2D mode
// even for a selection without flat meshes.
bool EditDialogHost::boardPlane() const
{
    const auto *area = qobject_cast<const CutterPathDesignArea *>(m_page);
    return area && area->pcbBridge().onPcbAlignmentPage();
}

void EditDialogHost::placeMenu()
{
    QPoint at(12, 12);
    // mapTo needs the page among the view's ancestors. With the view at (200, 50) in the page the
    // menu goes to (212, 62); without a usable view it stays at (12, 12).
    if (m_view && m_view->parentWidget())
        at += m_view->mapTo(m_page, QPoint(0, 0));
    m_menu->move(at);
    // The whole column, without the scroll buttons (their text does not fit them); a page
    // lower than the column hides its last buttons.
    m_menu->adjustToHeight(QWIDGETSIZE_MAX / 2);
}

// Puts the dialog level with the given point and clear of the menu: for a point at (12, 90) in the
// page and a menu 60 wide, it goes to (82, 90).
void EditDialogHost::placeBeside(QWidget *dialog, QPoint buttonGlobalPos)
{
    const QPoint p = m_page->mapFromGlobal(buttonGlobalPos);
    dialog->move(p.x() + m_menu->width() + 10, p.y());
    dialog->raise();
}

bool EditDialogHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize)
        placeMenu();
    if (watched == m_view && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeMenu();
    // Key presses of other windows come through here too, hence the test that the page is visible.
    if (event->type() == QEvent::KeyPress && m_page->isVisible() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        const bool anyOpen = m_create->isVisible() || m_trace->isVisible() || m_move->isVisible() || m_rotate->isVisible() ||
                             m_scale->isVisible() || m_array->isVisible() ||
                             m_mirror->isVisible() || m_objects->isVisible();
        // Without this test each Escape would reset the view's cursor even with no dialog open.
        if (anyOpen)
            closeEditDialogs(false);
    }
    // The base class returns false, so nothing is consumed and Escape still reaches the focused
    // widget.
    return QObject::eventFilter(watched, event);
}

// Closes through each visible dialog's own slot instead of hiding it; hidden dialogs are left
// alone. With keepObjectList the object list stays open.
void EditDialogHost::closeEditDialogs(bool keepObjectList)
{
    if (!keepObjectList && m_objects->isVisible())
        m_objects->sltCloseWindow();
    if (m_create->isVisible())
        m_create->sltCloseWindow();
    if (m_trace->isVisible())
        m_trace->sltCloseWindow();
    if (m_move->isVisible())
        m_move->sltCloseWindow();
    if (m_rotate->isVisible())
        m_rotate->sltCloseWindow();
    if (m_scale->isVisible())
        m_scale->sltCloseWindow();
    if (m_array->isVisible())
        m_array->sltCloseWindow();
    if (m_mirror->isVisible())
        m_mirror->sltCloseWindow();
    // Cleared whichever dialogs were open, so a later refresh does not write into closed ones.
    m_moveMode = m_rotateMode = m_scaleMode = false;
    if (m_view)
        m_view->setCursor(Qt::ArrowCursor);
}

// The order is fixed: the board prelude, closing the open dialogs, the permission check, then the
// tool itself. A refused tool has therefore already closed the dialogs before it.
void EditDialogHost::sltMenubuttonClickedById(int id, QPoint buttonGlobalPos)
{
    DesignAreaController *c = controller();
    auto *area = qobject_cast<CutterPathDesignArea *>(m_page);
    const bool topMoveRan = area && area->pcbBridge().pcbMenuPrelude(id);
    // Undo and redo leave the open dialog in place, and the refresh after them brings its values
    // up to date.
    if (id != kUndo && id != kRedo) {
        // The running top-objects move outlives the dialog closed for its reopening.
        const char *targetKey = PcbPageBridge::kPcbMoveTarget;
        // Read before closing and put back after it; in between, the slots that run on closing
        // find 0.
        const QVariant target = m_move->property(targetKey);
        if (topMoveRan)
            m_move->setProperty(targetKey, 0);
        // Must come before the switch: the exit slots turn all gizmo operations off and would
        // cancel the one a tool has just set.
        closeEditDialogs(false);
        if (topMoveRan)
            m_move->setProperty(targetKey, target);
    }
    if (area && !area->pcbBridge().pcbMenuToolAllowed(id, topMoveRan)) {
        m_menu->sltCloseMenuCheckable(
            QString::fromLatin1(id == kMirror ? EditNames::kMirrorDlg : EditNames::kMoveDlg));
        return;
    }
    const bool flat = c->selectionHasFlatMeshes();
    switch (id) {
    case kObject:
        m_objects->refreshAndShowModels();
        placeBeside(m_objects, buttonGlobalPos);
        m_objects->show();
        // A negative tab means that no choosing is under way and the lists open as usual.
        if (m_chooseTab >= 0) {
            m_objects->setListsChooseMode(true);
            m_objects->showPage(m_chooseTab);
        }
        break;
    case kAdd:
        // This button has no dialog that could release it later, so it is released at once.
        // importRequested may be unset, and then nothing else happens.
        m_menu->sltCloseMenuCheckable(QStringLiteral("AddDlg"));
        if (importRequested)
            importRequested();
        break;
    case kCreate:
        placeBeside(m_create, buttonGlobalPos);
        m_create->show();
        if (m_view)
            m_view->setCursor(Qt::CrossCursor);
        break;
    case kTrace: {
        placeBeside(m_trace, buttonGlobalPos);
        // The source is settled when the dialog opens. Images are handed over as copied ids, not
        // as mesh pointers.
        if (c->selectedAreImages()) {
            std::vector<std::string> ids;
            for (const Mesh *mesh : c->selectedMeshes())
                ids.push_back(mesh->id);
            m_trace->startImageTrace(ids);
        } else {
            m_trace->startModelTrace();
        }
        m_trace->show();
        break;
    }
    case kMove:
        // Widened first, so that the position belongs to whole models. m_lastPosition gets the
        // same numbers as the fields, which makes the first typed move start from what is shown.
        c->expandSelectionToModels();
        m_lastPosition = c->selectionPositionInOrigin();
        m_move->setPosition(m_lastPosition.x, m_lastPosition.y, m_lastPosition.z);
        placeBeside(m_move, buttonGlobalPos);
        m_move->setAnchorMode(c->gizmoAnchorCode());
        m_move->show();
        c->setGizmoOperation(true, false, false);
        m_move->set2DMode(flat || boardPlane());
        m_moveMode = true;
        break;
    case kRotate:
        c->expandSelectionToModels();
        c->setGizmoAnchor(0);
        placeBeside(m_rotate, buttonGlobalPos);
        m_rotate->show();
        c->setGizmoOperation(false, true, false);
        m_rotate->set2DMode(flat);
        // Set before the refresh, which fills in the angles only while this flag is on.
        m_rotateMode = true;
        refreshFromSelection();
        break;
    case kScale:
        c->expandSelectionToModels();
        c->setGizmoAnchor(0);
        placeBeside(m_scale, buttonGlobalPos);
        c->setGizmoOperation(false, false, true);
        m_scale->set2DMode(flat);
        // As with rotation, the flag must precede the refresh; the sizes are then in place before
        // the dialog is shown.
        m_scaleMode = true;
        refreshFromSelection();
        m_scale->show();
        break;
    // Array and mirror set no mode flag and no gizmo operation, so refreshFromSelection does not
    // touch their dialogs.
    case kArray:
        c->expandSelectionToModels();
        placeBeside(m_array, buttonGlobalPos);
        m_array->show();
        break;
    case kMirror:
        c->expandSelectionToModels();
        placeBeside(m_mirror, buttonGlobalPos);
        m_mirror->show();
        break;
    case kUndo:
        m_menu->sltCloseMenuCheckable(QString::fromLatin1(EditNames::kUndo));
        c->edits().undo();
        refreshFromSelection();
        break;
    case kRedo:
        m_menu->sltCloseMenuCheckable(QString::fromLatin1(EditNames::kRedo));
        c->edits().redo();
        refreshFromSelection();
        break;
    default:
        // Object list, create and trace open dialogs of their own elsewhere.
        m_menu->sltCloseMenuCheckable(QString());
        break;
    }
}

// Gives zeros for an empty box; sltScaleObj takes a zero size as an axis that cannot be scaled.
glm::vec3 EditDialogHost::selectionSize() const
{
    const Box3 box = controller()->selectionBoxInOrigin();
    if (box.isEmpty())
        return glm::vec3(0.0f);
    return glm::abs(box.max - box.min);
}

// Angles in degrees, taken from the source mesh's local matrix and so relative to its parent.
// Zeros when rotationSourceOf finds no single model.
glm::vec3 EditDialogHost::selectionAngles() const
{
    const Mesh *source = rotationSourceOf(controller()->selectedMeshes());
    if (!source)
        return glm::vec3(0.0f);
    const TransformRecord r = decomposeAffine(source->localMatrix);
    const glm::vec3 degrees = glm::degrees(glm::eulerAngles(r.rotation));
    return glm::vec3(shownAngle(degrees.x), shownAngle(degrees.y), shownAngle(degrees.z));
}

void EditDialogHost::refreshFromSelection()
{
    DesignAreaController *c = controller();
    const bool has = !c->selectedMeshes().empty();
    const bool flat = c->selectionHasFlatMeshes();
    // Kept current outside move mode as well, since sltMoveObj measures from it.
    m_lastPosition = c->selectionPositionInOrigin();
    m_scale->setHasSelection(has);
    // With nothing selected the sizes stay as they were, whereas the rotation fields below go to
    // zero.
    if (m_scaleMode && has) {
        m_scale->set2DMode(flat);
        const glm::vec3 size = selectionSize();
        m_scale->setSizes(size.x, size.y, size.z);
    }
    if (m_rotateMode) {
        if (has)
            m_rotate->set2DMode(flat);
        const glm::vec3 a = selectionAngles();
        m_rotate->setGlobalAngles(a.x, a.y, a.z);
        // The global angles already contain the turn just made, so the relative fields start again
        // from zero.
        m_rotate->resetRelativeAngles();
    }
    if (m_moveMode) {
        m_move->set2DMode(flat || boardPlane());
        m_move->setPosition(m_lastPosition.x, m_lastPosition.y, m_lastPosition.z);
    }
}

// The arguments are the wanted position, not offsets: with the last position at (10, 0, 0), a call
// with (25, 0, 0) moves the selection by 15 along X.
void EditDialogHost::sltMoveObj(float dX, float dY, float dZ)
{
    DesignAreaController *c = controller();
    if (c->selectedMeshes().empty())
        return;
    glm::vec3 delta = glm::vec3(dX, dY, dZ) - m_lastPosition;
    // Flat meshes keep their height whatever Z was asked for.
    if (c->selectionHasFlatMeshes())
        delta.z = 0.0f;
    if (delta == glm::vec3(0.0f))
        return;
    c->scene()->moveSelection(delta.x, delta.y, delta.z);
    m_lastPosition = glm::vec3(dX, dY, dZ);
    refreshFromSelection();
}

void EditDialogHost::sltQuickAlignStock()
{
    // On the work area the dialog's anchor decides which point of the stock is met.
    if (auto *area = qobject_cast<CutterPathDesignArea *>(m_page))
        area->sltQuickAlignStock();
    else
        controller()->edits().placeSelectionAtItemOrigin();
    refreshFromSelection();
}

void EditDialogHost::sltSetAnchorMode(int n)
{
    controller()->setGizmoAnchor(n);
    refreshFromSelection();
}

// Centre-to-centre switches the move gizmo off; leaving it brings the gizmo back and informs the
// board bridge.
void EditDialogHost::sltSetCenterToCenter(bool bFlag)
{
    m_centerToCenter = bFlag;
    controller()->setGizmoOperation(!bFlag, false, false);
    if (!bFlag)
        if (auto *area = qobject_cast<CutterPathDesignArea *>(m_page))
            area->pcbBridge().pcbCenterToCenterLeft();
}

void EditDialogHost::sltRotateDelta(float dX, float dY, float dZ)
{
    if (std::abs(dX) < 1e-4f && std::abs(dY) < 1e-4f && std::abs(dZ) < 1e-4f)
        return;
    Scene *scene = controller()->scene();
    if (scene->selection.empty())
        return;
    // One call turns about one axis, with Y tried before Z and X last; the second argument is the
    // axis index, 0 to 2 for X to Z.
    if (dY != 0.0f)
        scene->rotateSelectionAboutAxis(dY, 1);
    else if (dZ != 0.0f)
        scene->rotateSelectionAboutAxis(dZ, 2);
    else
        scene->rotateSelectionAboutAxis(dX, 0);
    refreshFromSelection();
}

void EditDialogHost::sltResetOrientation()
{
    controller()->edits().resetOrientation();
    refreshFromSelection();
}

// Takes wanted sizes, not factors. The request is refused as a whole if one axis is unusable, and
// the fields then go back to the current sizes.
void EditDialogHost::sltScaleObj(float dX, float dY, float dZ)
{
    DesignAreaController *c = controller();
    if (c->selectedMeshes().empty())
        return;
    const glm::vec3 current = selectionSize();
    const glm::vec3 wanted(dX, dY, dZ);
    const bool flat = c->selectionHasFlatMeshes();
    glm::vec3 factor(1.0f);
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(wanted[k]) || !std::isfinite(current[k])) {
            m_scale->setSizes(current.x, current.y, current.z);
            return;
        }
        // These axes keep factor 1. Testing for a zero size here avoids a division by zero and
        // lets an axis without extent pass the check for positive sizes below.
        if ((k == 2 && flat) || current[k] == 0.0f || wanted[k] == current[k])
            continue;
        // A size of zero or less would flatten or mirror the selection past any undo's repair.
        if (!(wanted[k] > 0.0f)) {
            m_scale->setSizes(current.x, current.y, current.z);
            return;
        }
        // A size of 40 with 50 wanted gives 1.25.
        factor[k] = wanted[k] / current[k];
    }
    // Finite sizes can still overflow when divided, for instance a huge wanted size over a minute
    // current one.
    if (!std::isfinite(factor.x) || !std::isfinite(factor.y) || !std::isfinite(factor.z)) {
        m_scale->setSizes(current.x, current.y, current.z);
        return;
    }
    if (factor == glm::vec3(1.0f))
        return;
    // scaleSelection takes the change from 1, so 1.25 is passed as 0.25 and an untouched axis as
    // 0.
    c->scene()->scaleSelection(factor.x - 1.0f, factor.y - 1.0f, factor.z - 1.0f);
    refreshFromSelection();
}

void EditDialogHost::sltExitMoveMode()
{
    m_moveMode = false;
    controller()->setGizmoOperation(false, false, false);
    // A board alignment that had the dialog ends with it.
    if (auto *area = qobject_cast<CutterPathDesignArea *>(m_page))
        area->pcbBridge().pcbMoveDialogClosed();
}

// Runs on the dialog's close signal, whether the user closed it or another tool is about to open.
void EditDialogHost::sltExitRotationMode()
{
    m_rotateMode = false;
    controller()->setGizmoOperation(false, false, false);
}

void EditDialogHost::sltExitZoomMode()
{
    m_scaleMode = false;
    controller()->setGizmoOperation(false, false, false);
}
