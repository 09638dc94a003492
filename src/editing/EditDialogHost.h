#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <glm/vec3.hpp>

#include <functional>

class ArrayDlg;
class CreateDlg;
class TraceDlg;
class CutterPathDesignArea;
class MenuListWidget;
class MirrorDlg;
class ObjectDlg;
class ProjectManager;
class MoveDlg;
class RotateDlg;
class ScaleDlg;
class QWidget;

// The work area's side of its left tool menu and edit dialogs: it creates the menu and the
// dialogs on the page (hidden, the menu over the 3D view), opens one beside its menu button
// after closing the others, and carries the dialogs' requests out on the work-area
// controller's selection, each change one undoable step. It feeds positions, sizes and angles
// back while a dialog is open. GUI thread only.
class EditDialogHost : public QObject
{
    Q_OBJECT

public:
    // page owns the menu and the dialogs; view is the 3D view they float over (may be null);
    // project, the open project the dialogs edit, outlives the host.
    EditDialogHost(ProjectManager &project, QWidget *page, QWidget *view);
    ~EditDialogHost() override;
    // The host of the work-area page, over its 3D view; owned by the page.
    static EditDialogHost *attach(ProjectManager &project, CutterPathDesignArea *page);

    MenuListWidget *menu() const { return m_menu; }
    MoveDlg *moveDialog() const { return m_move; }
    RotateDlg *rotateDialog() const { return m_rotate; }
    ScaleDlg *scaleDialog() const { return m_scale; }
    MirrorDlg *mirrorDialog() const { return m_mirror; }
    ArrayDlg *arrayDialog() const { return m_array; }
    CreateDlg *createDialog() const { return m_create; }
    TraceDlg *traceDialog() const { return m_trace; }
    ObjectDlg *objectDialog() const { return m_objects; }

    // The menu's add button: the page's model import; unset, nothing is imported.
    std::function<void()> importRequested;

    // Closes every open dialog and leaves the move, rotate and scale modes.
    void closeEditDialogs(bool keepObjectList = false);
    // The selection's position, size, orientation and flatness into the open dialogs.
    void refreshFromSelection();

public slots:
    void sltMenubuttonClickedById(int id, QPoint buttonGlobalPos);
    // The new position in the work frame; the selection moves by its difference from the
    // position last shown.
    void sltMoveObj(float dX, float dY, float dZ);
    void sltQuickAlignStock();
    void sltSetAnchorMode(int n);
    void sltSetCenterToCenter(bool bFlag);
    // One component only: Y before Z before X, as the dialog sends one at a time.
    void sltRotateDelta(float dX, float dY, float dZ);
    void sltResetOrientation();
    // The new sizes; an axis whose size stays exactly as it is keeps its scale.
    void sltScaleObj(float dX, float dY, float dZ);
    void sltExitMoveMode();
    void sltExitRotationMode();
    void sltExitZoomMode();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeMenu();
    // A board's alignment page: the move dialog keeps to the board's plane.
    bool boardPlane() const;
    void placeBeside(QWidget *dialog, QPoint buttonGlobalPos);
    glm::vec3 selectionSize() const;
    glm::vec3 selectionAngles() const;
    // The object list's requests carried out on the project and the scene
    // (EditDialogHostObjects.cpp).
    void wireObjectList();
    // The object list and the menu follow the page's imports and object choices.
    void followPage(CutterPathDesignArea *page);

    ProjectManager &m_project;
    QWidget *m_page = nullptr;
    QPointer<QWidget> m_view;
    MenuListWidget *m_menu = nullptr;
    CreateDlg *m_create = nullptr;
    TraceDlg *m_trace = nullptr;
    MoveDlg *m_move = nullptr;
    RotateDlg *m_rotate = nullptr;
    ScaleDlg *m_scale = nullptr;
    ArrayDlg *m_array = nullptr;
    MirrorDlg *m_mirror = nullptr;
    ObjectDlg *m_objects = nullptr;
    bool m_moveMode = false;
    bool m_rotateMode = false;
    bool m_scaleMode = false;
    bool m_centerToCenter = false;
    glm::vec3 m_lastPosition{0.0f};
    // While the page's object choice permits editing: the object list's tab (0 models,
    // 1 layers); -1 otherwise.
    int m_chooseTab = -1;
};
