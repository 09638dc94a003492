#pragma once

#include "GenerationChecks.h"
#include "ModelImportQueue.h"
#include "PcbPageBridge.h"
#include "SchemePreparation.h"

#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <operations/BasePathWgt.h>
#include <operations/ModeSelectorWidget.h>
#include <project/FaceSelection.h>
#include <project/ProjectData.h>
#include <render/scene/OriginPoint.h>
#include <widgets/HeldProgressDialog.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_set>
#include <vector>

class AddKnifeTypeDlg;
class Application;
class ChooseObjBtnWgt;
class DesignItem;
class DexelReplay;
class Graphics;
class KnifePathControl;
class MainWidget;
class Paths;
class ProjectManager;
class PcbWorkflowHooks;
class PCBWorkflowController;
class PreviewPlaybackBar;
class SimulationControls;
class SimulationStockLayer;
class OffStockNotice;
class PreviewWidget;
class QLabel;
class QStackedWidget;
struct ImportResult;
class Mesh;
class QAction;
class QKeyEvent;
class QMenu;
class QProgressDialog;
struct MessageTransform;

// The CAM work-area page: the 3D view of the work area's scene, model import
// onto the current coordinate node, and the project model the main window
// relies on (scene store, project kind, page flags). Panels and scheme steps
// come later. GUI thread only.
class CutterPathDesignArea : public QWidget
{
    Q_OBJECT

public:
    // Works on the controller's project and registers the controller as its scene store.
    explicit CutterPathDesignArea(qreal devicePixelRatio, QWidget *parent = nullptr);
    // Works on project instead, the controller still being its scene store.
    CutterPathDesignArea(ProjectManager &project, qreal devicePixelRatio,
                         QWidget *parent = nullptr);
    ~CutterPathDesignArea() override;

    // Resets the page to its empty state and leaves preview mode.
    void closeProject();
    // Ends an object choice under way; none under way: nothing happens.
    void endObjectChoice();
    // true: filters the application's events; false: ends an object choice and stops.
    void setEventFilterActive(bool active);
    // Set around ProjectManager::openProjectFile; cleared, it frames the models of a scene
    // loaded meanwhile.
    void setProjectLoading(bool loading);
    void rebuildFromProject();
    // Writes open scheme-step editors back into the project (sigCommitSchemeEditors asks
    // whoever holds them).
    void commitSchemeEditors();
    void setViewPaused(bool paused);
    // The diagnostics workbench over the 3D view (a developer's overlay), from now on or as
    // soon as the view is ready.
    void setWorkbenchShown(bool shown);
    bool isWorkbenchShown() const { return m_bWorkbenchShown; }
    // Runs once the view's application exists, before the files waiting to be imported: the
    // program hooks its developer overlay in here, which the page does not link.
    std::function<void(Application &)> onViewReady;
    // The preview panel's simulation, null before the panel is built.
    SimulationControls *simulationControls() const;
    void setDevicePixelRatio(qreal ratio);
    void refreshMaterialChoice();
    // True while the tool-path preview and simulation mode is on.
    bool isPreviewActive() const;
    MainWidget *view() const { return m_view; }
    // The operations list of the side panel and the parameter dialog it shows, if any.
    KnifePathControl *pathControl() const { return m_pathControl; }
    BasePathWgt *pathDialog() const { return m_pathDialog; }
    AddKnifeTypeDlg *addPathDialog() const { return m_addPathDlg; }
    // The side panel left of the view, fixed in width.
    QWidget *sidePanel() const;
    bool isMenuListEnabled() const { return !m_bMenuListOff; }
    // Imports the files onto the current coordinate node once the view is
    // up. The files are read one after another off the GUI thread while a
    // progress dialog offers to stop; the models are placed when the reading
    // is done and sigModelsImported tells the outcome. A stopped import
    // places nothing. The files a load refused are reported in the log.
    void importModelFiles(const QStringList &files);
    // The import's reading and its Stop, as ModelImportQueue tells them.
    bool isImporting() const;
    void stopImport();
    QString importFailureReason(const QString &file) const;
    ModelImportQueue &modelImport() const { return *m_import; }
    // The progress of a calculation that reports over the signal hub (toolpath generation);
    // null until the first one.
    QProgressDialog *calculationProgressDialog() const { return m_pProgressDlg; }

