#pragma once

// The in-view alignment of a two-sided board: the centre alignment that moves the Bottom side
// so that a picked Bottom object lies centred on a picked Top object, the top-objects move and
// the registration-pin placement modes. The interaction state of a centre alignment is a child
// object named "pcbCenterAlignmentSession", at most one. GUI thread only.

#include <QObject>
#include <QList>
#include <QPointer>

#include <pcb/PcbGroupFollow.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PcbSceneHost;
class ProjectManager;
class Graphics;
class Scene;
class Mesh;
class PCBAlignmentWidget;
class QStackedWidget;
class QTimer;
class QWidget;
struct PcbRegistrationPins;

class PCBAlignmentController : public QObject
{
    Q_OBJECT

public:
    // project: the open project, which outlives the controller; pageStack holds the alignment
    // pages; view is the 3D view whose cursor the picks use.
    PCBAlignmentController(ProjectManager &project, PcbSceneHost *designArea,
                           QStackedWidget *pageStack, QWidget *view, QObject *parent = nullptr);
    ~PCBAlignmentController() override;

    static constexpr const char *kSessionName = "pcbCenterAlignmentSession";

    // From the Bottom page's button: refused (the button goes off again) but on the Bottom
    // page of a two-sided board project in its scheme pages whose document is writable.
    void startCenterAlignment();
    void stopCenterAlignment(bool notify);
    // 2: pick the Bottom reference (again), 1: the Top one once the Bottom one is known.
    void enterCenterAlignmentStep(int step);
    // True whenever a session runs: the pick is the session's, taken or ignored.
    bool handleCenterAlignmentPick(Mesh *mesh);
    // Where in the world the next pick was made: of a layer's outlines in one mesh, the one
    // there is the reference.
    void setCenterAlignmentPickPoint(const glm::vec3 &world);
    // The centre (world) of the outline of the mesh that a pick at `at` (world) meant: a
    // layer's outlines share a mesh, so the smallest closed run of its segments around the
    // point, else the run whose centre lies nearest to it; the mesh's own centre without a
    // point.
    static glm::vec3 outlineCentreAt(Mesh &mesh, const glm::vec3 *at);
    bool hasCenterAlignmentSession() const;
    int centerAlignmentStep() const;

    // Lines the Bottom side up on the Top one by the sides' outline datums: on entering the
    // Bottom page (forced false: a confirmed or already aligned side is left alone) and on the
    // user's request (forced true). Only translates; a move that does not check out is taken
    // back and the side is left for manual correction.
    void runAutoAlignment(bool forced);
    // Moves the Bottom side's objects by t (world); returns how many top-level meshes moved.
    // A mesh listed below another listed one moves with it, not again.
    int applyBottomSideTranslation(const glm::mat4 &t);

    void setTopActive(bool active) { m_topActive = active; }
    bool isTopActive() const { return m_topActive; }

    // Selects the Top side's objects for the move. A move that did move them leaves the
    // Bottom side unchecked: it was lined up on where the Top side stood.
    void beginTopObjectsMove();
    void finishTopObjectsMove();
    bool isTopObjectsMoveActive() const { return m_topMove; }
    // Selects the top-level objects of one side's layers (1 Top, 2 Bottom).
    void selectSideObjects(int side);
    // Lays the registration pins out by the stock rule unless the user made them geometry,
    // keeps their hidden machining circles in step and shows every page the board; true (and
    // the project marked) only when the pins changed. Circles of a scene that went are
    // forgotten first, and all made anew when the user removed the pins layer. showPreview:
    // the Top page may show the preview pins. Nothing is changed while the document is held.
    bool refreshRegistrationPins(bool showPreview = true);
    // The display step alone: the preview pins shown (Top side) or hidden. Past the scheme
    // pages the pins become the user's geometry under the Top side.
    void updatePinDisplay(bool show);
    // Forgets every pin mesh and the derived pins layer; the positions keep their ids.
    void resetRegistrationPins();
    // The Top page's "Move Dowel Pins": on a writable two-sided board with a rectangular stock
    // and pins on; false (the button goes off again) otherwise.
    bool beginRegistrationPinPlacement();
    // The Move tool during placement: the left preview pin alone is selected and held by the
    // gizmo's move handles; the drag is followed until it is let go.
    void beginPinDrag();
    // The drag written to the document as insets of both pins; true when it changed them.
    bool commitPinDrag();
    // Leaves placement (the drag kept as it was committed or not); emitValidity tells the
    // workflow the pins may have changed.
    void exitPinPlacement(bool emitValidity);
    // Another page than the one that opened the placement is shown: the drag is committed and
    // the placement ends.
    void onPageShown(const QWidget *page);
    // Commits the drag and leaves.
    void finishRegistrationPinPlacement();
    bool isRegistrationPinPlacementActive() const { return m_pinPlacement; }
    // While the pins are placed (every 16 ms): the Top page's insets read where the left pin
    // is dragged, and the right pin follows it mirrored about the stock's centreline. A left
    // pin let go (not selected, the gizmo not held) ends the placement with the drag.
    void onPinDragTick();
    // After a move in the view on a board page: groups follow, a dragged pin is committed,
    // and on the Top page of a two-sided board a Top datum off the stored Top placement
    // leaves the Bottom side unchecked.
    void onSceneEditFinished();
    // The toolpaths are being made: every alignment mode ends, the pins' machining circles
    // are brought in step and the pin previews go.
    void leaveAlignment();
    // The page's pin switch, diameter and insets: each leaves the pins the user moved and lays
    // them out by the rule again; the project is marked only when the pins changed. Nothing
    // while the document is held.
    void setRegistrationPinsEnabled(bool enabled);
    void setRegistrationPinDiameter(double diameterMm);
    void setRegistrationPinOffsets(double xMm, double yMm);

