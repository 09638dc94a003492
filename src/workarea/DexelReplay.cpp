// The work area's dexel replay: a G-code file cut move by move on a dexel stock and drawn in
// the 3D view over the scene.
#include "DexelReplay.h"

#include "internal/Log.h"
#include "internal/Texts.h"

#include <preview/DexelSimulatorView.h>
#include <project/ProjectManager.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <platform/DialogFolders.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>

namespace {

using workarea::texts::pageText;

// Lets one checkable action start and stop a G-code replay whose simulator lives in the view's
// Application. The action's trigger leads to toggle, which either drops the simulator or asks for
// a file, starts a new simulator on it and hands that over once it plays. Whether a replay exists
// is read from app->dexelSimulator, and the action's check mark is set to match on each way out.
// The texts here are only marked for translation and are looked up when used, so retranslate can
// follow a language change.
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
const char *const kProgramPatterns = "*.nc *.gcode *.ngc *.tap *.cnc";

} // namespace

// The page becomes the Qt parent of both this object and the action. It connects to triggered
// rather than toggled, so the setChecked calls inside toggle do not call toggle again.
DexelReplay::DexelReplay(QWidget *page, MainWidget *view, ProjectManager &project,
                         std::function<void(const QString &, const QString &)> warn)
    : QObject(page), m_page(page), m_view(view), m_project(project), m_warn(std::move(warn)),
      m_action(new QAction(QIcon(QLatin1String(kDexelReplayIcon)), QString(), page))
{
    m_action->setObjectName(QStringLiteral("actionDexelReplay"));
    retranslate();
    m_action->setCheckable(true);
    page->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &DexelReplay::toggle);
}

void DexelReplay::retranslate()
{
    m_action->setText(pageText(kDexelReplay));
    m_action->setToolTip(pageText(kDexelReplayTip));
}

void DexelReplay::warn(const QString &text)
{
    m_warn(pageText(kDexelReplay), text);
}

// Qt has already flipped the check mark when this runs, so a start that fails or is cancelled has
// to put it back.
void DexelReplay::toggle(bool on)
{
    Application *app = m_view->app();
    const auto setChecked = [this](bool checked) { m_action->setChecked(checked); };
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
        warn(pageText(kNoView));
        return;
    }
    const QString filter = pageText(kProgramFiles).arg(QLatin1String(kProgramPatterns));
    const QString start = DialogFolders::startFolderFor(QStringLiteral("program"));
    const QString path =
        chooseProgramFile
            ? chooseProgramFile(m_page, pageText(kOpenProgram), start, filter)
            : QFileDialog::getOpenFileName(m_page, pageText(kOpenProgram), start, filter);
    DialogFolders::remember(QStringLiteral("program"), path);
    if (path.isEmpty()) {
        // A replay that was already running survives a cancelled question, so the mark follows the
        // simulator and is not simply cleared.
        setChecked(app->dexelSimulator != nullptr);
        return;
    }
    // The project's stock picture textures the replayed stock.
    const QByteArray picture =
        m_project.projectData().arrPrjImage;
    // The new simulator is built and started in a local pointer, so a file without moves or a
    // refused one leaves the current replay untouched.
    auto view = std::make_unique<DexelSimulatorView>(
        app->camera.get(), std::vector<std::uint8_t>(picture.begin(), picture.end()));
    std::string reason;
    const QString name = QFileInfo(path).fileName();
    switch (view->start(QDir::toNativeSeparators(path).toStdString(), &reason)) {
    case DexelSimulatorView::Start::NoMoves:
        setChecked(app->dexelSimulator != nullptr);
        warn(pageText(kNoCuts).arg(name));
        return;
    case DexelSimulatorView::Start::Refused:
        qCWarning(lcWorkarea).noquote() << "Dexel replay refused" << path << reason.c_str();
        setChecked(app->dexelSimulator != nullptr);
        warn(pageText(kRefused).arg(name));
        return;
    case DexelSimulatorView::Start::Playing:
        break;
    }
    view->failed = [this](const std::string &why) {
        qCWarning(lcWorkarea).noquote() << "Dexel replay stopped:" << why.c_str();
        warn(pageText(kStopped));
    };
    // The assignment also destroys any earlier simulator, whose GL objects can be freed only while
    // the view's context is current.
    m_view->makeCurrent();
    app->dexelSimulator = std::move(view);
    m_view->doneCurrent();
    setChecked(true);
    m_view->requestFrame();
}