    // The answer of a check that refused an operation before its job ran, or of a Cancel.
    static constexpr std::int32_t kCheckRefused = GenerationChecks::kRefused;
    static constexpr std::int32_t kGenerationBusy = -1001;
    static constexpr std::int32_t kUnsupportedPath = -1002;
    // A value of the record is past OperationBounds: the job was not started.
    static constexpr std::int32_t kOutOfBounds = -1003;
    // True while a calculation of the page runs.
    bool isGenerating() const { return m_bGenerating; }
    // Makes again the calculated operations of the current face (of both sides of a board,
    // each on its own coordinate) whose previews came from a project file (the toolpath store
    // holds nothing for them, so they cannot be written as a program). They run one after
    // another on the operation job, as Calculate runs them, under one progress whose Stop ends
    // the whole regeneration: the stopped operation and those after it lose the file's
    // previews and count as not calculated. Failures are reported and marked on the cards.
    // The operations wait for each other through their jobs' ends, never in an event loop of
    // their own: the call returns once the first job has started. The count of operations it
    // goes through (0: nothing to make again, nothing happens); done, if given, gets the count
    // made again once the last has ended (at once for 0).
    int renewOpenedToolpaths(std::function<void(int renewed)> done = {});
    // Set by a scheme step's Next before its checks: while set, a calculation's end keeps the
    // progress dialog for the step's next item unless the operations list is shown. Every
    // generation through sltApplyPath clears it, whatever its outcome, unless it is refused
    // while another calculation runs.
    void setBatchGenerating(bool batch) { m_bBatchGenerating = batch; }
    bool isBatchGenerating() const { return m_bBatchGenerating; }
    // Starts the record's preparation (depths from its chosen faces) and job: kJobStarted, done
    // then given the job's answer at its end; else the refusal at once, done never called.
    // No selection check, card or project change: sltApplyPath and the scheme run do those.
    std::int32_t generateToolpath(Paths *record, std::function<void(std::int32_t)> done);

    // The window title of the parameter dialog of an operation type; empty for a type without.
    static QString pathDialogTitle(int type);
    // Whether the toolpath store holds, for the record's current previews, passes a program is
    // written from (previews read from a project file have none there).
    static bool hasExportableToolpath(const Paths &record);

    // The G-code file name both export and send propose: project, design item (MULT on a
    // four-axis project) and the time as HHmmss, each part cleaned into a plain file name.
    static QString defaultProgramName(const QString &projectName, const QString &itemName,
                                      bool fourAxis, const QTime &time);
    // "<AppData>/GCodes", where sends are written.
    static QString sendFolder();
    // The save question of an export (caption, proposed path, filter): the chosen path or
    // empty; unset: the file dialog. Tests answer it instead.
    std::function<QString(QWidget *parent, const QString &caption, const QString &proposed,
                          const QString &filter)>
        chooseExportFile;
    // The time the program names carry; unset: now.
    std::function<QTime()> programClock;

    // The model-file question and the warning box; tests answer them instead.
    std::function<QStringList(QWidget *parent, const QString &caption, const QString &folder,
                              const QString &filter)>
        chooseModelFiles;
    std::function<void(const QString &title, const QString &text)> showWarning;
    // The dexel replay of a G-code file in the view, with its action; a child of the page.
    DexelReplay &dexelReplay() const { return *m_dexelReplay; }

    // What the Import dialog offers (sltOpen3DModel): every kind of file, or images, drawings,
    // circuit-board files or 3D models only.
    static constexpr int kOpenAnyFile = -1;
    static constexpr int kOpenImage = 0;
    static constexpr int kOpenDrawing = 1;
    static constexpr int kOpenPcbFile = 2;
    static constexpr int kOpenModel = 3;
    // The Import dialog's file types for a project of `kind`: one entry per kind of file the
    // loader reads (the project kind's first), then all of them together. A board project adds
    // its board files (and their ZIP archives). One kind of file asked for: its entry first,
    // then all of them together (the board files alone for those).
    static QString importFilter(SchemeType kind, int openModelType = kOpenAnyFile);

    // The edit commands on the view's selection. Each is a page action (its shortcuts work
    // while the page or its 3D view has the focus) and an item of the view's right-click menu.
    enum class EditCommand { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };
    // False when the command has nothing to work on (no project, selection, clipboard or step)
    // and while a calculation runs.
    bool canRunEditCommand(EditCommand command) const;
    // Does nothing when canRunEditCommand is false; marks the project modified otherwise,
    // except for a copy.
    void runEditCommand(EditCommand command);
    // The view's context menu as a right click shows it; deleted when it closes.
    QMenu *buildEditMenu();
    // The selection into that layer of the current face (CutterPathDesignAreaLayers.cpp): in
    // the scene under the layer's group, where it keeps its place in the world; in the records
    // out of the models and every other layer and into this one. The layer's meshes take its
    // colour. The project counts as modified when anything moved. Nothing without a layer.
    void moveSelectionToLayer(Graphics *layer);
    // The object list reloads its rows; set by whoever owns it.
    std::function<void()> objectListsChanged;

    // What a guided project's kind adds to the scheme run, kept under its old name here.
    using SchemeRunHooks = ::SchemeRunHooks;
    // The scheme run (CutterPathDesignAreaScheme.cpp). Takes the records and generates each in
    // order, each item's job started from the end of the one before. All generated: they are
    // handed over, the operations list shows them and the project becomes a custom one of its
    // axes. Otherwise the user is told which item failed, every record is deleted with its
    // meshes and the face keeps its operations, unless the hooks keep what was made. done
    // gets the outcome once the run has ended (before the call returns when no job started);
    // not called when the page went meanwhile. A calculation runs (isGenerating) until then.
    using SchemeRunResult = ::SchemeRunResult;
    void generateSchemePaths(QList<Paths *> records, const SchemeRunHooks &hooks,
                             std::function<void(const SchemeRunResult &)> done = {});
    // The translated name of an operation type in run messages; "Toolpath" when unknown.
    static QString pathTypeName(int type);
    // The failure of item `index` (from 0) of `count` named `name`; the plain failure when
    // any of them is missing.
    static QString generationFailedMessage(int index, int count, const QString &name);
    // The same failure when the toolpaths made before the item were kept.
    static QString generationFailedKeptMessage(int index, int count, const QString &name);
    // A run asked for with no operation to generate.
    static QString nothingToGenerateMessage();
    // What a scheme project becomes once its operations are made: 40 for the rotary relief,
    // 30 for the other guided kinds, other codes unchanged.
    static SchemeType customKindOf(SchemeType kind);

