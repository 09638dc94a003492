// The page's Import action and the left-button tools of its 3D view.

#include "CutterPathDesignArea.h"

#include "DexelReplay.h"
#include "board/PcbWorkflowHooks.h"

#include <platform/DialogFolders.h>
#include <platform/AppDataPaths.h>
#include <project/ProjectManager.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/MyMessageBox.h>
#include <widgets/WidgetResources.h>

#include <import/ModelImport.h>
#include <pcb/PcbFileClassification.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QIcon>
#include <QPixmap>
#include <QSettings>
#include <QToolBar>

// Outside any namespace: Q_INIT_RESOURCE declares the init function where it expands.
static void registerWorkareaResources()
{
    // The static is set on the first call only, so later calls skip the registration.
    static const bool done = [] {
        Q_INIT_RESOURCE(workarea);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

// The literals are only marked for translation here and looked up by tr() where they are used, so
// their context must stay the class name or no translation is found.
const char *const kOpenFile = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Open File");
const char *const kImport = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Import");
const char *const kImportTip =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Import models, drawings and pictures");
const char *const kModelFiles = QT_TRANSLATE_NOOP("CutterPathDesignArea", "CAD models (%1)");
const char *const kDrawingFiles =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Vector drawings (%1)");
const char *const kPictureFiles = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Images (%1)");
const char *const kBoardFiles =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Circuit board files (%1)");
const char *const kAllSupportedFiles =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "All supported files (%1)");
const char *const kSelect = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Select");
const char *const kMove = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Move");
const char *const kTurn = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Turn");
const char *const kZoom = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Zoom");
const char *const kCancelLeftMode = QT_TRANSLATE_NOOP("CutterPathDesignArea", "CancelLeftMode");
// The keys are translatable too. makeAction hands the translated text to QKeySequence, so a
// translation has to be a key name that it can parse.
const char *const kSelectKey = QT_TRANSLATE_NOOP("CutterPathDesignArea", "A");
const char *const kMoveKey = QT_TRANSLATE_NOOP("CutterPathDesignArea", "W");
const char *const kTurnKey = QT_TRANSLATE_NOOP("CutterPathDesignArea", "X");
const char *const kZoomKey = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Z");
const char *const kCancelKey = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Esc");
const char *const kFitAll = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Fit All");
const char *const kFitAllTip =
    QT_TRANSLATE_NOOP("CutterPathDesignArea",
                      "Fit the stock and all models into the view (Home, F)");

const char *const kImportIcon = ":/images/workarea/import.svg";
const char *const kSelectIcon = ":/images/workarea/select.svg";
const char *const kFitAllIcon = ":/images/workarea/fit-all.svg";
const char *const kMoveImage = ":/images/MenuImage/MenuImage_Move_normal.svg";
const char *const kTurnImage = ":/images/MenuImage/MenuImage_Ratation_normal.svg";
const char *const kZoomImage = ":/images/MenuImage/MenuImage_Zoom_normal.svg";

// Left-button modes of the render application, in the order of m_modeActions.
constexpr int kModes[4] = {0, 1, 5, 6};

} // namespace