    // Records, for each top-level mesh of the Bottom side (side 2), where its member meshes
    // sit below it; a group that cannot be recorded leaves no records and selects the side's
    // top-level meshes, to be moved whole. Either side's meshes (the Top's with the shared
    // outline) then have their world places and boxes brought up to date for the move.
    void captureSideGroups(int side);
    // Every recorded root whose members were all moved by one transform takes it over, the
    // members staying where the user put them. Runs after each selection change, transform
    // and before the event loop waits; nothing on a held document or outside a board project.
    void applyGroupFollow();
    std::size_t groupFollowRecordCount() const { return m_follow.size(); }

    // The toolpaths that machine pins turned into editable geometry follow the pins: runs
    // before the event loop waits, and does the toolpath pass only when the pins changed.
    // Outside the scheme pages only; nothing on a held document.
    void syncPinToolpaths();

    // What an alignment page of the side shows: the side's layers and the shared outline; on
    // the Bottom page the Top layers too, ghosted as a fixed reference (hidden when the page's
    // "Show Top objects" is off) and never picked, nor the shared outline's Bottom copy, and during
    // a centre alignment the Top copy of the shared outline as well, to be picked as the Top
    // reference.
    void showSide(int side);
    // Gives the ghosted references their own look and picking back.
    void clearSideReferences();

    // Connects a page's pin controls once and shows it the board.
    void bindPage(PCBAlignmentWidget *page);
    // Every alignment page of the stack shown the board: its mode and side, whether the
    // document is held, the stock, its face's alignment and the pins.
    void refreshPages();

signals:
    void sigCenterAlignmentRequested();
    // side: the side whose reference is to be picked; hasSource: the Bottom one is known.
    void sigCenterAlignmentStateChanged(bool active, int side, bool hasSource);
    void sigValidityMayHaveChanged();
    void sigViewUpdateRequested();
    void sigRegistrationPinPlacementModeChanged(bool active);

private:
    PCBAlignmentWidget *currentPage() const;
    // Moves the Bottom side so the Bottom reference's centre cb comes onto the Top one's ct.
    bool alignBottomOn(Mesh *bottomReference, const glm::vec3 &cb, const glm::vec3 &ct);
    // The Bottom side's toolpaths were made for where it lay before a move.
    void staleBottomToolpaths();
    // The follow records of the Bottom side's groups; false (the side's top-level meshes
    // selected instead) when one cannot be recorded.
    bool captureBottomGroups(Scene *scene, const QList<Graphics *> &graphics);
    void setPreviewPinsPickable(bool first);
    bool isFirstPinSelected() const;
    // The world centre of the left preview pin, when it is shown.
    bool leftPinCentre(double &x, double &y) const;
    // A pin edit: the pins the user moved go back to the rule, the edit is made, the layout
    // follows; true when the pins changed.
    bool editRegistrationPins(const std::function<void(PcbRegistrationPins &)> &edit);

    ProjectManager &m_project;
    PcbSceneHost *m_designArea = nullptr;
    QPointer<QStackedWidget> m_pageStack;
    QPointer<QWidget> m_view;
    bool m_topActive = false;
    bool m_topMove = false;
    bool m_pinPlacement = false;
    // The page that switched the placement on.
    QPointer<PCBAlignmentWidget> m_placementPage;
    glm::vec3 m_pickPoint{0.0f};
    // Where the Top side's top-level meshes stood when its move began.
    std::vector<std::pair<std::string, glm::mat4>> m_topMoveStart;
    bool m_hasPickPoint = false;
    std::vector<PcbGroupFollowRecord> m_follow;
    QTimer *m_pinDragTimer = nullptr;
    // The PCBEditablePinObserver child, which keeps the pin toolpaths' lists.
    QObject *m_pinObserver = nullptr;
    // Lets the hub's callbacks, which outlive no one, know the controller is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // The meshes showSide made unpickable, with the flag each had before, and those it greyed.
    std::vector<std::pair<std::string, bool>> m_ghosted;
    std::vector<std::string> m_dimmed;
};