    bool isEventFilterActive() const { return bEventFilterActive; }
    bool isProjectLoading() const { return bProjectLoading; }
    bool isViewPaused() const { return bViewPaused; }
    qreal devicePixelRatio() const { return dDevicePixelRatio; }
    // The selection's anchor in the current work-origin frame and the size of
    // its box, as the last transform or selection change left them.
    glm::vec3 selectionPosition() const { return m_ptSelectionPos; }
    glm::vec3 selectionSize() const { return m_ptSelectionSize; }

    // -- choosing an operation's objects (CutterPathDesignAreaChoose.cpp) --

    // Ends the choice under way as a click elsewhere does: its chooser closes with what it
    // holds. Nothing without a chooser that is choosing or has its pop-up open.
    void cancelChooseObj();
    // A press on that widget while a choice runs: a control of another row, card or panel
    // ends the choice (true); presses in the view, the chooser and its pop-up, and the edit
    // dialogs do not.
    bool choicePressEndsChoice(QWidget *pressed);
    // A press on the tool menu while a choice runs is taken away from it (true), but for the
    // object-list button and the object list while editing stays permitted.
    bool choicePressSwallowed(QWidget *pressed) const;
    // Whether object editing stays permitted during the choice and the widget is, or lies
    // in, the object-list button or the shown object list; false for null.
    bool isInEditDialog(QWidget *widget) const;
    // Ctrl+N and Ctrl+O without Shift, Ctrl+S with or without it, never with Alt: the main
    // window's New, Open and Save, which end a choice under way first.
    static bool isProjectShortcut(const QKeyEvent &event);
    // Closes the edit dialogs over the view, the object list too unless asked to keep it. Set
    // by whoever owns them; unset, presses close nothing.
    std::function<void(bool keepObjectDlg)> closeEditDialogs;
    // A press at that global position on that widget closes the edit dialogs: it lies outside
    // the 3D view and its status bar, and is neither on the object list while editing stays
    // permitted nor, in a board project, on one of the board alignment's own controls.
    // keepObjectDlg: the press was on an object chooser or its pop-up.
    bool pressClosesEditDialogs(QWidget *pressed, const QPoint &globalPos,
                                bool &keepObjectDlg) const;
    // Hands chosen ids on: to the current chooser and, unless that sits in an open pop-up,
    // to the operations list's card; bEnd forgets the chooser (not one in an open pop-up).
    void deliverChosenObjects(const std::vector<std::string> &lstObjID, int nCount, bool bEnd);
    bool isChoosingObj() const { return m_bChoosingObj; }
    // While a choice runs the edit menus are locked; editing may stay permitted.
    bool isMenuLocked() const { return m_bMenuLocked; }
    bool isEditDuringChoice() const { return m_bEditDuringChoice; }
    // What the choice did with the scene's selection before it ended, by mesh uuid.
    std::vector<std::string> savedSelection() const { return m_vecSavedSelection; }
    // The last highlighted record's id, objects and faces.
    std::string highlightedPathId() const { return m_strHighlightPathId; }
    std::vector<std::string> highlightedIds() const { return m_highlightIds; }
    // The left menu and the object list follow the lock: locked, whether editing stays
    // permitted and the list's tab (0 models, 1 layers); unlocked, whether the list closes.
    // Set by whoever owns the menu; unset, only the page's edit actions follow.
    std::function<void(bool locked, bool permitted, int tab, bool closeObjectList)>
        chooseLockChanged;
    // Where a scheme step page is shown, what it allows while its items choose objects; the
    // scheme flow sets it. Unset: the operations list's rules alone.
    struct SchemeStepChoice
    {
        bool onStep = false;
        bool permitsEditing = false;
        // The step's operation type, for the object list's tab without a record.
        int operationType = -1;
        bool isReliefPage = false;
    };
    std::function<SchemeStepChoice()> schemeStepChoice;
    // Chosen objects while the operations list is not shown (the four-axis relief page takes
    // them): ids, count, end flag and whether no chooser is left. Set by the scheme flow.
    std::function<void(const std::vector<std::string> &lstObjID, int nCount, bool bEnd,
                       bool noChooser)>
        schemePageChosenObjects;
    // The toolpath preview (CutterPathDesignAreaPlayback.cpp). Its playback bar holds the
    // milling simulation it plays, the preview panel's own unless another is set.
    PreviewPlaybackBar &previewPlayback() const { return *m_playback; }
    // The simulation drawn in the 3D view while a preview is open; null before the first
    // preview or without a GL context.
    SimulationStockLayer *previewStockLayer() const;
    // The mesh ids of the models, drawings and layers the previewed operations work on; empty
    // outside the preview and for an empty list.
    const std::unordered_set<std::string> &previewMeshSet() const { return m_setPreviewMeshIds; }
    std::unordered_set<std::string> previewMeshIds(const QList<Paths *> &records) const;
    // Whether the preview of the records shows the stock as a circuit board
    // (CutterPathDesignAreaPcb.cpp): a three-axis block, 2D work only, and a board project
    // or operations that all work on meshes read from board files.
    bool previewUsesPcbMaterial(const QList<Paths *> &records) const;
    // The status bar under the view (CutterPathDesignAreaView.cpp): the mouse point in the
    // work-origin frame after each frame, the selection's position and size, or the keys of
    // the left-button modes while nothing is selected.
    void showModeHelp();
    void showMousePosition();
    // The status bar as an empty view shows it: no mouse read-out, the mode help.
    void clearStatusBar();
    // The set-up form's code for a mode of the main window's mode selector: 1 for the 2D
    // vector and laser modes, 4 for 3D models, 3 for boards, 2 for the reliefs, 0 otherwise.
    static int setUpModeCode(ModeSelectorType mode);
    // The code of the mode last chosen (sltModeSelectorType), 0 before any.
    int currentSetUpModeCode() const { return m_nSetUpModeCode; }
    // The set-up form takes the code of a chosen mode; set by the scheme flow.
    std::function<void(int code)> setUpModeChosen;
    // The side of a board project's workflow the page holds: its move tool lent to the
    // alignment moves, its tool menu gated per page, the board's scheme pages.
    PcbPageBridge &pcbBridge() const { return *m_pcb; }
    // Board files of a board project through its workflow, at once; the project is modified
    // when the board data changed, the files that gave nothing are told.
    bool importPcbFiles(const QStringList &files);
    // What sltUpdate4DSupport does: the supports made.
    int updateFourAxisSupports();
    // Takes the support entries and their bodies out of the project and the scene.
    void removeSupportBodies();
    // The models the four-axis relief page has chosen, when it has; unset or empty: the
    // scheme's stored ones. Set by the scheme flow.
    std::function<std::vector<std::string>()> reliefPageModelIds;
    // The supports' sizes were unset and have been given defaults: the relief page shows them
    // again. Set by the scheme flow.
    std::function<void()> reliefSupportSizesChanged;

signals:
    // The page was shown with no project: whoever starts projects asks for one.
    void sigNewProject();
    // Import was asked for with no project open: nothing was imported. Whoever starts
    // projects starts one and calls sltOpen3DModel again.
    void sigProjectNeededForImport();
    // A send's file, written whole into sendFolder().
    void sigSendToMachine(const QString &strNCPath);
    // An export's file, written whole.
    void sigProgramExported(const QString &path);
    // After each import, which may wait until the view is ready: the files
    // that brought models and those that brought none. Not sent for an
    // import that was stopped.
    void sigModelsImported(const QStringList &imported, const QStringList &failed);
    // After an import that was stopped (or whose project was left) has
    // ended: its files, of which none was placed.
    void sigImportStopped(const QStringList &files);
    // The faces have been edited with these shown.
    void sigEditCoordinateFinshed(bool bShowTop, bool bShowBottom, bool bShowFront, bool bShowBack);
    // Before the project is written: the scheme steps put their items into the project.
    void sigCommitSchemeEditors();
    // The generated operations are gone and the project is on its scheme steps again; the
    // scheme flow shows the step that was left.
    void sigBackToSchemeSteps();
    // A calculation sltApplyPath started has ended with that answer (0: generated), after the
    // card and the user were told.
    void sigPathCalculated(const std::string &strPathID, std::int32_t answer);
    // Centre-to-centre progress for the move dialog: 1 the reference is picked, 2 it was
    // moved onto the target and the mode is over.
    void sigUpdateMoveDlgInfo(int mode);
    // The project was closed: its scheme steps go with it.
    void sigProjectClosed();

public slots:
    void sltModeSelectorType(ModeSelectorType emModeSelect);
    // The menu list and the edit actions of the shown page (the scheme steps have them off).
    // A choice in progress keeps its own menu; the page's state returns when it ends. Only
    // the menu itself is switched, so the per-button gates of a board stay as they are.
    void sltEnableMenuList(bool bEnable);
    // Starts an untitled project of the kind with its saved stock defaults
    // and imports the model files.
    void sltSelectScheme(SchemeType emSchemeType, const QList<QString> &lstModelFile);
    // Leaves the preview: the simulation stops, the operations list and the design meshes
    // come back as the project shows them, a four-axis project's face as it was.
    void sltExitPreview();
    // Hides the design meshes and plays the operations' program on the milling simulation;
    // an empty list only opens the preview page.
    void sltPreviewPath(const QList<Paths *> &lstPathInfo);
    // The preview panel's speed box: on, the fastest preset and its button; off, the slowest.
    // Its model box (a check state) shows or hides the models and drawings the previewed
    // operations work on, or every model and drawing of the face when they name none. Both
    // only while previewing.
    void sltShowSpeedChanged(bool bValue);
    void sltShowModelChanged(int state);
    // Asks for files of that kind (kOpenAnyFile ... kOpenModel) and imports them onto the
    // current coordinate node, a board project's board files through its board workflow;
    // files that import nothing are named in a warning. 3D models asked for: once placed, the
    // last imported model becomes the selection and the current chooser's choice. With no
    // project open it only sends sigProjectNeededForImport.
    void sltOpen3DModel(int emOpenModelType = kOpenAnyFile);
    // Files dropped on a set-up form: imported as importModelFiles does, and the project is
    // modified at once, so closing before the import ends still asks to save. None: nothing.
    void sltFilterStrings(const QStringList &fileList);