// Builds the tool bar, its actions and the replay object. m_view must exist by now, and the page's
// layout must be set already, or the bar is not placed in it.
void CutterPathDesignArea::initViewTools()
{
    // Icon paths starting with ":/" are looked up in the registered resources, so registration
    // comes before the first action is made.
    registerWidgetResources();
    registerWorkareaResources();
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBarView"));
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    // A null key or icon leaves that part out. The page owns the action, and the caller decides
    // whether it also goes on the bar.
    auto makeAction = [this](const char *name, const char *text, const char *key,
                             const char *icon) {
        auto *action = new QAction(tr(text), this);
        action->setObjectName(QLatin1String(name));
        if (key)
            action->setShortcut(QKeySequence(tr(key)));
        if (icon)
            action->setIcon(QIcon(QLatin1String(icon)));
        // Added to the page so the shortcuts work while its window is active.
        addAction(action);
        return action;
    };

    QAction *import = makeAction("actionImport", kImport, nullptr, kImportIcon);
    import->setToolTip(tr(kImportTip));
    // Not the slot itself: the action's checked flag would be taken for a kind of file.
    connect(import, &QAction::triggered, this, [this] { sltOpen3DModel(kOpenAnyFile); });
    bar->addAction(import);
    bar->addSeparator();

    // An action group is exclusive by default, so checking one mode unchecks the other three.
    // syncLeftButtonActions relies on this and never unchecks anything itself.
    auto *group = new QActionGroup(this);
    // Index i here belongs to kModes[i]: Turn at index 2 stands for mode 5, Zoom at index 3 for
    // mode 6. Reordering one array without the other would check the wrong button.
    m_modeActions[0] = makeAction("actionSelect", kSelect, kSelectKey, kSelectIcon);
    m_modeActions[1] = makeAction("actionMove", kMove, kMoveKey, kMoveImage);
    m_modeActions[2] = makeAction("actionTurn", kTurn, kTurnKey, kTurnImage);
    m_modeActions[3] = makeAction("actionZoom", kZoom, kZoomKey, kZoomImage);
    for (QAction *action : m_modeActions) {
        action->setCheckable(true);
        group->addAction(action);
        bar->addAction(action);
    }
    // setChecked() emits toggled() but not triggered(), which the slots listen to, so checking a
    // button here or in a sync does not set the mode.
    m_modeActions[0]->setChecked(true);
    connect(m_modeActions[0], &QAction::triggered, this,
            &CutterPathDesignArea::on_actionSelect_triggered);
    connect(m_modeActions[1], &QAction::triggered, this,
            &CutterPathDesignArea::on_actionMove_triggered);
    connect(m_modeActions[2], &QAction::triggered, this,
            &CutterPathDesignArea::on_actionTurn_triggered);
    connect(m_modeActions[3], &QAction::triggered, this,
            &CutterPathDesignArea::on_actionZoom_triggered);
    bar->addSeparator();
    QAction *fitAll = makeAction("actionFitAll", kFitAll, nullptr, kFitAllIcon);
    // makeAction takes a single key, so it gets none and both shortcuts are set here.
    fitAll->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_F)});
    fitAll->setToolTip(tr(kFitAllTip));
    m_view->setHomeButtonToolTip(tr(kFitAllTip));
    connect(fitAll, &QAction::triggered, m_view, &MainWidget::fitAll);
    bar->addAction(fitAll);
    // The callback tests showWarning at each call, so a handler installed after the bar is built
    // is still used. It captures the page and must not be called once the page is gone.
    m_dexelReplay =
        new DexelReplay(this, m_view, m_project, [this](const QString &title, const QString &text) {
            if (showWarning)
                showWarning(title, text);
            else
                MyMessageBox::warning(this, title, text);
        });
    bar->addAction(m_dexelReplay->action());
    // Not put on the bar: being added to the page is enough for its shortcut to work.
    QAction *cancel = makeAction("actionCancelLeftMode", kCancelLeftMode, kCancelKey, nullptr);
    connect(cancel, &QAction::triggered, this,
            &CutterPathDesignArea::on_actionCancelLeftMode_triggered);
    // The buttons are read again from the application's mode at each such signal, so a change not
    // made through these actions shows as well.
    connect(m_view, &MainWidget::update_left_button_mode, this,
            &CutterPathDesignArea::syncLeftButtonActions);

    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, bar);
}

void CutterPathDesignArea::on_actionSelect_triggered()
{
    setLeftButtonMode(0);
}

