// The edit menus while an operation's objects are chosen: what stays usable, for how long,
// and the presses elsewhere that end a choice.

#include "CutterPathDesignArea.h"

#include "board/PcbWorkflowHooks.h"

#include <operations/KnifePathControl.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>
#include <selection/ChooseObjBtnWgt.h>
#include <selection/SelectObjectPopupBase.h>
#include <widgets/BaseRoundedWgt.h>
#include <widgets/MenuListWidget.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

namespace {

// The object list's tab while a choice for an operation of the type runs.
int objectListTab(int type, bool reliefPage, int scheme)
{
    // Models for the relief kinds, whose objects are 3D models; layers for the rest.
    const bool models =
        reliefPage || type == PathType::kRelief3D || type == PathType::kRotationRelief ||
        type == PathType::kRotation4D ||
        (type == PathType::kContour3D && scheme == Scheme3DRelief);
    return models ? 0 : 1;
}

} // namespace

void CutterPathDesignArea::enterChooseMode(Paths *record)
{
    const SchemeStepChoice step = schemeStepChoice ? schemeStepChoice() : SchemeStepChoice{};
    const int type = record ? record->getType() : step.onStep ? step.operationType : -1;
    bool permitted = false;
    if (m_project.projectData().emSchemeType != Scheme3DCNC) {
        if (step.onStep)
            permitted = step.permitsEditing;
        else
            permitted = record && !(type == PathType::kPocket3D || type == PathType::kContour3D ||
                                    type == PathType::kDrill3D || type == PathType::kThread3D ||
                                    type == PathType::kChamfer3D);
    }
    m_bMenuLocked = true;
    m_bEditDuringChoice = permitted;
    for (QAction *action : m_editActions)
        if (action)
            action->setEnabled(false);
    const int scheme = m_project.projectData().emSchemeType;
    if (chooseLockChanged)
        chooseLockChanged(true, permitted, objectListTab(type, step.isReliefPage, scheme), false);
}

void CutterPathDesignArea::leaveChooseMode(bool closeObjectDlg)
{
    if (!m_bMenuLocked)
        return;
    m_bMenuLocked = false;
    m_bEditDuringChoice = false;
    const SchemeStepChoice step = schemeStepChoice ? schemeStepChoice() : SchemeStepChoice{};
    if (step.onStep && m_project.projectData().emSchemeType != SchemePCB) {
        // A step page keeps the edit actions off and lets its own permission decide the menu.
        if (chooseLockChanged)
            chooseLockChanged(true, step.permitsEditing,
                              objectListTab(step.operationType, step.isReliefPage,
                                            m_project.projectData().emSchemeType),
                              closeObjectDlg);
        return;
    }
    for (QAction *action : m_editActions)
        if (action)
            action->setEnabled(true);
    if (chooseLockChanged)
        chooseLockChanged(false, false, -1, closeObjectDlg);
    // The page the choice ran on may keep the menu off.
    if (m_bMenuListOff)
        sltEnableMenuList(false);
}

void CutterPathDesignArea::sltEnableMenuList(bool bEnable)
{
    m_bMenuListOff = !bEnable;
    if (m_bMenuLocked) {
        // The lock keeps what the choice allows; a page that turns the menu back on ends a
        // choice still running, unless the chooser sits in a selection pop-up left open.
        if (!bEnable)
            return;
        ChooseObjBtnWgt *chooser = m_pCurChooseBtn;
        if (chooser && chooser->isInnerMode() && chooser->isChooseActive())
            return;
        if (!chooser || !chooser->isChooseEnded())
            leaveChooseMode(true);
        return;
    }
    if (auto *menu = findChild<MenuListWidget *>()) {
        menu->setEnabled(bEnable);
        // Buttons a choice turned off come back with the menu.
        if (bEnable)
            menu->setAllMenuButtonsEnabled(true);
    }
    for (QAction *action : m_editActions)
        if (action)
            action->setEnabled(bEnable);
}