    // The operations side panel (CutterPathDesignAreaPaths.cpp).
    void sltOpenKnifeTypeDlg();
    // Shows the record's parameter dialog in the side panel, reusing the shown one for a
    // record of its type.
    void sltShowPathInfoWgt(Paths *record);
    void sltBackToPathList(Paths *record);
    // Calculate: starts the record's job and answers DesignAreaController::kJobStarted; the
    // window stays live, and at the job's end the card shows the state, the user is told why
    // it failed, and sigPathCalculated gives the answer (0 when it was generated). A refusal
    // before the job is answered at once (the user told, no signal): while one runs a second
    // request gets kGenerationBusy, and a record without a job builder kUnsupportedPath.
    std::int32_t sltApplyPath(Paths *record);
    // Calculates each record in list order, one once the one before has ended; a failure does
    // not stop the others.
    void sltRecalculatePaths(const QList<Paths *> &lstPathInfo);
    // Frees the record with its scene meshes; the list has asked for it. Refused while a
    // calculation runs.
    void sltDeleteToolPath(const std::string &strPathID);
    // The operations list's return: every generated operation is freed with its meshes, the
    // faces and their models stay, and the project is a guided one on its steps again
    // (CutterPathDesignAreaSchemeBack.cpp). Refused while a calculation runs.
    void sltBackToSchemeWgt();