void CutterPathDesignArea::on_actionMove_triggered()
{
    // The click has already checked the Move button when this slot runs. On refusal the mode is
    // still the old one, so the sync puts the check back: in mode 5, Turn is checked again.
    if (!m_pcb->pcbMoveModeAllowed()) {
        syncLeftButtonActions();
        return;
    }
    setLeftButtonMode(1, QLatin1String(kMoveImage));
}

void CutterPathDesignArea::on_actionTurn_triggered()
{
    setLeftButtonMode(5, QLatin1String(kTurnImage));
}

void CutterPathDesignArea::on_actionZoom_triggered()
{
    setLeftButtonMode(6, QLatin1String(kZoomImage));
}

void CutterPathDesignArea::on_actionCancelLeftMode_triggered()
{
    if (PcbWorkflowHooks *workflow = boardWorkflow())
        workflow->endPinPlacementMode();
    endObjectChoice();
    // The key is this action's shortcut: no key press of it reaches the dialogs' own filter.
    if (closeEditDialogs)
        closeEditDialogs(false);
    // The mode is reset last, so Select holds whatever the steps above did to it.
    setLeftButtonMode(0);
}

// Changes cursor, mode and checked button together so that they agree. An empty cursorImage leaves
// no override cursor in place.
void CutterPathDesignArea::setLeftButtonMode(int mode, const QString &cursorImage)
{
    // One override at a time: the previous mode's cursor goes first.
    if (bModeCursorSet)
        QApplication::restoreOverrideCursor();
    // Records whether this page has a cursor on Qt's override stack, so that only its own is ever
    // popped. Going from Move to Turn pops one and pushes one; an empty image after that pops one
    // and pushes none.
    bModeCursorSet = !cursorImage.isEmpty();
    if (bModeCursorSet)
        QApplication::setOverrideCursor(QCursor(QPixmap(cursorImage), 2, 1));
    if (Application *app = m_view->app())
        app->leftButtonMode = mode;
    syncLeftButtonActions();
}

void CutterPathDesignArea::syncLeftButtonActions()
{
    const Application *app = m_view->app();
    const int mode = app ? app->leftButtonMode : 0;
    // A mode that is not in kModes matches nothing and leaves the check where it was.
    for (int i = 0; i < 4; ++i)
        if (kModes[i] == mode)
            m_modeActions[i]->setChecked(true);
}