bool CutterPathDesignArea::choicePressEndsChoice(QWidget *pressed)
{
    if (!m_pCurChooseBtn || !pressed)
        return false;
    ChooseObjBtnWgt *chooser = m_pCurChooseBtn;
    const bool popupOpen = chooser->isChooseActive();
    if (!m_bChoosingObj && !popupOpen)
        return false;
    const auto within = [pressed](const QWidget *w) {
        return w && (w == pressed || w->isAncestorOf(pressed));
    };
    bool qualifies = false;
    if (popupOpen || chooser->isCardShown())
        qualifies = !chooser->ownsWidget(pressed);
    else
        qualifies = within(m_pathControl) && !within(chooser);
    if (!qualifies || within(m_view))
        return false;
    bool control = false;
    for (QWidget *w = pressed; w; w = w->parentWidget()) {
        // The edit dialogs (the object list among them) stay usable during a choice.
        if (qobject_cast<BaseRoundedWgt *>(w))
            return false;
        control = control || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                  qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QLineEdit *>(w) ||
                  qobject_cast<QCheckBox *>(w) || qobject_cast<QSlider *>(w);
    }
    if (!control)
        return false;
    cancelChooseObj();
    return true;
}

bool CutterPathDesignArea::isInEditDialog(QWidget *widget) const
{
    if (!widget)
        return false;
    const SchemeStepChoice step = schemeStepChoice ? schemeStepChoice() : SchemeStepChoice{};
    if (!m_bEditDuringChoice && !(step.onStep && step.permitsEditing))
        return false;
    const auto within = [widget](const QWidget *w) {
        return w && (w == widget || w->isAncestorOf(widget));
    };
    if (const auto *menu = findChild<MenuListWidget *>())
        if (within(menu->findChild<QWidget *>(QStringLiteral("MenuBtn_Object"))))
            return true;
    // The object list is the editing dialog's; it lives on this page while shown.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->inherits("ObjectDlg"))
            return w->isVisible();
    return false;
}

bool CutterPathDesignArea::choicePressSwallowed(QWidget *pressed) const
{
    if (!m_pCurChooseBtn || !pressed || !(m_bChoosingObj || m_pCurChooseBtn->isChooseActive()))
        return false;
    const auto *menu = findChild<MenuListWidget *>();
    if (!menu || !(menu == pressed || menu->isAncestorOf(pressed)))
        return false;
    return !isInEditDialog(pressed);
}

bool CutterPathDesignArea::isProjectShortcut(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_N:
    case Qt::Key_O:
        return !(mods & Qt::ShiftModifier);
    case Qt::Key_S:
        // Save and Save As.
        return true;
    default:
        return false;
    }
}

bool CutterPathDesignArea::pressClosesEditDialogs(QWidget *pressed, const QPoint &globalPos,
                                                  bool &keepObjectDlg) const
{
    keepObjectDlg = false;
    // The dialogs float over the view: presses there are the dialogs' own or picks.
    if (const QWidget *column = findChild<QWidget *>(QStringLiteral("widget3"))) {
        const QRect shown(column->mapToGlobal(QPoint(0, 0)), column->size());
        if (shown.contains(globalPos))
            return false;
    }
    if (isInEditDialog(pressed))
        return false;
    // A running centre alignment picks in the view and keeps its move dialog.
    if (boardWorkflow() && boardWorkflow()->isCenterAlignmentActive()) {
        const QWidget *dialog = m_pcb->moveDialog();
        for (const QWidget *w = pressed; w; w = w->parentWidget())
            if (w == m_view || (dialog && w == dialog))
                return false;
    }
    // The board alignment's controls work with the move dialog open.
    static const char *const boardControls[] = {"btnCenterAlignBottom", "btnMoveTopObjects",
                                                "chkSwitchTopReference",
                                                "btnPickRegistrationPinPosition"};
    const bool board = m_project.projectData().emSchemeType == SchemePCB;
    for (const QWidget *w = pressed; w; w = w->parentWidget()) {
        if (board)
            for (const char *name : boardControls)
                if (w->objectName() == QLatin1String(name))
                    return false;
        if (qobject_cast<const ChooseObjBtnWgt *>(w) ||
            qobject_cast<const SelectObjectPopupBase *>(w))
            keepObjectDlg = true;
    }
    return true;
}