    // Takes the toolpath meshes (and a contour's tab markers) of the operation out of the
    // scene; the operation keeps naming them.
    void sltDeletePathMash(const std::string &strPathID);
    // Shows or hides the toolpath meshes of those tools of the operation (current face).
    void sltShowOrHideToolPath(const std::string &id, const std::vector<int> &toolIndices,
                               bool bFlag);

    // Export and send (CutterPathDesignAreaExport.cpp). Export asks where to write the listed
    // operations' program and remembers the folder; send writes it into sendFolder(). A file
    // that cannot be written is reported and not handed on; an earlier file stays whole.
    void sltExportToolPaths(const QList<Paths *> &lstPathInfo);
    void sltSendToMachine(const QList<Paths *> &lstPathInfo);

    // The faces of the stock and their work origins (CutterPathDesignAreaOrigin.cpp). A shown
    // face is made or has its origin moved to the type's position (its objects stay where they
    // are); a hidden one is removed with its layers' meshes, toolpaths, work origin and
    // operations. A three-axis project has TOP and BOTTOM (origin types 0-4 and 5-9), a
    // four-axis one TOP, FRONT, BOTTOM and BACK around the X axis (type 11). An origin type the
    // project kind has no position for keeps the origins where they are.
    void sltEditCoordinate(bool bShowTop, bool bShowBottom, bool bShowFront, bool bShowBack,
                           OriginPoint emPtType, bool b4DType);
    // The current face; a project without one gets it (the face of its machining angle, TOP
    // when that names none) on the scene's current work origin, with its first layer. Null
    // when the scene has no work origin.
    DesignItem *ensureCurrentFace();
    // Makes the face of that machining angle current; nothing without such a face.
    void sltChangeCoordinate(int emCurMachiningAngle);
    // The project's stock as the scene's: the stock mesh resized (its work origins follow to
    // the same corners) and the stock volume that clips the models.
    void applyStockToScene();
    // A new stock (CutterPathDesignAreaStock.cpp): stored in the project, the scene's stock
    // resized (its work origins follow to the same corners) and, on a four-axis project, the
    // operations' depths and safe heights made to fit it. Shape 0 is a round bar.
    void sltStockSizeChanged(double dLength, double dWidth, double dHeight, double dDiameter,
                             int emShapeType);
    // The operations of every face fitted to the stock's radius about the rotary axis; those
    // that changed lose their calculated state, and the user is told once. How many changed.
    int sltUpdatePathInfoList();
    // Moves the selection so that its gizmo anchor lands on the stock's point of the same
    // anchor (centre or corner; middle, top or bottom), the top topOffset below the stock's
    // top; flat selections and four-axis faces past the top stay.
    void sltQuickAlign3DModelsToStock(double topOffset = 0.5);
    void slt3DReliefSchemeAlign();
    // The move dialog's stock alignment: the selection's gizmo anchor onto the stock's point of
    // the same anchor, in the current face's frame; a flat selection moves in X and Y only and
    // only on the faces of a three-axis stock. One undoable step; nothing without a face.
    void sltQuickAlignStock();
    // The set-up form's anchor: every 3D model and the outlines, texts and pictures (graphics
    // types 0 to 2) of the current face become the selection, which the gizmo then holds by
    // that anchor (0-14, as sltQuickAlign3DModelsToStock reads it).
    void sltSelectAndSetAnchorMode(int nAnchorMode);
    // The chuck and tailstock supports of a four-axis relief project, built again: cones on
    // the rotary axis at either end of the relief's models, from the scheme's sizes (the
    // stock's and the models' when unset) and only while the scheme wants supports. The
    // supports made (updateFourAxisSupports).
    void sltUpdate4DSupport();
    // The selection scaled to fill 90 % of the stock.
    void sltAutoscaleModelsToStock();
    // Where an anchor (0-14: centre, left-top, left-bottom, right-top, right-bottom; each at
    // the middle, top and bottom) lies on a stock of those sizes in the frame of a work origin
    // of that type (0-14); modelsIntoStock puts a three-axis top topOffset below the stock's.
    // False for a type or anchor out of range.
    static bool stockAlignTarget(int originType, int anchorMode, double length, double width,
                                 double height, bool modelsIntoStock, double topOffset,
                                 glm::vec3 &target);
    // The first layer of a new face (CutterPathDesignAreaLayers.cpp): active and shown, named
    // "Layer" and the count of layers the current face lists ("(1)", "(2)" ... while the face
    // has that name), coloured by its id from the layer palette, with its group mesh under the
    // face's work origin. The face's other layers are no longer active.
    Graphics *addDefaultLayer(DesignItem &face);

