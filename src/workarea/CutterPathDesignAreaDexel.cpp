// The work area's dexel replay: a G-code file cut move by move on a dexel stock and drawn in
// the 3D view over the scene.
#include "CutterPathDesignArea.h"

#include "internal/Log.h"

#include <preview/DexelSimulatorView.h>
#include <project/ProjectManager.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <widgets/MyMessageBox.h>

#include <platform/DialogFolders.h>

#include <QAction>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>

namespace {

// Serves both as the action's text and as the title of the replay's warnings.
const char *const kDexelReplay = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Dexel Replay");
const char *const kDexelReplayTip = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "Replay a G-code file on a dexel stock in the 3D view (again to stop)");
const char *const kOpenProgram = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Open G-code File");
const char *const kProgramFiles = QT_TRANSLATE_NOOP("CutterPathDesignArea", "G-code files (%1)");
const char *const kNoCuts =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "%1 holds no cutting moves to replay.");
const char *const kRefused = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "%1 cannot be replayed: its stock or tools are beyond the simulator.");
const char *const kStopped =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "The dexel replay stopped at a move it cannot cut.");
const char *const kNoView =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "The 3D view is not ready yet.");
const char *const kDexelReplayIcon = ":/images/workarea/dexel-replay.svg";
// Kept apart from the translated filter text, so a translation cannot alter the patterns. Filled
// in, the English filter reads "G-code files (*.nc *.gcode *.ngc *.tap *.cnc)".
const char *const kProgramPatterns = "*.nc *.gcode *.ngc *.tap *.cnc";

} // namespace

QAction *CutterPathDesignArea::makeDexelReplayAction()
{
    m_dexelReplay = new QAction(QIcon(QLatin1String(kDexelReplayIcon)), QString(), this);
    m_dexelReplay->setObjectName(QStringLiteral("actionDexelReplay"));
    // Has to follow the assignment of m_dexelReplay, since retranslateDexelReplay() returns at
    // once while that is null.
    retranslateDexelReplay();
    m_dexelReplay->setCheckable(true);
    addAction(m_dexelReplay);
    // Connected to triggered, not toggled: setChecked() emits toggled but not triggered, so
    // toggleDexelReplay() can correct the check mark without calling itself again.
    connect(m_dexelReplay, &QAction::triggered, this, &CutterPathDesignArea::toggleDexelReplay);
    return m_dexelReplay;
}

void CutterPathDesignArea::retranslateDexelReplay()
{
    // A language change can arrive before the action has been made.
    if (!m_dexelReplay)
        return;
    m_dexelReplay->setText(tr(kDexelReplay));
    m_dexelReplay->setToolTip(tr(kDexelReplayTip));
}

void CutterPathDesignArea::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateDexelReplay();
        // The status texts are set when the selection changes; a new language redoes them.
        showSelectionStatus();
    }
    QWidget::changeEvent(event);
}

void CutterPathDesignArea::warnDexelReplay(const QString &text)
{
    // A showWarning callback, when set, takes the place of the modal message box.
    if (showWarning)
        showWarning(tr(kDexelReplay), text);
    else
        MyMessageBox::warning(this, tr(kDexelReplay), text);
}

// A click has already flipped the check mark when this runs, so each way out sets it again to
// match whether a simulator is in place. A new replay takes over only once its program has
// started; until then the application's simulator is left alone.
void CutterPathDesignArea::toggleDexelReplay(bool on)
{
    Application *app = m_view->app();
    const auto setChecked = [this](bool checked) {
        if (m_dexelReplay)
            m_dexelReplay->setChecked(checked);
    };
    if (!on) {
        // The view's context owns the picture's GL objects.
        if (app) {
            m_view->makeCurrent();
            app->dexelSimulator.reset();
            m_view->doneCurrent();
            m_view->update();
        }
        setChecked(false);
        return;
    }
    if (!app) {
        setChecked(false);
        warnDexelReplay(tr(kNoView));
        return;
    }
    const QString filter = tr(kProgramFiles).arg(QLatin1String(kProgramPatterns));
    const QString start = DialogFolders::startFolderFor(QStringLiteral("program"));
    const QString path =
        chooseProgramFile
            ? chooseProgramFile(this, tr(kOpenProgram), start, filter)
            : QFileDialog::getOpenFileName(this, tr(kOpenProgram), start, filter);
    DialogFolders::remember(QStringLiteral("program"), path);
    if (path.isEmpty()) {
        // Cancelling the file dialog changes no replay. With none running, the mark that the click
        // set is taken off again.
        setChecked(app->dexelSimulator != nullptr);
        return;
    }
    // The project's stock picture textures the replayed stock.
    const QByteArray picture =
        ProjectManager::instance() ? m_project.projectData().arrPrjImage : QByteArray();
    // Built in a local pointer, so the early returns below discard it and leave
    // app->dexelSimulator as it was.
    auto view = std::make_unique<DexelSimulatorView>(
        app->camera.get(), std::vector<std::uint8_t>(picture.begin(), picture.end()));
    std::string reason;
    const QString name = QFileInfo(path).fileName();
    switch (view->start(QDir::toNativeSeparators(path).toStdString(), &reason)) {
    case DexelSimulatorView::Start::NoMoves:
        setChecked(app->dexelSimulator != nullptr);
        warnDexelReplay(tr(kNoCuts).arg(name));
        return;
    case DexelSimulatorView::Start::Refused:
        // The detailed reason goes to the log only; the user gets the general text with the file's
        // name.
        qCWarning(lcWorkarea).noquote() << "Dexel replay refused" << path << reason.c_str();
        setChecked(app->dexelSimulator != nullptr);
        warnDexelReplay(tr(kRefused).arg(name));
        return;
    case DexelSimulatorView::Start::Playing:
        break;
    }
    // Set only after a successful start, so a program that does not start is reported once, by the
    // switch above. Moving the unique_ptr below leaves the object in place, and the callback with
    // it.
    view->failed = [this](const std::string &why) {
        qCWarning(lcWorkarea).noquote() << "Dexel replay stopped:" << why.c_str();
        warnDexelReplay(tr(kStopped));
    };
    // The assignment destroys any simulator already there, and its GL objects need the view's
    // context current just as they do when the replay is stopped.
    m_view->makeCurrent();
    app->dexelSimulator = std::move(view);
    m_view->doneCurrent();
    setChecked(true);
    m_view->requestFrame();
}
