// The device-control sub-page: the monitor panel, fed by the page and turned into machine
// commands here.
#include "ControlWidget.h"
#include "GCodeGLWidget.h"
#include "internal/ControlPanelPreview.h"
#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <jobui/OperationRunConfig.h>
#include <machine/AdvancedProcessingManager.h>
#include <machine/CNCStateManager.h>
#include <machine/CommandDispatcher.h>
#include <machine/ConnectionManager.h>
#include <machine/session/HardwareManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/MotionController.h>
#include <recognition/WorkpieceRecognition.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <monitor/DisplayGCodeMDIWdg.h>

#include <QBoxLayout>
#include <QScrollArea>

#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <exception>
#include <memory>

using namespace ControlTexts;

namespace {

// Runs one module call of a panel request; a module that refuses (throws) leaves the page
// saying so instead of unwinding through Qt.
template <typename Module, typename Call>
bool callModule(Module *module, const char *what, Call call)
{
    // A missing module counts as a refusal, so callers can pass a getter's result on unchecked.
    if (!module)
        return false;
    try {
        call(*module);
        // True means only that the call did not throw, not that the machine has carried it out.
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcControl).noquote() << what << "refused:" << e.what();
        return false;
    }
}

} // namespace

// Builds the panel, the 3D view and the G-code text and hands the panel what it needs to show a
// program. The machine side is wired separately, in connectMonitorPanel(), which uses the panel
// and text created here.
void ControlWidget::buildMonitorPanel(QBoxLayout *layout)
{
    // The panel keeps its size on small screens and scrolls instead of squeezing its rows.
    auto *scroll = new QScrollArea(m_pPages[PageDeviceControl]);
    scroll->setObjectName(QStringLiteral("scrollDisplayPanel"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the panel grow with the viewport; below its minimum size the area scrolls.
    scroll->setWidgetResizable(true);
    m_pPanel = new ControlWidgetDisplayPanel(scroll);
    m_pPanel->setObjectName(QStringLiteral("wgtDisplayPanel"));
    m_pPanel->setRecognitionEngine(workpieceRecognitionEngine());
    // Created without a parent and reached by the panel through the preview adapter, so
    // releaseMonitorPanel() deletes it explicitly.
    m_pGcodeView = new GCodeGLWidget;
    m_pGcodeView->setObjectName(QStringLiteral("gcodeView"));
    m_pPanelPreview = std::make_unique<ControlPanelPreview>(*this);
    m_pPanel->setPreview(m_pPanelPreview.get());
    m_pGcodeText = new DisplayGCodeMDIWdg;
    m_pGcodeText->setObjectName(QStringLiteral("widget_GcodeMDI"));
    m_pPanel->setGCodeView(m_pGcodeText);
    // A machine that stops answering is shown as such, not in the last state it reported.
    connect(m_pPanel, &ControlWidgetDisplayPanel::sigAnsweringChanged, this, [this](bool answering) {
        // Answering again: the tooltip set by the branch below is cleared and the state text held
        // by the state manager is applied, without waiting for the next status.
        if (answering) {
            m_pDeviceState->setToolTip(QString());
            applyStateStyle(QString::fromUtf8(CNCStateManager::instance().stateText()));
            return;
        }
        m_pDeviceState->setText(tr(kNoReply));
        m_pDeviceState->setToolTip(tr(kNoReplyTip));
        m_pDeviceState->setStyleSheet(QStringLiteral("background:#FFF0F2; color: #FF4759;"));
    });
    scroll->setWidget(m_pPanel);
    layout->addWidget(scroll, 1);
}

// Undoes buildMonitorPanel() in a fixed order: the panel first lets go of the adapter and the text
// widget, then text, panel and view are deleted. Each pointer is nulled, so a second call returns
// at once and tests such as the one in sltRunConfig() see that the panel is gone.
void ControlWidget::releaseMonitorPanel()
{
    if (!m_pPanel)
        return;
    // The view is the page's: taken back before the panel and its adapter go.
    m_pPanel->setPreview(nullptr);
    m_pPanel->setGCodeView(nullptr);
    delete m_pGcodeText;
    m_pGcodeText = nullptr;
    delete m_pPanel;
    m_pPanel = nullptr;
    delete m_pGcodeView;
    m_pGcodeView = nullptr;
}

// Maps the file the panel shows to the file that is to run. Where the loaded program is a renamed
// copy and the panel still points at its source, the copy is the answer; otherwise the panel's
// path comes back unchanged.
QString ControlWidget::programToRun(const QString &panelPath) const
{
    // canonicalFilePath() resolves links and relative parts, so m_strRenamedSource has to be held
    // in the same canonical form to match. It is empty for a file that no longer exists, and then
    // the panel's path is returned.
    if (!m_strRenamedCopy.isEmpty() && m_strLoadedProgram == m_strRenamedCopy &&
        QFileInfo(panelPath).canonicalFilePath() == m_strRenamedSource)
        return m_strRenamedCopy;
    return panelPath;
}

// Takes over a program the panel has read. A viewer that comes with it is moved into the 3D view,
// which saves a second read; without one, openGCodeFile() has the view read the file itself.
void ControlWidget::adoptPanelProgram(const QString &path, std::unique_ptr<GcodeViewer> viewer)
{
    const QString program = programToRun(path);
    // The job path on the machine belongs to the program loaded before, so it is cleared when the
    // program changes and kept when the same one is read again.
    if (program != m_strLoadedProgram) {
        m_strLoadedProgram = program;
        CNCStateManager::instance().setJobFilePath(QByteArray());
    }
    // The path as the panel gave it, not the renamed copy: the view shows the source even where
    // the copy is run.
    m_strViewRequested = path;
    if (viewer)
        m_pGcodeView->showViewer(std::move(viewer), path);
    else
        openGCodeFile(path);
}

// Ends the loading display for a read that failed or was cancelled. While the panel is still
// loading, a newer read is under way and the progress bar and Cancel button belong to it.
void ControlWidget::onPanelLoadFinished(bool ok, bool cancelled)
{
    // A finished read reached the view, whose own end sets the status.
    if (ok || m_pPanel->isLoading())
        return;
    m_pProgress->hide();
    m_pCancel->hide();
    m_emStatus = cancelled ? Status::Cancelled : Status::Failed;
    m_strStatusError = m_pPanel->lastMessage();
    retranslate();
}

// Takes the result of a request, true meaning that it was accepted; the notice appears only for
// false. Callers pass the return value of sendCommand() or callModule() straight in.
void ControlWidget::refusedByMachine(bool taken)
{
    if (!taken)
        notice(kCommandRefused);
}

// Connects the panel's requests to the machine. They travel as console text through sendCommand()
// or as module calls through callModule(), and both results end in refusedByMachine(). The panel
// must exist, so buildMonitorPanel() comes first.
void ControlWidget::connectMonitorPanel()
{
    ControlWidgetDisplayPanel *panel = m_pPanel;
    MachineController *control = m_pMachineControl;
    panel->setMachineController(control);
    m_pGcodeText->setMachineController(control);

    // Console words for a running job. Copies of this lambda live in the connections, so it
    // captures pointers by value and no local by reference.
    const auto console = [this, control](const char *command) {
        refusedByMachine(control->sendCommand(QString::fromLatin1(command), false));
    };
    connect(panel, &ControlWidgetDisplayPanel::sigPauseProcess, this,
            [console] { console("suspend"); });
    connect(panel, &ControlWidgetDisplayPanel::sigResumeProcess, this,
            [console] { console("resume"); });
    connect(panel, &ControlWidgetDisplayPanel::sigAbortProcess, this,
            [console] { console("abort"); });
    // Stop goes through the page's own stopJob() instead of a bare console word as pause, resume
    // and abort do.
    connect(panel, &ControlWidgetDisplayPanel::sigStopProcess, this, &ControlWidget::stopJob);
    connect(panel, &ControlWidgetDisplayPanel::sigExecCommand, this,
            [this, control](const QString &command) {
                refusedByMachine(control->sendCommand(command, false));
            });

    // Getters, not stored modules: the controller is asked at each request, so a module that is
    // absent or replaced after this wiring is still handled, null being caught in callModule().
    const auto motion = [control] { return control->motionController(); };
    const auto hardware = [control] { return control->hardwareManager(); };
    const auto advanced = [control] { return control->advancedProcessing(); };
    connect(panel, &ControlWidgetDisplayPanel::sigSetJog, this,
            [this, motion](const std::string &direction, double step, bool rotary) {
                // Capturing by reference is sound here because callModule() runs the call before
                // it returns, while the slot's arguments are still alive.
                refusedByMachine(callModule(motion(), "jog", [&](MotionController &m) {
                    m.jogAxis(direction, step, rotary);
                }));
            });
    connect(panel, &ControlWidgetDisplayPanel::sigSetHomeAllAxes, this, [this, motion] {
        refusedByMachine(
            callModule(motion(), "home", [](MotionController &m) { m.homeAllAxes(); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigUnlock, this, [this, motion] {
        refusedByMachine(
            callModule(motion(), "unlock", [](MotionController &m) { m.unlockMachine(); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigReset, this, [this, motion] {
        refusedByMachine(
            callModule(motion(), "reset", [](MotionController &m) { m.systemReset(); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigSetCoordinateOriginPt, this,
            [this, advanced](double x, double y, double z, double a) {
                // The text is only the label written to the log when the module throws; the user
                // sees the general refusal notice.
                refusedByMachine(callModule(advanced(), "work coordinates",
                                            [&](AdvancedProcessingManager &m) {
                                                m.setWorkCoordinates(x, y, z, a);
                                            }));
            });
    connect(panel, &ControlWidgetDisplayPanel::sigSetSpeedVal, this, [this, hardware](int value) {
        refusedByMachine(callModule(hardware(), "feed scale",
                                    [&](HardwareManager &m) { m.setFeedScale(value); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigSetspindleVal, this,
            [this, hardware](int value) {
                refusedByMachine(callModule(hardware(), "spindle scale",
                                            [&](HardwareManager &m) { m.setSpindleScale(value); }));
            });
    connect(panel, &ControlWidgetDisplayPanel::sigSetLaserScale, this,
            [this, hardware](int value) {
                refusedByMachine(callModule(hardware(), "laser scale",
                                            [&](HardwareManager &m) { m.setLaserScale(value); }));
            });
    connect(panel, &ControlWidgetDisplayPanel::sigSetchangeTLO, this,
            [this, hardware](const std::string &tool) {
                refusedByMachine(callModule(hardware(), "probe tool change",
                                            [&](HardwareManager &m) { m.changeTool(tool); }));
            });
    // The set-point drawers' requests, which the panel has already checked against the state.
    connect(panel, &ControlWidgetDisplayPanel::sigSetspindleSHVal, this, [this, hardware](bool on, int rpm) {
        refusedByMachine(callModule(hardware(), "spindle", [&](HardwareManager &m) { m.startSpindle(on, rpm); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigExtoutMode, this, [this, hardware](bool mode) {
        refusedByMachine(
            callModule(hardware(), "external output mode", [&](HardwareManager &m) { m.setExtOutAutoMode(mode); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigSetLaserVal, this, [this, hardware](bool on) {
        refusedByMachine(callModule(hardware(), "laser test", [&](HardwareManager &m) { m.setLaserTestMode(on); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigSetEnbleLaserVal, this, [this, hardware](bool on, int power) {
        refusedByMachine(callModule(hardware(), "laser", [&](HardwareManager &m) { m.startLaser(on, power); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigSetCalibrate, this, [this, hardware] {
        refusedByMachine(callModule(hardware(), "tool calibration", [](HardwareManager &m) { m.calibrateTool(); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigDropTool, this, [this, hardware] {
        refusedByMachine(callModule(hardware(), "tool drop", [](HardwareManager &m) { m.dropTool(); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigSetTLO, this, [this, hardware](const std::string &tool) {
        refusedByMachine(callModule(hardware(), "tool number", [&](HardwareManager &m) { m.setToolNumber(tool); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigZClear, this, [this, advanced] {
        refusedByMachine(callModule(advanced(), "levelling data", [](AdvancedProcessingManager &m) { m.sendM370(); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::sigFastMove, this, [this, advanced](double a) {
        refusedByMachine(
            callModule(advanced(), "A rapid move", [&](AdvancedProcessingManager &m) { m.moveAAxisRapid(a); }));
    });
    connect(panel, &ControlWidgetDisplayPanel::loadProgress, this, [this](double fraction) {
        // The fraction becomes thousandths, rounded to the nearest: 0.4567 gives 456.7 and is
        // shown as 457.
        m_pProgress->setValue(int(std::lround(fraction * 1000.0)));
    });
    connect(panel, &ControlWidgetDisplayPanel::loadFinished, this,
            &ControlWidget::onPanelLoadFinished);
    // Cancels the panel's read; its end comes back through loadFinished, where
    // onPanelLoadFinished() hides the button.
    connect(m_pCancel, &QPushButton::clicked, panel, &ControlWidgetDisplayPanel::cancelLoad);
    connect(panel, &ControlWidgetDisplayPanel::sigRunConfig, this, &ControlWidget::sltRunConfig);
    connect(panel, &ControlWidgetDisplayPanel::sigOpenProject, this,
            &ControlWidget::sigOpenProject);
    connect(control, &MachineController::sigUpdateUI, panel,
            [panel, control](ConnectionType type, int modelCode) {
                // Decided anew for each connection type and model reported. The address is handed
                // over only when a camera stream is offered and a connection manager exists to
                // name it.
                const bool camera = ControlWidgetDisplayPanel::cameraStreamOffered(type, modelCode);
                panel->onShowVideo(camera);
                if (camera && control->connectionManager())
                    panel->setConnectAddress(control->connectionManager()->currentAddress().toStdString());
            });
}

// Starts what the run dialog asked for: first brings the loaded program in line with the panel,
// then sends the probing line if an option needs one, then starts the job if bBuffer is set. With
// bBuffer false the probing line goes out alone, and with no option either nothing is sent.
void ControlWidget::sltRunConfig(const OperationRunConfig &stConfigInfo, bool bBuffer)
{
    // Without a panel the path is empty, and the program loaded before stays in place.
    const QString path = m_pPanel ? programToRun(m_pPanel->gCodeFilePath()) : QString();
    if (!path.isEmpty() && path != m_strLoadedProgram) {
        m_strLoadedProgram = path;
        // Forgets the stored job path of the previous program, so that the start does not play
        // that one under the new name.
        CNCStateManager::instance().setJobFilePath(QByteArray());
    }
    // A plain job needs no probing line; one with an option gets exactly one, in front of it.
    const bool probing = stConfigInfo.bScanMargin || stConfigInfo.bAutoZProbe
                         || stConfigInfo.bAutoLeveling || stConfigInfo.bFourAxis;
    if (probing) {
        const MachineGeometry &g = CNCStateManager::instance().machineStatus().geometry;
        const auto line =
            jobui::runConfigCommand(stConfigInfo, bBuffer, {g.worksizeX, g.worksizeY});
        // Tested left to right: the line is dereferenced only once it is known to exist, and the
        // controller only once it is non-null.
        if (!line || !m_pMachineControl || !m_pMachineControl->sendCommand(*line, false)) {
            qCWarning(lcControl) << "Run configuration refused: outside the work size or not sent";
            refusedByMachine(false);
            // Leaves before startJob(): a job whose probing was refused must not run without it.
            return;
        }
    }
    if (bBuffer)
        startJob(bBuffer);
}