    // The contours of a 3D contour or 3D chamfer record (CutterPathDesignAreaContours.cpp):
    // made from its chosen models (their outline on the work plane) or faces (their boundary
    // curves), their names kept in the record and the models dimmed; cleared again with the
    // models restored. Other records are left alone.
    void sltGenerateContour(Paths *pPathInfo);
    void sltClearContour(Paths *pPathInfo);
    // Takes down the contour previews of every scheme page: their rings hidden, pending
    // selections dropped, the models' selection state reset and choose mode left.
    void clearSchemeContourPreviews();

    // Object choice of the operations list's cards and the scheme steps. emChooseType -1
    // shows a 3D contour or chamfer record's choice again, 0 picks whole objects, 1 faces,
    // 2 generated contours.
    void sltStartChooseObj(std::vector<std::string> lstObjID, QWidget *widget,
                           int emChooseType = 0);
    void sltEndChooseObj(bool bContour = false);
    void sltClearChooseObj();
    void sltCloseChooseDlg(Paths *record);
    // Selects the record's objects and faces in the view; nothing while a choice runs.
    void sltActivePathMeshHighlight(Paths *path);

private slots:
    // Left-button modes of the view: pointer 0, pan 1, rotate 5, zoom 6.
    void on_actionSelect_triggered();
    void on_actionMove_triggered();
    void on_actionTurn_triggered();
    void on_actionZoom_triggered();
    void on_actionCancelLeftMode_triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Shown with no project (none open, no kind chosen, none being opened): the side panel
    // hides and sigNewProject asks for one, once per show and never from inside that request.
    // A show the window system makes (a restored window) asks nothing.
    void showEvent(QShowEvent *event) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // Lets the project that is left go: the models still being read, the board pages'
    // analyses, the scene and its model files.
    void dropProjectScene();
    QWidget *buildOperationsPanel();
    void rebuildOperationsList();
    // Back after a show without a project hid it: a project now has its kind.
    void showSidePanel();
    void initEditActions();
    void initViewTools();
    void setLeftButtonMode(int mode, const QString &cursorImage = QString());
    void syncLeftButtonActions();
    // Queues the files for import; the view must be up. chooseModel: chooseImportedModel once
    // they are placed.
    void importNow(const QStringList &files, bool warnOnFailure, bool chooseModel = false);
    // The last 3D model of the project joins the selection, which the current chooser (or the
    // page that asked) takes as its finished choice.
    void chooseImportedModel();
    // The placing of what the import read (CutterPathDesignAreaImport.cpp).
    void placeImportedFiles(const ModelImportQueue::Request &request,
                            std::vector<ImportResult> results, const QString &error);