namespace {

// The board workflow's files as the dialog names them, with their archives in a board project.
QStringList boardFilePatterns(bool withArchives)
{
    QStringList patterns;
    for (const QString &suffix : supportedPcbFileSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    // Matches sltOpen3DModel, which sends a zip to the board workflow in a board project only.
    if (withArchives)
        patterns << QStringLiteral("*.zip");
    return patterns;
}

// Only the part after the last dot counts and case is ignored for archives, so "job.v2.ZIP" is
// taken as one.
bool isBoardFile(const QString &path)
{
    return isSupportedPcbFileSuffix(path) ||
           QFileInfo(path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds the filter string for Qt's file dialog: entries joined by ";;", each a name with its
// patterns in brackets. The project's kind sets their order and openModelType narrows them; a
// value not tested here gives the full list.
QString CutterPathDesignArea::importFilter(SchemeType kind, int openModelType)
{
    const bool board = kind == SchemePCB;
    if (openModelType == kOpenPcbFile)
        return tr(kBoardFiles).arg(boardFilePatterns(board).join(QLatin1Char(' ')));
    // Drawings and pictures first for the kinds that cut outlines, models first otherwise.
    const bool flat = kind == Scheme2DCNC || kind == Scheme2DLaser;
    std::vector<ImportFormatKind> order = {
        flat ? ImportFormatKind::Drawing : ImportFormatKind::Model,
        flat ? ImportFormatKind::Picture : ImportFormatKind::Drawing,
        flat ? ImportFormatKind::Model : ImportFormatKind::Picture,
    };
    // Falls back to Model for all other requests, so it has a meaning only when "one" is true.
    const ImportFormatKind asked = openModelType == kOpenImage     ? ImportFormatKind::Picture
                                   : openModelType == kOpenDrawing ? ImportFormatKind::Drawing
                                                                   : ImportFormatKind::Model;
    const bool one = openModelType == kOpenImage || openModelType == kOpenDrawing ||
                     openModelType == kOpenModel;
    QStringList groups;
    QStringList all;
    for (ImportFormatKind group : order) {
        QStringList patterns;
        for (const ImportFormat &format : importFormats()) {
            if (format.kind == group)
                patterns << QStringLiteral("*.") + QLatin1String(format.extension);
        }
        // A kind without formats would give an entry with empty brackets.
        if (patterns.isEmpty())
            continue;
        // Collected before the narrowing below, so the last entry still covers all three kinds:
        // kOpenImage gives the images entry, then all supported files.
        all << patterns;
        if (one && group != asked)
            continue;
        const char *name = group == ImportFormatKind::Model     ? kModelFiles
                           : group == ImportFormatKind::Drawing ? kDrawingFiles
                                                                 : kPictureFiles;
        groups << tr(name).arg(patterns.join(QLatin1Char(' ')));
    }
    // With a single kind asked for, board suffixes are left out of the all-supported entry too.
    if (board && !one) {
        const QStringList patterns = boardFilePatterns(true);
        groups << tr(kBoardFiles).arg(patterns.join(QLatin1Char(' ')));
        all << patterns;
    }
    groups << tr(kAllSupportedFiles).arg(all.join(QLatin1Char(' ')));
    return groups.join(QStringLiteral(";;"));
}

// Lets the user choose files and splits them between the board workflow and the model loader. The
// type asked for shapes the dialog's filter and one importNow flag; the split itself goes by
// suffix and project kind.
void CutterPathDesignArea::sltOpen3DModel(int emOpenModelType)
{
    // Models imported outside a project would be written into whichever file Save finds.
    if (!m_project.isProjectOpen()) {
        emit sigProjectNeededForImport();
        return;
    }
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    // Set before the first read, so that paths with non-Latin characters come back as they were
    // written.
    config.setIniCodec("UTF-8");
    const QLatin1String key(CustomFileDragWidget::kPreviousOpenModelKey);
    const QString folder = DialogFolders::startPath(config.value(key).toString());
    const auto kind = static_cast<SchemeType>(m_project.projectData().emSchemeType);
    const QString filter = importFilter(kind, emOpenModelType);
    // chooseModelFiles, when set, replaces Qt's dialog and gets the same arguments. An empty list
    // from either ends the import with the remembered path and the project's modified flag
    // untouched.
    const QStringList files =
        chooseModelFiles ? chooseModelFiles(this, tr(kOpenFile), folder, filter)
                         : QFileDialog::getOpenFileNames(this, tr(kOpenFile), folder, filter);
    if (files.isEmpty())
        return;
    // This is the path of the last chosen file itself, not of its folder, and startPath receives
    // it next time. The sync below writes it out before any import starts.
    config.setValue(key, QDir(files.constLast()).absolutePath());
    config.sync();

    // A board project's board files are its board workflow's; models and drawings go on
    // through the model loader.
    QStringList boardFiles;
    QStringList modelFiles;
    // The kind is tested first, so outside a board project even a board file goes to modelFiles.
    // In a board project "a.zip" goes to boardFiles. Both lists keep the order of choice.
    for (const QString &file : files)
        (kind == SchemePCB && isBoardFile(file) ? boardFiles : modelFiles) << file;
    // If all chosen files were board files, modelFiles is empty and is still passed on below.
    if (!boardFiles.isEmpty())
        importPcbFiles(boardFiles);
    // The files that import nothing are named in a warning once read.
    if (m_view->app())
        importNow(modelFiles, true, emOpenModelType == kOpenModel);
    else
        m_import->hold(modelFiles);
    m_project.setProjectModified(true);
}