    // What the 3D view's signal hub tells the page (CutterPathDesignAreaHub.cpp).
    void connectViewSignals();
    void onSelectionTransformed(const MessageTransform &message);
    void refreshSelectionBox();
    // A move by centres: the first pick is the reference, the second the
    // target; the selection moves in X and Y by the difference.
    void onCenterToCenterReferencePicked(Mesh *mesh);
    void onCenterToCenterTargetPicked(Mesh *mesh);
    void onCalculationProgress(const QString &text, int maximum);
    void onCalculationStep(int value);
    void onCalculationBusy(bool busy);
    HeldProgressDialog *progressDialog();
    QString currentProgramName() const;
    // Starts the job of the record's type on the controller's operation job, once its values
    // are within OperationBounds: kJobStarted, with done given the job's answer on this thread
    // at its end, after the progress dialog (which follows the job, its Stop stopping it) has
    // gone; else at once kOutOfBounds (the reason in m_strBoundsRefusal), kUnsupportedPath or
    // the job's refusal, done never called. A four-axis job's notice of stages left out is
    // told after a success.
    std::int32_t startPathJob(Paths &record, std::function<void(std::int32_t)> done);
    // Starts a job through start (which gets the answer callback) with the progress dialog
    // and its Stop: kJobStarted, done then called at the job's end; else start's refusal.
    std::int32_t startOperationJob(
        const std::function<std::int32_t(std::function<void(std::int32_t)>)> &start,
        std::function<void(std::int32_t)> done);
    // What Calculate does with a calculation's answer: the values kept as the type's defaults
    // and the project saved after a success, the project marked changed, the card and the
    // user told (finishPathJob).
    void endCalculation(Paths &record, std::int32_t answer);
    // Calculates records[at] and those after it, each once the one before has ended.
    void calculateInTurn(const QList<Paths *> &records, int at);
    // What the user is told for a job's answer; empty when nothing is known to tell.
    QString jobAnswerText(int pathType, std::int32_t answer) const;
    // A scheme run under way and a regeneration at open under way, each going on from its
    // jobs' ends (CutterPathDesignAreaScheme.cpp, CutterPathDesignAreaPaths.cpp).
    struct SchemeRun;
    struct RenewalRun;
    // Starts the scheme run's items from the current one until a job runs or the run ends.
    void runSchemeItems(const std::shared_ptr<SchemeRun> &run);
    // The current item's answer: true when the run goes on with the next item.
    bool schemeItemAnswered(const std::shared_ptr<SchemeRun> &run, std::int32_t answer);
    // Hands the records over, or rolls them back, after the last item or a failing one.
    void finishSchemeRun(const std::shared_ptr<SchemeRun> &run, std::int32_t answer);
    void rollBackSchemeRun(SchemeRun &run, std::int32_t answer);
    void renewInTurn(const std::shared_ptr<RenewalRun> &run);
    void renewalAnswered(RenewalRun &run, const std::string &id, std::int32_t answer);
    void endRenewal(const std::shared_ptr<RenewalRun> &run);
    void removeFace(int key);
    // A warning box through the showWarning seam.
    void tellUser(const QString &title, const QString &text);
    // The same with one standard button other than OK (a QMessageBox::StandardButton).
    void tellUser(const QString &title, const QString &text, int button);
    void finishPathJob(Paths &record, std::int32_t answer);
    // The file's previews of a record the regeneration did not make again go, and it counts
    // as not calculated: nothing stale is shown or exported, and Calculate starts afresh.
    void dropUnrenewedPreviews(Paths &record);
    // Sets the flag and holds the auto-save off for its life.
    class GenerationGuard
    {
    public:
        GenerationGuard(bool &flag, ProjectManager &project);
        ~GenerationGuard();
        GenerationGuard(const GenerationGuard &) = delete;
        GenerationGuard &operator=(const GenerationGuard &) = delete;

    private:
        bool &m_flag;
        ProjectManager &m_project;
    };
    // Writes the records' program into path on the export job, with the progress dialog and
    // its Stop; done follows on this thread from the job's end (written: the file is placed
    // whole), or at once when it cannot start, the user told why. Not called when the page
    // goes first.
    void writeProgram(const QList<Paths *> &records, const QString &path,
                      std::function<void(bool written)> done);
    // writeProgram's job started, once no stopped export is ending
    // (ProgramExport::afterStoppedExportJob); a Stop given meanwhile keeps it from starting.
    void startProgramExport(const QList<Paths *> &records, const QString &path,
                            const std::function<void(bool written)> &done);
    // The export's dialog goes and the view has the keys again.
    void endProgramExport();
    QWidget *buildViewColumn();
    void onSelectionChanged();
    void showSelectionStatus();
    void buildPreviewPlayback();
    void closePreviewProgress();
    void showEditMenu(bool show);
    // The scene's meshes of the ids, which become its selection; none: the user is told.
    std::vector<Mesh *> contourSources(const std::vector<std::string> &ids);
    // The face contours of the solid models among sources; owners gets their models.
    std::vector<std::string> buildFaceContours(const std::vector<Mesh *> &sources, bool chamfer,
                                               std::vector<std::string> &owners);
    void warnProgramNotWritten(const QString &reason);

    MainWidget *m_view = nullptr;
    QStackedWidget *m_sidePanel = nullptr;
    KnifePathControl *m_pathControl = nullptr;
    QWidget *m_dialogHost = nullptr;
    QPointer<BasePathWgt> m_pathDialog;
    AddKnifeTypeDlg *m_addPathDlg = nullptr;
    PreviewWidget *m_previewPanel = nullptr;
    // The project of the controller the page works with.
    ProjectManager &m_project;
    GenerationChecks m_checks;
    SchemePreparation m_schemePrep;
    qreal dDevicePixelRatio = 1.0;
    bool bEventFilterActive = false;
    bool bProjectLoading = false;
    // A scene was loaded while the project opened: its models are framed at the end.
    bool m_bFrameWhenLoaded = false;
    // Set while sigNewProject is being answered: the answer may show this page again.
    bool m_bAskingNewProject = false;
    bool bViewPaused = false;
    bool bPreviewActive = false;
    bool m_bGenerating = false;
    // Held from the start of Calculate, a scheme run or the regeneration at open to its last
    // job's end (m_bGenerating set, auto-save held off).
    std::optional<GenerationGuard> m_calculation;
    // Why the last job was refused before it started (kOutOfBounds).
    QString m_strBoundsRefusal;
    // Set by the progress dialog's Stop; the regeneration of an opened project reads it
    // between its operations.
    bool m_bStopAsked = false;
    // The regeneration at open under way: the operation it is at (from 0) and how many there
    // are. The progress spans all of them and stays shown between them.
    struct Renewal
    {
        int at = 0;
        int count = 0;
        QString name;
    };
    std::optional<Renewal> m_renewal;
    bool m_bBatchGenerating = false;
    bool m_bWorkbenchShown = false;
    bool bModeCursorSet = false;
    QAction *m_modeActions[4] = {};
    QAction *m_editActions[7] = {};
    DexelReplay *m_dexelReplay = nullptr;
    QPoint m_rightPressAt;
    // The press the application-wide filter last looked at: time stamp and where.
    std::optional<std::pair<unsigned long, QPoint>> m_pressSeen;
    glm::vec3 m_ptSelectionPos{0.0f};
    glm::vec3 m_ptSelectionSize{0.0f};
    bool m_bCenterToCenter = false;
    glm::vec3 m_ptC2CRefCenter{0.0f};
    // The reference's work origin lies below the XY plane (a bottom face).
    bool m_bC2CRefBelow = false;
    HeldProgressDialog *m_pProgressDlg = nullptr;
    // A child of the page, as the progress dialog it makes.
    ModelImportQueue *m_import = nullptr;
    // What the imported files left off the stock, told over the view; a child of the page.
    OffStockNotice *m_offStock = nullptr;
    QLabel *m_lblMousePos = nullptr;
    QLabel *m_lblGraphPos = nullptr;
    QLabel *m_lblGraphSize = nullptr;
    int m_nSetUpModeCode = 0;
    std::unordered_set<std::string> m_setPreviewMeshIds;
    int m_emSavedMachiningAngle = 0;
    // Not a child of the page: its simulation goes with the page's members, before the
    // preview panel it draws with.
    std::unique_ptr<PreviewPlaybackBar> m_playback;
    // Counts the preview's entries and exits: a program written for an earlier one is dropped.
    int m_nPreviewRun = 0;
    QMetaObject::Connection m_previewJobProgress;
    // The preview's program of run started on the export job, unless the preview was left,
    // entered again or stopped meanwhile.
    void startPreviewProgram(const QList<Paths *> &records, int run, bool pcb);
    // The preview's program, written on the export job, loaded into the simulation; a
    // cancelled one (its Stop) leaves the preview.
    void previewProgramMade(int run, bool pcb, const std::string &program, bool cancelled);
    // Shows the previewed program's stock in the 3D view (the view's application owns it).
    SimulationStockLayer *showPreviewStock(const std::string &program);
    std::unique_ptr<PcbPageBridge> m_pcb;
    // The board workflow and the workflow the page made; null for either without the bridge.
    PcbWorkflowHooks *boardWorkflow() const { return m_pcb ? m_pcb->pcbWorkflow() : nullptr; }
    PCBWorkflowController *boardController() const;
    // Hub connections live as long as the hub; they stop at this page's end.
    std::shared_ptr<int> m_hubGuard = std::make_shared<int>(0);
    // Object choice (CutterPathDesignAreaChoose.cpp).
    void connectChooseSignals();
    bool operationsListShown() const;
    // The object count, or the machining features the faces make up where the choice counts
    // features; faces: the choice's faces, else the selected solid models' own.
    int chosenObjectCount(const FaceSelectionMap *faces = nullptr) const;
    void deliverCurrentPicks();
    // In a 2D feature choice with its same-size option on, what a click added or took out
    // stands for its whole candidate group; the choice so far is kept for the next click.
    void widenPicksToGroups();
    // The choosing flag and the view's choosing option together.
    void setChoosing(bool choosing);
    void enterChooseMode(Paths *record);
    void leaveChooseMode(bool closeObjectDlg);
    void clearPathHighlight();
    void abandonChoice(QObject *gone);
    QPointer<ChooseObjBtnWgt> m_pCurChooseBtn;
    QMetaObject::Connection m_chooserGone;
    bool m_bChoosingObj = false;
    bool m_bSuppressGroupExpand = false;
    bool m_bMenuLocked = false;
    // Set by sltEnableMenuList(false) until it is called with true.
    bool m_bMenuListOff = false;
    bool m_bEditDuringChoice = false;
    // Uuids, not meshes: a mesh may leave the scene while the choice runs.
    std::vector<std::string> m_vecSavedSelection;
    std::string m_strHighlightPathId;
    std::vector<std::string> m_highlightIds;
    FaceSelectionMap m_highlightFaces;
};
